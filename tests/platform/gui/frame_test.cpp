// The frame of a dialog and the parts in its own strip (a menu bar): keys no window used and
// size changes reach them; child windows of the main window are worked with the keyboard.

#include <gtest/gtest.h>

#include "platform/events/key_codes.h"
#include "platform/gui/input.h"
#include "platform/gui/input_state.h"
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

using ChildWindowKeyTest = FrameTest;

struct Geometry {
    double x, y, width, height;
    int state;
};

std::string text(const Geometry& g) {
    return std::to_string(int(g.x)) + "," + std::to_string(int(g.y)) + " " + std::to_string(int(g.width)) +
           "x" + std::to_string(int(g.height)) + " state " + std::to_string(g.state);
}

std::string geometryOf(const Dialog& d) {
    return text({d.currentPos().x, d.currentPos().y, d.currentSize().width, d.currentSize().height,
                 d.getFrameState()});
}

TEST_F(ChildWindowKeyTest, KeysRestoreMaximiseMinimiseMoveAndSizeTheChildWindowWithTheFocus) {
    auto main = dialog("main", {0, 0}, {800, 600});
    SizeF area = main->drawingArea()->currentSize();
    auto doc = dialog("doc", {10, 10}, {300, 200}, main->drawingArea());
    auto field = child<TracedStatic>("field", doc->drawingArea(), {10, 10}, {80, 20});
    SetAppFocus(field);
    run();
    double caption = metrics::captionHeight() + 2.0 * metrics::borderWidth(2);
    const int right = key::kRight, left = key::kLeft, up = key::kUp, down = key::kDown;
    struct Case {
        const char* what;
        std::vector<int> keys;
        Geometry after;
        std::size_t fieldKeys = 1;  // keys the focused field saw
    } cases[] = {
        {"maximise", {key::ctrl(key::f(10))}, {0, 0, area.width, area.height, kFrameMaximized}},
        {"no move while maximised",
         {key::ctrl(key::f(7)), right},
         {0, 0, area.width, area.height, kFrameMaximized},
         2},
        {"restore", {key::ctrl(key::f(5))}, {10, 10, 300, 200, kFrameNormal}},
        {"minimise", {key::ctrl(key::f(9))}, {0, 0, 160, caption, kFrameMinimized}},
        {"restore again", {key::ctrl(key::f(5))}, {10, 10, 300, 200, kFrameNormal}},
        {"move and keep",
         {key::ctrl(key::f(7)), right, right, up, key::kEnter},
         {26, 18, 300, 200, kFrameNormal}},
        {"move and put back",
         {key::ctrl(key::f(7)), left, down, 'x', key::kEsc},
         {26, 18, 300, 200, kFrameNormal}},
        // Sizing moves the lower-right corner: the top edge stays where it was.
        {"size", {key::ctrl(key::f(8)), right, down, key::kEnter}, {26, 10, 308, 208, kFrameNormal}},
        {"size not below the least",
         {key::ctrl(key::f(8)),
          left,
          left,
          left,
          left,
          left,
          left,
          left,
          left,
          left,
          left,
          left,
          left,
          left,
          left,
          left,
          left,
          left,
          left,
          left,
          left,
          left,
          left,
          left,
          left,
          left,
          left,
          key::kEnter},
         {26, 10, 100, 208, kFrameNormal}},
    };
    for (auto& c : cases) {
        std::string seen;
        for (int k : c.keys) {
            input::key(k);
            seen += run();
        }
        // While moving or sizing, the keys were the frame's: the field saw only the first one.
        std::size_t fieldKeys = 0;
        for (auto at = seen.find("key(field"); at != std::string::npos; at = seen.find("key(field", at + 1))
            ++fieldKeys;
        EXPECT_EQ(fieldKeys, c.fieldKeys) << c.what << ": " << seen;
        EXPECT_EQ(geometryOf(*doc), text(c.after)) << c.what;
    }
    // The focus never moved, and the keys are the field's again.
    EXPECT_EQ(SetAppFocus(), field);
    EXPECT_EQ(detail::keyGrab(), nullptr);
    input::key('y');
    EXPECT_EQ(run(), "key(field 121) key(doc 121)");
}

