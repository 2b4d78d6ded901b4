// What a page switch repaints: after each way of switching, once the queue is drained, the dialog's
// backing image (what the screen shows) equals a picture of the dialog painted whole. A part that
// changes its size or look without asking for a repaint of everything it changed leaves old pixels in
// the backing image, which only a full repaint would mend.

#include <gtest/gtest.h>

#include <sstream>

#include "platform/qt/application.h"
#include "platform/qt/display.h"
#include "platform/qt/raster_canvas.h"
#include "tests/library/tabs/tab_fixture.h"

namespace {

using host::Value;

constexpr int kCtrlLeft = 589861, kCtrlRight = 589863, kAltK = 327755, kTab = 9;

class SwitchRepaint : public TabTest {
protected:
    std::shared_ptr<host::qt::RasterCanvas> shown;

    void SetUp() override {
        host::qt::ensureApplication();
        host::SizeF s = dialog->currentSize();
        shown = std::make_shared<host::qt::RasterCanvas>(host::Size{int(s.width), int(s.height)});
        dialog->setCanvas(shown);
        drain();
    }

    // The pixels where the backing image and a whole repaint differ, as "n at (x1,y1)-(x2,y2)" in
    // image rows (top down); empty when they agree.
    std::string staleArea() {
        drain();
        host::Image a = shown->toImage(), b = host::qt::render(dialog)->toImage();
        if (a.width != b.width || a.height != b.height)
            return "size differs";
        int count = 0, x1 = a.width, y1 = a.height, x2 = -1, y2 = -1;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (a.pixelAt(x, y) != b.pixelAt(x, y)) {
                    ++count;
                    x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
                }
        if (count == 0)
            return "";
        std::ostringstream out;
        out << count << " at (" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ")";
        return out.str();
    }
};

TEST_F(SwitchRepaint, EverySwitchRepaintsAllItChanged) {
    for (bool onTop : {true, false}) {
        SCOPED_TRACE(onTop ? "riders on top" : "riders below");
        pages.clear();
        makeTabs({"&Adresse", "&Konditionen", "&Notizen"});
        if (!onTop)
            tabs->RiderPosition(Value(2));
        showTabs();
        EXPECT_EQ(staleArea(), "") << "the first page shown";

        clickRider(1);
        ASSERT_EQ(shownPage(), 1);
        EXPECT_EQ(staleArea(), "") << "a click on the second rider";

        struct Step {
            int key;
            int page;
        } steps[] = {{kCtrlRight, 2}, {kCtrlRight, 0}, {kCtrlLeft, 2}, {kAltK, 1}, {kTab, 1}};
        for (const Step& step : steps) {
            press(step.key);
            ASSERT_EQ(shownPage(), step.page) << step.key;
            EXPECT_EQ(staleArea(), "") << "key " << step.key;
        }
        tabs->Destroy();
        drain();
    }
}

}  // namespace
