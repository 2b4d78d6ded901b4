// The control registry of a dialog (which children the walk takes, in which order, the append-only
// marks, removal and the default button) and the dialog's own scroll bars.

#include "library/dialogs/vkArea.h"
#include "library/dialogs/window_access.h"
#include "library/dialogs/window_roles.h"
#include "platform/events/event_codes.h"
#include "platform/gui/scroll_bar.h"
#include "platform/gui/static.h"
#include "tests/library/dialogs/form_fixture.h"

namespace {

host::Value pair(double a, double b) {
    return host::Value::array({a, b});
}

// A window the walk looks into; with a role, a window the dialog core treats apart by that type.
template <class... Role>
class Kind : public host::Window, public vkParent, public Role... {
public:
    const host::Class& classObject() const override {
        static const host::Class kClass("TestWindow", {&VKPARENT()});
        return kClass;
    }
};

// The host's browse, known by its class name as every host part is.
class Browse : public Kind<> {
public:
    const host::Class& classObject() const override {
        static const host::Class kClass("HostBrowse");
        return kClass;
    }
};

// A push button answers its default flag.
class Button : public Kind<role::PushButton> {
public:
    bool isDefault = false;
    bool isDefaultButton() override { return isDefault; }
    std::string buttonCaption() const override { return ""; }
    void setButtonCaption(const std::string&) override {}
};

// A tab page.
class Page : public Kind<role::TabPage> {
public:
    host::ObjectRef pageArea() override { return {}; }
};

// A tool or status bar.
class Bar : public Kind<role::DialogBar> {
public:
    void createBar() override { create(); }
    double barHeight() const override { return 20; }
};

template <class K>
std::shared_ptr<K> kind(const std::shared_ptr<host::Window>& parent, double y) {
    auto k = host::make<K>();
    k->init(parent, {}, {10, y}, {100, 20});
    k->create();
    return k;
}

class OpenDialog : public vkDialog {
public:
    using vkDialog::GetMaxPos;
    using vkDialog::vkDialog;
};

class RegistryTest : public DialogTest {
protected:
    std::shared_ptr<OpenDialog> dialog =
        host::make<OpenDialog>(host::Value(), host::Value(), pair(20, 20), pair(500, 400));
    std::shared_ptr<host::Window> area;

