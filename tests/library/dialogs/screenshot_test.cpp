// A screenshot of a dialog as the user sees it: title, labels, a group frame, the focus frame around
// the focused field and a tooltip over it, drawn on raster canvases (offscreen Qt), written as PNG
// and checked by sampling pixels.

#include <algorithm>

#include "library/dialogs/vkEventDispatch.h"
#include "platform/core/literal.h"
#include "platform/gfx/image.h"
#include "platform/gfx/palette.h"
#include "platform/qt/display.h"
#include "platform/qt/raster_canvas.h"
#include "tests/library/dialogs/form_fixture.h"

namespace {

host::Rgb color(int number) {
    return *host::paletteColor(number);
}

// Pixels of a colour inside a rectangle of a canvas (y up, corners included).
int count(const host::qt::RasterCanvas& c, host::Rect r, host::Rgb rgb) {
    int n = 0;
    for (int y = std::max(0, r.y1); y <= std::min(r.y2, c.size().height - 1); ++y)
        for (int x = std::max(0, r.x1); x <= std::min(r.x2, c.size().width - 1); ++x)
            n += c.pixel(x, y) == rgb;
    return n;
}

int differing(const host::qt::RasterCanvas& c, host::Rect r, host::Rgb rgb) {
    return (r.x2 - r.x1 + 1) * (r.y2 - r.y1 + 1) - count(c, r, rgb);
}

host::Point at(host::PointF p) {
    return {int(p.x), int(p.y)};
}

class ScreenshotTest : public DialogTest {
protected:
    void SetUp() override { host::qt::startDisplay(); }
    void TearDown() override { host::qt::stopDisplay(); }
};

TEST_F(ScreenshotTest, DialogWithLabelsGroupFocusFrameAndTooltip) {
    auto d = host::make<vkDialog>(host::Value(), host::Value(), host::Value::array({40, 300}),
                                  host::Value::array({360, 220}));
    d->EnableAutoScroll(false);
    d->title("Lieferant bearbeiten");
    d->Create();
    auto area = d->drawingArea();
    auto group = host::make<host::Static>();
    group->type(2);
    group->setCaption("Anschrift");
    group->init(area, {}, {10, 10}, {330, 110});
    group->create();
    label(area, "&Name:", 20, 70);
    auto name = place<TestEntry>(area, 100, 70, 200, 22);
    label(area, "&Ort:", 20, 30);
    auto city = place<TestEntry>(area, 100, 30, 200, 22);
    name->Tooltip("Name des Lieferanten"_cp);
    d->Show();
    drain();
    host::SetAppFocus(name);
    drain();
    name->PaintFocusFrame((*name->SetFocusFrame().array())[0]);

    auto dispatch = host::make<vkEventDispatch>();
    dispatch->lTooltip = true;
    dispatch->nTipBgColor = 6;
    host::input::move(name, {30, 10});
    drain();
    dispatch->pass();
    dispatch->pass();
    ASSERT_TRUE(dispatch->TipIsShown());
    auto tip = dispatch->TipWindow();

    auto dialogCanvas = std::dynamic_pointer_cast<host::qt::RasterCanvas>(d->canvas());
    auto tipCanvas = std::dynamic_pointer_cast<host::qt::RasterCanvas>(tip->canvas());
    ASSERT_TRUE(dialogCanvas && tipCanvas);
    // The two top-level windows on one picture, at their desktop positions.
    host::Point dialogAt = at(d->currentPos()), tipAt = at(tip->currentPos());
    host::Size dialogSize = dialogCanvas->size(), tipSize = tipCanvas->size();
    host::Size shot{std::max(dialogAt.x + dialogSize.width, tipAt.x + tipSize.width) + 10,
                    std::max(dialogAt.y + dialogSize.height, tipAt.y + tipSize.height) + 10};
    host::qt::RasterCanvas screen(shot, color(8));
    screen.drawImage(dialogCanvas->toImage(), host::Rect::fromPosSize({0, 0}, dialogSize),
                     host::Rect::fromPosSize(dialogAt, dialogSize), host::RasterOp::copy);
    screen.drawImage(tipCanvas->toImage(), host::Rect::fromPosSize({0, 0}, tipSize),
                     host::Rect::fromPosSize(tipAt, tipSize), host::RasterOp::copy);
    ASSERT_TRUE(screen.savePng(std::string(TEST_BINARY_DIR) + "/dialog_screenshot.png"));

    // Positions in the dialog's own canvas.
    host::Point inner = at(area->currentPos());
    auto inDialog = [&](double x, double y) { return host::Point{inner.x + int(x), inner.y + int(y)}; };
    host::Rgb face = dialogCanvas->pixel(inner.x + 2, inner.y + 2);

    // The focus frame: two rings in colour 5 just outside the field, none around the other field.
    host::Point nameAt = inDialog(100, 70), cityAt = inDialog(100, 30);
    EXPECT_EQ(dialogCanvas->pixel(nameAt.x - 1, nameAt.y + 10), color(5));
    EXPECT_EQ(dialogCanvas->pixel(nameAt.x - 2, nameAt.y + 10), color(5));
    EXPECT_EQ(dialogCanvas->pixel(nameAt.x + 100, nameAt.y + 22 + 1), color(5));
    EXPECT_NE(dialogCanvas->pixel(cityAt.x - 1, cityAt.y + 10), color(5));
    // Labels and the group caption carry text: pixels other than the face colour.
    EXPECT_GT(differing(*dialogCanvas, host::Rect::fromPosSize(inDialog(20, 70), {60, 20}), face), 15);
    EXPECT_GT(differing(*dialogCanvas, host::Rect::fromPosSize(inDialog(20, 30), {60, 20}), face), 10);
    // The group frame: its left edge runs along the group, below the fields' height.
    host::Point groupAt = inDialog(10, 10);
    EXPECT_GT(
        differing(*dialogCanvas, host::Rect{groupAt.x, groupAt.y + 5, groupAt.x + 1, groupAt.y + 50}, face),
        40);
    // The title bar above the drawing area holds the title's text in another colour than the bar.
    host::Rect titleBar{inner.x, inner.y + int(area->currentSize().height) + 2, dialogSize.width - 30,
                        dialogSize.height - 3};
    host::Rgb bar = dialogCanvas->pixel(dialogSize.width / 2 + 60, titleBar.y1 + 2);
    EXPECT_NE(bar, face);
    EXPECT_GT(differing(*dialogCanvas, titleBar, bar), 30);

    // The tip: a blue border around a yellow box holding the text, 20 pixels right of the pointer.
    host::PointF pointer = name->positionOnDesktop();
    EXPECT_EQ(tipAt.x, int(pointer.x) + 30 + 20);
    EXPECT_EQ(screen.pixel(tipAt.x, tipAt.y), color(1));
    EXPECT_EQ(screen.pixel(tipAt.x + tipSize.width - 1, tipAt.y + tipSize.height - 1), color(1));
    EXPECT_EQ(screen.pixel(tipAt.x + 2, tipAt.y + 1), color(6));
    EXPECT_GT(differing(screen,
                        host::Rect{tipAt.x + 3, tipAt.y + 3, tipAt.x + tipSize.width - 4,
                                   tipAt.y + tipSize.height - 3},
                        color(6)),
              30);
    (void)city;
    dispatch->StopExecute(true);
    d->Destroy();
}

}  // namespace
