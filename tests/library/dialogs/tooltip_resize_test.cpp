// Tooltips after their delay and for their duration, and resizing with anchors and scrolling.

#include <chrono>

#include "library/dialogs/vkEventDispatch.h"
#include "library/dialogs/window_access.h"
#include "tests/library/dialogs/form_fixture.h"

namespace {

using namespace std::chrono_literals;

// A dialog with one entry carrying a tip, and a dispatch thread stepped by hand (each pass() is one
// turn of the thread) with tips switched on.
class TipTest : public DialogTest {
protected:
    std::shared_ptr<vkDialog> d;
    std::shared_ptr<TestEntry> field;

    std::shared_ptr<vkEventDispatch> formWithTip(const char* tip) {
        d = host::make<vkDialog>();
        d->EnableAutoScroll(false);
        d->Create(host::Value(), host::Value(), host::Value::array({20, 20}), host::Value::array({300, 200}));
        field = place<TestEntry>(d->drawingArea(), 10, 10, 100, 20);
        field->Tooltip(tip);
        d->Show();
        drain();
        auto dispatch = host::make<vkEventDispatch>();
        dispatch->lTooltip = true;
        return dispatch;
    }
};

TEST_F(TipTest, TipShowsAfterTheDelayAndHidesAfterItsDuration) {
    auto dispatch = formWithTip("Name des Lieferanten");
    dispatch->nTipSensitivity = 1.5;
    dispatch->nTipDuration = 3;

    host::input::move(field, {5, 5});
    drain();
    dispatch->pass();  // the window is recorded
    dispatch->pass();  // the rest begins
    clock->advance(1s);
    dispatch->pass();
    EXPECT_FALSE(dispatch->TipIsShown());
    clock->advance(600ms);
    dispatch->pass();
    ASSERT_TRUE(dispatch->TipIsShown());
    EXPECT_EQ(dispatch->TipWindow()->status(), 1);
    clock->advance(3100ms);
    dispatch->pass();
    EXPECT_FALSE(dispatch->TipIsShown());
    // It does not come back while the pointer stays.
    clock->advance(2s);
    dispatch->pass();
    EXPECT_FALSE(dispatch->TipIsShown());
}

TEST_F(TipTest, TheTipsOwnEventsNeitherHideItNorStopItsTime) {
    auto dispatch = formWithTip("Name des Lieferanten");
    dispatch->nTipDuration = 2;
    host::input::move(field, {5, 5});
    drain();
    dispatch->pass();
    dispatch->pass();
    ASSERT_TRUE(dispatch->TipIsShown());
    drain();  // what showing the tip queued to it (its resize) is fetched now
    dispatch->pass();
    EXPECT_TRUE(dispatch->TipIsShown()) << "the tip's own resize ended the rest";
    clock->advance(2100ms);
    dispatch->pass();
    EXPECT_FALSE(dispatch->TipIsShown()) << "the tip's own resize stopped its time";
}

TEST_F(TipTest, TheThreadLeavesADestroyedWindowAlone) {
    auto dispatch = formWithTip("Tipp");
    host::input::move(field, {5, 5});
    drain();
    dispatch->pass();
    dispatch->pass();
    ASSERT_TRUE(dispatch->TipIsShown());
    d->Destroy();
    field.reset();
    dispatch->pass();
    dispatch->StopExecute(true);
    EXPECT_FALSE(dispatch->TipIsShown());
}

class ResizeTest : public DialogTest {};

TEST_F(ResizeTest, AnchoredControlsFollowTheDialogAndTheClientAreaScrolls) {
    auto d = host::make<vkDialog>();
    d->Create(host::Value(), host::Value(), host::Value::array({20, 20}), host::Value::array({400, 300}));
    auto area = d->drawingArea();
    host::SizeF inner = area->currentSize();
    auto stay = place<TestEntry>(area, 10, 10, 50, 20);
    auto right = place<TestEntry>(area, 200, 10, 50, 20);
    auto wide = place<TestEntry>(area, inner.width + 100, 40, 50, 20);  // beyond the right edge
    right->SetResizePos(2);
    d->Show();
    drain();
    // The client area grows past the drawing area and the dialog gets its scroll bars.
    EXPECT_EQ(d->ClientArea()->className(), "vkClientArea");
    host::Value client = windowSize(d->ClientArea());
    EXPECT_EQ((*client.array())[0].number(), inner.width + 150 + 15);
    EXPECT_TRUE(d->IsScrollMode());
    EXPECT_EQ(stay->parent(), std::dynamic_pointer_cast<host::Window>(d->ClientArea()));

    d->ResizeChilds(host::Value(), host::Value());
    d->setSize({500, 300});
    d->ResizeChilds(host::Value(), host::Value());
    EXPECT_EQ(right->currentPos().x, 300);
    EXPECT_EQ(stay->currentPos().x, 10);
    (void)wide;
}

}  // namespace

// Dragged taller through the input layer, a dialog keeps its controls below its top edge, as a
// native dialog does; a stretched control grows with it and keeps its bottom.
TEST_F(ResizeTest, ControlsKeepTheirTopDistanceWhenTheDialogGrowsTaller) {
    auto d = host::make<vkDialog>();
    d->EnableAutoScroll(false);
    d->EnableChildResize(true);
    d->Create(host::Value(), host::Value(), host::Value::array({20, 20}), host::Value::array({400, 300}));
    auto area = d->drawingArea();
    auto field = place<TestEntry>(area, 10, area->currentSize().height - 40, 50, 20);
    auto list = place<TestEntry>(area, 80, 10, 100, 100);
    list->EnableResize(true);
    d->Show();
    drain();
    auto topDistance = [&](const std::shared_ptr<TestEntry>& w) {
        return area->currentSize().height - (w->currentPos().y + w->currentSize().height);
    };
    double fieldTop = topDistance(field), listTop = topDistance(list);
    for (double height : {450.0, 250.0, 300.0}) {
        host::input::resize(d, {400, height});
        drain();
        EXPECT_EQ(topDistance(field), fieldTop) << height;
        EXPECT_EQ(field->currentPos().x, 10) << height;
        EXPECT_EQ(topDistance(list), listTop) << height;
        EXPECT_EQ(list->currentPos().y, 10) << height;
    }
    d->Destroy();
}