    RegistryTest() {
        dialog->EnableAutoScroll(false);
        dialog->Create();
        area = dialog->drawingArea();
    }
    ~RegistryTest() override { dialog->Destroy(); }
};

TEST_F(RegistryTest, TheWalkTakesEachKindOfChildByItsPrecedence) {
    auto plain = kind<Kind<>>(area, 10);
    auto inPlain = place<TestEntry>(plain, 0, 0, 50, 20);
    auto browse = kind<Browse>(area, 40);
    place<TestEntry>(browse, 0, 0, 50, 20);  // a browse is not looked into
    auto search = kind<Kind<role::SearchLine>>(area, 70);
    place<TestEntry>(search, 0, 0, 50, 20);
    auto page = kind<Page>(area, 100);
    place<TestEntry>(page, 0, 0, 50, 20);
    auto drawArea = kind<Kind<role::TabDrawArea>>(area, 130);
    auto inDrawArea = place<TestEntry>(drawArea, 0, 0, 50, 20);
    auto button = kind<Button>(area, 160);
    place<TestEntry>(button, 0, 0, 50, 20);
    auto status = kind<Bar>(area, 190);
    place<TestEntry>(status, 0, 0, 50, 20);
    auto tool = kind<Bar>(area, 220);
    auto onTool = place<TestEntry>(area, 10, 250, 50, 20);  // sits in the area, belongs to the tool bar
    onTool->ParentCreate(host::Value(std::static_pointer_cast<host::Object>(tool)));
    auto fenced = host::make<vkArea>(host::Value(std::static_pointer_cast<host::Object>(area)), host::Value(),
                                     pair(10, 280), pair(100, 40));
    fenced->Create();
    place<TestEntry>(fenced, 0, 0, 50, 20);
    auto bar = host::make<host::ScrollBar>();
    bar->init(area, {}, {200, 10}, {15, 100});
    bar->create();
    auto last = place<TestEntry>(area, 300, 10, 50, 20);

    // Contents come before their container; closed kinds are taken without their contents.
    EXPECT_EQ(*dialog->GetAllControls().array(),
              (host::Array{inPlain, plain, browse, search, inDrawArea, button, last}));
    EXPECT_EQ(*dialog->GetEditControls().array(), (host::Array{inPlain, inDrawArea, last}));
    std::vector<host::ObjectRef> keyed;
    for (const auto& entry : dialog->ShortCutTable())
        keyed.push_back(entry.control);
    EXPECT_EQ(std::count(keyed.begin(), keyed.end(), host::ObjectRef(search)), 0);
    EXPECT_EQ(std::count(keyed.begin(), keyed.end(), host::ObjectRef(page)), 0);
}

TEST_F(RegistryTest, AppendOnlyMarksAcrossRegistrationsAndRemoval) {
    auto number = place<TestEntry>(area, 10, 300, 80, 20);
    auto name = place<TestEntry>(area, 10, 270, 80, 20);
    // Marked before the registry exists: the first walk gives it its flag.
    dialog->RegisterAppendControl(host::Value(std::static_pointer_cast<host::Object>(number)));
    EXPECT_EQ(*dialog->GetEditControls().array(), (host::Array{name}));
    EXPECT_EQ(*dialog->GetAppendControls().array(), (host::Array{number}));

    // A full registration keeps the marks.
    dialog->RegisterControl();
    EXPECT_EQ(*dialog->GetEditControls().array(), (host::Array{name}));

    // The getter answers the live list: a control appended to it is an append-only control.
    auto later = place<TestEntry>(area, 10, 240, 80, 20);
    dialog->GetAppendControls().array()->push_back(
        host::Value(std::static_pointer_cast<host::Object>(later)));
    dialog->RegisterControl(later);
    dialog->RegisterControl(later);
    EXPECT_EQ(*dialog->GetEditControls().array(), (host::Array{name}));
    EXPECT_EQ(dialog->GetAllControls().array()->size(), 3u);

    // A control not yet created is not removed; removing every control drops the marks too.
    auto uncreated = host::make<TestEntry>();
    uncreated->init(area, {}, {10, 10}, {50, 20});
    dialog->RegisterControl(uncreated);
    dialog->DelChild(uncreated);
    EXPECT_EQ(dialog->GetAllControls().array()->size(), 4u);
    dialog->DelChild(name);
    EXPECT_EQ(name->status(), 0);
    EXPECT_EQ(std::ranges::count(hostChildren(area), host::ObjectRef(name)), 0);
    EXPECT_EQ(*dialog->GetEditControls().array(), (host::Array{uncreated}));
    dialog->UnregisterControl();
    EXPECT_EQ(number->status(), 0);
    EXPECT_EQ(later->status(), 0);
    EXPECT_TRUE(dialog->GetAppendControls().array()->empty());
}

TEST_F(RegistryTest, TheLastDefaultButtonOfTheWalkWinsAndTheDefaultCannotBeCleared) {
    auto first = kind<Button>(area, 10);
    auto second = kind<Button>(area, 40);
    auto other = kind<Button>(area, 70);
    first->isDefault = second->isDefault = true;
    dialog->RegisterControl();
    EXPECT_EQ(dialog->DefaultButton(), host::ObjectRef(second));
    for (const host::ObjectRef& wrong :
         {host::ObjectRef(), host::ObjectRef(place<TestEntry>(area, 10, 100, 50, 20))})
        EXPECT_EQ(dialog->DefaultButton(wrong), host::ObjectRef(second));
    EXPECT_EQ(dialog->DefaultButton(other), host::ObjectRef(second));
    EXPECT_EQ(dialog->DefaultButton(), host::ObjectRef(other));
    // A walk that finds no default keeps the one there is.
    first->isDefault = second->isDefault = false;
    dialog->RegisterControl();
    EXPECT_EQ(dialog->DefaultButton(), host::ObjectRef(other));
}

TEST_F(RegistryTest, LifetimeParentAnswersTheLogicalParentUntilOneIsTied) {
    auto owner = host::make<vkDialog>(host::Value(std::static_pointer_cast<host::Object>(area)),
                                      host::Value(), pair(10, 10), pair(100, 80));
    owner->EnableAutoScroll(false);
    owner->Create();
    EXPECT_EQ(owner->LifetimeParent(), host::ObjectRef(dialog));
    auto tie = host::make<vkDialog>();
    owner->LifetimeParent(tie);
    owner->LifetimeParent(tie);
    EXPECT_EQ(owner->LifetimeParent(), host::ObjectRef(tie));
    EXPECT_EQ(tie->GetChildDialogs().size(), 1u);
    tie->UnregisterChildDialog(owner);
    EXPECT_TRUE(tie->GetChildDialogs().empty());
    EXPECT_EQ(owner->LifetimeParent(), host::ObjectRef(tie));  // the child keeps its link
}

TEST_F(RegistryTest, HiddenControlsDoNotCountForTheExtentAndStayHidden) {
    auto shown = place<TestEntry>(area, 10, 10, 100, 20);
    auto gone = place<TestEntry>(area, 300, 300, 100, 20);
    gone->hide();
    dialog->RegisterControl();
    host::Value max = dialog->GetMaxPos();
    EXPECT_EQ((*max.array())[0].number(), 110);
    EXPECT_EQ((*max.array())[1].number(), 30);
    (void)shown;
}

TEST_F(RegistryTest, RefreshShowsEveryRegisteredControlPlainHostPartsToo) {
    auto label = host::make<host::Static>();
    label->init(area, {}, {10, 10}, {100, 20});
    label->create();
    auto entry = place<TestEntry>(area, 10, 40, 100, 20);
    label->hide();
    entry->hide();
    dialog->Refresh(true);
    EXPECT_TRUE(label->isVisible());
    EXPECT_TRUE(entry->isVisible());
}

// ---------------------------------------------------------------- scrolling

// The dialog's own scroll event, as the dialog posts it to itself.
constexpr int kDialogScroll = host::event::kUser + 19;

class PagedDialog : public vkDialog {
public:
    using vkDialog::nScrollPageX;
    using vkDialog::nScrollPageY;
    using vkDialog::vkDialog;
};

// The dialog's horizontal and vertical scroll bar, null where it has none.
struct ScrollBars {
    std::shared_ptr<host::ScrollBar> horizontal, vertical;
};
ScrollBars scrollBarsOf(vkDialog& d) {
    ScrollBars bars;
    for (const host::ObjectRef& w : hostChildren(d.drawingArea()))
        if (auto bar = std::dynamic_pointer_cast<host::ScrollBar>(w))
            (bar->type() == host::kScrollVertical ? bars.vertical : bars.horizontal) = bar;
    return bars;
}

// A drawing area of 400 x 300 and a client area of 500 x 300: the horizontal range {0, 115} with a
// page of 28.75, the vertical range {0, 15} with a page of 3.75; the vertical bar at 15, the
// horizontal one at 0.
TEST_F(DialogTest, TheScrollEventSizesTheBarsFromTheDrawingAndTheClientArea) {
    auto d = host::make<PagedDialog>(host::Value(), host::Value(), pair(20, 20), pair(600, 500));
    d->Create();
    d->Show();
    drain();
    ASSERT_FALSE(d->IsScrollMode());
    d->drawingArea()->setSize({400, 300});
    auto client = std::dynamic_pointer_cast<host::Window>(d->ClientArea());
    ASSERT_TRUE(client && client != d->drawingArea());
    client->setSize({500, 300});

    d->handleEvent(kDialogScroll, true, {});

    ASSERT_TRUE(d->IsScrollMode());
    auto [h, v] = scrollBarsOf(*d);
    ASSERT_TRUE(h && v);
    EXPECT_EQ(h->range()[0], 0);
    EXPECT_EQ(h->range()[1], 115);
    EXPECT_EQ(d->nScrollPageX, 28.75);
    EXPECT_EQ(v->range()[0], 0);
    EXPECT_EQ(v->range()[1], 15);
    EXPECT_EQ(d->nScrollPageY, 3.75);
    EXPECT_EQ(v->getData(), 15);
    EXPECT_EQ(h->getData(), 0);
    // The vertical bar stands along the right edge above the horizontal one, which lies along the
    // bottom.
    EXPECT_EQ(v->currentPos().x, 400 - 15);
    EXPECT_EQ(v->currentPos().y, 15);
    EXPECT_EQ(v->currentSize().height, 300 - 15);
    EXPECT_EQ(h->currentPos().x, 0);
    EXPECT_EQ(h->currentPos().y, 0);
    EXPECT_EQ(h->currentSize().width, 400 - 15);
    d->Destroy();
}

TEST_F(DialogTest, TheDialogsScrollBarsMoveTheClientArea) {
    auto d = host::make<vkDialog>(host::Value(), host::Value(), pair(20, 20), pair(400, 300));
    d->Create();
    host::SizeF area = d->drawingArea()->currentSize();
    place<TestEntry>(d->drawingArea(), area.width + 100 - 50, 10, 50, 20);  // x + width: 100 beyond
    auto highest = place<TestEntry>(d->drawingArea(), 10, area.height + 200 - 20, 50, 20);  // 200 beyond
    d->Show();
    drain();
    ASSERT_TRUE(d->IsScrollMode());
    auto [h, v] = scrollBarsOf(*d);
    ASSERT_TRUE(h && v);
    // The client area reaches 15 pixels beyond the furthest control; the range 15 more.
    EXPECT_EQ(h->range()[1], 100 + 15 + 15);
    EXPECT_EQ(v->range()[1], 200 + 15 + 15);
    // y grows upwards: the vertical bar starts at the end of its range with the client area in the
    // corner, where the form's lower part shows.
    EXPECT_EQ(v->getData(), v->range()[1]);
    auto client = std::dynamic_pointer_cast<host::Window>(d->ClientArea());
    EXPECT_EQ(client->currentPos().x, 0);
    EXPECT_EQ(client->currentPos().y, 0);
    struct Case {
        std::shared_ptr<host::ScrollBar> bar;
        int direction;
        double position;
        int command;
        double data;  // the bar's value afterwards
        double x, y;  // the client area's position afterwards
    } cases[] = {
        {h, 1, 80, 2, 120, 0, 0},                // a step forward moves the bar only
        {h, 1, 120, 7, 120, -120, 0},            // then the client area follows it
        {h, 1, 120, 1, 80, -120, 0},             // a step back
        {h, 1, 80, 4, 80 + 130.0 / 4, -120, 0},  // a page is a quarter of the range
        {h, 1, 80, 3, 80 - 130.0 / 4, -120, 0},
        {v, 2, 100, 7, 230, -120, 100 - 230},  // y counts down from the end of the range
        {v, 2, 100, 1, 80, -120, 100 - 230},   // the vertical step is 20
        {v, 2, 100, 5, 80, -120, 100 - 230},   // other commands change nothing
        {v, 2, 100, 6, 80, -120, 100 - 230},
        {v, 2, 0, 7, 80, -120, -230},  // at the start of the range the form's top shows
        {v, 2, 230, 7, 80, -120, 0},   // at its end y is 0 again
    };
    for (const Case& c : cases) {
        d->Scroll(host::Value::array({c.position, c.command}), c.bar, c.direction);
        EXPECT_EQ(c.bar->getData(), c.data) << c.direction << " " << c.command;
        EXPECT_EQ(client->currentPos().x, c.x) << c.direction << " " << c.command;
        EXPECT_EQ(client->currentPos().y, c.y) << c.direction << " " << c.command;
    }
    // The worked example: a vertical range {0, 300}, command 7 at 100.
    v->setRange({0, 300});
    d->Scroll(host::Value::array({100, 7}), v, 2);
    EXPECT_EQ(client->currentPos().y, -200);

    // A click on an arrow of the bar moves the slider and the form by one and the same step.
    h->setData(40);
    d->Scroll(host::Value::array({40, 7}), h, 1);
    host::input::click(h, {h->currentSize().width - 5, 5});  // the right arrow
    drain();
    EXPECT_EQ(h->getData(), 80);
    EXPECT_EQ(client->currentPos().x, -80);

    // Enlarged until nothing exceeds: the bars go and the client area returns to the corner.
    host::input::resize(d, {d->currentSize().width + 200, d->currentSize().height + 300});
    drain();
    EXPECT_FALSE(d->IsScrollMode());
    EXPECT_EQ(client->currentPos().x, 0);
    EXPECT_EQ(client->currentPos().y, 0);
    EXPECT_EQ(client->currentSize().width, d->drawingArea()->currentSize().width);
    // The highest control stays 15 below the top edge, where the grown client area began.
    EXPECT_EQ(client->currentSize().height - (highest->currentPos().y + highest->currentSize().height), 15);
    d->Destroy();
}

}  // namespace