TEST_F(ChildWindowKeyTest, AMoveByKeyboardEndsWhenTheWindowLosesTheDisplayFocus) {
    auto main = dialog("main", {0, 0}, {800, 600});
    auto doc = dialog("doc", {10, 10}, {300, 200}, main->drawingArea());
    auto other = dialog("other", {400, 300}, {300, 200}, main->drawingArea());
    SetAppFocus(doc);
    run();
    input::key(key::ctrl(key::f(7)));
    input::key(key::kRight);
    run();
    input::click(other, {50, 50});
    run();
    EXPECT_EQ(detail::keyGrab(), nullptr);
    EXPECT_EQ(doc->currentPos().x, 18);
    input::key(key::kRight);
    EXPECT_EQ(run(), "key(other 65575)");
    EXPECT_EQ(doc->currentPos().x, 18);
    // Destroyed in the middle of a move, the window gives the keys back.
    SetAppFocus(doc);
    input::key(key::ctrl(key::f(8)));
    run();
    EXPECT_EQ(detail::keyGrab(), doc);
    doc->destroy();
    EXPECT_EQ(detail::keyGrab(), nullptr);
}

TEST_F(ChildWindowKeyTest, CtrlF6AndShiftCtrlF6StepThroughEveryChildWindowInTurn) {
    auto main = dialog("main", {0, 0}, {800, 600});
    auto area = main->drawingArea();
    auto a = dialog("a", {10, 10}, {300, 200}, area);
    auto b = dialog("b", {40, 40}, {300, 200}, area);
    auto c = dialog("c", {70, 70}, {300, 200}, area);
    SetAppFocus(c);
    run();
    auto name = [](const std::shared_ptr<Window>& w) {
        return std::static_pointer_cast<TracedDialog>(w)->name();
    };
    std::string forward, backward;
    for (int i = 0; i < 3; ++i) {
        input::key(key::ctrl(key::f(6)));
        run();
        forward += name(activeFrame());
    }
    EXPECT_EQ(forward, "abc");
    for (int i = 0; i < 3; ++i) {
        input::key(key::kShift + key::ctrl(key::f(6)));
        run();
        backward += name(activeFrame());
        EXPECT_EQ(area->topChild(), activeFrame());
    }
    EXPECT_EQ(backward, "bac");
}

TEST_F(ChildWindowKeyTest, ClosingOrMinimisingTheActiveChildWindowActivatesTheNextOne) {
    auto main = dialog("main", {0, 0}, {800, 600});
    auto area = main->drawingArea();
    auto a = dialog("a", {10, 10}, {300, 200}, area);
    auto passive = dialog("passive", {0, 0}, {800, 600}, area);
    passive->disable();  // a frame that takes no input is never activated
    passive->toBack();
    auto b = dialog("b", {40, 40}, {300, 200}, area);
    auto c = dialog("c", {70, 70}, {300, 200}, area);
    auto field = child<TracedStatic>("field", c->drawingArea(), {10, 10}, {80, 20});
    SetAppFocus(field);
    run();
    auto name = [](const std::shared_ptr<Window>& w) {
        auto d = std::dynamic_pointer_cast<TracedDialog>(w);
        return d ? d->name() : std::string("none");
    };
    c->destroy();
    run();
    EXPECT_EQ(name(activeFrame()), "b") << "the window below the closed one";
    EXPECT_TRUE(SetAppFocus() == b || b->isAncestorOf(SetAppFocus().get()));
    b->setFrameState(kFrameMinimized);
    run();
    EXPECT_EQ(name(activeFrame()), "a") << "a minimised window gives the keyboard on";
    a->destroy();
    run();
    EXPECT_EQ(name(activeFrame()), "main") << "the last child window gone: the main window";
    EXPECT_EQ(SetAppFocus(), main) << "and the keyboard with it";
}

}  // namespace
}  // namespace host::testing
