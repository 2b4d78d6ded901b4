// A tab control with two rows of riders rendered offscreen through the raster canvas: the pixels at
// the places the layout computes show the page frame, the active rider open towards its page and
// the back row, and the whole picture is compared with a reference image kept with the tests. To
// accept a changed picture, look at the image the test wrote into the build folder and copy it over
// the reference.

#include <gtest/gtest.h>

#include <cstdlib>

#include "library/dialogs/window_access.h"
#include "platform/gfx/palette.h"
#include "platform/qt/application.h"
#include "platform/qt/raster_canvas.h"
#include "platform/qt/testing/image_files.h"
#include "tests/library/tabs/tab_fixture.h"

namespace {

using host::Value;

class TabsScreenshot : public TabTest {
protected:
    std::shared_ptr<host::qt::RasterCanvas> canvas;

    void SetUp() override {
        host::qt::ensureApplication();
        host::Rect r = dialog->rectInTopLevel();
        canvas = std::make_shared<host::qt::RasterCanvas>(host::Size{r.width(), r.height()});
        dialog->setCanvas(canvas);
    }

    // Five riders of 100 pixels on a strip 380 wide: three in one row, two in the other. The
    // fourth page is activated, so its row comes to the front.
    void makeTwoRows() {
        makeTabs({"&Adresse", "&Konditionen", "&Notizen", "&Preise", "&Lager"});
        for (auto& page : pages)
            page->FixWidth(Value(100));
        tabs->RiderHeight(Value(20));
        tabs->Activate(Value(40));
        showTabs();
        dialog->drawingArea()->invalidateRect();
        drain();
    }

    // The colour at a point of a window, in the window's own coordinates (y up).
    host::Rgb at(const std::shared_ptr<host::Window>& w, double x, double y) {
        host::Rect r = w->rectInTopLevel();
        return canvas->toImage().rgbAt(r.x1 + int(x), r.y1 + int(y));
    }
    static host::Rgb color(int n) { return *host::paletteColor(n); }
};

TEST_F(TabsScreenshot, TwoRowsOfRidersTheActiveRiderAndThePageFrame) {
    makeTwoRows();
    ASSERT_EQ(tabs->RowCount(), 2);
    auto active = rider(3), frontNeighbour = rider(4), back = rider(0);
    ASSERT_EQ(active->RowPos(), 1) << "the active rider's row is the front row";
    EXPECT_EQ(back->RowPos(), 2);
    EXPECT_GT(back->currentPos().y, active->currentPos().y) << "the back row stands above the front row";
    EXPECT_EQ(active->currentSize().height, frontNeighbour->currentSize().height + 2)
        << "the active rider stands out by 2 pixels";

    // The page frame around the page area, in the window that holds the control.
    auto holder = dialog->drawingArea();
    host::PointF pos = toPoint(tabs->PagePos());
    host::SizeF size = toSize(tabs->PageSize());
    double x = pos.x - 3, y = pos.y - 2, w = size.width + 5, h = size.height + 5;
    struct Probe {
        const char* what;
        std::shared_ptr<host::Window> window;
        double x, y;
        int colour;
    };
    double aw = active->currentSize().width, ah = active->currentSize().height;
    double nw = frontNeighbour->currentSize().width, nh = frontNeighbour->currentSize().height;
    double bw = back->currentSize().width, bh = back->currentSize().height;
    const Probe probes[] = {
        {"frame bottom, outer", holder, x + w / 2, y - 1, 1},
        {"frame bottom, shadow", holder, x + w / 2, y, 8},
        {"frame right, outer", holder, x + w, y + h / 2, 1},
        {"frame right, shadow", holder, x + w - 1, y + h / 2, 8},
        {"frame left", holder, x, y + h / 2, 0},
        {"frame top right of the front row", tabs, (tabs->GetRightX() + tabs->currentSize().width - 1) / 2, 0,
         0},
        {"active rider open towards its page", active, aw / 2, 0, 15},
        {"active rider's top edge", active, aw / 2, ah - 1, 0},
        {"active rider's outer right edge", active, aw - 1, ah / 2, 1},
        {"front-row neighbour closed by the frame's top edge", frontNeighbour, nw / 2, 0, 0},
        {"front-row neighbour's top edge", frontNeighbour, nw / 2, nh - 1, 0},
        {"back-row rider's top edge", back, bw / 2, bh - 1, 0},
        {"back-row rider's shadow", back, bw - 2, bh / 2, 8},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(at(p.window, p.x, p.y).packed(), color(p.colour).packed()) << p.what;

    std::string shownFile = std::string(TEST_BINARY_DIR) + "/tabs_two_rows.png";
    ASSERT_TRUE(canvas->savePng(shownFile));
    auto reference = host::qt::readPng(std::string(TEST_SOURCE_DIR) + "/reference/tabs_two_rows.png");
    ASSERT_TRUE(reference) << "no reference image; the rendering is in " << shownFile;
    host::Image shown = canvas->toImage();
    ASSERT_EQ(shown.width, reference->width);
    ASSERT_EQ(shown.height, reference->height);
    // Anti-aliased caption text may shift by a shade between font versions; lines may not move.
    int differing = 0;
    for (int py = 0; py < shown.height; ++py)
        for (int px = 0; px < shown.width; ++px) {
            std::uint32_t a = shown.pixelAt(px, py), b = reference->pixelAt(px, py);
            for (int shift : {0, 8, 16})
                if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 48) {
                    ++differing;
                    break;
                }
        }
    EXPECT_LE(differing, shown.width * shown.height / 200) << "the picture changed; see " << shownFile;
}

}  // namespace
