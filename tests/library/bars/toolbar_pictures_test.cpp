// The pictures a user recognises commands by: the main window's tool bar with its nineteen rows and
// a record window's save and cancel buttons, rendered and compared with reference images kept with
// the tests. A changed picture shows up here; to accept it, look at the image the test wrote into
// the build folder and copy it over the reference.

#include <cstdlib>
#include <string>

#include "library/bars/vkMenu.h"
#include "library/bars/vkToolBar.h"
#include "library/controls/vkPushButton.h"
#include "platform/gui/window_device.h"
#include "platform/qt/application.h"
#include "platform/qt/raster_canvas.h"
#include "platform/qt/testing/image_files.h"
#include "tests/library/bars/bars_fixture.h"

namespace {

using host::Value;

// Pixels of the rectangle (y up, in the top-level window) whose colour is off by more than a
// little: anti-aliased text may shift by a shade between font versions, a wrong picture may not.
int differingPixels(const host::Image& shown, const host::Image& reference, host::Rect r) {
    int n = 0;
    for (int y = r.y1; y <= r.y2; ++y)
        for (int x = r.x1; x <= r.x2; ++x) {
            std::uint32_t a = shown.pixelAt(x, y), b = reference.pixelAt(x, y);
            for (int shift : {0, 8, 16})
                if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 48) {
                    ++n;
                    break;
                }
        }
    return n;
}

class ToolbarPictures : public BarsTest {
protected:
    void SetUp() override {
        host::qt::ensureApplication();
        host::detail::setCanvasFactory(
            [](host::Size s) { return std::make_shared<host::qt::RasterCanvas>(s); });
    }
    void TearDown() override { host::detail::setCanvasFactory({}); }

    // Compares the window's rendering inside each rectangle with the reference image of that name.
    void expectLikeReference(const std::shared_ptr<vkDialog>& d, const std::string& name,
                             const std::vector<host::Rect>& parts) {
        auto canvas = std::dynamic_pointer_cast<host::qt::RasterCanvas>(d->canvas());
        ASSERT_TRUE(canvas);
        std::string shownFile = std::string(TEST_BINARY_DIR) + "/" + name + ".png";
        ASSERT_TRUE(canvas->savePng(shownFile));
        auto reference = host::qt::readPng(std::string(TEST_SOURCE_DIR) + "/reference/" + name + ".png");
        ASSERT_TRUE(reference) << "no reference image; the rendering is in " << shownFile;
        host::Image shown = canvas->toImage();
        ASSERT_EQ(shown.width, reference->width);
        ASSERT_EQ(shown.height, reference->height);
        for (const host::Rect& r : parts)
            EXPECT_LE(differingPixels(shown, *reference, r), (r.width() * r.height()) / 100)
                << "the pictures at " << r.x1 << "," << r.y1 << " changed; see " << shownFile;
    }
};

TEST_F(ToolbarPictures, TheMainToolBarShowsItsNineteenCommands) {
    auto d = dialog();
    d->CreateMenu(Value::array({Value::array({100, "~Datei"})}));
    auto bar = std::dynamic_pointer_cast<vkToolBar>(d->CreateToolbar());
    ASSERT_TRUE(bar);
    const int rows[][2] = {{1010, 2029}, {-2, 0},      {1001, 2103}, {1002, 2104}, {1003, 2105},
                           {1004, 2106}, {1005, 2107}, {-2, 0},      {2001, 2028}, {2002, 2027},
                           {2003, 2041}, {2004, 2025}, {2005, 2026}, {-2, 0},      {4001, 2112},
                           {4002, 2113}, {4003, 2114}, {-2, 0},      {3002, 2038}};
    for (const auto& row : rows)
        bar->AddItem(row[0], row[1] ? Value(row[1]) : Value());
    d->Create();
    d->Show();
    drain();
    bar->DisableItem(4003);  // one greyed command, drawn as the platform draws disabled pictures
    drain();
    // Each button on its own, so that one changed picture stands out against the threshold.
    std::vector<host::Rect> parts;
    for (const Value& row : *bar->aTbButton)
        if (auto button = std::dynamic_pointer_cast<host::Window>((*row.array())[1].object()))
            parts.push_back(button->rectInTopLevel());
    EXPECT_EQ(parts.size(), 19u);
    expectLikeReference(d, "main_toolbar", parts);
}

TEST_F(ToolbarPictures, ARecordWindowsSaveAndCancelButtons) {
    auto d = dialog();
    d->Create();
    Value area(std::static_pointer_cast<host::Object>(d->drawingArea()));
    std::vector<std::shared_ptr<vkPushButton>> buttons;
    const std::pair<const char*, int> kinds[] = {
        {"&Sichern", 2034}, {"A&bbrechen", 2035}, {"&Rückgängig", 2036}, {"&Suchen", 2009}, {"&OK", 2033}};
    double x = 10;
    for (const auto& [caption, bitmap] : kinds) {
        auto b = host::make<vkPushButton>(area, Value(), Value::array({x, 10}), Value::array({100, 25}));
        b->SetCaption(Value(host::cp850::fromUtf8(caption)));
        b->SetBitmap(Value(bitmap));
        b->Create();
        buttons.push_back(b);
        x += 108;
    }
    buttons[2]->Disable();
    d->Show();
    drain();
    std::vector<host::Rect> parts;
    for (const auto& b : buttons)
        parts.push_back(b->rectInTopLevel());
    expectLikeReference(d, "record_buttons", parts);
}

}  // namespace
