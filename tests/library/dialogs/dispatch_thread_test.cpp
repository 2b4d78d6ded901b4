// The event-dispatch thread running beside the GUI thread on the manual clock: the test thread
// drives the clock with Sleep, which lets the dispatch thread's passes run in order while the GUI
// thread stands still. Run under the thread sanitizer as well.

#include "library/dialogs/vkEventDispatch.h"
#include "platform/core/literal.h"
#include "platform/threads/sleep.h"
#include "tests/library/dialogs/form_fixture.h"

namespace {

class DispatchThreadTest : public DialogTest {
protected:
    std::shared_ptr<vkDialog> dialog = host::make<vkDialog>();
    std::shared_ptr<TestEntry> name, city;

    void SetUp() override {
        dialog->EnableAutoScroll(false);
        dialog->Create(host::Value(), host::Value(), host::Value::array({20, 20}),
                       host::Value::array({300, 200}));
        name = place<TestEntry>(dialog->drawingArea(), 10, 10, 100, 20);
        city = place<TestEntry>(dialog->drawingArea(), 10, 50, 100, 20);
        name->Tooltip("Name des Lieferanten"_cp);
        city->Tooltip("Ort");
        dialog->Show();
        drain();
    }

    static std::shared_ptr<vkEventDispatch> startThread(double sensitivity, double duration) {
        auto dispatch = host::make<vkEventDispatch>()->Init();
        dispatch->lTooltip = true;
        dispatch->nTipSensitivity = sensitivity;
        dispatch->nTipDuration = duration;
        EXPECT_TRUE(dispatch->start());
        return dispatch;
    }

    static void stop(const std::shared_ptr<vkEventDispatch>& dispatch) {
        dispatch->StopExecute(true);
        EXPECT_TRUE(dispatch->synchronize());
        EXPECT_FALSE(dispatch->active());
    }
};

TEST_F(DispatchThreadTest, TheThreadShowsATipAfterTheRestAndHidesItAfterItsDuration) {
    auto dispatch = startThread(0.5, 2);
    host::input::move(name, {5, 5});
    drain();
    host::Sleep(40);
    EXPECT_FALSE(dispatch->TipIsShown());
    host::Sleep(60);
    ASSERT_TRUE(dispatch->TipIsShown());
    auto tip = dispatch->TipWindow();
    EXPECT_EQ(tip->status(), 1);
    EXPECT_GT(tip->currentSize().width, 8);
    // The GUI thread goes on working: typing into the field hides the tip, and it does not come back
    // while the pointer stays on the blocked field.
    host::SetAppFocus(name);
    press('x');
    EXPECT_EQ(name->text, "x");
    host::Sleep(20);
    EXPECT_FALSE(dispatch->TipIsShown());
    host::input::move(name, {6, 5});
    drain();
    host::Sleep(100);
    EXPECT_FALSE(dispatch->TipIsShown());
    // Another window starts the rest again; its tip goes after two seconds.
    host::input::move(city, {5, 5});
    drain();
    host::Sleep(100);
    ASSERT_TRUE(dispatch->TipIsShown());
    host::Sleep(150);
    EXPECT_TRUE(dispatch->TipIsShown());
    host::Sleep(100);
    EXPECT_FALSE(dispatch->TipIsShown());
    stop(dispatch);
}

TEST_F(DispatchThreadTest, DestroyingTheDialogUnderAShownTipLeavesTheThreadRunning) {
    auto dispatch = startThread(0, 0);
    host::input::move(name, {5, 5});
    drain();
    host::Sleep(30);
    ASSERT_TRUE(dispatch->TipIsShown());
    dialog->Destroy();
    name.reset();
    city.reset();
    drain();
    host::Sleep(50);
    EXPECT_TRUE(dispatch->active());
    stop(dispatch);
    EXPECT_FALSE(dispatch->TipIsShown());
    EXPECT_NE(dispatch->TipWindow()->status(), 1);
}

}  // namespace
