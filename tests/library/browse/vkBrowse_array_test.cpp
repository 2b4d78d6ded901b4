// The data browse over an array of rows: columns over elements, the array skipper, the incremental
// search by array scan, and rows that no longer exist.

#include "tests/library/browse/browse_fixture.h"

namespace {

// Builds the array the browse is connected to. Each pair becomes a row of two elements, counted
// from one by AddColumnA: the name is element 1 and the number is element 2, so {"ABEL", 1} is
// shown as "ABEL|1".
host::Value rows(std::initializer_list<std::pair<std::string, double>> list) {
    host::Array a;
    for (auto& [name, n] : list)
        a.push_back(host::Value::array({host::Value(name), host::Value(n)}));
    return host::Value::array(std::move(a));
}

class ArrayBrowseTest : public BrowseTest {
protected:
    // The array is connected before the columns are added, and the browse is shown last, when it
    // has both rows and columns to draw.
    void SetUp() override {
        showDialog();
        finishDialog();
        browse = newBrowse();
        // The rows are chosen for the search tests. ABEL and ABT share the beginning AB, so the
        // first of them has to win, and ÄRGER stands between BACH and ZORN, so it is found by
        // scanning and not by any sorted order.
        data = rows({{"ABEL", 1}, {"ABT", 2}, {"BACH", 3}, {"ÄRGER"_cp, 4}, {"ZORN", 5}});
        browse->ConnectArray(data);
        browse->AddColumnA("C", 1, host::Value(), "Name", host::Value(), host::Value(), 10, host::Value(),
                           host::Value());
        browse->AddColumnA("N", 2, 60, "Nr", host::Value(), host::Value(), 4, host::Value(), host::Value());
        showBrowse(browse);
    }
    std::shared_ptr<vkBrowse> browse;
    // Shares its array with the browse: rows pushed through this member appear in the browse
    // without a new ConnectArray.
    host::Value data;
};

TEST_F(ArrayBrowseTest, ShowsTheRowsAndMovesWithTheCursorKeys) {
    EXPECT_EQ(browse->rowCount(), 5);
    EXPECT_EQ(cursorText(browse), "ABEL|1");
    press(host::key::kDown);
    press(host::key::kDown);
    EXPECT_EQ(browse->Recno(), 3);
    EXPECT_EQ(cursorText(browse), "BACH|3");
    press(host::key::ctrl(host::key::kEnd));
    EXPECT_EQ(browse->Recno(), 5);
    // The cursor is on row 5, but the five rows fit on one page, so the second visible row is
    // still row 2 of the array.
    host::input::click(browse, rowPoint(browse, 2));
    drain();
    EXPECT_EQ(browse->Recno(), 2);
}

TEST_F(ArrayBrowseTest, TypingSearchesTheFirstElementAndDropsCharactersThatFindNothing) {
    type("A");
    EXPECT_EQ(browse->Recno(), 1);
    EXPECT_EQ(line(browse), "A");
    type("B");
    EXPECT_EQ(line(browse), "AB");
    type("X");  // nothing begins with ABX: the character is dropped
    EXPECT_EQ(line(browse), "AB");
    EXPECT_EQ(browse->Recno(), 1);
    press(host::key::kBackspace);
    EXPECT_EQ(line(browse), "A");
    press(host::key::kDelete);
    EXPECT_EQ(line(browse), "");
    // The rows are compared in capitals, the typed text as it is: a lower-case letter finds nothing.
    type("Ba");
    // "B" finds BACH in row 3. Adding "a" gives "Ba", which does not begin "BACH", so that
    // character is dropped and the cursor stays.
    EXPECT_EQ(browse->Recno(), 3);
    EXPECT_EQ(line(browse), "B");
    press(host::key::kDelete);
    // Dropping also works on the first character: the line stays empty and the cursor stays on row
    // 3, where Delete had left it. Delete empties the line without moving the cursor.
    type("ä"_cp);
    EXPECT_EQ(line(browse), "");
    EXPECT_EQ(browse->Recno(), 3);
    type("ÄR"_cp);
    EXPECT_EQ(browse->Recno(), 4);
    EXPECT_EQ(cursorText(browse), "ÄRGER|4"_cp);
}

TEST_F(ArrayBrowseTest, KeysTheSearchTakesReachNeitherTheGridNorTheHook) {
    std::string hook;
    // The comma expression notes the key code and then hands back an empty value. The block holds
    // a reference to the local string, so it must not be called after the test body has ended.
    browse->XKeyboard(host::Block([&](const host::Args& a) {
        return hook += std::to_string(int(a[0].number())) + " ", host::Value();
    }));
    type("Z");
    press(host::key::kBackspace);
    press(host::key::kDown);
    EXPECT_EQ(hook, std::to_string(host::key::kDown) + " ");
    // Z had moved the cursor to ZORN in row 5. Backspace emptied the line and brought the cursor
    // back to row 1, so Down ends on row 2; from row 5 it could not have moved at all.
    EXPECT_EQ(browse->Recno(), 2);
    browse->XKeyboard(vkBrowse::Clear::Hook);
    EXPECT_FALSE(browse->XKeyboard());
}

TEST_F(ArrayBrowseTest, PrefixAndASearchBlockThatChangesTheText) {
    browse->PreSearch("B");
    type("A");  // searches BA
    EXPECT_EQ(browse->Recno(), 3);
    EXPECT_EQ(line(browse), "BA");  // SeekExp: prefix and the line's text
    EXPECT_EQ(browse->SearchWin()->GetData(), "A");
    // Prefix and line are both cleared, so that the block below sees nothing but the newly typed
    // text.
    browse->PreSearch("");
    press(host::key::kDelete);
    // The block gets the text by reference, and what it leaves there becomes the line's text.
    // Without the change to capitals "zo" would find nothing, because the rows are compared in
    // capitals; as "ZO" it reaches ZORN in row 5.
    browse->SearchBlock([](vkBrowse& b, std::string& text) {
        text = host::cp850::upper(text);
        return host::Value(b.DefaultSearch(text));
    });
    type("zo");
    EXPECT_EQ(line(browse), "ZO");
    EXPECT_EQ(browse->Recno(), 5);
}

TEST_F(ArrayBrowseTest, CtrlDownEditsTheLineAndEnterSearchesFromTheQueue) {
    press(host::key::ctrl(host::key::kDown));
    EXPECT_EQ(focus(), host::ObjectRef(browse->SearchWin()->Entry()));
    type("BA");
    EXPECT_EQ(browse->Recno(), 1);  // editing the line searches nothing
    press(host::key::kEnter);
    EXPECT_EQ(focus(), host::ObjectRef(browse));
    EXPECT_EQ(browse->Recno(), 3);
    press(host::key::ctrl(host::key::kDown));
    // The line still holds "BA" from the first search, so two Backspaces are needed before Q
    // stands alone. Enter then empties the whole line, whereas typing in the grid drops just the
    // character that failed.
    press(host::key::kBackspace);
    press(host::key::kBackspace);
    type("Q");
    press(host::key::kEnter);  // finds nothing: the line is emptied
    EXPECT_EQ(line(browse), "");
    EXPECT_EQ(browse->Recno(), 3);
}

TEST_F(ArrayBrowseTest, TheArraySkipperStopsAtBothEnds) {
    struct Case {
        // The start row, the rows asked for, the rows really moved (the block's answer) and the
        // row reached. From row 4 a skip of 3 would lead to 7, so it stops at 5 and answers 1; a
        // skip of -10 stops at row 1 and answers -3.
        long from, wanted, moved, to;
    };
    for (Case c :
         {Case{4, 3, 1, 5}, Case{4, -10, -3, 1}, Case{4, 0, 0, 4}, Case{1, -1, 0, 1}, Case{5, 1, 0, 5}}) {
        // Sets the row afresh, so no case depends on where the one before it ended.
        browse->Recno(c.from);
        EXPECT_EQ(browse->vkSkipBlock(c.wanted), c.moved) << c.from << " " << c.wanted;
        EXPECT_EQ(browse->Recno(), c.to);
    }
}

TEST_F(ArrayBrowseTest, AShorterOrEmptyArrayKeepsTheCurrentRowInside) {
    press(host::key::ctrl(host::key::kEnd));
    ASSERT_EQ(browse->Recno(), 5);
    host::Value shorter = rows({{"EINS", 1}, {"ZWEI", 2}});
    browse->ConnectArray(shorter);
    // Checked before the queue is drained: ConnectArray itself brings row 5 back to 2, the last
    // row of the shorter array, and does not leave that to a later repaint.
    EXPECT_EQ(browse->Recno(), 2);
    drain();
    EXPECT_EQ(browse->rowCount(), 2);
    EXPECT_EQ(cursorText(browse), "ZWEI|2");
    // The counter is noted before the empty array is connected. If it is unchanged after the keys
    // and the search, no row was read from an array that has none.
    long read = browse->rowsRead();
    browse->ConnectArray(host::Value::array({}));
    drain();
    for (int k : {host::key::kDown, host::key::kUp, host::key::kPgDn, host::key::ctrl(host::key::kHome)})
        press(k);
    type("E");
    EXPECT_EQ(browse->rowCount(), 0);
    EXPECT_EQ(browse->rowsRead(), read);
    EXPECT_EQ(browse->vkSkipBlock(1), 0);
}

TEST_F(ArrayBrowseTest, GrowingTheArrayIsSeenByTheBlocks) {
    // The rows are added behind the browse's back. The answer 7 shows that the blocks take the
    // array's length when they are called and keep no count from the time of connecting.
    data.array()->push_back(host::Value::array({"NEU", 6}));
    data.array()->push_back(host::Value::array({"NOCH", 7}));
    EXPECT_EQ(browse->navigation().lastPosition().number(), 7);
    EXPECT_EQ(browse->LastRec(), 7);
    browse->navigation().goBottom();
    EXPECT_EQ(browse->Recno(), 7);
}

TEST_F(ArrayBrowseTest, ArrayColumnsTakePicturesCargoAndACopyOfTheirParameters) {
    auto b = newBrowse(false);
    b->ConnectArray(data);
    // A list with one entry; the check on its size below would see 2 or more if AddColumnA added
    // its own parameters to the caller's array.
    host::Value pp = host::Value::array({host::Value::array({110, host::Value()})});
    host::Value column = b->AddColumnA("N", 2, 40, "Preis", host::Value(), host::Value(), 6, 2, pp);
    auto col = column.objectAs<host::BrowseColumn>();
    ASSERT_TRUE(col);
    EXPECT_EQ(col->align(), host::kAlignCellRight);
    EXPECT_EQ(col->heading(), "Preis");
    EXPECT_EQ(col->width(), 40);
    // The caller's array is left alone, so a list used for several columns adds nothing up.
    EXPECT_EQ(pp.array()->size(), 1u);
    const host::Array& cargo = *col->cargo.array();
    ASSERT_EQ(cargo.size(), 12u);
    EXPECT_EQ(cargo[0], host::Value("N"));
    // The picture comes from length 6 and 2 decimals: the point takes one place, which leaves
    // three digits before it, 999.99.
    EXPECT_EQ(cargo[1], host::Value("@K 999.99"));
    EXPECT_EQ(cargo[2], host::Value(2));
    EXPECT_EQ(cargo[3], host::Value(4));
    EXPECT_EQ(cargo[7], host::Value(false));
    struct Case {
        const char* letter;
        host::Value len;
        const char* picture;
    };
    // The picture follows from letter and length: C repeats X for each character and stays empty
    // without a length, while D and L have fixed pictures.
    for (const Case& c : {Case{"C", 5, "XXXXX"}, Case{"C", host::Value(), ""}, Case{"D", 8, "@D"},
                          Case{"L", 1, "L"}, Case{"n", 5, ""}}) {
        host::Value added = b->AddColumnA(c.letter, 1, host::Value(), "x", host::Value(), host::Value(),
                                          c.len, host::Value(), host::Value::array({}));
        EXPECT_EQ((*added.objectAs<host::BrowseColumn>()->cargo.array())[1], host::Value(c.picture))
            << c.letter;
    }
    host::Value single = b->AddColumnA1("C", host::Value(), "Zeile", host::Value(), host::Value(), 4,
                                        host::Value(), host::Value());
    // AddColumnA1 takes no element number, and its cargo holds 0 in the place where AddColumnA
    // stores the number.
    EXPECT_EQ((*single.objectAs<host::BrowseColumn>()->cargo.array())[2], host::Value(0));
}

TEST_F(ArrayBrowseTest, TheSearchEventWithoutASearchLineIsIgnored) {
    auto b = newBrowse(false);
    b->ConnectArray(data);
    b->AddColumnA("C", 1, host::Value(), "Name", host::Value(), host::Value(), 10, host::Value(),
                  host::Value());
    b->Create(host::Value(), host::Value(), host::Value::array({10, 220}), host::Value::array({300, 40}));
    // The event goes through the queue, so the browse handles it during the drain and the checks
    // have to come after that.
    host::PostAppEvent(vkBrowse::kSearchEnterEvent, host::Value(0), host::Value(), b);
    drain();
    EXPECT_EQ(b->SeekExp(), "");
    EXPECT_EQ(b->Recno(), 1);
}

}  // namespace
