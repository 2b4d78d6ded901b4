// Numbers that are easy to get wrong: where Center puts a dialog, the caption rule of the keyboard
// manager and the label walk, how anchored controls follow their dialog, and where a right click on
// a static is posted.

#include "library/dialogs/vkAccelerator.h"
#include "library/dialogs/vkStatic.h"
#include "library/dialogs/window_access.h"
#include "platform/core/literal.h"
#include "platform/events/event_codes.h"
#include "platform/gui/desktop.h"
#include "tests/library/dialogs/form_fixture.h"

namespace {

std::vector<double> numbers(const host::Value& v) {
    std::vector<double> out;
    if (v.isArray())
        for (const host::Value& e : *v.array())
            out.push_back(e.number());
    return out;
}

using N = std::vector<double>;

host::Value pair(double a, double b) {
    return host::Value::array({a, b});
}

// ---------------------------------------------------------------- placement

class PlacementTest : public DialogTest {
protected:
    // A host dialog whose drawing area is exactly 800 x 600.
    std::shared_ptr<host::Dialog> frameWithArea(double x, double y) {
        auto frame = host::make<host::Dialog>();
        frame->init({}, {}, {x, y}, {820, 640});
        frame->create();
        host::SizeF area = frame->drawingArea()->currentSize();
        frame->setSize({820 + 800 - area.width, 640 + 600 - area.height});
        EXPECT_EQ(frame->drawingArea()->currentSize().width, 800);
        EXPECT_EQ(frame->drawingArea()->currentSize().height, 600);
        return frame;
    }

    static std::shared_ptr<vkDialog> dialog(const host::Value& parent, double w, double h, bool modal) {
        auto d = host::make<vkDialog>(parent, host::Value(), pair(0, 0), pair(w, h));
        d->EnableAutoScroll(false);
        if (modal)
            d->SetModal();
        return d;
    }
};

TEST_F(PlacementTest, ModelessDialogsCentreInTheirParentsDrawingArea) {
    auto frame = frameWithArea(5, 5);
    host::Value area(std::static_pointer_cast<host::Object>(frame->drawingArea()));
    struct Case {
        double w, h;
        N expected;
    } cases[] = {
        {200, 100, {300, 250}},
        {201, 100, {299, 250}},  // an odd difference is truncated
        {900, 700, {0, -100}},   // too big: left and top edges meet the area's
        {800, 600, {0, 0}},
    };
    for (const Case& c : cases) {
        auto d = dialog(area, c.w, c.h, false);
        d->Create();
        d->Center();
        EXPECT_EQ(numbers(windowPos(d)), c.expected) << c.w << "x" << c.h;
        d->Destroy();
    }
    frame->destroy();
}

TEST_F(PlacementTest, ModalDialogsCentreOnTheDesktopOrOverADialogsDrawingArea) {
    host::test::setDesktopSize({1024, 768});
    auto modal = dialog(host::Value(), 200, 100, true);
    modal->Create();
    modal->Center();
    EXPECT_EQ(numbers(windowPos(modal)), (N{412, 334}));

    // Over a dialog: in its drawing area, offset by where that area lies on the desktop.
    auto frame = frameWithArea(50, 40);
    host::PointF areaOnDesktop = frame->drawingArea()->positionOnDesktop();
    modal->Center(frame);
    EXPECT_EQ(numbers(windowPos(modal)), (N{300 + areaOnDesktop.x, 250 + areaOnDesktop.y}));
    modal->Destroy();
    frame->destroy();
}

TEST_F(PlacementTest, CenterBeforeCreateIsRecordedAndAutoPosFreezesAtCreate) {
    host::test::setDesktopSize({1024, 768});
    auto d = dialog(host::Value(), 200, 100, true);
    d->Center();
    EXPECT_EQ(numbers(windowPos(d)), (N{0, 0}));
    EXPECT_TRUE(d->EnableAutoPos(false));
    EXPECT_FALSE(d->EnableAutoPos(true));
    d->Create();
    EXPECT_EQ(numbers(windowPos(d)), (N{412, 334}));
    EXPECT_FALSE(d->isVisible());  // created hidden, to be shown where it belongs
    EXPECT_TRUE(d->EnableAutoPos(false));
    EXPECT_TRUE(d->EnableAutoPos());
    // Without a multiple-document application object nothing is cascaded.
    d->SetAppChildPos();
    EXPECT_EQ(numbers(windowPos(d)), (N{412, 334}));
    d->Destroy();
}

// ---------------------------------------------------------------- keyboard manager

// The keyboard manager on a window of its own, with its protected rules opened for the test.
class Keys : public host::Window, public vkAccelerator {
public:
    const host::Class& classObject() const override {
        static const host::Class kClass("TestKeys", {&VKACCELERATOR()});
        return kClass;
    }
    using vkAccelerator::GetCtrlShortCut;
    using vkAccelerator::GetShortCut;
    using vkAccelerator::InitShortCuts;
};

class KeysTest : public DialogTest {
protected:
    std::shared_ptr<host::Dialog> frame = host::make<host::Dialog>();
    std::shared_ptr<Keys> keys = host::make<Keys>();

