// The data browse over a real table with an NTX order in a temporary data directory: paging, cursor
// keys and mouse rows that move the record pointer, the incremental search by seek with German
// umlauts and ß, the skippers with and without the append row, and what the work area's other
// clients hear.

#include "platform/core/text.h"
#include "platform/db/database.h"
#include "tests/library/browse/browse_fixture.h"
#include "tests/platform/db/damaged_leaf.h"

namespace {

// Counts the notifications of record moves that reach a client of the work area.
class Probe : public host::db::NotificationClient {
public:
    void notify(int, int) override { ++count; }
    // Hands out the count and sets it back to 0 in one step, so two calls around an action measure
    // that action alone.
    int take() { return std::exchange(count, 0); }
    int count = 0;
};

// Works in area 1 throughout. The tests compare two views of one position: current() reads the
// record under the pointer, cursorName() reads the cell the browse holds at its cursor row. Both
// agree as long as the cursor and the pointer move together.
class TableBrowseTest : public BrowseTest {
protected:
    // NAMEN.DBF in area 1: NAME C20 and NR N6, one record per name in the given order, ordered by
    // NAME (German collation) through NAMEN1.NTX.
    void makeNames(const std::vector<std::string>& names, bool indexed = true) {
        host::settings::setDeleted(true);
        ASSERT_TRUE(host::db::createTable("NAMEN", {{"NAME", 'C', 20, 0}, {"NR", 'N', 6, 0}}));
        // Selecting area 1 and opening without a new area puts the table where area(),
        // ConnectDB(1) and the field blocks expect it.
        host::db::select(1);
        ASSERT_TRUE(host::db::open("NAMEN", host::db::OpenOptions().setNewArea(false)));
        host::db::WorkArea& a = host::db::area();
        // NR counts from 1 in the order of appending, so in this fresh table it equals the record
        // number: the third name gets NR 3 in record 3.
        int nr = 0;
        for (const std::string& n : names) {
            ASSERT_TRUE(a.appendBlank());
            a.fieldPut("NAME", host::Value(n));
            a.fieldPut("NR", host::Value(++nr));
        }
        ASSERT_TRUE(a.commit());
        a.unlockAll();
        // The index is built after the records are in. Without it the table stays in record order
        // and a seek has nothing to work on.
        if (indexed) {
            ASSERT_TRUE(a.createIndex("NAMEN1", "", "NAME"));
        }
        // Filling leaves the pointer elsewhere. With the index the top is the first name of the
        // order, not record 1: for manyNames() that is Adler, the eleventh record.
        a.goTop();
    }
    // The dialog has to stand before the browse is made, and the browse is connected before it
    // gets its columns. ConnectDB answers the mode held before, 0 for a new browse.
    void open(const std::vector<std::string>& names, bool search = true) {
        showDialog();
        finishDialog();
        makeNames(names);
        browse = newBrowse(search);
        EXPECT_EQ(browse->ConnectDB(1), 0);
        browse->AddColumn(host::db::fieldBlock("NAME", 1), host::Value(), host::Value("Name"));
        browse->AddColumn(host::db::fieldBlock("NR", 1), host::Value(), host::Value("Nr"));
        showBrowse(browse);
    }
    // Bound to area 1 and not to the selected area, so it still means NAMEN after a test has
    // opened a second table.
    static host::db::WorkArea& area() { return host::db::area(1); }
    // The field is 20 characters wide and filled with blanks, which have to go before it is
    // compared with a plain name.
    static std::string current() { return host::text::trimRight(area().fieldGet("NAME").text()); }
    std::string cursorName() { return host::text::trimRight(browse->cell(browse->cursorRow(), 1).text()); }

