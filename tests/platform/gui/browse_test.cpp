/*
 * Drives a browse with keys, wheel and clicks over a list of names, and checks which rows it
 * shows, how many it reads and where the source ends up. The browse knows the list only through
 * blocks that move one current row, and a cell answers the value at that row. So the source has to
 * be stepped to a row before it is read, and brought back to the cursor row afterwards. Raw input
 * is followed by run() before anything is compared.
 */
#include "platform/gui/browse.h"

#include "platform/gfx/recording_canvas.h"
#include "tests/platform/gui/parts_test_support.h"

namespace host::testing {
namespace {

// A list of names with a current row, reached only through the seven blocks, as a table is. With
// `appendRow` a forward skip past the last name stops on the end position (index == size).
struct ListSource {
    std::vector<std::string> names;
    long at = 0;
    bool appendRow = false;
    long moves = 0;

    // The last index a skip may reach: 99 for 100 names, or 100 with the append row. It is -1 for
    // an empty list without one, which is why skip holds it at 0 or above.
    long end() const { return long(names.size()) - (appendRow ? 0 : 1); }
    BrowseNavigation navigation() {
        BrowseNavigation nav;
        // The blocks keep a pointer to this source, so it must stay where it is for as long as a
        // browse may call them.
        nav.skip = Block([this](const Args& a) {
            long n = long(arg(a, 0).number());
            // Cut to the ends of the list: from index 98 a skip of 5 among 100 names stops at 99.
            long target = std::clamp(at + n, 0L, std::max(0L, end()));
            if (names.empty())
                target = 0;
            // The answer is the signed distance really moved, 1 in that example. An answer smaller
            // than the skip asked for tells the caller that it met an end.
            long moved = target - at;
            at = target;
            // Counts steps in both directions, so wasted walking shows up. Jumps by goTop and
            // goBottom are not counted.
            moves += std::labs(moved);
            return Value(moved);
        });
        nav.goTop = Block([this](const Args&) { return at = 0, Value(); });
        // Goes to the last name even when there is an append row, which only a skip can reach.
        nav.goBottom =
            Block([this](const Args&) { return at = std::max(0L, long(names.size()) - 1), Value(); });
        // Positions count from 1, while at counts from 0.
        nav.physicalPosition = Block([this](const Args&) { return Value(at + 1); });
        nav.position = Block([this](const Args&) { return Value(at + 1); });
        nav.lastPosition = Block([this](const Args&) { return Value(long(names.size())); });
        nav.firstPosition = Block([](const Args&) { return Value(1); });
        return nav;
    }
    Block cell() {
        // Reads at the row that is current when the block is called. On the end position it
        // answers an empty text, so the append row looks blank.
        return Block([this](const Args&) {
            return at < long(names.size()) ? Value(names[std::size_t(at)]) : Value("");
        });
    }
    std::string current() const { return at < long(names.size()) ? names[std::size_t(at)] : "<end>"; }
};

class BrowseTest : public PartTest {
protected:
    void SetUp() override {
        PartTest::SetUp();
        d = dialog("d", {100, 100}, {400, 300});
        for (int i = 1; i <= 100; ++i)
            source.names.push_back("Name " + std::to_string(i));
        browse = make<Traced<Browse>>("browse", &trace);
        browse->init(d->drawingArea(), {}, {10, 10}, {300, 200});
        browse->create();
        browse->setNavigation(source.navigation());
        browse->addColumn(source.cell(), Value(), Value("Name"));
        // Keys are sent without a target, so the browse needs the focus before a test presses any.
        SetAppFocus(browse);
        run();
    }
    // Runs an operation and answers the rows it read.
    template <class F>
    long reads(F&& operation) {
        long before = browse->rowsRead();
        operation();
        // Run before the second reading of the counter, so that rows read while the queue is
        // worked off count as well.
        run();
        return browse->rowsRead() - before;
    }
    std::string shown() {
        // Rows are joined by commas, so a blank append row shows up as a comma at the end.
        std::string s;
        for (int r = 1; r <= browse->rowCount(); ++r)
            s += (r > 1 ? "," : "") + browse->rowText(r);
        return s;
    }
    std::string cursor() { return browse->rowText(browse->cursorRow()); }
    PointF rowPoint(int row) {
        // The y axis points up, so this meets the lower edge of the row first and then goes two
        // pixels further in.
        for (int y = 0; y < 200; ++y)
            if (browse->rowAt({20, double(y)}) == row)
                return {20, double(y) + 2};
        return {};
    }