    void SetUp() override {
        frame->init({}, {}, {10, 10}, {300, 200});
        frame->create();
    }
    void TearDown() override { frame->destroy(); }
};

TEST_F(KeysTest, CaptionRule) {
    constexpr int kAlt = 327745 - 65;
    struct Case {
        host::Value caption;
        host::Value key;
    } cases[] = {
        {"&Sichern", kAlt + 'S'}, {"~Ende", kAlt + 'E'},
        {"Zum ~Anfang", 327745},  {"Menge für &Preisvergleich:"_cp, kAlt + 'P'},
        {"&sichern", kAlt + 'S'}, {"~x &Bearbeiten", kAlt + 'B'},  // "&" decides wherever the "~" stands
        {"Ende&", kAlt},          {"&&Gruppe", 327718},
        {"&7", 327728 + 7},       {"ohne Marke", host::Value()},  // a text source never gets an automatic key
        {"", host::Value()},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(keys->GetShortCut(c.caption, true) == c.key) << c.caption.text();
}

TEST_F(KeysTest, AnUnmarkedCaptionGetsItsFirstLetterOnlyWhenBothSwitchesAreOn) {
    auto area = frame->drawingArea();
    auto plain = label(area, "Lieferant", 10, 10);
    EXPECT_TRUE(keys->GetShortCut(host::Value(plain), true) == host::Value(327745 + 'L' - 'A'));
    EXPECT_EQ(*windowCaption(plain), "&Lieferant");

    auto second = label(area, "Ort", 10, 40);
    EXPECT_TRUE(keys->GetShortCut(host::Value(second), false).isNil());
    keys->AutoAccelerator(false);
    EXPECT_TRUE(keys->GetShortCut(host::Value(second), true).isNil());
    EXPECT_EQ(*windowCaption(second), "Ort");
    // A library static with its own switch off keeps its caption as well.
    keys->AutoAccelerator(true);
    auto own = host::make<vkStatic>(host::Value(std::static_pointer_cast<host::Object>(area)), host::Value(),
                                    pair(10, 70), pair(60, 20));
    own->type(1);
    own->setCaption("Menge");
    own->AutoAccelerator(false);
    own->Create();
    keys->AddShortCut(host::Value(), own);
    EXPECT_EQ(own->caption(), "Menge");
}

TEST_F(KeysTest, ALabelGivesTheNextFieldItsKeyAndAFrameBoxInBetweenCancelsIt) {
    auto area = frame->drawingArea();
    label(area, ("Menge für &Preisvergleich:"_cp).c_str(), 10, 150);
    auto quantity = place<TestEntry>(area, 100, 150, 80, 20);
    label(area, "&Rabatt", 10, 110);
    auto box = host::make<host::Static>();
    box->type(13);
    box->init(area, {}, {5, 100}, {200, 40});
    box->create();
    auto discount = place<TestEntry>(area, 100, 110, 80, 20);
    keys->InitShortCuts(area);

    const auto& table = keys->ShortCutTable();
    // The field after the frame box only joins the tab-stop order.
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].control, quantity);
    EXPECT_TRUE(table[0].key == host::Value(327745 + 'P' - 'A'));
    EXPECT_EQ(keys->TabStopOrder(), (std::vector<host::ObjectRef>{quantity, discount}));
}

TEST_F(KeysTest, AControlAddedAgainKeepsItsEntriesTogetherAndOneTabStop) {
    auto area = frame->drawingArea();
    auto a = place<TestEntry>(area, 10, 10, 50, 20);
    auto b = place<TestEntry>(area, 10, 40, 50, 20);
    keys->AddShortCut(327745, a);
    keys->AddShortCut(327746, b);
    keys->AddShortCut(327747, a);
    keys->AddShortCut(327748, a);
    std::vector<int> order;
    for (const auto& entry : keys->ShortCutTable())
        order.push_back(int(entry.key.number()) - 327745 + (entry.control == a ? 0 : 100));
    EXPECT_EQ(order, (std::vector<int>{0, 3, 2, 101}));
    EXPECT_EQ(keys->TabStopOrder(), (std::vector<host::ObjectRef>{a, b}));
}

