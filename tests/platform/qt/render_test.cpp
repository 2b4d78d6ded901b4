// A picture of a window painted for a comparison with the screen: it must leave the live window
// as it was (no repaint queued, the backing image and what counts as shown untouched), or the
// comparison would repaint the very screen it judges.

#include <gtest/gtest.h>

#include "platform/gfx/palette.h"
#include "platform/gfx/ps.h"
#include "platform/qt/application.h"
#include "platform/qt/display.h"
#include "platform/qt/raster_canvas.h"
#include "tests/platform/events/ui_test_support.h"

namespace host::testing {
namespace {

constexpr int kRed = 2;

// Fills itself red on each paint.
class RedArea : public Traced<Window> {
public:
    using Traced<Window>::Traced;
    void Paint() override {
        PS ps(device());
        Size s = ps.size();
        ps.setAreaColor(kRed);
        ps.box({0, 0}, {double(s.width - 1), double(s.height - 1)}, kBoxFill);
    }
};

// On each paint asks for a paint of another window (`target`), or, once `posting` is set, of
// itself.
class PaintPoster : public Traced<Static> {
public:
    using Traced<Static>::Traced;
    std::weak_ptr<Window> target;
    bool posting = false;
    void handleEvent(int code, const Value& mp1, const Value& mp2) override {
        Traced<Static>::handleEvent(code, mp1, mp2);
        if (code != event::kPaint || status() != 1 || (target.expired() && !posting))
            return;
        auto t = target.lock();
        PostAppEvent(event::kPaint, Value(), Value(), t ? t : selfWindow());
    }
};

// On each paint asks for a paint of each of its children, as a button sets its caption again.
class ChildRefresher : public Traced<Static> {
public:
    using Traced<Static>::Traced;
    void Paint() override {
        for (auto& c : childList())
            c->invalidateRect();
    }
};

// Draws its look itself, and here nothing of it.
class LookOfItsOwn : public Traced<Window> {
public:
    using Traced<Window>::Traced;
    void drawLook(PS&) override {}
};

class RenderTest : public UiTest {
protected:
    std::shared_ptr<TracedDialog> top;
    std::shared_ptr<qt::RasterCanvas> shown;

    void SetUp() override {
        UiTest::SetUp();
        qt::ensureApplication();
        top = dialog("Bild", {100, 100}, {240, 160});
        shown = std::make_shared<qt::RasterCanvas>(Size{240, 160});
        top->setCanvas(shown);
        trace.paints = true;
    }
    static Rgb color(int number) { return *paletteColor(number); }
};

TEST_F(RenderTest, APictureLeavesTheWindowItsCanvasAndTheQueueAsTheyWere) {
    auto text = child<TracedStatic>("text", top->drawingArea(), {10, 60}, {120, 20});
    text->setCaption("Lieferant");
    child<TracedButton>("ok", top->drawingArea(), {10, 10}, {90, 26});
    run();
    Image before = shown->toImage();
    unsigned long generation = top->canvasGeneration();

    auto picture = qt::render(top);
    trace.take();

    EXPECT_EQ(NextAppEvent(), 0) << "nothing queued, no repaint among it";
    EXPECT_EQ(top->canvas(), shown) << "the backing canvas is the window's own again";
    EXPECT_EQ(top->canvasGeneration(), generation) << "nothing new for the display to show";
    EXPECT_TRUE(shown->toImage().pixels == before.pixels) << "the picture was painted elsewhere";
    EXPECT_TRUE(picture->toImage().pixels == before.pixels) << "the picture shows what the window does";
    EXPECT_EQ(run(), "") << "no paint reached a window after the picture";
}

TEST_F(RenderTest, APictureBeforeAnOwnerDrawnPartsFirstPaintLeavesThatPaintToClearIt) {
    auto part = child<TracedStatic>("part", top->drawingArea(), {10, 10}, {50, 30});
    part->setColorBG(kRed);
    qt::render(top);  // the part's paint is still queued
    run();
    EXPECT_EQ(shown->pixel(part->rectInTopLevel().x1 + 5, part->rectInTopLevel().y1 + 5), color(kRed))
        << "the part's own first paint filled it";
}

TEST_F(RenderTest, WhatPaintingPostsReachesNeitherTheQueueNorThePicture) {
    auto area = child<RedArea>("area", top->drawingArea(), {20, 20}, {100, 60});
    auto poster = child<PaintPoster>("poster", area, {10, 10}, {40, 20});
    auto self = child<PaintPoster>("self", top->drawingArea(), {130, 20}, {40, 20});
    poster->target = area;
    run();
    self->posting = true;
    trace.take();

    qt::render(top);

    EXPECT_EQ(trace.take(), "paint(Bild) paint(area) paint(poster) paint(self)")
        << "each window painted once";
    EXPECT_EQ(NextAppEvent(), 0) << "neither the area's paint nor the part's own";
    self->posting = false;
}

TEST_F(RenderTest, APartAtTheBackThatRefreshesItsChildrenWhilePaintingStaysBehindTheWindowInFront) {
    auto back = child<ChildRefresher>("back", top->drawingArea(), {10, 10}, {150, 40});
    auto first = child<TracedStatic>("first", back, {5, 5}, {60, 20});
    auto second = child<TracedStatic>("second", back, {80, 5}, {60, 20});
    for (auto& part : {first, second}) {
        part->setCaption("Text");
        part->setColorBG(kRed);
    }
    auto front = child<TracedStatic>("front", top->drawingArea(), {0, 0}, {200, 30});
    front->setCaption("Vorn");
    run();
    Rect f = first->rectInTopLevel(), s = second->rectInTopLevel();
    ASSERT_EQ(shown->pixel(f.x1 + 2, f.y1 + 2), color(kColorPaleGray)) << "the screen shows the front part";

    auto picture = qt::render(top);

    EXPECT_EQ(picture->pixel(f.x1 + 2, f.y1 + 2), color(kColorPaleGray));
    EXPECT_EQ(picture->pixel(s.x1 + 2, s.y1 + 2), color(kColorPaleGray));
    EXPECT_TRUE(picture->toImage().pixels == shown->toImage().pixels);
}

// A picture taken outside a paint (the comparison runs between two events) paints each window as
// its paint does: a window that clips its siblings shows under one on top that leaves part of its
// rectangle to what lies beneath, as on the screen.
TEST_F(RenderTest, APictureTakenBetweenPaintsShowsUnderAWindowOnTopWhatItsPaintsShow) {
    auto lower = child<RedArea>("lower", top->drawingArea(), {10, 10}, {100, 80});
    lower->clipSiblings(true);
    // On top, with a background colour, but its paint leaves its rectangle as it lies.
    auto upper = child<LookOfItsOwn>("upper", top->drawingArea(), {40, 30}, {100, 80});
    upper->setColorBG(kColorWhite);
    run();
    Rect r = lower->rectInTopLevel();
    ASSERT_EQ(shown->pixel(r.x1 + 50, r.y1 + 40), color(kRed)) << "the screen shows the window under it";

    auto picture = qt::render(top);

    EXPECT_EQ(picture->pixel(r.x1 + 50, r.y1 + 40), color(kRed));
    EXPECT_TRUE(picture->toImage().pixels == shown->toImage().pixels);
}

}  // namespace
}  // namespace host::testing
