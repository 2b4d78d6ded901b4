// What the backing image of the application window holds after child windows open, overlap and
// come to the front is what a fresh render of the model gives: the display shows that image.

#include "library/controls/vkSLE.h"
#include "platform/gfx/image.h"
#include "platform/gui/focus.h"
#include "platform/qt/display.h"
#include "platform/qt/raster_canvas.h"
#include "tests/library/application/app_test_support.h"

namespace {

class ChildPaint : public AppTest {
protected:
    std::shared_ptr<vkApp> app;

    void SetUp() override {
        host::qt::startDisplay();
        app = INITMDIAPP(0.9);
        app->CreateStatusbar();
        app->Create();
        app->Show();
        drain();
    }
    void TearDown() override { host::qt::stopDisplay(); }

    std::shared_ptr<vkDialog> form() {
        auto d =
            host::make<vkDialog>(host::Value(), host::Value(), host::Value(), host::Value::array({300, 200}));
        d->EnableAutoScroll(false);
        d->Create();
        host::Value area(std::static_pointer_cast<host::Object>(d->drawingArea()));
        for (double y : {20.0, 60.0, 100.0}) {
            auto e = vkSLE::New(area, {}, host::Value::array({20, y}), host::Value::array({150, 22}));
            e->Create();
        }
        d->Show();
        return d;
    }

    // Pixels of the child-window area in which the shown image differs from a fresh render of the
    // model.
    long differing() {
        auto shown = std::dynamic_pointer_cast<host::qt::RasterCanvas>(app->canvas());
        EXPECT_TRUE(shown);
        host::Image a = shown->toImage(), b = host::qt::render(app)->toImage();
        if (a.width != b.width || a.height != b.height)
            return -1;
        host::Rect area = app->drawingArea()->rectInTopLevel();
        long n = 0;
        for (int y = area.y1; y <= area.y2; ++y)
            for (int x = area.x1; x <= area.x2; ++x)
                n += (a.pixelAt(x, y) & 0xFFFFFF) != (b.pixelAt(x, y) & 0xFFFFFF);
        return n;
    }
};

TEST_F(ChildPaint, OverlappingChildWindowsShowWhatTheModelRenders) {
    auto first = form();
    drain();
    EXPECT_EQ(differing(), 0);
    auto second = form();
    drain();
    EXPECT_EQ(differing(), 0) << "a second window cascaded over the first";
    first->toFront();
    host::SetAppFocus(first->drawingArea()->childList().front());
    drain();
    EXPECT_EQ(differing(), 0) << "the first window brought to the front";
}

TEST_F(ChildPaint, TheMainWindowAndTheActiveChildAloneShowActiveTitles) {
    auto first = form();
    auto second = form();
    drain();
    auto lit = [&] {
        return std::vector<bool>{app->titleActive(), first->titleActive(), second->titleActive()};
    };
    EXPECT_EQ(lit(), (std::vector<bool>{true, false, true}));
    host::input::key(0x90075);  // Ctrl+F6: the next child window
    drain();
    EXPECT_EQ(lit(), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(differing(), 0) << "the title the focus left is repainted";
}

}  // namespace
