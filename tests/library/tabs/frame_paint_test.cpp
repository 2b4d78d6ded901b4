// The page frame, the rider line and the rider outlines as drawn on a recording canvas, against the
// geometry of the page area.

#include <gmock/gmock.h>

#include "library/controls/vkComboBox.h"
#include "platform/gfx/recording_canvas.h"
#include "platform/gui/window_geometry.h"
#include "tests/library/tabs/tab_fixture.h"

namespace {

using host::Value;
using testing::Contains;

// Draws tab controls onto a canvas that records the drawing operations, then compares the recorded
// lines with coordinates worked out from the layout. The constructor gives the canvas to the
// dialog before a test makes its tabs. Each test shows its form, clears the canvas, triggers the
// drawing it is about and reads the lines back, so painting done during setup does not count.
// Borders are drawn by invalidating and draining, while a focus frame is recorded by the call
// itself. Coordinates count from the lower left, so y 0 of a window is its bottom edge.
class FramePaintTest : public TabTest {
protected:
    std::shared_ptr<host::RecordingCanvas> canvas = std::make_shared<host::RecordingCanvas>();

    FramePaintTest() { dialog->setCanvas(canvas); }

    // Riders fixed at 100 by 20 pixels give the tests their round numbers: the first rider covers
    // x 0 to 99 of the row, the second 100 to 199, and the top pixel row of a rider is y 19.
    void makeTwoRiders(bool below) {
        makeTabs({"&A", "&B"});
        for (auto& page : pages)
            page->FixWidth(Value(100));
        tabs->RiderHeight(Value(20));
        if (below)
            tabs->RiderPosition(Value(2));
        showTabs();
        // Showing the form has painted it already. Clearing first and invalidating the four
        // windows afterwards leaves only a fresh painting of them on the canvas once the queue is
        // drained.
        canvas->clear();
        dialog->drawingArea()->invalidateRect();
        tabs->invalidateRect();
        rider(0)->invalidateRect();
        rider(1)->invalidateRect();
        drain();
    }
    // The lines drawn inside a window, in its own coordinates.
    std::vector<std::string> linesIn(const std::shared_ptr<host::Window>& w) {
        host::Rect r = w->rectInTopLevel();
        std::vector<std::string> out;
        for (const host::CanvasOp& op : canvas->ops()) {
            // Only the start point decides, edges included: a line that begins in the window and
            // runs beyond it is kept, one that begins outside is dropped. Lines another window
            // draws from a point within this rectangle count as well.
            if (op.kind != host::CanvasOp::Kind::line || op.from.x < r.x1 || op.from.x > r.x2 ||
                op.from.y < r.y1 || op.from.y > r.y2)
                continue;
            host::CanvasOp local = op;
            // The canvas holds top-level coordinates. In a window whose corner is at (100, 40), a
            // recorded point (113, 50) becomes (13, 10); the colour stays as recorded.
            local.from = {op.from.x - r.x1, op.from.y - r.y1};
            local.to = {op.to.x - r.x1, op.to.y - r.y1};
            out.push_back(local.toString());
        }
        return out;
    }
};

TEST_F(FramePaintTest, RidersOnTopFrameThePageAndLeaveTheActiveRiderOpen) {
    makeTwoRiders(false);
    auto holder = dialog->drawingArea();
    // Page area {13, 12}, {375, 235}: the frame rectangle is {10, 10}, {380, 240}.
    EXPECT_THAT(linesIn(holder), Contains("line c1 (10,9)-(390,9)"));
    EXPECT_THAT(linesIn(holder), Contains("line c0 (10,250)-(10,10)"));
    // The last pixel column of the frame is 10 + 380 - 1 = 389 and its last row 10 + 240 - 1 =
    // 249.
    EXPECT_THAT(linesIn(holder), Contains("line c8 (389,10)-(389,249)"));
    // The two riders cover 0 to 199, so the edge runs from 380 - 1 = 379 back to 200, where the
    // second rider takes over.
    EXPECT_THAT(linesIn(tabs), Contains("line c0 (379,0)-(200,0)"))
        << "the frame's top edge right of the riders";
    EXPECT_THAT(linesIn(rider(0)), Contains("line c15 (2,0)-(99,0)"))
        << "the active rider merges with the page";
    EXPECT_THAT(linesIn(rider(1)), Contains("line c0 (0,0)-(99,0)"));
    EXPECT_THAT(linesIn(rider(1)), Contains("line c0 (2,19)-(97,19)")) << "the top edge of an inactive rider";
}

TEST_F(FramePaintTest, RidersBelowDrawTheFrameOpenAtTheBottom) {
    makeTwoRiders(true);
    auto holder = dialog->drawingArea();
    // Page area {13, 34}, {375, 233}: the frame rectangle is {10, 32}, {380, 238}.
    EXPECT_THAT(linesIn(holder), Contains("line c0 (388,270)-(10,270)"));
    // The frame rectangle ends at 32 + 238 = 270 and its last column is again 10 + 380 - 1 = 389.
    EXPECT_THAT(linesIn(holder), Contains("line c1 (389,32)-(389,270)"));
    EXPECT_THAT(linesIn(rider(1)), Contains("line c1 (0,18)-(99,18)"))
        << "the frame's bottom edge along an inactive rider";
}

// Bringing a back row to the front first paints the page side of the riders leaving the front row in
// the face colour, at the place they stand before the rows move.
TEST_F(FramePaintTest, TheFrontRowsPageSideIsPaintedOverBeforeABackRowComesForward) {
    // Three riders of 100 pixels fill the front row and the other two go to the row behind, which
    // makes the fourth rider a back row rider to click.
    makeTabs({"&A", "&B", "&C", "&D", "&E"});
    for (auto& page : pages)
        page->FixWidth(Value(100));
    tabs->RiderHeight(Value(20));
    showTabs();
    ASSERT_EQ(tabs->RowCount(), 2);
    // The places are noted before the click, because afterwards these riders stand in the back row
    // and their rectangles no longer tell where the covering lines were drawn.
    std::vector<host::Rect> front;
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(rider(i)->RowPos(), 1);
        front.push_back(rider(i)->rectInTopLevel());
    }
    canvas->clear();
    clickRider(3);
    ASSERT_EQ(rider(0)->RowPos(), 2);
    std::vector<std::string> drawn;
    for (const host::CanvasOp& op : canvas->ops())
        if (op.kind == host::CanvasOp::Kind::line)
            drawn.push_back(op.toString());
    for (size_t i = 0; i < front.size(); ++i) {
        const host::Rect& r = front[i];
        // The line lies on y1, the lower edge, which is the page side while riders stand on top.
        // The width can be read after the click because it is fixed: a rider that stood at x 10
        // gives a line from 10 to 110.
        std::string line = "line c15 (" + std::to_string(r.x1) + "," + std::to_string(r.y1) + ")-(" +
                           std::to_string(r.x1 + int(rider(i)->currentSize().width)) + "," +
                           std::to_string(r.y1) + ")";
        EXPECT_THAT(drawn, Contains(line)) << "rider " << i;
    }
}

}  // namespace

