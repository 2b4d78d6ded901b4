#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gfx/palette.h"
#include "platform/gfx/resources.h"
#include "platform/gui/system_metrics.h"
#include "platform/qt/display.h"
#include "platform/qt/raster_canvas.h"
#include "tests/platform/events/ui_test_support.h"

namespace host::testing {
namespace {

using DisplayScreenshotTest = UiTest;

Rgb color(int number) {
    return *paletteColor(number);
}

// Whether any pixel of the rectangle (y up, corners included) differs from the colour.
bool anyOtherThan(const qt::RasterCanvas& c, Rect r, Rgb rgb) {
    for (int y = r.y1; y <= r.y2; ++y)
        for (int x = r.x1; x <= r.x2; ++x)
            if (!(c.pixel(x, y) == rgb))
                return true;
    return false;
}

TEST_F(DisplayScreenshotTest, ADialogRendersWithTitleBarFrameTextBitmapAndButtonWhereTheyAre) {
    auto d = dialog("Screenshot", {100, 100}, {320, 240});
    auto da = d->drawingArea();
    auto group = child<TracedStatic>("group", da, {10, 100}, {200, 100});
    group->type(kStaticGroupBox);
    group->setCaption("Gruppe");
    auto text = child<TracedStatic>("text", group, {10, 30}, {150, 20});
    text->setCaption("Lieferant");
    auto picture = findPicture(ResourceModule::program, 2020);
    ASSERT_TRUE(picture);
    auto bitmap = make<TracedStatic>("bitmap", &trace);
    bitmap->init(da, {}, {230, 150}, {10, 10});
    bitmap->type(kStaticBitmap);
    bitmap->autoSize(true);
    bitmap->setCaption(2020);
    bitmap->create();
    auto ok = child<TracedButton>("ok", da, {10, 10}, {90, 26});
    ok->setCaption("Ok");
    SetAppFocus(ok);
    run();

    auto shot = qt::render(d);
    std::filesystem::path png = std::filesystem::path(TEST_BINARY_DIR) / "display_dialog.png";
    ASSERT_TRUE(shot->savePng(png.string()));
    EXPECT_GT(std::filesystem::file_size(png), 500u);

    int b = metrics::borderWidth(2);
    int caption = metrics::captionHeight();
    Point origin{b, b};  // the drawing area's lower-left pixel in the dialog
    // Title bar of the active dialog, and white title text on it.
    EXPECT_EQ(shot->pixel(160, 240 - b - 2), color(kColorDarkBlue));
    EXPECT_TRUE(
        anyOtherThan(*shot, {b + 4, 240 - b - caption + 3, b + 80, 240 - b - 3}, color(kColorDarkBlue)));
    // The group frame's left edge is a dark line; inside it the face shows through.
    EXPECT_EQ(shot->pixel(origin.x + 10, origin.y + 150), color(kColorDarkGray));
    EXPECT_EQ(shot->pixel(origin.x + 60, origin.y + 110), color(kColorPaleGray));
    // The text static drew its caption inside its rectangle (group + text offsets), nothing left of it.
    Rect textRect = Rect::fromPosSize({origin.x + 20, origin.y + 130}, {150, 20});
    EXPECT_TRUE(anyOtherThan(*shot, textRect, color(kColorPaleGray)));
    // The bitmap static took the picture's size and shows its pixels in place.
    EXPECT_EQ(bitmap->currentSize().width, picture->width);
    Point bmp{origin.x + 230, origin.y + 150};
    for (auto [px, py] :
         {std::pair{0, 0}, {picture->width - 1, picture->height - 1}, {picture->width / 2, 1}})
        EXPECT_EQ(shot->pixel(bmp.x + px, bmp.y + py), picture->rgbAt(px, py)) << px << "," << py;
    // The push button: a black outline, a pale face and its caption in the middle.
    Point btn{origin.x + 10, origin.y + 10};
    EXPECT_EQ(shot->pixel(btn.x, btn.y + 13), color(kColorNeutral));
    EXPECT_EQ(shot->pixel(btn.x + 5, btn.y + 13), color(kColorPaleGray));
    EXPECT_TRUE(anyOtherThan(*shot, {btn.x + 35, btn.y + 6, btn.x + 55, btn.y + 20}, color(kColorPaleGray)));
    // Below the button the drawing area's background.
    EXPECT_EQ(shot->pixel(btn.x + 120, btn.y + 5), color(kColorPaleGray));
}

TEST_F(DisplayScreenshotTest, AChildDialogIsDrawnInsideTheMainWindowWithItsOwnTitleBar) {
    auto main = dialog("Main", {0, 0}, {400, 300});
    auto childDialog = dialog("Child", {20, 20}, {200, 150}, main->drawingArea());
    SetAppFocus(main);
    run();
    auto shot = qt::render(main);
    int b = metrics::borderWidth(2);
    // The child's title bar, inactive, lies inside the main window's drawing area.
    Point childOrigin{b + 20, b + 20};
    EXPECT_EQ(shot->pixel(childOrigin.x + 100, childOrigin.y + 150 - b - 3), color(kColorDarkGray));
    EXPECT_EQ(shot->pixel(200, 300 - b - 3), color(kColorDarkBlue));
    ASSERT_TRUE(
        shot->savePng((std::filesystem::path(TEST_BINARY_DIR) / "display_child_dialog.png").string()));
}

}  // namespace
}  // namespace host::testing