    // Declared before the browse and so destroyed after it, since the browse's blocks point into
    // it.
    ListSource source;
    std::shared_ptr<TracedDialog> d;
    std::shared_ptr<Traced<Browse>> browse;
};

TEST_F(BrowseTest, FirstPaintReadsOnePageAndTheSourceStandsOnTheCursorRow) {
    int page = browse->pageRows();
    // Other tests click on row 4 and move the cursor to row 3, so a page has to be large enough
    // for that.
    ASSERT_GT(page, 5);
    EXPECT_EQ(browse->rowCount(), page);
    // One read for each row shown, although the source has to walk back to the first row
    // afterwards.
    EXPECT_EQ(browse->rowsRead(), page);
    EXPECT_EQ(browse->cursorRow(), 1);
    EXPECT_EQ(cursor(), "Name 1");
    EXPECT_EQ(source.current(), "Name 1");
}

TEST_F(BrowseTest, CursorKeysMoveWithinThePageThenScrollOneRowAtATime) {
    int page = browse->pageRows();
    // The cursor starts on row 1, so page - 1 presses bring it to the last row without scrolling.
    for (int i = 1; i < page; ++i)
        EXPECT_EQ(reads([&] { press(key::kDown); }), 1);
    EXPECT_EQ(browse->cursorRow(), page);
    EXPECT_EQ(reads([&] { press(key::kDown); }), 1);  // scrolls: only the new row is read
    EXPECT_EQ(browse->rowText(1), "Name 2");
    EXPECT_EQ(browse->cursorRow(), page);
    EXPECT_EQ(source.current(), "Name " + std::to_string(page + 1));
    EXPECT_EQ(cursor(), source.current());
    // Home goes to the first row of the page, which is Name 2 here, and not to the first row of
    // the source. That leaves one row to scroll back to.
    press(key::kHome);
    EXPECT_EQ(browse->cursorRow(), 1);
    press(key::kUp);  // scrolls back at the top of the page
    EXPECT_EQ(browse->rowText(1), "Name 1");
    EXPECT_EQ(source.current(), "Name 1");
    EXPECT_EQ(reads([&] { press(key::kUp); }), 0);  // nothing above the first row
}

TEST_F(BrowseTest, TheWheelMovesTheCursorThreeRowsANotchAsTheArrowKeysDo) {
    input::wheel(browse, rowPoint(2), -1);  // towards the user: down
    run();
    // One notch is three rows, from Name 1 to Name 4. The two notches below go six further to Name
    // 10, and five notches up would be 15 rows but stop at the first.
    EXPECT_EQ(source.current(), "Name 4");
    EXPECT_EQ(cursor(), "Name 4");
    input::wheel(browse, rowPoint(2), -2);
    run();
    EXPECT_EQ(source.current(), "Name 10");
    input::wheel(browse, rowPoint(2), 5);  // up, past the first row
    run();
    EXPECT_EQ(source.current(), "Name 1");
    EXPECT_EQ(browse->rowText(1), "Name 1");
    EXPECT_EQ(trace.str(), "") << "the wheel queues no events";
}

TEST_F(BrowseTest, PageKeysReadOnlyTheNewPageAndKeepTheCursorsScreenRow) {
    int page = browse->pageRows();
    press(key::kDown);
    press(key::kDown);  // cursor on screen row 3
    // For a page of 10 with the cursor on row 3, a page down should take 7 steps to the last row
    // shown, 10 to read the new page and 7 back to row 3, so 24 in all.
    long movesBefore = source.moves;
    EXPECT_EQ(reads([&] { press(key::kPgDn); }), page);
    EXPECT_EQ(browse->rowText(1), "Name " + std::to_string(page + 1));
    EXPECT_EQ(browse->cursorRow(), 3);
    EXPECT_EQ(source.current(), "Name " + std::to_string(page + 3));
    // Passing the rows shown, reading the new page and back to the cursor row.
    EXPECT_EQ(source.moves - movesBefore, (page - 3) + page + (page - 3));
    EXPECT_EQ(reads([&] { press(key::kPgUp); }), page);
    EXPECT_EQ(browse->rowText(1), "Name 1");
    EXPECT_EQ(source.current(), "Name 3");
}

TEST_F(BrowseTest, LastAndFirstRowOfTheSource) {
    int page = browse->pageRows();
    EXPECT_EQ(reads([&] { press(key::ctrl(key::kEnd)); }), page);
    EXPECT_EQ(browse->cursorRow(), page);
    EXPECT_EQ(cursor(), "Name 100");
    EXPECT_EQ(source.current(), "Name 100");
    // The last row is already shown, so there is no new page to fetch and the cursor has nowhere
    // to go.
    EXPECT_EQ(reads([&] { press(key::kPgDn); }), 0);  // at the end a page down reads nothing
    EXPECT_EQ(reads([&] { press(key::kDown); }), 0);
    EXPECT_EQ(reads([&] { press(key::ctrl(key::kHome)); }), page);
    EXPECT_EQ(cursor(), "Name 1");
    EXPECT_EQ(source.current(), "Name 1");
}

TEST_F(BrowseTest, PageUpNearTheTopStopsAtTheFirstRow) {
    int page = browse->pageRows();
    // page - 1 presses reach the last screen row, and the remaining two scroll by one row each.
    for (int i = 0; i < page + 1; ++i)
        press(key::kDown);  // first row shown is Name 3, cursor on the last screen row
    ASSERT_EQ(browse->rowText(1), "Name 3");
    // Only Name 1 and Name 2 lie above the page. The other rows are already known and are not read
    // again.
    EXPECT_EQ(reads([&] { press(key::kPgUp); }), 2);
    EXPECT_EQ(browse->rowText(1), "Name 1");
    EXPECT_EQ(cursor(), source.current());
    EXPECT_EQ(browse->cursorRow(), page);
}

TEST_F(BrowseTest, ShortSourceFillsPartOfThePage) {
    source.names = {"Anna", "Bert", "Carl"};
    browse->setNavigation(source.navigation());
    source.at = 2;  // the source stands on Carl when the rows are read
    browse->refreshAll();
    run();
    EXPECT_EQ(shown(), "Anna,Bert,Carl");  // filled from above to show as much as there is
    EXPECT_EQ(cursor(), "Carl");
    // All rows are on the screen, so the page keys have nothing to scroll and take the cursor to
    // the first or last row instead.
    press(key::kPgUp);
    EXPECT_EQ(cursor(), "Anna");
    press(key::kPgDn);
    EXPECT_EQ(cursor(), "Carl");
    EXPECT_EQ(source.current(), "Carl");
}

TEST_F(BrowseTest, AClickOnARowMovesTheCursorAndTheSourceThere) {
    input::click(browse, rowPoint(4));
    run();
    EXPECT_EQ(browse->cursorRow(), 4);
    EXPECT_EQ(source.current(), "Name 4");
    // With y pointing up, 195 of a height of 200 is close to the upper edge. A click there must
    // leave both cursor and source alone.
    input::click(browse, {20, 195});  // the heading
    run();
    EXPECT_EQ(source.current(), "Name 4");
}

TEST_F(BrowseTest, TheAppendRowShowsOnlyWhileTheCursorStandsOnIt) {
    source.names = {"Anna", "Bert"};
    source.appendRow = true;
    browse->setNavigation(source.navigation());
    run();
    EXPECT_EQ(shown(), "Anna,Bert");  // the end position is not shown while the cursor is away
    press(key::kDown);
    press(key::kDown);
    // The first press goes to Bert and the second to the end position. The comma at the end is the
    // append row with its empty cell.
    EXPECT_EQ(shown(), "Anna,Bert,");
    EXPECT_EQ(source.current(), "<end>");
    press(key::kDown);  // nothing beyond the append row
    EXPECT_EQ(source.current(), "<end>");
    press(key::kUp);
    EXPECT_EQ(shown(), "Anna,Bert");
    EXPECT_EQ(source.current(), "Bert");
}

TEST_F(BrowseTest, AnEmptySourceShowsNoRowsAndReadsNothing) {
    source.names.clear();
    browse->setNavigation(source.navigation());
    // Taken after the navigation is set, so the last check is about the keys alone.
    long before = browse->rowsRead();
    for (int k : {key::kDown, key::kPgDn, key::kPgUp, key::ctrl(key::kEnd), key::kHome})
        press(k);
    EXPECT_EQ(browse->rowCount(), 0);
    // 0 means that there is no cursor row, as rows count from 1.
    EXPECT_EQ(browse->cursorRow(), 0);
    EXPECT_EQ(browse->rowsRead(), before);
}

TEST_F(BrowseTest, KeysItDoesNotUseGoToTheParentOnce) {
    trace.take();
    input::key(key::kDown);
    input::key(key::kTab);
    input::key('a');
    // The down key, 65576, is used by the browse and stops there. Tab and the letter go on to the
    // dialog, and a key passed on twice would show a second entry for d.
    EXPECT_EQ(run(), "key(browse 65576) key(browse 9) key(d 9) key(browse 97) key(d 97)");
}

// A right click on a cell reports the cell; elsewhere the RbDown slot has it.
class RightClickBrowse : public Browse {
public:
    std::string seen;
    void itemRbDown(const Value& pos, const Value& value) override {
        seen += valueText(pos) + " " + valueText(value) + ";";
    }
};

TEST_F(BrowseTest, RightClickOnACellCallsItemRbDownElsewhereTheSlot) {
    auto b = make<RightClickBrowse>();
    b->init(d->drawingArea(), {}, {10, 10}, {300, 200});
    b->create();
    b->setNavigation(source.navigation());
    b->addColumn(source.cell(), Value(100), Value("Name"));
    std::string slot;
    // The block refers to the local slot text, so the browse must not call it after this test has
    // ended.
    b->setSlot(Slot::rbDown, Block([&](const Args& a) { return slot += valueText(arg(a, 0)), Value(); }));
    run();
    int y = 0;
    // Finds the lowest pixel of row 2. It relies on the run() above having filled the rows, as the
    // loop ends only when that row is met.
    while (b->rowAt({20, double(y)}) != 2)
        ++y;
    input::click(b, {20, double(y)}, input::Button::right);
    // The column is 100 wide and the browse 300, so x 250 is inside the browse but on no cell.
    input::click(b, {250, double(y)}, input::Button::right);  // right of the only column
    run();
    EXPECT_EQ(b->seen, "{20," + std::to_string(y) + "} Name 2;");
    EXPECT_EQ(slot, "{250," + std::to_string(y) + "}");
    b->destroy();
}

TEST_F(BrowseTest, ColumnsShowPicturesAlignmentAndHeadingColours) {
    auto b = part<Browse>(d->drawingArea(), {10, 10}, {360, 120});
    b->setNavigation(source.navigation());
    auto name = b->addColumn(source.cell(), Value(), Value("Name"));
    auto price = b->addColumn(Block([](const Args&) {
                                  return Value(Number{1234.5, 2});
                              }),
                              Value(90), Value("Preis"), Value("@E 9,999.99"));
    EXPECT_EQ(b->columnCount(), 2);
    EXPECT_EQ(b->getColumn(2), price);
    EXPECT_EQ(b->getColumn(3), nullptr);
    // Columns count from 1, and each inner array is a pair of attribute and value. The heading
    // given here replaces the one from addColumn.
    EXPECT_TRUE(b->configureColumn(
        2, Value::array({Value::array({kColumnAlign, 2}), Value::array({kColumnHeadBackground, kColorYellow}),
                         Value::array({kColumnHeading, "Betrag"})})));
    // There is no third column, so the call is refused even with nothing to set.
    EXPECT_FALSE(b->configureColumn(3, Value::array({})));
    run();
    // Cells of a row are joined by a bar. The picture is written with a comma for thousands and a
    // point for decimals, and @E swaps the two in the result: 1234.5 becomes 1.234,50.
    EXPECT_EQ(b->rowText(1), "Name 1|1.234,50");
    EXPECT_EQ(price->heading(), "Betrag");
    EXPECT_EQ(price->width(), 90);
    // No width was given for this column, so the browse has to find one itself.
    EXPECT_GT(name->width(), 0);
    auto canvas = std::dynamic_pointer_cast<RecordingCanvas>(d->canvas());
    ASSERT_TRUE(canvas);
    std::string listing = canvas->listing();
    EXPECT_NE(listing.find("Betrag"), std::string::npos);
    EXPECT_NE(listing.find("1.234,50"), std::string::npos);
    b->destroy();
}

}  // namespace
}  // namespace host::testing
