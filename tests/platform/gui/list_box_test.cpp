/*
 * Checks how a list box turns keys, clicks and program calls into marked rows, and which keys it
 * passes on to its dialog. The fixture puts a five-row list in a dialog, and both write what
 * reaches them to one shared trace. Tests send input, let run() deliver it, then compare the
 * marked rows or the trace text. The trace accumulates, so a test empties it with take() before a
 * step it wants to see alone.
 */
#include "platform/gui/list_box.h"

#include "tests/platform/gui/parts_test_support.h"

namespace host::testing {
namespace {

class ListBoxTest : public PartTest {
protected:
    void SetUp() override {
        PartTest::SetUp();
        d = dialog("d", {100, 100}, {300, 300});
        list = make<Traced<ListBox>>("list", &trace);
        list->init(d->drawingArea(), {}, {10, 10}, {150, 200});
        list->create();
        for (const char* s : {"Anna", "Bert", "Carl", "Dora", "Emil"})
            list->addItem(s);
        SetAppFocus(list);
        // Delivers what the setup queued, so that a later trace holds the test's own events.
        run();
    }
    std::string marked() { return valueText(list->getData()); }
    // Probes upward at x 20 for the first y that rowAt() maps to the row, then goes 2 further to
    // land inside it. The limit of 200 is the list's height from SetUp, so the two must change
    // together.
    PointF rowPoint(int row) {
        for (int y = 0; y < 200; ++y)
            if (list->rowAt({20, double(y)}) == row)
                return {20, double(y) + 2};
        return {};
    }
    std::shared_ptr<TracedDialog> d;
    std::shared_ptr<Traced<ListBox>> list;
};

TEST_F(ListBoxTest, ArrowsMarkInSingleModeAndEachChangeIsReportedAfterIt) {
    std::string seen;
    // The block reads the marks from the list itself, so an event sent before the change would
    // record the old row.
    list->setSlot(Slot::itemMarked, Block([&](const Args&) {
                      seen += marked() + " ";
                      return Value();
                  }));
    press(key::kDown);  // cursor from row 1 to 2
    press(key::kDown);
    press(key::kEnd);
    EXPECT_EQ(seen, "{2} {3} {5} ");
    press(key::kEnd);  // no change, no event
    EXPECT_EQ(seen, "{2} {3} {5} ");
    trace.take();
    press(key::kEnter);
    EXPECT_EQ(trace.take(), "key(list 13) 1048848(list)");
}

TEST_F(ListBoxTest, EnterInAnEmptyListSelectsNothing) {
    list->clear();
    run();
    trace.take();
    press(key::kEnter);
    EXPECT_EQ(trace.take(), "key(list 13)");
}

TEST_F(ListBoxTest, ExtendedModeMarksRangesAndTogglesWithCtrl) {
    list->markMode(kMarkExtended);
    input::click(list, rowPoint(2));
    input::setModifiers(true, false);
    input::click(list, rowPoint(4));
    input::setModifiers(false, true);
    // Shift+click has marked 2 to 4; Ctrl+click now takes row 3 out and makes it the anchor,
    // leaving {2,4}.
    input::click(list, rowPoint(3));
    input::setModifiers(false, false);
    run();
    EXPECT_EQ(marked(), "{2,4}");
    press(key::kShift + key::kDown);
    EXPECT_EQ(marked(), "{3,4}");  // range from the anchor (row 3) to the cursor
}

TEST_F(ListBoxTest, SpaceKeepsTheRowTheArrowsMarkedAndThenPicksFurtherRows) {
    struct Case {
        const char* name;
        int mode;
        std::vector<int> keys;
        const char* marked;
    };
    const int down = key::kDown, space = key::kSpace, ctrlSpace = key::kCtrl + key::kSpace;
    const Case cases[] = {
        {"down alone", kMarkExtended, {down}, "{2}"},
        {"down then space", kMarkExtended, {down, space}, "{2}"},
        {"space, down, space", kMarkExtended, {down, space, down, space}, "{2,3}"},
        {"space again takes a picked row off", kMarkExtended, {down, space, down, space, space}, "{2}"},
        {"ctrl+space still toggles", kMarkExtended, {down, ctrlSpace}, "{}"},
        {"shift range starts afresh", kMarkExtended, {down, space, key::kShift + down, down}, "{4}"},
        {"multiple mode: arrows only move", kMarkMultiple, {down, space, down, space, space}, "{2}"},
        {"single mode", kMarkSingle, {down, space, down, space}, "{3}"},
    };
    for (const Case& c : cases) {
        // Refilling puts the cursor back on row 1, so no case inherits marks or picks. In "space,
        // down, space" the first Down marks 2, Space keeps it, the next Down just moves, and Space
        // adds 3.
        list->clear();
        for (const char* s : {"Anna", "Bert", "Carl", "Dora", "Emil"})
            list->addItem(s);
        list->markMode(c.mode);
        run();
        for (int k : c.keys)
            press(k);
        EXPECT_EQ(marked(), c.marked) << c.name;
    }
    // A plain click starts afresh: the arrows mark on their way again.
    list->markMode(kMarkExtended);
    // After Space the arrows move without marking, which gives the click something to reset: Down
    // from row 4 must mark 5, not leave 4 marked.
    press(space);
    input::click(list, rowPoint(4));
    run();
    press(key::kDown);
    EXPECT_EQ(marked(), "{5}");
}

TEST_F(ListBoxTest, KeysItKeepsAndKeysThatReachTheDialog) {
    trace.take();
    // Keys the library hands to the dialog itself stay here; the others go up once.
    for (int k :
         {key::ctrlLetter('C'), key::kBackspace, key::ctrl(key::kVirtual + '9'), key::ctrl(key::f(12))})
        input::key(k);
    EXPECT_EQ(run(), "key(list 3) key(list 8) key(list 589881) key(list 589947)");
    // The last key is one above Ctrl+F12: 589947 stays in the list, 589948 goes up to the dialog.
    for (int k : {key::kTab, key::kEsc, key::alt('X'), key::kCtrlTab, int('a'), key::ctrl(key::f(12)) + 1})
        input::key(k);
    EXPECT_EQ(run(),
              "key(list 9) key(d 9) key(list 27) key(d 27) key(list 327768) key(d 327768) key(list 589833) "
              "key(d 589833) key(list 97) key(d 97) key(list 589948) key(d 589948)");
}

TEST_F(ListBoxTest, ProgramMarkingAndRowsQueueNothing) {
    list->markMode(kMarkExtended);
    list->setData(Value::array({Value(2), Value(4)}), true);
    EXPECT_EQ(marked(), "{2,4}");
    list->setData(Value(2), false);
    EXPECT_EQ(marked(), "{4}");
    list->markMode(kMarkSingle);
    list->setData(Value(1), true);
    EXPECT_EQ(marked(), "{1}");
    EXPECT_EQ(list->insItem(0, "Aaron"), 1);
    EXPECT_EQ(marked(), "{2}");  // the mark moved with its row
    // Row 2 is now the marked one; its mark goes with it and does not pass to a neighbour.
    EXPECT_TRUE(list->delItem(2));
    EXPECT_EQ(marked(), "{}");
    EXPECT_FALSE(list->setItem(9, "x"));
    EXPECT_EQ(list->getItem(1), "Aaron");
    // Nothing ran since SetUp, so one empty trace covers all the calls above.
    EXPECT_EQ(run(), "");
}

TEST_F(ListBoxTest, DoubleClickSelectsAndRightButtonCallsRbDown) {
    std::string rb;
    list->setSlot(Slot::rbDown, Block([&](const Args& a) {
                      rb = valueText(arg(a, 0));
                      return Value();
                  }));
    trace.take();
    input::doubleClick(list, rowPoint(3));
    std::string t = run();
    // Searches instead of comparing the whole trace, since the double click may leave other
    // entries too.
    EXPECT_NE(t.find("1048848(list)"), std::string::npos);
    EXPECT_EQ(marked(), "{3}");
    input::click(list, {7, 9}, input::Button::right);
    run();
    EXPECT_EQ(rb, "{7,9}");
}

}  // namespace
}  // namespace host::testing
