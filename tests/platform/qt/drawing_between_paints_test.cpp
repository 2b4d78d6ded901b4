// Drawing between paints (a focus frame wiped, a button pressed) goes through the window's one
// presentation space, which clips to the window's rectangle only: it lands on the window's children
// too. They must show again as a paint leaves them, or the screen keeps what the window model never
// shows. What a paint draws over children is the paint's own business: the children's paints are
// queued after it already.

#include <gtest/gtest.h>

#include <functional>

#include "platform/gfx/palette.h"
#include "platform/gfx/ps.h"
#include "platform/gfx/recording_canvas.h"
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
             for (int i = 0; i < 50 && NextAppEvent(); ++i) {
                 Event e = AppEvent();
                 e.target->handleEvent(e.code, e.mp1, e.mp2);
             }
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
