// A text-mode form in a console window: a browse over a real table with an index, paged by keys
// and moved by mouse cells; Gets read with the keyboard and refreshed from their variables; and a
// picture of the whole window.

#include <memory>

#include "library/textmode/vkCrt.h"
#include "library/textmode/vkCrtButtonGroup.h"
#include "library/textmode/vkCrtPushButton.h"
#include "platform/core/literal.h"
#include "platform/core/settings.h"
#include "platform/core/text.h"
#include "platform/db/database.h"
#include "platform/db/work_area.h"
#include "platform/events/key_codes.h"
#include "platform/gfx/palette.h"
#include "platform/gui/console_get.h"
#include "platform/gui/focus.h"
#include "platform/gui/input.h"
#include "platform/gui/window_device.h"
#include "platform/qt/application.h"
#include "platform/qt/raster_canvas.h"
#include "platform/threads/settle.h"
#include "tests/library/data/data_test_support.h"

namespace {

using host::Value;
using Cell = host::ConsoleWindow::CellPos;

class TextForm : public data_test::DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        crt = OPENCRT("Lieferanten", &previous, {}, 12, 40, {}, false);
    }
    void TearDown() override {
        CLOSECRT(Value(std::static_pointer_cast<host::Object>(crt)), Value(previous));
        host::db::closeAll();
        DataTest::TearDown();
    }
    static void drain() { host::test::settle(); }

    // LIEF with the names, indexed by name, and a browse of 5 data rows over it, driven by the
    // console window's keys and mouse.
    std::shared_ptr<host::TextBrowse> browseSuppliers(const std::vector<std::string>& names) {
        makeSuppliers(names);
        host::db::WorkArea& area = host::db::area();
        EXPECT_TRUE(area.createIndex(path("LIEFNAME"), "LIEFNAME", "LIEFNAME"));
        auto browse = std::make_shared<host::TextBrowse>(crt, 1, 1, 6, 30);
        BUILDBROWSE(*browse, "LIEF");
        browse->addColumn("Name", host::Block([](const host::Args&) {
                              return host::db::evalInArea("LIEF", host::Block([](const host::Args&) {
                                                              return host::db::area().fieldGet("LIEFNAME");
                                                          }));
                          }),
                          20);
        browse->goTop();
        std::weak_ptr<host::TextBrowse> weak = browse;
        crt->setSlot(host::Slot::keyboard, host::Block([weak](const host::Args& a) {
                         if (auto b = weak.lock())
                             b->applyKey(int(host::arg(a, 0).number()));
                         return Value();
                     }));
        std::weak_ptr<vkCrt> console = crt;
        crt->setSlot(host::Slot::lbDown, host::Block([weak, console](const host::Args& a) {
                         const host::Array& p = *host::arg(a, 0).array();
                         if (auto b = weak.lock())
                             if (auto cell = console.lock()->cellAt({p[0].number(), p[1].number()}))
                                 b->clickAt(*cell);
                         return Value();
                     }));
        host::SetAppFocus(crt);
        drain();
        return browse;
    }
    std::string row(int r) const { return host::text::trimRight(crt->rowText(r)); }
    std::string current() const {
        return host::text::trimRight(host::db::area().fieldGet("LIEFNAME").text());
    }
    void key(int k) {
        host::input::key(k);
        drain();
    }
    // The centre of a cell in the window's pixels.
    host::PointF at(Cell c) const {
        host::Rect r = crt->cellRect(c);
        return {(r.x1 + r.x2) / 2.0, (r.y1 + r.y2) / 2.0};
    }

    std::shared_ptr<vkCrt> crt;
    host::ObjectRef previous;
};

