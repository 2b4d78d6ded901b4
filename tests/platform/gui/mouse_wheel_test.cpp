// The mouse wheel scrolls the part under the pointer natively, or the nearest one around it that
// scrolls; it moves no cursor or caret of a list or an entry and queues no events.

#include "platform/gui/list_box.h"
#include "platform/gui/mle.h"
#include "platform/gui/scroll_bar.h"
#include "tests/platform/gui/parts_test_support.h"

namespace host::testing {
namespace {

class MouseWheelTest : public PartTest {
protected:
    void SetUp() override {
        PartTest::SetUp();
        d = dialog("d", {100, 100}, {500, 300});
        list = make<Traced<ListBox>>("list", &trace);
        list->init(d->drawingArea(), {}, {10, 10}, {150, 100});
        list->create();
        for (int i = 1; i <= 20; ++i)
            list->addItem("Zeile " + std::to_string(i));
        mle = make<Traced<Mle>>("mle", &trace);
        mle->init(d->drawingArea(), {}, {200, 10}, {200, 100});
        mle->vertScroll(true);
        mle->create();
        std::string text;
        for (int i = 1; i <= 20; ++i)
            text += (i > 1 ? "\r\n" : "") + std::to_string(i);
        mle->setData(Value(text));
        SetAppFocus(mle);
        run();
    }
    // Turns the wheel over a point of a window and runs the queue.
    void turn(const std::shared_ptr<Window>& w, int notches, PointF at = {20, 20}) {
        input::wheel(w, at, notches);
        run();
    }

    std::shared_ptr<TracedDialog> d;
    std::shared_ptr<Traced<ListBox>> list;
    std::shared_ptr<Traced<Mle>> mle;
};

TEST_F(MouseWheelTest, AListScrollsThreeRowsANotchBetweenItsEnds) {
    list->setData(Value(5), true);
    int cursor = list->cursor();
    struct Step {
        int notches;
        int top;  // 0: the last top row, where the last row shows at the bottom
    } steps[] = {{-1, 4}, {-2, 10}, {1, 7}, {-50, 0}, {50, 1}};
    turn(list, -50);
    int lastTop = list->topItem();
    ASSERT_GT(lastTop, 1);
    turn(list, 50);
    for (const Step& step : steps) {
        turn(list, step.notches);
        EXPECT_EQ(list->topItem(), step.top ? step.top : lastTop) << step.notches;
    }
    EXPECT_EQ(list->cursor(), cursor) << "the wheel moved the cursor";
    EXPECT_EQ(trace.str(), "") << "the wheel queues no events";
}

TEST_F(MouseWheelTest, AMultiLineEntryScrollsItsLinesAndTheBarFollowsTheCaretStays) {
    auto caret = mle->queryMarked();
    turn(mle, -2);
    EXPECT_EQ(mle->topLine(), 7);
    EXPECT_EQ(mle->vertBar()->getData(), 7) << "the slider follows the view";
    EXPECT_EQ(mle->queryMarked(), caret);
    turn(mle, 1);
    EXPECT_EQ(mle->topLine(), 4);
    turn(mle, 10);
    EXPECT_EQ(mle->topLine(), 1);
    EXPECT_EQ(trace.str(), "");
}

TEST_F(MouseWheelTest, TheWheelOverAPartsScrollBarScrollsThePartAndNothingElseScrolls) {
    turn(mle->vertBar(), -1, {5, 30});
    EXPECT_EQ(mle->topLine(), 4) << "the wheel over the entry's own bar";
    auto label = child<TracedStatic>("label", d->drawingArea(), {10, 150}, {100, 20});
    turn(label, -1, {5, 5});
    EXPECT_EQ(mle->topLine(), 4);
    EXPECT_EQ(list->topItem(), 1);
}

TEST_F(MouseWheelTest, ADisabledListDoesNotScroll) {
    list->disable();
    turn(list, -1);
    EXPECT_EQ(list->topItem(), 1);
}

}  // namespace
}  // namespace host::testing