namespace {

using host::Value;
using testing::Contains;

// The entry spans x 10 to 110 and y 10 to 30. The inner ring therefore runs through 9 and 110
// across and 9 and 30 upwards, and the outer ring lies one pixel further out, at 8, 111 and 31.
TEST_F(FramePaintTest, DrawingAreaPaintsATwoPixelFocusFrameJustOutsideTheControl) {
    makeTabs({"&A"});
    auto entry = place<TestEntry>(pages[0]->drawingArea(), 10, 10, 100, 20);
    showTabs();
    auto area = pages[0]->drawingArea();
    canvas->clear();
    area->PaintFocusFrame(entry, 1);
    std::vector<std::string> lines = linesIn(area);
    for (const char* expected :
         {"line c1 (9,9)-(110,9)", "line c1 (110,9)-(110,30)", "line c1 (110,30)-(9,30)",
          "line c1 (9,30)-(9,9)", "line c1 (8,8)-(111,8)", "line c1 (8,31)-(8,8)"})
        EXPECT_THAT(lines, Contains(expected));
    canvas->clear();
    pages[0]->PaintFocusFrame(entry, 3);
    EXPECT_THAT(linesIn(area), Contains("line c3 (111,8)-(111,31)"))
        << "the page passes the frame to its area";
}

// The host's browse, known by its class name as every host part is.
class FrameBrowse : public host::Window, public vkParent {
public:
    const host::Class& classObject() const override {
        // The static object outlives the call, which the returned reference depends on.
        static const host::Class kClass("HostBrowse");
        return kClass;
    }
};

// A combo box is framed on its top 25 pixels and left open at the bottom; a browse one pixel
// further out than other controls.
TEST_F(FramePaintTest, ComboBoxesAndBrowsesGetTheirOwnFocusFrames) {
    makeTabs({"&A"});
    auto area = pages[0]->drawingArea();
    // The combo box reaches up to 10 + 120 = 130. Its top 25 pixels start at 105, so the sides of
    // the inner ring begin at 104 and those of the outer ring at 103.
    auto combo = vkComboBox::New(Value(std::static_pointer_cast<host::Object>(area)), {},
                                 Value::array({10, 10}), Value::array({100, 120}));
    combo->Create();
    auto browse = place<FrameBrowse>(area, 10, 10, 100, 50);
    showTabs();
    struct Case {
        const char* name;
        host::ObjectRef control;
        std::vector<std::string> lines, absent;
    };
    const Case cases[] = {
        {"combo box",
         combo,
         {"line c1 (110,104)-(110,130)", "line c1 (110,130)-(9,130)", "line c1 (9,130)-(9,104)",
          "line c1 (111,103)-(111,131)", "line c1 (111,131)-(8,131)", "line c1 (8,131)-(8,103)"},
         {"line c1 (9,104)-(110,104)", "line c1 (8,103)-(111,103)"}},
        {"browse",
         browse,
         {"line c1 (8,8)-(111,8)", "line c1 (111,8)-(111,61)", "line c1 (111,61)-(8,61)",
          "line c1 (8,61)-(8,8)", "line c1 (7,7)-(112,7)", "line c1 (112,7)-(112,62)",
          "line c1 (112,62)-(7,62)", "line c1 (7,62)-(7,7)"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both controls share the lower-left corner and the colour, so lines left from the setup
        // or the case before could be mistaken for this frame.
        canvas->clear();
        area->PaintFocusFrame(c.control, 1);
        std::vector<std::string> lines = linesIn(area);
        for (const std::string& expected : c.lines)
            EXPECT_THAT(lines, Contains(expected));
        for (const std::string& bottom : c.absent)
            EXPECT_THAT(lines, testing::Not(Contains(bottom))) << "no bottom edge";
    }
}

}  // namespace
