// The frame of a dialog and the parts in its own strip (a menu bar): keys no window used and
// size changes reach them; child windows of the main window are worked with the keyboard.

#include <gtest/gtest.h>

#include "platform/events/input.h"
#include "platform/events/key_codes.h"
#include "platform/gui/system_metrics.h"
#include "tests/platform/events/ui_test_support.h"

namespace host::testing {
namespace {

// Stands in for a menu bar: takes one key, and notes what reaches it.
class StripPart : public Window {
public:
    StripPart(std::string name, int takes, std::vector<std::string>* log)
        : name_(std::move(name)), takes_(takes), log_(log) {}
    bool frameKey(int key) override {
        log_->push_back(name_ + " " + std::to_string(key));
        return key == takes_;
    }
    void frameResized() override {
        auto frame = parent();
        log_->push_back(name_ + " resized " + std::to_string(int(frame->currentSize().width)));
    }

private:
    std::string name_;
    int takes_;
    std::vector<std::string>* log_;
};

class FrameTest : public UiTest {
protected:
    std::shared_ptr<StripPart> strip(const std::string& name, const std::shared_ptr<Dialog>& d, int takes) {
        auto p = make<StripPart>(name, takes, &log);
        p->init(d, {}, {0, 0}, {50, 20});
        p->create();
        return p;
    }
    std::vector<std::string> takeLog() { return std::exchange(log, {}); }
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(FrameTest, AKeyNoWindowUsedIsOfferedToTheFramesStripPartsAndAChildWindowsToTheMainWindows) {
    auto main = dialog("main", {0, 0}, {800, 600});
    auto mainBar = strip("mainBar", main, key::f(10));
    auto doc = dialog("doc", {10, 10}, {300, 200}, main->drawingArea());
    auto docBar = strip("docBar", doc, key::alt('D'));
    auto field = child<TracedStatic>("field", doc->drawingArea(), {10, 10}, {80, 20});
    SetAppFocus(field);
    run();
    takeLog();
    struct Case {
        int key;
        Log offered;
    } cases[] = {
        // The child window's own strip first; taken there, the key goes no further.
        {key::alt('D'), {"docBar " + std::to_string(key::alt('D'))}},
        // Then the main window's strip, which takes F10.
        {key::f(10), {"docBar 65657", "mainBar 65657"}},
        // Nobody takes it: each strip part heard of it once; the drawing area was not asked.
        {'q', {"docBar 113", "mainBar 113"}},
    };
    for (auto& c : cases) {
        input::key(c.key);
        run();
        EXPECT_EQ(takeLog(), c.offered) << c.key;
    }
    // A key a part uses, or that the keyboard slot takes, never reaches the strip.
    doc->setSlot(Slot::keyboard, Block([](const Args&) { return Value(); }));
    input::key('q');
    run();
    EXPECT_EQ(takeLog(), Log{});
    doc->setSlot(Slot::keyboard, Block());
    // A key in the main window itself goes to its own strip only.
    SetAppFocus(main);
    run();
    input::key('w');
    run();
    EXPECT_EQ(takeLog(), Log{"mainBar 119"});
}

TEST_F(FrameTest, StripPartsHearOfEverySizeChangeAfterTheDrawingAreaWasLaidOut) {
    auto main = dialog("main", {0, 0}, {800, 600});
    auto bar = strip("bar", main, 0);
    run();
    takeLog();
    main->setSize({500, 400});
    EXPECT_EQ(takeLog(), Log{"bar resized 500"});
    main->setPos({5, 5});
    EXPECT_EQ(takeLog(), Log{});
    main->setFrameState(kFrameMaximized);
    EXPECT_EQ(takeLog(), Log{"bar resized 1024"});
    input::resize(main, {640, 480});
    EXPECT_EQ(takeLog(), Log{"bar resized 640"});
    // A strip part not created hears nothing.
    bar->destroy();
    main->setSize({600, 400});
    EXPECT_EQ(takeLog(), Log{});
}

}  // namespace
}  // namespace host::testing
