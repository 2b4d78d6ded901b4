// Presentation-space drawing read back from the recording canvas, in model coordinates (y up).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/literal.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/font_object.h"
#include "platform/gfx/ps.h"
#include "platform/gfx/recording_canvas.h"

namespace host {
namespace {

using ::testing::ElementsAre;

// Each test builds its own, so it starts from the default attributes and an empty recording. The
// canvas is kept beside the PS because the tests read back from it what the PS drew.
struct Fixture {
    std::shared_ptr<RecordingCanvas> canvas = std::make_shared<RecordingCanvas>(Size{200, 100});
    // Has to stay below canvas: members are initialised in the order they are declared, and this
    // one reads canvas.
    std::shared_ptr<PS> ps = make<PS>(std::make_shared<CanvasDevice>(canvas));
};

// The control covers x 10 to 109 and y 10 to 29, so a frame one pixel outside it runs on x 9 and
// 110 and on y 9 and 30.
TEST(PsLines, FrameDrawnFromTheCurrentPointClosesOnItsStart) {
    // The focus frame of a 100 x 20 control at (10, 10): inner lines on x 9 and 110, y 9 and 30.
    Fixture f;
    // Only the colour is given. The empty values leave the other three elements as they were,
    // which is why the listing shows no width or type.
    f.ps->setLineAttributes({Value(kColorCyan), Value(), Value(), Value()});
    f.ps->drawLine(PointF{9, 9}, {110, 9});
    // An empty start means the current point, here (110,9), where the line before ended.
    f.ps->drawLine({}, {110, 30});
    f.ps->drawLine({}, {9, 30});
    f.ps->drawLine({}, {9, 9});
    EXPECT_THAT(f.canvas->lines(), ElementsAre("line c5 (9,9)-(110,9)", "line c5 (110,9)-(110,30)",
                                               "line c5 (110,30)-(9,30)", "line c5 (9,30)-(9,9)"));
    EXPECT_EQ(f.ps->currentPoint().x, 9);
    EXPECT_EQ(f.ps->currentPoint().y, 9);
}

TEST(PsLines, ZeroLengthLineSetsOnePixelAndMovesTheCurrentPoint) {
    Fixture f;
    // Start and end are the same point, and the line is still recorded. It also lies above the
    // canvas height of 100, so the recording shows what was asked for, not what fits.
    f.ps->drawLine(PointF{110, 104}, {110, 104});
    f.ps->drawLine({}, {110, 130});
    EXPECT_EQ(f.canvas->listing(), "line c7 (110,104)-(110,104)\nline c7 (110,104)-(110,130)");
}

TEST(PsLines, FractionalCoordinatesRoundHalfAwayFromZero) {
    Fixture f;
    // 2.5 becomes 3, -2.5 becomes -3, 3.49 becomes 3 and 7.5 becomes 8. Rounding halves to even
    // would give 2 and -2 for the first point, and rounding them upwards would give -2 for its y.
    f.ps->drawLine(PointF{2.5, -2.5}, {3.49, 7.5});
    EXPECT_EQ(f.canvas->listing(), "line c7 (3,-3)-(3,8)");
}

TEST(PsLines, TransparentOrInvisibleLinesDrawNothingButStillMove) {
    Fixture f;
    f.ps->setLineColor(kColorNone);
    f.ps->drawLine(PointF{0, 0}, {10, 10});
    // The colour is visible again here, so only the invisible line type can keep the second line
    // out of the recording.
    f.ps->setLineAttributes({Value(kColorRed), Value(), Value(), Value(kLineTypeInvisible)});
    f.ps->drawLine({}, {20, 20});
    EXPECT_EQ(f.canvas->listing(), "");
    // The second line starts at the current point and ends at 20, so the point moves even though
    // nothing is recorded.
    EXPECT_EQ(f.ps->currentPoint().x, 20);
}

TEST(PsAttributes, NothingKeepsAnElementAndThePreviousArrayComesBack) {
    Fixture f;
    Array before = f.ps->setLineAttributes({Value(kColorDarkGray), Value(), Value(3), Value(kLineTypeDot)});
    // The setter answers the elements as they stood before the call, so the first call shows the
    // defaults: neutral colour, width 1 and the default line type.
    EXPECT_EQ(before, (Array{Value(kColorNeutral), Value(0), Value(1), Value(kLineTypeDefault)}));
    // Only the colour given: width and type stay as set, never restored behind the caller's back.
    Array second = f.ps->setLineAttributes({Value(kColorBackground)});
    // An array shorter than four elements counts as nothing for the rest, so the 3 and the dot set
    // before are still in force for the line below.
    EXPECT_EQ(second, (Array{Value(kColorDarkGray), Value(0), Value(3), Value(kLineTypeDot)}));
    f.ps->drawLine(PointF{0, 0}, {5, 0});
    EXPECT_EQ(f.canvas->listing(), "line c0 w3 dot (0,0)-(5,0)");
    // Texts and other non-numbers are ignored like nothing.
    f.ps->setAreaAttributes({Value("rot"), Value(kColorPaleGray)});
    // The text in the first element is skipped by itself: the area colour stays at its default
    // while the back colour in the same array is taken.
    EXPECT_EQ(f.ps->areaColor(), kColorNeutral);
    EXPECT_EQ(f.ps->areaAttributes()[kAreaAttrBackColor], Value(kColorPaleGray));
}

TEST(PsBoxes, FillModes) {
    struct Case {
        int fill;
        std::vector<std::string> expected;
    };
    // With both parts asked for, the fill has to come first. In the other order the area would
    // paint over the outline, since both cover the same rectangle.
    const Case cases[] = {
        {kBoxOutline, {"box c1 (0,0,17,17)"}},
        {kBoxFill, {"fill c15 (0,0,17,17)"}},
        {kBoxOutlineFill, {"fill c15 (0,0,17,17)", "box c1 (0,0,17,17)"}},
    };
    for (const auto& c : cases) {
        // A new canvas for each case, so lines() holds the output of this fill mode alone.
        Fixture f;
        // Outline and area get different colours, so the listing tells which attribute each part
        // was drawn with: c1 from the line, c15 from the area.
        f.ps->setLineColor(kColorBlue);
        f.ps->setAreaAttributes({Value(kColorPaleGray), Value(kColorPaleGray)});
        // Corners in either order name the same box.
        f.ps->box({17, 17}, {0, 0}, c.fill);
        EXPECT_EQ(f.canvas->lines(), c.expected) << "fill " << c.fill;
    }
}

TEST(PsBoxes, TransparentAreaFillsNothing) {
    Fixture f;
    f.ps->setAreaColor(kColorNone);
    f.ps->box({0, 0}, {10, 10}, kBoxFill);
    EXPECT_EQ(f.canvas->listing(), "");
}

TEST(PsDevice, OriginAndClipComeFromTheDevice) {
    auto canvas = std::make_shared<RecordingCanvas>(Size{300, 200});
    // Rectangles include their last pixel: 50 x 20 at (40,30) ends at 40 + 50 - 1 = 89 and 30 + 20
    // - 1 = 49.
    auto region = std::make_shared<RegionDevice>(canvas, Point{40, 30}, Size{50, 20});
    auto ps = make<PS>(region);
    // With no fill mode given, only the outline is drawn.
    ps->box({0, 0}, {49, 19});
    // Moved between two drawings, so the PS must ask the device for its origin at each drawing and
    // not keep the one it was made with.
    region->setOrigin({100, 100});
    ps->drawLine(PointF{0, 0}, {60, 0});
    ASSERT_EQ(canvas->ops().size(), 2u);
    EXPECT_EQ(canvas->ops()[0].toString(), "box c7 (40,30,89,49)");
    EXPECT_EQ(canvas->ops()[0].clip, (Rect{40, 30, 89, 49}));
    // The line is recorded at its full length, up to x 160. The cut is in the clip recorded with
    // it, which ends at x 149.
    EXPECT_EQ(canvas->ops()[1].toString(), "line c7 (100,100)-(160,100)");
    EXPECT_EQ(canvas->ops()[1].clip, (Rect{100, 100, 149, 119}));
    // The PS leaves the shared canvas's own clip as it found it.
    EXPECT_EQ(canvas->clip(), std::nullopt);
    EXPECT_EQ(ps->size(), (Size{50, 20}));
}

TEST(PsDevice, DrawnReportsTheClippedRectangle) {
    struct Spy : RegionDevice {
        using RegionDevice::RegionDevice;
        // Keeps what the PS reports after drawing, so that the test can compare it with the
        // visible part.
        void drawn(const Rect& r) override { rects.push_back(r); }
        std::vector<Rect> rects;
    };
    auto canvas = std::make_shared<RecordingCanvas>(Size{300, 200});
    auto spy = std::make_shared<Spy>(canvas, Point{10, 10}, Size{20, 20});
    PS ps(spy);
    ps.setAreaColor(kColorRed);
    // Moved by the origin (10,10) the box is (5,5) to (110,13). The device covers (10,10) to
    // (29,29), which leaves (10,10,29,13) to report.
    ps.box({-5, -5}, {100, 3}, kBoxFill);
    EXPECT_THAT(spy->rects, ElementsAre(Rect{10, 10, 29, 13}));
}

TEST(PsDevice, WithoutCanvasNothingIsDrawnAndQueriesStillAnswer) {
    struct NoCanvas : Device {
        Canvas* canvas() override { return nullptr; }
        Point origin() const override { return {}; }
        Size size() const override { return {10, 10}; }
    };
    // Two ways to have no canvas: no device at all, and a device that answers null for its canvas.
    // Both must be checked for before each drawing.
    for (auto device : {std::shared_ptr<Device>(), std::shared_ptr<Device>(std::make_shared<NoCanvas>())}) {
        PS ps(device);
        ps.box({0, 0}, {5, 5}, kBoxFill);
        ps.drawText(PointF{1, 1}, "x");
        // Measuring has to work without a canvas too, so that a layout computed from a text box
        // gets a width and height above zero.
        TextBox box = ps.queryTextBox("W");
        EXPECT_GT(box[2].x - box[0].x, 0);
        EXPECT_GT(box[0].y - box[1].y, 0);
    }
}

TEST(PsText, TextAtAPointStartsTheBaseLineAndMovesTheCurrentPoint) {
    Fixture f;
    f.ps->setFontCompoundName("8.Arial");
    f.ps->setTextColor(kColorBlue);
    f.ps->drawText(PointF{3, 3}, "Größe"_cp);
    f.ps->drawText({}, "!");
    // The fifth point of the text box is the step from the start of this text to the start of the
    // next, so the second text is expected at 3 + width on the same base line.
    int width = f.ps->queryTextBox("Größe"_cp)[4].x;
    EXPECT_THAT(f.canvas->lines(),
                ElementsAre("text c1 8.Arial (3,3) \"Größe\"",
                            "text c1 8.Arial (" + std::to_string(3 + width) + ",3) \"!\""));
}

TEST(PsText, BackgroundIsPaintedOnlyWhenOverpaintIsAsked) {
    Fixture f;
    f.ps->setStringAttributes({Value(kColorRed), Value(kColorPaleGray)});
    f.ps->drawText(PointF{0, 0}, "a");
    // Only the mix is given, so the colours stay as set above. The pale grey was there for the
    // first text too, but without overpaint it was not used.
    f.ps->setStringAttributes({Value(), Value(), Value(), Value(kBackMixOverpaint)});
    f.ps->drawText(PointF{0, 0}, "a");
    EXPECT_THAT(f.canvas->lines(),
                ElementsAre("text c2 8.Arial (0,0) \"a\"", "text c2 on c15 8.Arial (0,0) \"a\""));
}

TEST(PsText, TextBoxCornersComeUpperLeftLowerLeftUpperRightLowerRight) {
    Fixture f;
    f.ps->setFontCompoundName("10.Arial");
    TextBox box = f.ps->queryTextBox("ÄÜWQqg&g~g"_cp);
    // Measured by the canvas with the same font, so the expected corners follow the font and are
    // not fixed numbers.
    TextExtent e = f.canvas->measureText(*Font::fromCompoundName("10.Arial"), "ÄÜWQqg&g~g"_cp);
    EXPECT_EQ(box[0], (Point{0, e.ascent}));
    // The y axis points up and the base line is at 0, so what hangs below it is negative, and the
    // height is ascent minus minus descent.
    EXPECT_EQ(box[1], (Point{0, -e.descent}));
    EXPECT_EQ(box[2], (Point{e.width, e.ascent}));
    EXPECT_EQ(box[3], (Point{e.width, -e.descent}));
    EXPECT_EQ(box[4], (Point{e.width, 0}));
    // The library takes width = [3].x - [1].x and height = [1].y - [2].y.
    EXPECT_EQ(box[2].x - box[0].x, e.width);
    EXPECT_EQ(box[0].y - box[1].y, e.height());
}

TEST(PsText, CentredTextIsCentredOnItsPoint) {
    // A message centred both ways on the middle of a 200 x 20 item: the box adds up to the item.
    Fixture f;
    f.ps->setTextAlignment(kAlignCenter, kVAlignHalf);
    std::string msg = "Indizierung läuft"_cp;
    TextBox box = f.ps->queryTextBox(msg);
    int w = box[2].x - box[0].x;
    // Off by one is allowed because an odd width has no middle pixel: a box 31 wide could run from
    // -15 to 16, which adds up to 1 and not 0.
    EXPECT_LE(std::abs((100 + box[0].x) + (100 + box[2].x) - 200), 1);
    EXPECT_LE(std::abs((10 + box[1].y) + (10 + box[0].y) - 20), 1);
    f.ps->drawText(PointF{100, 10}, msg);
    ASSERT_EQ(f.canvas->ops().size(), 1u);
    // Whole-number division: a width of 31 starts the text at 100 - 15 = 85.
    EXPECT_EQ(f.canvas->ops()[0].from.x, 100 - w / 2);
    EXPECT_EQ(f.canvas->ops()[0].from.y, 10 + box[4].y);  // the base line, where the box says
}

TEST(PsFonts, FontObjectsAndNames) {
    Fixture f;
    auto font = make<FontObject>(f.ps);
    font->familyName("MS Sans Serif");
    font->nominalPointSize(10);
    font->bold(true);
    ASSERT_TRUE(font->create());
    // setFont answers the font object that was set before, and null when there was none.
    EXPECT_EQ(f.ps->setFont(font), nullptr);
    f.ps->drawText(PointF{0, 0}, "x");
    // A name replaces the object; the object set before comes back from the next object.
    EXPECT_FALSE(f.ps->setFontCompoundName("Arial"));
    EXPECT_TRUE(f.ps->setFontCompoundName("9.Courier New"));
    f.ps->drawText(PointF{0, 0}, "x");
    auto other = make<FontObject>(f.ps);
    ASSERT_TRUE(other->create("12.Arial"));
    // Null and not font, because the name set in between had already put the object aside.
    EXPECT_EQ(f.ps->setFont(other), nullptr);
    EXPECT_EQ(f.ps->setFont(font), other);
    // A destroyed font object is refused and changes nothing.
    other->destroy();
    // Null is also the answer when no object was set before, so the face checked next is what
    // shows that the earlier font is still in use.
    EXPECT_EQ(f.ps->setFont(other), nullptr);
    EXPECT_EQ(f.ps->font().face, "MS Sans Serif");
    EXPECT_THAT(f.canvas->lines(), ElementsAre("text c7 10.MS Sans Serif bold (0,0) \"x\"",
                                               "text c7 9.Courier New (0,0) \"x\""));
}

TEST(PsSegments, RetainedOnceAndReplayedWithTheirAttributes) {
    Fixture f;
    f.ps->setTextColor(kColorBlue);
    int id = f.ps->openSegment();
    ASSERT_GT(id, 0);
    EXPECT_EQ(f.ps->openSegment(), 0);  // one open at a time
    f.ps->drawText(PointF{10, 20}, "Zeile 1");
    f.ps->drawLine(PointF{0, 0}, {5, 0});
    EXPECT_EQ(f.ps->closeSegment(), id);
    EXPECT_EQ(f.canvas->listing(), "");  // retained, not drawn
    // Changed after the segment was closed. The replays still show c1, so a segment carries the
    // attributes of its recording and not those in force when it is drawn.
    f.ps->setTextColor(kColorRed);
    ASSERT_TRUE(f.ps->drawSegment(id));
    // Drawn a second time, since a replay must not use the segment up.
    ASSERT_TRUE(f.ps->drawSegment(id));
    EXPECT_THAT(f.canvas->lines(), ElementsAre("text c1 8.Arial (10,20) \"Zeile 1\"", "line c7 (0,0)-(5,0)",
                                               "text c1 8.Arial (10,20) \"Zeile 1\"", "line c7 (0,0)-(5,0)"));
    f.ps->releaseSegment(id);
    EXPECT_FALSE(f.ps->drawSegment(id));
    // A number openSegment never gave is answered with false, just like a released one.
    EXPECT_FALSE(f.ps->drawSegment(4711));
    EXPECT_NE(f.ps->openSegment(), id);  // ids are not reused
}

TEST(PsState, SaverPutsAttributesFontAndPointBack) {
    Fixture f;
    f.ps->setLineColor(kColorRed);
    f.ps->moveTo({5, 6});
    {
        // Takes the state when made and puts it back at the end of the block, so the block sets
        // the bounds of the changes.
        PS::StateSaver saver(*f.ps);
        f.ps->setLineColor(kColorBlue);
        f.ps->setFontCompoundName("12.Arial");
        f.ps->setTextAlignment(kAlignRight, kVAlignTop);
        // Leaves the current point at (1,1), so the checks for (5,6) below can only pass if the
        // saver restores it.
        f.ps->drawLine(PointF{0, 0}, {1, 1});
    }
    EXPECT_EQ(f.ps->lineColor(), kColorRed);
    EXPECT_EQ(f.ps->font(), kDefaultFont);
    EXPECT_EQ(f.ps->stringAttributes()[kStringAttrHorizAlign], Value(kAlignDefault));
    EXPECT_EQ(f.ps->currentPoint().x, 5);
    EXPECT_EQ(f.ps->currentPoint().y, 6);
}

TEST(PsBitmaps, ResourceBitmapDrawnScaledIntoTheTarget) {
    Fixture f;
    Bitmap bmp;
    ASSERT_TRUE(bmp.load("", 2034));
    ASSERT_EQ(bmp.xSize(), 20);
    ASSERT_EQ(bmp.ySize(), 20);
    // Enabled tool-bar button 24 x 24: (2, 2) to (w - 4, h - 4), copy; disabled: OR.
    EXPECT_TRUE(bmp.draw(*f.ps, RectF{2, 2, 20, 20}, RectF{0, 0, 20, 20}, kRopSourceCopy, 3));
    EXPECT_TRUE(bmp.draw(*f.ps, RectF{2, 2, 20, 20}, RectF{0, 0, 20, 20}, kRopSourcePaint));
    // No raster operation given copies; a point target draws unscaled; a part of the source.
    EXPECT_TRUE(bmp.draw(*f.ps, RectF{1, 1, 198, 98}));
    // The size comes from the picture: 50 + 20 - 1 = 69 and 60 + 20 - 1 = 79.
    EXPECT_TRUE(bmp.draw(*f.ps, PointF{50, 60}));
    EXPECT_TRUE(bmp.draw(*f.ps, RectF{0, 0, 9, 9}, RectF{10, 10, 20, 20}));
    // The source rectangles above reach to 20, but the last pixel of a picture 20 wide is 19, so
    // they are cut to the picture before they are recorded.
    EXPECT_THAT(f.canvas->lines(), ElementsAre("image 20x20 (0,0,19,19) -> (2,2,20,20) copy",
                                               "image 20x20 (0,0,19,19) -> (2,2,20,20) or",
                                               "image 20x20 (0,0,19,19) -> (1,1,198,98) copy",
                                               "image 20x20 (0,0,19,19) -> (50,60,69,79) copy",
                                               "image 20x20 (10,10,19,19) -> (0,0,9,9) copy"));
}

TEST(PsBitmaps, FailedLoadKeepsWhatWasLoaded) {
    Fixture f;
    Bitmap bmp;
    EXPECT_FALSE(bmp.draw(*f.ps, RectF{0, 0, 5, 5}));  // nothing loaded yet
    ASSERT_TRUE(bmp.load("DEVAVID.DLL", 2409));
    EXPECT_FALSE(bmp.load("", 2409));  // the library's picture is not the program's
    EXPECT_FALSE(bmp.load("Other.dll", 2101));
    EXPECT_FALSE(bmp.load("", 1234));
    // Still the size of the library's picture: none of the three failed loads has touched it.
    EXPECT_EQ(bmp.xSize(), 100);
    bmp.destroy();
    EXPECT_EQ(bmp.xSize(), 0);
    EXPECT_FALSE(bmp.draw(*f.ps, RectF{0, 0, 5, 5}));
    EXPECT_EQ(f.canvas->listing(), "");
}

TEST(PsBitmaps, SegmentKeepsItsOwnCopyOfThePicture) {
    Fixture f;
    int id = f.ps->openSegment();
    {
        Bitmap bmp;
        ASSERT_TRUE(bmp.load("", 2101));
        bmp.draw(*f.ps, RectF{0, 0, 59, 59});
        // The bitmap is emptied and then goes out of scope before the replay, so a segment that
        // only pointed to it would have nothing left to draw.
        bmp.destroy();
    }
    f.ps->closeSegment();
    f.ps->drawSegment(id);
    EXPECT_EQ(f.canvas->listing(), "image 120x120 (0,0,119,119) -> (0,0,59,59) copy");
}

}  // namespace
}  // namespace host
