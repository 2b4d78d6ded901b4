// A key the window system handed to the window of a box that the program closes before Qt delivers
// it: the user typed it as the box went, and it is the user's all the same, for the window that has
// the focus now. The program's loop (AppEvent) shows what changed and then runs Qt's turn.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/events/event_dispatch.h"
#include "platform/qt/display.h"
#include "platform/qt/testing/queued_input.h"
#include "tests/platform/events/ui_test_support.h"

namespace host::testing {
namespace {

constexpr int kQtKeyX = 0x58;  // Qt's number of the key X
constexpr int kMarker = event::kUser + 1;

class LeavingWindowTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        qt::startDisplay();
    }
    void TearDown() override {
        qt::stopDisplay();
        UiTest::TearDown();
    }

    std::shared_ptr<TracedDialog> owner, box;
    // A box in front of its owner with the focus, shown; the window system has handed it the key X,
    // which Qt has yet to deliver.
    void keyHandedToTheBox() {
        owner = dialog("owner", {100, 100}, {400, 300});
        box = dialog("box", {150, 150}, {200, 100});
        SetAppFocus(box);
        run();
        qt::syncDisplay();
        ASSERT_TRUE(qt::queueKeyPress(box, kQtKeyX, "x"));
    }

    // Runs the program's loop until the marker queued after the input comes; answers the keys that
    // came before it, as "<code>(<window>)".
    std::vector<std::string> keysBeforeTheMarker(const std::shared_ptr<Window>& markerTarget) {
        qt::queueCall([markerTarget] { PostAppEvent(kMarker, Value(), Value(), markerTarget); });
        std::vector<std::string> keys;
        for (;;) {
            Event e = AppEvent();
            if (e.code == kMarker)
                return keys;
            if (e.code == event::kKeyboard)
                if (auto traced = std::dynamic_pointer_cast<TracedDialog>(e.target))
                    keys.push_back(std::to_string(int(e.mp1.number())) + "(" + traced->name() + ")");
            DispatchAppEvent(e);
        }
    }
};

TEST_F(LeavingWindowTest, AKeyHandedToABoxThatClosesReachesTheWindowThatHasTheFocusNow) {
    ASSERT_NO_FATAL_FAILURE(keyHandedToTheBox());
    // The program ends the box and gives the focus back before Qt's next turn.
    box->destroy();
    SetAppFocus(owner);
    run();
    EXPECT_EQ(keysBeforeTheMarker(owner), std::vector<std::string>{"120(owner)"});
    // The next key goes where the focus is, through the owner's own window.
    ASSERT_TRUE(qt::queueKeyPress(owner, kQtKeyX, "x"));
    EXPECT_EQ(keysBeforeTheMarker(owner), std::vector<std::string>{"120(owner)"});
}

// The neighbour: a box hidden, not ended, hands its keys on just the same, and shown again it has a
// window of its own that takes them.
TEST_F(LeavingWindowTest, ABoxHiddenAndShownAgainHandsOnWhatItWasGivenMeanwhile) {
    ASSERT_NO_FATAL_FAILURE(keyHandedToTheBox());
    box->hide();
    SetAppFocus(owner);
    run();
    EXPECT_EQ(keysBeforeTheMarker(owner), std::vector<std::string>{"120(owner)"});
    box->show();
    SetAppFocus(box);
    run();
    qt::syncDisplay();
    ASSERT_TRUE(qt::queueKeyPress(box, kQtKeyX, "x"));
    EXPECT_EQ(keysBeforeTheMarker(box), std::vector<std::string>{"120(box)"});
}

}  // namespace
}  // namespace host::testing
