// Drawing between paints (a focus frame wiped, a button pressed) goes through the window's one
// presentation space, which clips to the window's rectangle only: it lands on the window's children
// too. They must show again as a paint leaves them, or the screen keeps what the window model never
// shows. What a paint draws over children is the paint's own business: the children's paints are
// queued after it already.

#include <gtest/gtest.h>

#include <functional>

#include "platform/events/event_dispatch.h"
#include "platform/gfx/palette.h"
#include "platform/gfx/ps.h"
#include "platform/gfx/recording_canvas.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/modal_loop.h"
#include "platform/gui/static.h"
#include "platform/qt/application.h"
#include "platform/qt/raster_canvas.h"
#include "tests/platform/events/ui_test_support.h"

namespace host::testing {
namespace {

class DrawingBetweenPaintsTest : public UiTest {
protected:
    std::shared_ptr<TracedDialog> top;
    std::shared_ptr<qt::RasterCanvas> shown;
    // panel holds left, right and inner (inside right); over is the panel's sibling, in front of
    // left.
    std::shared_ptr<TracedWindow> panel, left, right, inner, over;

    void SetUp() override {
        UiTest::SetUp();
        qt::ensureApplication();
        top = dialog("Bild", {100, 100}, {300, 200});
        shown = std::make_shared<qt::RasterCanvas>(Size{300, 200});
        top->setCanvas(shown);
        panel = part("panel", top->drawingArea(), {10, 10}, {260, 140}, kColorPaleGray);
        left = part("left", panel, {20, 20}, {60, 40}, kColorRed);
        right = part("right", panel, {150, 20}, {60, 40}, kColorGreen);
        inner = part("inner", right, {10, 10}, {20, 20}, kColorYellow);
        over = part("over", top->drawingArea(), {40, 40}, {30, 20}, kColorCyan);
        run();
        trace.paints = true;
    }
    std::shared_ptr<TracedWindow> part(const std::string& name, const std::shared_ptr<Window>& parent,
                                       PointF pos, SizeF size, int background) {
        auto w = child<TracedWindow>(name, parent, pos, size);
        w->setColorBG(background);
        return w;
    }
    // The screen's pixel at a point of the panel.
    Rgb onPanel(Point p) const {
        Rect r = panel->rectInTopLevel();
        return shown->pixel(r.x1 + p.x, r.y1 + p.y);
    }
    static Rgb color(int number) { return *paletteColor(number); }
};

void drawBlue(Window& w, const std::function<void(PS&)>& draw) {
    auto ps = w.lockPS();
    ps->setLineColor(kColorBlue);
    ps->setAreaColor(kColorBlue);
    draw(*ps);
    w.unlockPS(ps);
}

TEST_F(DrawingBetweenPaintsTest, TheChildrenADrawingCrossedShowTheirOwnPixelsAgain) {
    struct Probe {
        Point at;  // on the panel
        int color;
    };
    struct Case {
        const char* what;
        bool hideLeft;
        std::function<void(PS&)> draw;
        const char* paints;  // queued by the drawing, in their order
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"a line across the left child and the part in front of it",
         false,
         [](PS& ps) {
             ps.drawLine(PointF{50, 0}, {50, 139});
         },
         "paint(left) paint(over)",
         {{{50, 25}, kColorRed}, {{50, 40}, kColorCyan}, {{50, 100}, kColorBlue}}},
        {"a fill over the right child and its own child",
         false,
         [](PS& ps) {
             ps.box({140, 15}, {220, 70}, kBoxFill);
         },
         "paint(right) paint(inner)",
         {{{155, 25}, kColorGreen}, {{165, 35}, kColorYellow}, {{215, 65}, kColorBlue}}},
        {"a line beside every child",
         false,
         [](PS& ps) {
             ps.drawLine(PointF{0, 100}, {259, 100});
         },
         "",
         {{{50, 100}, kColorBlue}}},
        {"a line across a hidden child",
         true,
         [](PS& ps) {
             ps.drawLine(PointF{50, 0}, {50, 29});
         },
         "",
         {{{50, 25}, kColorBlue}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.hideLeft)
            left->hide();
        run();
        trace.take();

        drawBlue(*panel, c.draw);

        EXPECT_EQ(run(), c.paints);
        for (const Probe& p : c.probes)
            EXPECT_EQ(colorName(onPanel(p.at)), colorName(color(p.color)))
                << "at " << p.at.x << "," << p.at.y;
        left->show();
        panel->invalidateRect();
    }
}

// Drawing between paints (a focus frame, a pressed button, a clock from its thread) on a window that
// clips its siblings, or inside one, leaves the windows lying on top of it as they show, without a
// moment in which the drawing shows over them.
TEST_F(DrawingBetweenPaintsTest, ADrawingKeepsOutOfTheWindowsOnTopOfOneThatClipsItsSiblings) {
    // cover lies on left's right half; over (the panel's sibling) on its left part.
    auto cover = part("cover", panel, {50, 30}, {40, 40}, kColorPink);
    run();
    struct Case {
        const char* what;
        bool leftClips, panelClips;
        int onCover, onOver;  // colours shown there after the fill, before any paint
    };
    const Case cases[] = {
        {"neither clips", false, false, kColorBlue, kColorBlue},
        {"the part clips its siblings", true, false, kColorPink, kColorBlue},
        {"the window around it clips its own", false, true, kColorBlue, kColorCyan},
        {"both", true, true, kColorPink, kColorCyan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        left->clipSiblings(c.leftClips);
        panel->clipSiblings(c.panelClips);
        panel->invalidateRect();
        run();

        drawBlue(*left, [](PS& ps) { ps.box({0, 0}, {59, 39}, kBoxFill); });

        EXPECT_EQ(colorName(onPanel({25, 25})), colorName(color(kColorBlue)));
        EXPECT_EQ(colorName(onPanel({70, 50})), colorName(color(c.onCover)));
        EXPECT_EQ(colorName(onPanel({40, 45})), colorName(color(c.onOver)));
    }
    cover->destroy();
}

// A group frame lying on top shows what lies inside it, and a text static without a text is drawn
// by the library and left alone by the window: a drawing under either goes on showing, as a paint
// of the window under it would.
TEST_F(DrawingBetweenPaintsTest, AStaticOnTopThatDoesNotCoverItsRectangleLetsTheDrawingThrough) {
    struct Case {
        const char* what;
        int type;
        const char* caption;
    };
    for (const Case& c : {Case{"a group frame", kStaticGroupBox, "Gruppe"}, Case{"an empty text", kStaticText, ""}}) {
        SCOPED_TRACE(c.what);
        auto cover = child<TracedStatic>("cover", panel, {15, 15}, {80, 60});
        cover->type(c.type);
        cover->setCaption(c.caption);
        left->clipSiblings(true);
        run();

        drawBlue(*left, [](PS& ps) { ps.box({0, 0}, {59, 39}, kBoxFill); });

        EXPECT_EQ(colorName(onPanel({40, 30})), colorName(color(kColorBlue)));
        cover->destroy();
        run();
    }
}

// A drop-down combo box on top hides only its entry and button while its list is closed: what lies
// under the list's area shows there, and a drawing there goes on showing, as a paint of the window
// under it would. The box has a background colour, as a form's presentation parameters give it.
TEST_F(DrawingBetweenPaintsTest, AClosedComboBoxOnTopLetsTheDrawingThroughBelowItsEntry) {
    auto combo = make<ComboBox>();
    combo->type(kComboDropDown);
    combo->init(panel, {}, {30, 5}, {40, 60});
    combo->setColorBG(kColorWhite);
    combo->create();
    left->clipSiblings(true);
    run();
    const Point inEntry{35, 50}, belowEntry{65, 25};
    Rgb entryBefore = onPanel(inEntry);
    ASSERT_NE(colorName(entryBefore), colorName(color(kColorRed))) << "the entry lies there";

    drawBlue(*left, [](PS& ps) { ps.box({0, 0}, {59, 39}, kBoxFill); });

    EXPECT_EQ(colorName(onPanel(belowEntry)), colorName(color(kColorBlue)));
    EXPECT_EQ(colorName(onPanel(inEntry)), colorName(entryBefore));
    combo->destroy();
}

// Child windows overlap: what one draws between paints stays out of those lying on top of it.
TEST_F(DrawingBetweenPaintsTest, ADrawingInAChildWindowKeepsOutOfTheChildWindowsOnTopOfIt) {
    auto lower = dialog("lower", {0, 0}, {150, 120}, top->drawingArea());
    auto upper = dialog("upper", {60, 30}, {150, 120}, top->drawingArea());
    lower->drawingArea()->setColorBG(kColorYellow);
    upper->drawingArea()->setColorBG(kColorGreen);
    run();
    Rect inUpper = upper->drawingArea()->rectInTopLevel();
    Rect inLower = lower->drawingArea()->rectInTopLevel();

    drawBlue(*lower->drawingArea(), [](PS& ps) { ps.box({0, 0}, {200, 200}, kBoxFill); });

    EXPECT_EQ(colorName(shown->pixel(inLower.x1 + 5, inLower.y1 + 5)), colorName(color(kColorBlue)));
    EXPECT_EQ(colorName(shown->pixel(inUpper.x1 + 5, inUpper.y1 + 5)), colorName(color(kColorGreen)));
    upper->destroy();
    lower->destroy();
}

// A loop that fetches one event at a time can end on a paint (the queue empty, or its window answered
// meanwhile), and the code after it draws between paints: a focus frame moved, a button let up. What
// it draws over children must not count as that paint's, or they keep the stray pixels.
TEST_F(DrawingBetweenPaintsTest, ADrawingAfterALoopThatEndedOnAPaintShowsTheChildrenItCrossed) {
    panel->invalidateRect();
    {
        ModalLoop loop([](int) {}, kModeless);
        loop.run(*top, [] { return NextAppEvent() == 0; });
    }
    ASSERT_EQ(trace.take(), "paint(panel) paint(left) paint(right) paint(inner) paint(over)");

    drawBlue(*panel, [](PS& ps) { ps.drawLine(PointF{50, 0}, {50, 139}); });

    EXPECT_EQ(run(), "paint(left) paint(over)");
    EXPECT_EQ(colorName(onPanel({50, 25})), colorName(color(kColorRed)));
    EXPECT_EQ(colorName(onPanel({50, 40})), colorName(color(kColorCyan)));
}

// A paint that draws over its children, and a child whose paint draws on its parent across itself (as
// a button's picture area draws the focus dots of the button around it), must not set off paints
// without end, however the loop dispatches them.
TEST_F(DrawingBetweenPaintsTest, APaintsDrawingOverChildrenQueuesNoFurtherPaints) {
    panel->setSlot(Slot::paint, Block([this](const Args&) {
                       drawBlue(*panel, [](PS& ps) { ps.drawLine(PointF{0, 30}, {259, 30}); });
                       return Value();
                   }));
    left->setSlot(Slot::paint, Block([this](const Args&) {
                      drawBlue(*panel, [](PS& ps) { ps.drawLine(PointF{50, 0}, {50, 139}); });
                      return Value();
                  }));
    const std::string everything = "paint(panel) paint(left) paint(right) paint(inner) paint(over)";
    struct Route {
        const char* what;
        std::function<std::string()> dispatch;
    };
    const Route routes[] = {
        {"dispatched in rounds",
         [this] {
             for (int i = 0; i < 50 && DispatchQueuedEvents() > 0; ++i) {
             }
             return trace.take();
         }},
        {"fetched one by one",
         [this] {
             for (int i = 0; i < 50 && NextAppEvent(); ++i)
                 DispatchAppEvent(AppEvent());
             return trace.take();
         }},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(r.what);
        panel->invalidateRect();
        EXPECT_EQ(r.dispatch(), everything);
        EXPECT_EQ(NextAppEvent(), 0);
    }
    panel->setSlot(Slot::paint, {});
    left->setSlot(Slot::paint, {});
}

}  // namespace
}  // namespace host::testing