    std::shared_ptr<vkBrowse> browse;
};

// Twelve names and 30 customers make 42 records, the number the paging test counts back from. The
// customers are padded to two digits so that 02 sorts before 10.
std::vector<std::string> manyNames() {
    std::vector<std::string> names = {"Müller"_cp, "Mueller", "Muster",    "Möbius"_cp, "Moser", "Straße"_cp,
                                      "Strasser",  "Straub",  "Bäcker"_cp, "Becker",    "Adler", "Zander"};
    for (int i = 1; i <= 30; ++i)
        names.push_back("Kunde " + std::string(i < 10 ? "0" : "") + std::to_string(i));
    return names;
}

TEST_F(TableBrowseTest, PagingAndCursorKeysMoveTheRecordPointerWithTheCursor) {
    open(manyNames());
    // The page height depends on the window, so the expected positions are worked out from it
    // instead of being fixed numbers.
    int page = browse->pageRows();
    EXPECT_EQ(cursorName(), "Adler");
    EXPECT_EQ(current(), "Adler");
    press(host::key::kDown);
    EXPECT_EQ(current(), "Bäcker"_cp);  // ä right after a
    press(host::key::kPgDn);
    EXPECT_EQ(browse->cursorRow(), 2);
    EXPECT_EQ(current(), cursorName());
    // The cursor stood on key 2, and a page further is key 2 + page, shown in the same row 2.
    EXPECT_EQ(long(area().keyNo()), page + 2);
    press(host::key::ctrl(host::key::kEnd));
    EXPECT_EQ(current(), "Zander");
    EXPECT_EQ(browse->cursorRow(), page);
    press(host::key::kPgUp);
    EXPECT_EQ(current(), cursorName());
    // Zander is key 42, the last one, so a page up lands on 42 - page.
    EXPECT_EQ(long(area().keyNo()), 42 - page);
    host::input::click(browse, rowPoint(browse, 3));
    drain();
    EXPECT_EQ(current(), cursorName());
    EXPECT_EQ(browse->cursorRow(), 3);
    press(host::key::ctrl(host::key::kHome));
    EXPECT_EQ(current(), "Adler");
}

TEST_F(TableBrowseTest, TypingSeeksInTheOrderWithUmlautsAndSharpS) {
    open(manyNames());
    // The names with M sort as Moser, Möbius, Mueller, Muster, Müller: an umlaut follows its base
    // letter directly and is not spelled out. The first of them is therefore Moser, and only
    // Müller begins with Mü.
    type("M");
    EXPECT_EQ(current(), "Moser");
    type("ü"_cp);
    EXPECT_EQ(current(), "Müller"_cp);
    EXPECT_EQ(cursorName(), "Müller"_cp);
    EXPECT_EQ(line(browse), "Mü"_cp);
    type("x");  // no name begins with Müx: dropped, the browse stays
    EXPECT_EQ(line(browse), "Mü"_cp);
    EXPECT_EQ(current(), "Müller"_cp);
    press(host::key::kBackspace);
    EXPECT_EQ(current(), "Moser");
    // Delete empties the search text. Were "M" still in it, the next letters would be looked up as
    // "MStraß" and be dropped.
    press(host::key::kDelete);
    type("Straß"_cp);
    EXPECT_EQ(current(), "Straße"_cp);
    press(host::key::kBackspace);
    EXPECT_EQ(current(), "Strasser");  // ß sorts right after s
    press(host::key::kDelete);
    // The padded numbers 01 to 09 do not begin with 2, so the first match is 20.
    type("Kunde 2");
    EXPECT_EQ(current(), "Kunde 20");
    press(host::key::kBackspace);
    type("3");  // a blank inside the text is searched like any other character
    EXPECT_EQ(current(), "Kunde 30");
}

// The search needs an order to seek in. Bert is in the table, yet it is not found by scanning: the
// typed letter is dropped and the pointer stays on the first record.
TEST_F(TableBrowseTest, WithoutAnOrderEverySearchFails) {
    showDialog();
    finishDialog();
    makeNames({"Anna", "Bert"}, false);
    browse = newBrowse();
    browse->ConnectDB(1);
    browse->AddColumn(host::db::fieldBlock("NAME", 1), host::Value(), host::Value("Name"));
    showBrowse(browse);
    type("B");
    EXPECT_EQ(line(browse), "");
    EXPECT_EQ(current(), "Anna");
    EXPECT_FALSE(browse->DefaultSearch("Bert"));
}

TEST_F(TableBrowseTest, TextOnANumericOrderFindsNothingAndStays) {
    open({"Anna", "Bert", "Carl"});
    // Carl holds NR 3, so the search for "3" does not miss for want of such a number but because a
    // text is no key of a numeric order.
    ASSERT_TRUE(area().createIndex("NAMEN2", "", "NR"));
    area().goTo(2);
    EXPECT_FALSE(browse->DefaultSearch("3"));
    EXPECT_EQ(current(), "Bert");
    // A seek that finds nothing leaves a work area at its end, so the search has to put the
    // pointer back on the record it came from.
    EXPECT_FALSE(area().eof());
}

TEST_F(TableBrowseTest, AFailedSearchGoesBackAndAFoundOneRefreshesOnlyWhenItMoved) {
    open(manyNames());
    press(host::key::kDown);
    // Taken once the browse stands on Bäcker. Both later checks count from here, so the first of
    // them also shows that the failed search read no rows.
    long reads = browse->rowsRead();
    EXPECT_FALSE(browse->DefaultSearch("Xaver"));
    EXPECT_EQ(current(), "Bäcker"_cp);
    EXPECT_TRUE(browse->DefaultSearch("B"));  // Bäcker already: nothing is read again
    EXPECT_EQ(browse->rowsRead(), reads);
    EXPECT_TRUE(browse->DefaultSearch("Z"));
    // Zander is another record, so the page is read again, and exactly once: one read for each
    // visible row.
    EXPECT_EQ(browse->rowsRead(), reads + browse->pageRows());
}

TEST_F(TableBrowseTest, OtherClientsHearTheFinalRecordOnly) {
    open(manyNames());
    auto probe = std::make_shared<Probe>();
    area().registerClient(probe);
    struct Step {
        const char* what;
        std::function<void()> run;
        // The number of notifications expected for the whole step. A page down passes many records
        // while reading its rows, but the others hear of one move.
        int heard;
    };
    // The steps build on each other and their order matters: the found search counts as a move
    // because the pointer is not yet on Zander. A skip of 0 is heard too, while reading rows again
    // or painting is not. Where a step drains, the queued painting falls within its count.
    std::vector<Step> steps = {
        {"page down", [] { press(host::key::kPgDn); }, 1},
        {"cursor down", [] { press(host::key::kDown); }, 1},
        {"go top", [this] { browse->GoTop(), drain(); }, 1},
        {"skip 2", [this] { browse->vkSkipBlock(2); }, 1},
        {"skip 0", [this] { browse->vkSkipBlock(0); }, 1},
        {"refresh", [this] { browse->RefreshAll(), drain(); }, 0},
        {"failed search", [this] { browse->DefaultSearch("Xaver"); }, 0},
        {"found search", [this] { browse->DefaultSearch("Z"); }, 1},
        {"repaint", [this] { browse->invalidateRect(), drain(); }, 0},
    };
    for (const Step& s : steps) {
        // Throws away what was heard before the step, so that the second take() holds this step's
        // notifications alone.
        probe->take();
        s.run();
        EXPECT_EQ(probe->take(), s.heard) << s.what;
    }
    area().deregisterClient(probe);
}

TEST_F(TableBrowseTest, AMoveByAnotherShowsAtTheNextPaint) {
    open(manyNames());
    area().goBottom();  // another client of the work area moves it
    // Nothing calls the browse here. Working off the queue runs its paint, which finds the pointer
    // moved and brings the cursor after it.
    drain();
    EXPECT_EQ(cursorName(), "Zander");
    EXPECT_EQ(current(), "Zander");
}

// A page of rows read over a damaged index page: a move that meets the damage fails and stays, and
// the rows end there. Each key the user presses meets the damage a few times (the move, the rows
// read again), never once for every row of the page; the cursor stays on the record pointer.
TEST_F(TableBrowseTest, PagingOverADamagedIndexPageMeetsTheDamageOncePerKey) {
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i) {
        char name[16];
        // Three digits make the order of the names the order of the records, Kunde 000 to Kunde
        // 199.
        std::snprintf(name, sizeof name, "Kunde %03d", i);
        names.push_back(name);
    }
    struct Case {
        const char* what;
        int start;
        int key;
    };
    // The damage lies in the middle of the index, so it is approached once from each end.
    const Case cases[] = {
        {"down from the first record", host::key::ctrl(host::key::kHome), host::key::kPgDn},
        {"up from the last record", host::key::ctrl(host::key::kEnd), host::key::kPgUp},
    };
    showDialog();
    finishDialog();
    makeNames(names);
    // The table is closed while the index file is changed on disk. Afterwards the file is attached
    // with addIndex, since createIndex would build a sound one in its place.
    host::db::close(1);
    // A fatal assertion inside a helper ends just the helper. This wrapper ends the test as well,
    // which would otherwise go on with an undamaged index.
    ASSERT_NO_FATAL_FAILURE(damageMiddleLeaf(dir.path() + "/NAMEN1.ntx"));
    host::db::select(1);
    ASSERT_TRUE(host::db::open("NAMEN", host::db::OpenOptions().setNewArea(false)));
    ASSERT_TRUE(area().addIndex("NAMEN1"));
    browse = newBrowse();
    browse->ConnectDB(1);
    browse->AddColumn(host::db::fieldBlock("NAME", 1), host::Value(), host::Value("Name"));
    showBrowse(browse);
    // Keeps the bound in the loop meaningful: with 8 rows a key may raise at most 3 errors, as it
    // must stay below 8 / 2.
    ASSERT_GE(browse->pageRows(), 8);
    int errors = 0;
    // The handler counts into a local variable by reference, so the previous one has to be back in
    // place before this test returns.
    host::ErrorHandler previous = host::setErrorHandler([&](const host::Error&) {
        ++errors;
        return false;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        press(c.start);
        int met = 0;
        // Twenty pages of at least 8 rows would span 160 of the 200 records, well past the middle
        // from either end.
        for (int page = 0; page < 20; ++page) {
            errors = 0;
            press(c.key);
            EXPECT_LT(errors, browse->pageRows() / 2) << "page " << page;
            met += errors;
            EXPECT_EQ(current(), cursorName()) << "page " << page;
        }
        // Shows that the paging did reach the damage. Without any error the bound for each key
        // would hold and prove nothing.
        EXPECT_GT(met, 0);
    }
    host::setErrorHandler(previous);
}

// The skippers are called directly, with no dialog shown and no columns. Name order and record
// order agree here: Anna 1, Bert 2, Carl 3.
class SkipperTest : public TableBrowseTest {
protected:
    void SetUp() override {
        makeNames({"Anna", "Bert", "Carl"});
        browse = newBrowse(false);
        browse->ConnectDB(1);
    }
};

TEST_F(SkipperTest, TheDatabaseSkipperWithAndWithoutTheAppendRow) {
    // The append row counts as one more step at the end. From record 1 a skip of 5 moves 2 and
    // stops on Carl; with the append row it moves 3 and stands on record number 4, one past the
    // last. Backwards the first record is the limit: from 2 a skip of -5 moves -1.
    struct Case {
        bool append;
        int from;
        long wanted, moved;
        uint32_t recno;
        bool appendMode;
    };
    for (const Case& c :
         {Case{false, 3, 1, 0, 3, false}, Case{true, 3, 1, 1, 4, true}, Case{false, 1, 5, 2, 3, false},
          Case{true, 1, 5, 3, 4, true}, Case{false, 2, -5, -1, 1, false}, Case{false, 2, 0, 0, 2, false}}) {
        browse->EnableAppend(c.append);
        area().goTo(uint32_t(c.from));
        EXPECT_EQ(browse->vkSkipBlock(c.wanted), c.moved) << c.from << " " << c.wanted;
        EXPECT_EQ(area().recno(), c.recno);
        EXPECT_EQ(browse->IsAppendMode(), c.appendMode);
    }
    // On the end position another skip forward stays; a skip back leaves the append row.
    browse->EnableAppend(true);
    area().goTo(3);
    browse->vkSkipBlock(1);
    EXPECT_EQ(browse->vkSkipBlock(1), 0);
    EXPECT_EQ(browse->vkSkipBlock(0), 0);
    EXPECT_TRUE(area().eof());
    EXPECT_EQ(browse->vkSkipBlock(-1), -1);
    EXPECT_EQ(current(), "Carl");
    EXPECT_FALSE(browse->IsAppendMode());
}

TEST_F(SkipperTest, AnApplicationSkipBlockReplacesTheSkippers) {
    std::string seen;
    // The block receives the wanted count and the browse itself. Its answer 7 comes back unchanged
    // although 2 was asked for, and the work area hears of no move.
    browse->SkipblockEx(host::Block([&](const host::Args& a) {
        seen += std::to_string(int(a[0].number())) + (a[1].objectAs<vkBrowse>() == browse ? " browse" : "");
        return host::Value(7);
    }));
    auto probe = std::make_shared<Probe>();
    area().registerClient(probe);
    EXPECT_EQ(browse->vkSkipBlock(2), 7);
    EXPECT_EQ(seen, "2 browse");
    EXPECT_EQ(probe->take(), 0);
    area().deregisterClient(probe);
}

TEST_F(SkipperTest, AnEmptyTableMovesNothing) {
    ASSERT_TRUE(host::db::createTable("LEER", {{"NAME", 'C', 20, 0}}));
    // Opened beside NAMEN, so the number of its area is asked for instead of assumed.
    ASSERT_TRUE(host::db::open("LEER"));
    auto empty = newBrowse(false);
    empty->ConnectDB(host::db::selected());
    // Even with the append row enabled an empty table offers no step onto it, unlike the skip past
    // the last record of a filled one.
    empty->EnableAppend(true);
    for (long n : {1L, -1L, 0L, 5L})
        EXPECT_EQ(empty->vkSkipBlock(n), 0) << n;
    EXPECT_FALSE(empty->IsAppendMode());
}

TEST_F(SkipperTest, AppendAddsABlankRecordAndMakesItCurrent) {
    showDialog();
    finishDialog();
    browse->AddColumn(host::db::fieldBlock("NAME", 1), host::Value(), host::Value("Name"));
    showBrowse(browse);
    browse->Append();
    drain();
    // The three names are followed by record 4. The pointer stands on this real, blank record and
    // not on the append row, so append mode is off.
    EXPECT_EQ(area().recno(), 4u);
    EXPECT_EQ(area().lastRec(), 4u);
    EXPECT_EQ(current(), "");
    EXPECT_FALSE(browse->IsAppendMode());
}

TEST_F(TableBrowseTest, ColumnsOverEveryFieldOrAList) {
    showDialog();
    finishDialog();
    host::settings::setDeleted(true);
    ASSERT_TRUE(host::db::createTable(
        "PREISE", {{"NAME", 'C', 20, 0}, {"PRICE", 'N', 8, 2}, {"DUE", 'D', 8, 0}, {"PAID", 'L', 1, 0}}));
    ASSERT_TRUE(host::db::open("PREISE"));
    int number = host::db::selected();
    // Joins each heading with the second element of the column's cargo, which holds the picture,
    // so that one string checks all the columns.
    auto pictures = [](const host::Value& columns) {
        std::string s;
        for (const host::Value& c : *columns.array()) {
            auto column = c.objectAs<host::BrowseColumn>();
            s += column->heading() + "=" + (*column->cargo.array())[1].text() + ";";
        }
        return s;
    };
    auto all = newBrowse(false);
    all->ConnectDB(number);
    // PRICE is 8 wide with 2 decimals, which gives five digits, the point and two digits. Without
    // a list the columns carry no heading.
    EXPECT_EQ(pictures(all->AddColumnDB()), "NAME=;PRICE=@K 99999.99;DUE=@D;PAID=L;");
    auto listed = newBrowse(false);
    listed->ConnectDB(number);
    // An entry is a pair of heading and field, a bare field name that also serves as heading, a
    // heading alone, or a pair with a block. The heading alone shows the same picture as PRICE
    // before it; the block's picture follows its value, four digits for 1234.5.
    host::Value list = host::Value::array(
        {host::Value::array({"Name", "NAME"}), "PRICE", host::Value::array({"Wieder"}),
         host::Value::array({"Betrag", host::Block([](const host::Args&) { return host::Value(1234.5); })})});
    EXPECT_EQ(pictures(listed->AddColumnDB(list)),
              "Name=XXXXXXXXXXXXXXXXXXXX;PRICE=@K 99999.99;Wieder=@K 99999.99;Betrag=@K 9999;");
    auto arrayBrowse = newBrowse(false);
    arrayBrowse->ConnectArray(host::Value::array({}));
    // A browse over an array has no fields to make columns from and answers itself instead of an
    // array of columns.
    EXPECT_EQ(arrayBrowse->AddColumnDB(), host::Value(arrayBrowse));
}

TEST_F(TableBrowseTest, ConnectionsAnswerWhatTheyHeldAndConnectOnce) {
    showDialog();
    finishDialog();
    makeNames({"Anna"});
    auto b = newBrowse();
    EXPECT_EQ(b->ConnectDB(), 0);
    EXPECT_EQ(b->Mode(), 0);
    EXPECT_EQ(b->ConnectDB(1), 0);
    EXPECT_EQ(b->Mode(), 1);
    // The first connection wins: a further one answers the mode already held, 1, and changes
    // nothing, so the area stays 1 and no server is kept.
    EXPECT_EQ(b->ConnectDB(5), 1);
    EXPECT_EQ(b->dbSelect(), 1);
    EXPECT_EQ(b->ConnectServer(host::Value(b)), host::Value(1));
    EXPECT_EQ(b->dbServer(), host::Value());
    EXPECT_EQ(b->Recno(), 1);
    EXPECT_EQ(b->Recno(4), 1);  // the database answers; the argument is ignored
}

}  // namespace