namespace {

// A form that fits its window stays at the window's top through every resize, growing ones after
// another included, and the client area covers the window's room exactly: a grown window used to
// push it up by the growth, cutting off the form's top rows.
TEST_F(DialogTest, AFormThatFitsStaysAtTheTopThroughEveryResize) {
    auto d = host::make<vkDialog>(host::Value(), host::Value(), pair(20, 20), pair(400, 300));
    d->Create();
    host::SizeF area = d->drawingArea()->currentSize();
    auto top = place<TestEntry>(d->drawingArea(), 10, area.height - 130, 50, 20);
    auto bottom = place<TestEntry>(d->drawingArea(), 10, 10, 50, 20);
    d->Show();
    drain();
    ASSERT_FALSE(d->IsScrollMode());
    auto client = std::dynamic_pointer_cast<host::Window>(d->ClientArea());
    auto fromTop = [&](const std::shared_ptr<TestEntry>& control) {
        return client->currentPos().y + control->currentPos().y + control->currentSize().height -
               d->drawingArea()->currentSize().height;
    };
    const double topRow = fromTop(top), bottomRow = fromTop(bottom);
    const host::SizeF start = d->currentSize();
    struct Step {
        double width, height;
    } steps[] = {{0, 284}, {0, 100}, {150, 0}, {150, 384}, {0, 0}, {-40, -60}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        host::input::resize(d, {start.width + s.width, start.height + s.height});
        drain();
        EXPECT_FALSE(d->IsScrollMode());
        EXPECT_EQ(fromTop(top), topRow);
        EXPECT_EQ(fromTop(bottom), bottomRow);
        EXPECT_EQ(client->currentPos().x, 0);
        EXPECT_EQ(client->currentPos().y + client->currentSize().height,
                  d->drawingArea()->currentSize().height);
    }
    d->Destroy();
}

}  // namespace
