// A dialog with every input part and an open menu, drawn by the Qt raster canvas, written as a PNG
// and checked by sampling pixels.

#include "platform/gui/check_box.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/list_box.h"
#include "platform/gui/menu_bar.h"
#include "platform/gui/mle.h"
#include "platform/gui/radio_button.h"
#include "platform/gui/sle.h"
#include "platform/gui/spin_button.h"
#include "platform/gui/three_state.h"
#include "platform/gui/window_device.h"
#include "platform/qt/application.h"
#include "platform/qt/raster_canvas.h"
#include "tests/platform/gui/parts_test_support.h"

namespace host::testing {
namespace {

using PartsScreenshotTest = PartTest;

std::string rgb(Rgb c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", c.r, c.g, c.b);
    return buf;
}

TEST_F(PartsScreenshotTest, EveryPartAndAnOpenMenu) {
    qt::ensureApplication();
    detail::setCanvasFactory([](Size s) { return std::make_shared<qt::RasterCanvas>(s); });
    auto d = dialog("Alle Teile", {100, 100}, {420, 360});
    detail::setCanvasFactory({});
    auto area = d->drawingArea();
    auto sle = part<Sle>(area, {10, 290}, {180, 24});
    auto mle = part<Mle>(area, {10, 180}, {180, 80});
    auto check = part<CheckBox>(area, {10, 150}, {150, 20});
    auto three = part<ThreeState>(area, {10, 125}, {150, 20});
    auto radio = part<RadioButton>(area, {10, 100}, {150, 20});
    auto list = part<ListBox>(area, {210, 150}, {180, 144});
    auto combo = make<ComboBox>();
    combo->type(kComboDropDownList);
    combo->init(area, {}, {210, 30}, {180, 110});
    combo->addItem("Herr");
    combo->addItem("Frau");
    combo->create();
    combo->setData(Value("Frau"));
    auto spin = part<SpinButton>(area, {10, 60}, {80, 24});
    sle->setData(Value("Müller"_cp));
    mle->vertScroll(true);
    mle->setData(Value("Erste Zeile\r\nzweite Zeile mit mehr Text, die umbricht\r\n3\r\n4\r\n5\r\n6"));
    check->setCaption("~Geprüft"_cp);
    check->selection(true);
    three->setCaption("~Dreiwertig");
    three->selection(2);
    radio->setCaption("~Auswahl");
    radio->selection(true);
    for (const char* s : {"Anna", "Bert", "Carl"})
        list->addItem(s);
    list->setData(Value(2), true);
    spin->setData(Value(42));
    auto file = make<Menu>();
    file->init(d);
    file->title("~Datei");
    file->create();
    file->addItem(Value::array({Value("~Neu"), Value(), Value(0), Value(0)}));
    file->addItem(Value::array({Value("~Ende"), Value(), Value(0), Value(0)}));
    file->checkItem(2);
    MenuBar::of(d)->addItem(Value::array({Value(file), Value()}));
    SetAppFocus(sle);
    run();
    MenuBar::of(d)->openPrompt(1, true);
    run();

    auto canvas = std::dynamic_pointer_cast<qt::RasterCanvas>(d->canvas());
    ASSERT_TRUE(canvas);
    ASSERT_TRUE(canvas->savePng(std::string(TEST_BINARY_DIR) + "/parts_screenshot.png"));
    auto inside = [&](const std::shared_ptr<Window>& w, int dx, int dy) {
        Rect r = w->rectInTopLevel();
        return rgb(canvas->pixel(r.x1 + dx, r.y2 - dy));  // dy counts down from the top
    };
    EXPECT_EQ(inside(sle, 170, 4), "FFFFFF");  // the entry's field, right of the text
    Rect sr = sle->rectInTopLevel();
    EXPECT_EQ(rgb(canvas->pixel(sr.x1 + 5, sr.y1 + 1)), "C0C0C0");  // the frame's inner bottom edge
    EXPECT_EQ(inside(mle, 150, 70), "FFFFFF");
    // The slider of its scroll bar, at the top: a raised face with a light upper edge.
    EXPECT_EQ(inside(mle, 180 - 9, 2 + 15), "FFFFFF");
    EXPECT_EQ(inside(mle, 180 - 9, 2 + 15 + 3), "C0C0C0");
    // Each toggle's indicator, 13 pixels square, centred in the part's height: white inside, and
    // its state marked in the middle.
    EXPECT_EQ(inside(check, 10, 14), "FFFFFF");
    EXPECT_EQ(inside(three, 2, 10), "FFFFFF");
    EXPECT_EQ(inside(three, 6, 10), "808080");  // undetermined
    EXPECT_EQ(inside(radio, 2, 10), "FFFFFF");
    EXPECT_EQ(inside(radio, 6, 10), "000000");  // selected
    // The spin button's field left of its number, and its upper arrow.
    EXPECT_EQ(inside(spin, 10, 12), "FFFFFF");
    EXPECT_EQ(inside(spin, 80 - 2 - 8, 7), "000000");
    // The drop-down list shows its closed strip with the arrow button; below it lies the dialog.
    EXPECT_EQ(inside(combo, 180 - 9, 9), "000000");
    EXPECT_EQ(inside(combo, 90, 60), "C0C0C0");
    Rect lr = list->rectInTopLevel();
    int row2 = lr.y2 - 2 - list->rowHeight() - list->rowHeight() / 2;
    EXPECT_EQ(rgb(canvas->pixel(lr.x2 - 10, row2)), "000080");  // the marked row
    EXPECT_EQ(inside(MenuBar::of(d), 150, 10), "C0C0C0");       // the bar's face
    ASSERT_TRUE(file->isOpen());
    Rect mr = file->rectInTopLevel();
    EXPECT_EQ(rgb(canvas->pixel(mr.x2 - 6, mr.y2 - 12)), "000080");  // the highlighted first item
    EXPECT_EQ(rgb(canvas->pixel(mr.x2 - 6, mr.y2 - 32)), "C0C0C0");  // the second item
    // The open menu is drawn over the entry it covers.
    ASSERT_FALSE(mr.intersected(sr).isEmpty());
    EXPECT_EQ(rgb(canvas->pixel(sr.x1 + 1, sr.y2 - 1)), "000080");
    Menu::closeAll();
}

}  // namespace
}  // namespace host::testing