TEST_F(TextForm, TheBrowsePagesThroughTheIndexOrderByKeysAndMouse) {
    auto browse = browseSuppliers({"Zeiss"_cp, "Ölmühle"_cp, "Bauer"_cp, "Straße"_cp, "Müller"_cp,
                                   "Ahrens"_cp, "Mayer"_cp, "Strauss"_cp, "Otto"_cp, "Äbi"_cp, "Ludwig"_cp});
    // German order: Ä after A, Ö after O, ß after s.
    EXPECT_EQ(row(1), " Name");
    EXPECT_EQ(row(2), " Ahrens");
    EXPECT_EQ(row(3), " Äbi"_cp);
    EXPECT_EQ(row(6), " Mayer");
    EXPECT_EQ(browse->rowPos(), 1);
    EXPECT_EQ(crt->cell({2, 1}).bg, 1);  // the current row is marked
    EXPECT_EQ(current(), "Ahrens");

    key(host::key::kPgDn);  // five rows further, in the same place of the view
    EXPECT_EQ(current(), "Müller"_cp);
    EXPECT_EQ(row(2), " Müller"_cp);
    EXPECT_EQ(row(6), " Strauss");
    key(host::key::kDown);
    EXPECT_EQ(current(), "Otto");
    EXPECT_EQ(browse->rowPos(), 2);

    key(host::key::kCtrl + host::key::kPgDn);  // the last row, at the bottom of the view
    EXPECT_EQ(current(), "Zeiss");
    EXPECT_EQ(row(6), " Zeiss");
    EXPECT_EQ(row(2), " Otto");
    EXPECT_EQ(row(5), " Strauss");
    EXPECT_EQ(browse->rowPos(), 5);
    key(host::key::kDown);
    EXPECT_TRUE(browse->hitBottom());
    EXPECT_EQ(current(), "Zeiss");

    // A click on the third data row makes it current; a click on the heading does nothing.
    host::input::click(crt, at({4, 3}));
    drain();
    EXPECT_EQ(current(), "Straße"_cp);
    EXPECT_EQ(browse->rowPos(), 3);
    EXPECT_EQ(crt->cell({4, 1}).bg, 1);
    host::input::click(crt, at({1, 3}));
    drain();
    EXPECT_EQ(current(), "Straße"_cp);

    key(host::key::kCtrl + host::key::kPgUp);
    EXPECT_EQ(current(), "Ahrens");
    EXPECT_EQ(row(2), " Ahrens");
    key(host::key::kUp);
    EXPECT_TRUE(browse->hitTop());
}

TEST_F(TextForm, AShortTableLeavesRowsBlankAndTheRecordWhereItWas) {
    auto browse = browseSuppliers({"Bauer", "Abel"});
    EXPECT_EQ(row(2), " Abel");
    EXPECT_EQ(row(3), " Bauer");
    EXPECT_EQ(row(4), "");
    key(host::key::kPgDn);
    EXPECT_EQ(current(), "Bauer");
    EXPECT_EQ(browse->rowPos(), 2);
    EXPECT_EQ(row(2), " Abel");
}

class Variable {
public:
    explicit Variable(Value v) : value_(std::make_shared<Value>(std::move(v))) {}
    host::Block block() const {
        auto value = value_;
        return host::Block([value](const host::Args& a) {
            if (!a.empty() && !a[0].isNil())
                *value = a[0];
            return *value;
        });
    }
    const Value& operator*() const { return *value_; }
    const Value* operator->() const { return value_.get(); }
    void set(Value v) { *value_ = std::move(v); }

private:
    std::shared_ptr<Value> value_;
};

TEST_F(TextForm, GetsAreReadWithTheKeyboardAndRefreshedFromTheirVariables) {
    Variable name(Value("Meier     ")), city(Value("Bonn      ")), count(Value(host::Number{7, 0}));
    std::vector<std::shared_ptr<host::ConsoleGet>> gets = {
        host::make<host::ConsoleGet>(crt, 2, 10, name.block(), "NAME", ""),
        host::make<host::ConsoleGet>(crt, 3, 10, city.block(), "ORT", ""),
        host::make<host::ConsoleGet>(crt, 4, 10, count.block(), "ANZAHL", "999"),
    };
    host::SetAppFocus(crt);
    host::settings::setInsertMode(false);
    // Overstrike "Mü" over "Me", next Get, its end, Backspace twice, "m", down to the last Get and
    // Enter there.
    for (int k : {int('M'), 0x81, host::key::kEnter, host::key::kEnd, host::key::kBackspace,
                  host::key::kBackspace, int('m'), host::key::kDown, host::key::kEnter})
        host::input::key(k);
    EXPECT_TRUE(host::readGets(crt, gets));
    EXPECT_EQ(name->text(), "Müier     "_cp);
    EXPECT_EQ(city->text(), "Bom       ");
    EXPECT_EQ(count->number(), 7);
    EXPECT_EQ(crt->rowText(4).substr(10, 3), "  7");
    EXPECT_EQ(crt->rowText(2).substr(10, 10), "Müier     "_cp);
    EXPECT_EQ(crt->cell({2, 10}).bg, host::kGetBackground);  // no Get is being edited any more

    // Esc drops the edits of the Get it stands in; those left before stay.
    for (int k : {int('X'), host::key::kTab, int('Y'), host::key::kEsc})
        host::input::key(k);
    EXPECT_FALSE(host::readGets(crt, gets));
    EXPECT_EQ(name->text(), "Xüier     "_cp);
    EXPECT_EQ(city->text(), "Bom       ");

    // GETREFRESH shows the variables anew, with the cursor on afterwards.
    name.set(Value("Schulz    "));
    crt->setCursor(0);
    Value list = Value::array({Value(std::static_pointer_cast<host::Object>(gets[0])),
                               Value(std::static_pointer_cast<host::Object>(gets[2]))});
    GETREFRESH(list);
    EXPECT_EQ(crt->rowText(2).substr(10, 10), "Schulz    ");
    EXPECT_EQ(crt->cursorShape(), 1);
    GETREFRESH(Value::array({}));
    EXPECT_EQ(crt->cursorShape(), 1);
}