// ---------------------------------------------------------------- resize anchors

TEST_F(DialogTest, AnchoredControlsByResizePosition) {
    struct Case {
        int resizePos;
        bool stretch;
        host::SizeF grow;
        host::PointF pos;
        host::SizeF size;
    } cases[] = {
        {1, false, {100, 0}, {20, 30}, {50, 20}},
        {2, false, {100, 0}, {120, 30}, {50, 20}},
        {2, true, {100, 0}, {20, 30}, {150, 20}},  // stretching wins over the position
        {3, false, {0, 50}, {20, 80}, {50, 20}},
        {1, false, {0, 50}, {20, 80}, {50, 20}},  // kept below the top edge, as the area grew
        {1, true, {0, 50}, {20, 30}, {50, 70}},   // stretched: keeps its bottom and its top distance
        {4, false, {100, 50}, {120, 80}, {50, 20}},
        {2, false, {-300, 0}, {-280, 30}, {50, 20}},  // no clamping below the anchors
    };
    for (const Case& c : cases) {
        auto frame = host::make<host::Dialog>();
        frame->init({}, {}, {10, 10}, {300, 200});
        frame->create();
        auto control = place<TestEntry>(frame->drawingArea(), 20, 30, 50, 20);
        // Distances measured against the dialog's outer size, as the dialog takes them.
        control->OrgDistance(host::Value::array({20, 30, 300 - 70, 200 - 50}));
        control->SetResizePos(c.resizePos);
        control->EnableResize(c.stretch);
        frame->setSize({300 + c.grow.width, 200 + c.grow.height});
        control->vkDoResize();
        EXPECT_EQ(control->currentPos().x, c.pos.x) << c.resizePos << " " << c.stretch;
        EXPECT_EQ(control->currentPos().y, c.pos.y) << c.resizePos << " " << c.stretch;
        EXPECT_EQ(control->currentSize().width, c.size.width) << c.resizePos << " " << c.stretch;
        EXPECT_EQ(control->currentSize().height, c.size.height) << c.resizePos << " " << c.stretch;
        frame->destroy();
    }
}

TEST_F(DialogTest, ResizeAnchorsIgnoreWrongValuesAndAMinimisedParent) {
    auto frame = host::make<host::Dialog>();
    frame->init({}, {}, {10, 10}, {300, 200});
    frame->create();
    auto control = place<TestEntry>(frame->drawingArea(), 20, 30, 50, 20);
    EXPECT_EQ(numbers(control->OrgDistance()), (N{0, 0, 0, 0}));
    EXPECT_FALSE(control->EnableResize(true));
    control->EnableResize(false);
    control->SetResizePos(4);
    for (const host::Value& wrong : {host::Value(0), host::Value(5), host::Value("2"), host::Value()})
        control->SetResizePos(wrong);
    // Zero anchors: the right and top edges go to the parent's reported size (position 4 kept).
    control->vkDoResize();
    EXPECT_EQ(control->currentPos().x, 300 - 50);
    EXPECT_EQ(control->currentPos().y, 200 - 20);
    frame->setFrameState(1);
    control->setPos({1, 1});
    control->vkDoResize();
    EXPECT_EQ(control->currentPos().x, 1);
    frame->destroy();
}

// ---------------------------------------------------------------- right click on a static

TEST_F(DialogTest, RightClickOnAStaticGoesToTheDialogsClientAreaInItsParentsCoordinates) {
    auto d = host::make<vkDialog>(host::Value(), host::Value(), pair(20, 20), pair(300, 200));
    d->EnableAutoScroll(false);
    d->Create();
    auto s = host::make<vkStatic>(host::Value(std::static_pointer_cast<host::Object>(d->drawingArea())),
                                  host::Value(), pair(40, 50), pair(60, 20));
    s->Create();
    EXPECT_EQ(s->GetParent(), d);
    drain();
    host::Value at = pair(3, 4);
    s->RbDown(at);
    EXPECT_EQ(numbers(at), (N{43, 54}));  // translated in place
    host::Event e = host::AppEvent();
    EXPECT_EQ(e.code, host::event::kRightDown);
    EXPECT_EQ(std::dynamic_pointer_cast<host::Object>(e.target), d->ClientArea());
    EXPECT_EQ(numbers(e.mp1), (N{43, 54}));
    d->Destroy();
}

}  // namespace
