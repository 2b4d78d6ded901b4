// The Qt raster canvas sampled pixel by pixel: y up, both line ends, box corners, clipping,
// nearest-neighbour scaling and the OR raster operation.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/ps.h"
#include "platform/gfx/resources.h"
#include "platform/qt/raster_canvas.h"
#include "platform/qt/testing/image_files.h"

namespace host::qt {
namespace {

// Expected colour of an untouched pixel on a canvas built without a background, which is why
// marked() compares against it unless told otherwise.
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGrey{192, 192, 192};

// Every pixel of the canvas that is not `background`, as "x,y" strings in y-up coordinates.
std::vector<Point> marked(const RasterCanvas& c, Rgb background = kWhite) {
    std::vector<Point> out;
    // Rows go from the bottom up and x from left to right within a row, so an expected list must
    // be sorted by y, then x, whichever way the line was drawn.
    for (int y = 0; y < c.size().height; ++y)
        for (int x = 0; x < c.size().width; ++x)
            if (c.pixel(x, y) != background)
                out.push_back({x, y});
    return out;
}

TEST(RasterLines, BothEndsAreDrawnAndYCountsUpwards) {
    RasterCanvas c({20, 10});
    c.drawLine({2, 1}, {5, 1}, Pen{kRed});
    EXPECT_EQ(marked(c), (std::vector<Point>{{2, 1}, {3, 1}, {4, 1}, {5, 1}}));
    // Row 1 from the bottom is the image's second row from the bottom.
    Image stored = c.toImage();
    // The image keeps its rows top down, so y = 1 of 10 rows is stored row 10 - 1 - 1 = 8, and + 2
    // is the column. The mask leaves the 24 colour bits and drops the top byte.
    EXPECT_EQ(Rgb::fromPacked(stored.pixels[std::size_t(10 - 1 - 1) * stored.width + 2] & 0xFFFFFF), kRed);
}

TEST(RasterLines, ShapesTable) {
    struct Case {
        Point from, to;
        std::vector<Point> pixels;
    };
    const Case cases[] = {
        {{3, 3}, {3, 3}, {{3, 3}}},                          // zero length: one pixel
        {{1, 4}, {1, 2}, {{1, 2}, {1, 3}, {1, 4}}},          // downwards, vertical
        {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},  // diagonal
        {{-2, 0}, {1, 0}, {{0, 0}, {1, 0}}},                 // off the canvas is dropped
    };
    for (const auto& k : cases) {
        // A new canvas for each case, or the marks of one line would be counted with the next.
        RasterCanvas c({8, 8});
        c.drawLine(k.from, k.to, Pen{kBlack});
        EXPECT_EQ(marked(c), k.pixels) << k.from.x << "," << k.from.y;
    }
}

TEST(RasterLines, DottedLineSetsEveryOtherPixel) {
    RasterCanvas c({10, 3});
    c.drawLine({0, 1}, {6, 1}, Pen{kBlack, 1, LineType::dot});
    // The dots start on the first end and skip every odd x. The far end is set here only because
    // the distance, 6, is even.
    EXPECT_EQ(marked(c), (std::vector<Point>{{0, 1}, {2, 1}, {4, 1}, {6, 1}}));
}

TEST(RasterBoxes, OutlineOnTheCornerPixelsFillInside) {
    RasterCanvas c({10, 10});
    // Both corners belong to the rectangle: x 2 to 7 is 6 columns and y 2 to 6 is 5 rows.
    c.fillRect({2, 2, 7, 6}, kGrey);
    // The outline has to follow the fill, which covers the same edge pixels and would paint the
    // black ones grey.
    c.drawRect({2, 2, 7, 6}, Pen{kBlack});
    for (auto p : std::vector<Point>{{2, 2}, {7, 2}, {7, 6}, {2, 6}, {4, 2}, {2, 4}})
        EXPECT_EQ(c.pixel(p.x, p.y), kBlack) << p.x << "," << p.y;
    EXPECT_EQ(c.pixel(3, 3), kGrey);
    EXPECT_EQ(c.pixel(6, 5), kGrey);
    EXPECT_EQ(c.pixel(8, 6), kWhite);
    EXPECT_EQ(c.pixel(2, 7), kWhite);
    // Grey and black both differ from white, so the count takes in fill and outline: 30 pixels and
    // none beyond the edges.
    EXPECT_EQ(marked(c).size(), 6u * 5u);
}

TEST(RasterClip, PixelsOutsideTheClipStayAsTheyWere) {
    RasterCanvas c({10, 10});
    // The clip's corners are inclusive too: 2 to 4 each way leaves 3 x 3 pixels.
    c.setClip(Rect{2, 2, 4, 4});
    c.fillRect({0, 0, 9, 9}, kRed);
    c.drawLine({0, 3}, {9, 3}, Pen{kBlack});
    c.setClip(std::nullopt);
    // Three of the nine are black by now, from the line in row 3, but they still count as marked.
    EXPECT_EQ(marked(c).size(), 9u);
    EXPECT_EQ(c.pixel(2, 2), kRed);
    EXPECT_EQ(c.pixel(4, 3), kBlack);
    EXPECT_EQ(c.pixel(5, 3), kWhite);
    EXPECT_EQ(c.pixel(1, 1), kWhite);
}

// A rectangle with its right edge two or more left of its left one (a control narrower than its
// border) filled a row backwards from its start into memory that is not the image's.
TEST(RasterClip, AnInvertedRectangleFillsNothing) {
    const Rect cases[] = {
        {6, 2, 3, 4},  // right edge left of the left one
        {2, 6, 4, 3},  // top below the bottom
        {9, 9, 0, 0},  // both
    };
    // Each case lies within the 10 x 10 canvas, so cutting to the canvas edges cannot be what
    // leaves it empty.
    for (const Rect& r : cases) {
        RasterCanvas c({10, 10});
        c.fillRect(r, kRed);
        EXPECT_TRUE(marked(c).empty()) << r.x1 << "," << r.y1 << " " << r.x2 << "," << r.y2;
    }
}

TEST(RasterImages, NearestNeighbourScalingKeepsQuadrants) {
    // 2 x 2 picture, y up: bottom row red, blue; top row green, black.
    Image picture(2, 2);
    picture.setPixelAt(0, 0, 0xFFFF0000);
    picture.setPixelAt(1, 0, 0xFF0000FF);
    picture.setPixelAt(0, 1, 0xFF00FF00);
    picture.setPixelAt(1, 1, 0xFF000000);
    RasterCanvas c({6, 6});
    // Two source pixels spread over four target pixels each way, so target columns 1 and 2 show
    // source column 0, and columns 3 and 4 show column 1. Thus (3, 1) takes source pixel (1, 0),
    // the blue one.
    c.drawImage(picture, {0, 0, 1, 1}, {1, 1, 4, 4}, RasterOp::copy);
    EXPECT_EQ(c.pixel(1, 1), (Rgb{255, 0, 0}));
    EXPECT_EQ(c.pixel(2, 2), (Rgb{255, 0, 0}));
    EXPECT_EQ(c.pixel(3, 1), (Rgb{0, 0, 255}));
    EXPECT_EQ(c.pixel(1, 4), (Rgb{0, 255, 0}));
    EXPECT_EQ(c.pixel(4, 4), (Rgb{0, 0, 0}));
    EXPECT_EQ(c.pixel(0, 0), kWhite);
    EXPECT_EQ(c.pixel(5, 5), kWhite);
}

TEST(RasterImages, OrRasterOperationCombinesEachChannel) {
    Image picture(1, 1);
    RasterCanvas c({3, 1}, kGrey);
    struct Case {
        std::uint32_t src;
        Rgb expected;
    };
    // A channel of kGrey is 192, hex C0. For the green of the second case, C0 | 34 is 11000000 |
    // 00110100 = 11110100, hex F4.
    const Case cases[] = {
        {0xFF000000, kGrey},                  // black leaves the face
        {0xFF123456, Rgb{0xD2, 0xF4, 0xD6}},  // C0|12, C0|34, C0|56
        {0xFF0000FF, Rgb{0xC0, 0xC0, 0xFF}},
    };
    for (const auto& k : cases) {
        picture.setPixelAt(0, 0, k.src);
        // The copy at the end of each round leaves the source colour in the target. Without this
        // refill the third case would combine with 12 34 56 and give 12 34 FF instead of C0 C0 FF.
        c.fillRect({0, 0, 2, 0}, kGrey);
        c.drawImage(picture, {0, 0, 0, 0}, {1, 0, 1, 0}, RasterOp::paint);
        EXPECT_EQ(c.pixel(1, 0), k.expected) << std::hex << k.src;
        EXPECT_EQ(c.pixel(0, 0), kGrey);
        // Copying over the combined pixel shows that nothing of the old target survives a copy.
        c.drawImage(picture, {0, 0, 0, 0}, {1, 0, 1, 0}, RasterOp::copy);
        EXPECT_EQ(c.pixel(1, 0), Rgb::fromPacked(k.src & 0xFFFFFF));
    }
}

TEST(RasterImages, TransparentPicturePixelsLeaveTheTarget) {
    auto pointer = findPicture(ResourceModule::program, 2500);
    ASSERT_NE(pointer, nullptr);
    // The red ground makes untouched pixels recognisable, so marked() is given red as its
    // background below.
    RasterCanvas c({32, 32}, kRed);
    c.drawImage(*pointer, {0, 0, 31, 31}, {0, 0, 31, 31}, RasterOp::copy);
    EXPECT_EQ(c.pixel(31, 0), kRed);
    // Without this check, a draw that did nothing at all would pass.
    EXPECT_NE(marked(c, kRed).size(), 0u);
}

TEST(RasterText, GlyphsStayInsideTheirTextBox) {
    RasterCanvas c({80, 30});
    Font font = *Font::fromCompoundName("8.Arial");
    TextExtent e = c.measureText(font, "Wg");
    c.drawText({10, 10}, font, "Wg", kBlack, std::nullopt);
    auto pixels = marked(c);
    // With no pixels the loop below would check nothing and every bound would seem to hold.
    ASSERT_FALSE(pixels.empty());
    bool reachesBelowBaseline = false;
    for (Point p : pixels) {
        // The text point is the left end of the baseline. Glyphs may stray one pixel to its left,
        // while the rows allowed are exactly descent below it and ascent from it upwards.
        EXPECT_GE(p.x, 10 - 1);
        EXPECT_LE(p.x, 10 + e.width);
        EXPECT_GE(p.y, 10 - e.descent);
        EXPECT_LT(p.y, 10 + e.ascent);
        reachesBelowBaseline |= p.y < 10;
    }
    EXPECT_TRUE(reachesBelowBaseline);  // the "g"
}

TEST(RasterText, BackgroundFillsTheCellAndClipCutsText) {
    RasterCanvas c({80, 30});
    Font font = *Font::fromCompoundName("10.Arial");
    TextExtent e = c.measureText(font, "Test");
    c.drawText({5, 10}, font, "Test", kBlack, kGrey);
    // The cell's lower right corner: the last of its e.width columns and its lowest row, which the
    // letters of "Test" leave free.
    EXPECT_EQ(c.pixel(5 + e.width - 1, 10 - e.descent), kGrey);
    EXPECT_EQ(c.pixel(6, 10 + e.ascent), kWhite);  // just above the cell
    RasterCanvas clipped({80, 30});
    // Column 7 is the last one allowed. The text starts at 5, so the edge cuts through it, while
    // rows 0 to 29 leave the full height open.
    clipped.setClip(Rect{0, 0, 7, 29});
    clipped.drawText({5, 10}, font, "Test", kBlack, std::nullopt);
    for (Point p : marked(clipped))
        EXPECT_LE(p.x, 7);
}

TEST(RasterText, LogoFaceDrawsThePictureForTheLetterA) {
    RasterCanvas c({120, 90});
    Font logo = *Font::fromCompoundName("48.Corvane_Elektronik");
    c.drawText({10, 20}, logo, "a", kBlack, std::nullopt);
    auto picture = findPicture(ResourceModule::system, kLogoPicture);
    ASSERT_NE(picture, nullptr);
    // The logo's own colours show, which a glyph drawn in black never would.
    int logoColoured = 0;
    // Each comparison adds 0 or 1. Only exact matches with the two colours count, so blended edge
    // pixels add nothing.
    for (Point p : marked(c))
        logoColoured += c.pixel(p.x, p.y) == Rgb{0, 0, 128} || c.pixel(p.x, p.y) == Rgb{255, 0, 0};
    EXPECT_GT(logoColoured, 50);
}

TEST(RasterCanvasTest, ResizeKeepsTheLowerLeftAndCountsChanges) {
    RasterCanvas c({4, 4});
    auto before = c.changeCount();
    c.fillRect({0, 0, 0, 0}, kRed);
    EXPECT_GT(c.changeCount(), before);
    // The stored rows run top down, so keeping the lower left means moving them: the red pixel
    // goes from stored row 3 of 4 to row 7 of 8.
    c.resize({6, 8});
    EXPECT_EQ(c.size(), (Size{6, 8}));
    EXPECT_EQ(c.pixel(0, 0), kRed);
    EXPECT_EQ(marked(c).size(), 1u);
}

TEST(RasterPs, WindowRegionClipsItsDrawing) {
    auto canvas = std::make_shared<RasterCanvas>(Size{40, 40});
    auto region = std::make_shared<RegionDevice>(canvas, Point{10, 10}, Size{10, 10});
    PS ps(region);
    ps.setAreaColor(kColorRed);
    // The box reaches past the region on each side, so what remains is the region itself, canvas
    // pixels 10 to 19 both ways, 100 in all.
    ps.box({-5, -5}, {50, 50}, kBoxFill);
    EXPECT_EQ(marked(*canvas).size(), 100u);
    EXPECT_EQ(canvas->pixel(10, 10), kRed);
    EXPECT_EQ(canvas->pixel(19, 19), kRed);
    EXPECT_EQ(canvas->pixel(20, 19), kWhite);
    EXPECT_EQ(canvas->pixel(9, 10), kWhite);
}

TEST(RasterPs, ResourceBitmapDrawnScaledAndWashedOut) {
    auto canvas = std::make_shared<RasterCanvas>(Size{100, 50}, kGrey);
    PS ps(std::make_shared<CanvasDevice>(canvas));
    Bitmap bmp;
    ASSERT_TRUE(bmp.load("", 2034));
    // The target's far edge is inclusive, 0 to 39 being 40 pixels, while the source's 20 is a
    // width of 20 pixels. Each source pixel therefore becomes a 2 x 2 block.
    ASSERT_TRUE(bmp.draw(ps, RectF{0, 0, 39, 39}, RectF{0, 0, 20, 20}, kRopSourceCopy, 3));
    ASSERT_TRUE(bmp.draw(ps, RectF{50, 0, 89, 39}, RectF{0, 0, 20, 20}, kRopSourcePaint));
    const Image& picture = *bmp.image();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            Rgb src = picture.rgbAt(x, y);
            // Two opposite corners of the block are sampled: source (19, 19) must show at (38, 38)
            // and (39, 39). A mismatch ends the test at once instead of reporting up to 400
            // pixels.
            ASSERT_EQ(canvas->pixel(2 * x, 2 * y), src) << x << "," << y;
            ASSERT_EQ(canvas->pixel(2 * x + 1, 2 * y + 1), src) << x << "," << y;
            // The OR yields an int, which braces would refuse to narrow to a byte without the
            // casts. C0 is a channel of the grey ground the second picture was drawn on.
            Rgb ored{std::uint8_t(src.r | 0xC0), std::uint8_t(src.g | 0xC0), std::uint8_t(src.b | 0xC0)};
            ASSERT_EQ(canvas->pixel(50 + 2 * x, 2 * y), ored) << x << "," << y;
        }
}

TEST(RasterPs, ScreenshotOfASmallSceneIsWrittenAsPng) {
    // A face-coloured field with a raised 3D frame, a text, a line and the about picture, as a
    // person would look at it; the PNG read back must hold the same pixels.
    auto canvas = std::make_shared<RasterCanvas>(Size{240, 140});
    PS ps(std::make_shared<CanvasDevice>(canvas));
    ps.setAreaColor(kColorPaleGray);
    ps.box({0, 0}, {239, 139}, kBoxFill);
    ps.setLineColor(kColorBackground);
    ps.drawLine(PointF{4, 4}, {4, 135});
    // An empty start carries on from the end of the line before, so the order of the calls
    // matters: (4, 4), (4, 135), (235, 135), (235, 4) and back.
    ps.drawLine({}, {235, 135});
    ps.setLineColor(kColorDarkGray);
    ps.drawLine({}, {235, 4});
    ps.drawLine({}, {4, 4});
    ps.setFontCompoundName("10.Arial");
    ps.setTextColor(kColorBlue);
    ps.drawText(PointF{12, 110}, "Vorovoz Anfragen");
    Bitmap about;
    ASSERT_TRUE(about.load("", 2101));
    about.draw(ps, RectF{130, 12, 229, 111});
    // The folder must exist before the save, since savePng fails for a missing one, as the last
    // check of this test expects.
    std::filesystem::create_directories(TEST_BINARY_DIR);
    std::string path = std::string(TEST_BINARY_DIR) + "/raster_scene.png";
    ASSERT_TRUE(canvas->savePng(path));
    std::optional<Image> back = readPng(path);
    ASSERT_TRUE(back);
    ASSERT_EQ((Size{back->width, back->height}), (Size{240, 140}));
    EXPECT_EQ(back->pixels, canvas->toImage().pixels);
    // This corner is shared by the two light lines, and the next point by the two dark ones. (60,
    // 60) is plain field, below the text and left of the picture.
    EXPECT_EQ(canvas->pixel(4, 135), kWhite);
    EXPECT_EQ(canvas->pixel(235, 4), (Rgb{128, 128, 128}));
    EXPECT_EQ(canvas->pixel(60, 60), kGrey);
    EXPECT_FALSE(canvas->savePng("/nonexistent-dir/x.png"));
}

}  // namespace
}  // namespace host::qt