TEST_F(TextForm, AClickMovesTheReadingToTheGetUnderThePointer) {
    Variable a(Value("eins ")), b(Value("zwei "));
    std::vector<std::shared_ptr<host::ConsoleGet>> gets = {
        host::make<host::ConsoleGet>(crt, 2, 5, a.block(), "A", ""),
        host::make<host::ConsoleGet>(crt, 6, 5, b.block(), "B", ""),
    };
    host::SetAppFocus(crt);
    host::settings::setInsertMode(false);
    host::input::click(crt, at({6, 7}));
    for (int k : {int('D'), host::key::kPgDn})
        host::input::key(k);
    EXPECT_TRUE(host::readGets(crt, gets));
    EXPECT_EQ(a->text(), "eins ");
    EXPECT_EQ(b->text(), "Dwei ");
}

TEST_F(TextForm, APictureOfABrowseButtonsAndAGetBeingEdited) {
    host::qt::ensureApplication();
    host::detail::setCanvasFactory([](host::Size s) { return std::make_shared<host::qt::RasterCanvas>(s); });
    CLOSECRT(Value(std::static_pointer_cast<host::Object>(crt)), Value(previous));
    crt = OPENCRT("Lieferanten", &previous, {}, 12, 40, {}, false);
    host::detail::setCanvasFactory({});
    browseSuppliers({"Ahrens", "Bauer", "Müller"_cp});
    auto group = CRTBUTTONGROUP(Value(std::static_pointer_cast<host::Object>(crt)), 10, 2, 11, 38,
                                Value::array({3, 1}));
    for (int i = 0; i < 3; ++i)
        group->SetButton(
            Value::array({i + 1, 1}),
            Value(CRTBUTTON(crt, std::vector<std::string>{"~Neu", "~Sichern", "~Ende"}[std::size_t(i)])), 3);
    group->Show();
    Variable name(Value("Lang      "));
    auto get = host::make<host::ConsoleGet>(crt, 8, 10, name.block(), "NAME", "");
    crt->write({8, 2}, "Name:");
    get->setFocus();
    get->display();
    host::SetAppFocus(crt);
    drain();

    auto canvas = std::dynamic_pointer_cast<host::qt::RasterCanvas>(crt->canvas());
    ASSERT_TRUE(canvas);
    EXPECT_TRUE(canvas->savePng(std::string(TEST_BINARY_DIR) + "/console_window.png"));
    auto inside = [&](Cell c) {
        host::Rect r = crt->cellRect(c);
        return canvas->pixel(r.x1 + 1, r.y2 - 1);
    };
    host::Rgb blue = *host::paletteColor(1), white = *host::paletteColor(-2);
    EXPECT_EQ(inside({2, 25}), blue);   // the current row's bar reaches the browse's right side
    EXPECT_EQ(inside({3, 25}), white);  // the other rows stand on white
    EXPECT_EQ(inside({8, 14}), blue);   // the Get being edited
    EXPECT_EQ(inside({8, 30}), white);
    // Ink of the row texts and of every button's caption.
    auto ink = [&](host::Rect r) {
        int n = 0;
        for (int y = r.y1; y <= r.y2; ++y)
            for (int x = r.x1; x <= r.x2; ++x)
                n += canvas->pixel(x, y) != canvas->pixel(r.x1, r.y1);
        return n;
    };
    host::Rect nameRow = crt->cellRect({3, 2});
    nameRow.x2 = crt->cellRect({3, 8}).x2;
    EXPECT_GT(ink(nameRow), 20);  // "Bauer"
    for (int i = 0; i < 3; ++i) {
        auto button = group->GetButton(Value::array({i + 1, 1}));
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->isVisible());
        host::Rect r = button->rectInTopLevel();
        EXPECT_GT(ink({r.x1 + 3, r.y1 + 3, r.x2 - 3, r.y2 - 3}), 10) << i;
    }
}

}  // namespace
