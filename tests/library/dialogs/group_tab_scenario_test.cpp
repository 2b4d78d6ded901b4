// Control groups and a tab control in a dialog, driven through the input layer: arrows and Tab in and
// out of a group, Alt keys to a group, the tab-control keys, and the Alt search over tab pages and
// riders. The group, tab control, page and rider are stand-ins that answer the messages the dialog
// core sends them by name; the group members are real host radio buttons.

#include <algorithm>

#include "library/dialogs/control_group.h"
#include "library/dialogs/edit_protocol.h"
#include "library/dialogs/vkStatic.h"
#include "library/dialogs/window_access.h"
#include "library/dialogs/window_roles.h"
#include "platform/events/event_codes.h"
#include "platform/gui/radio_button.h"
#include "tests/library/dialogs/form_fixture.h"

namespace {

constexpr int kTab = 9, kShiftTab = 0x20009, kDown = 0x10028, kUp = 0x10026, kPgDn = 0x10022;
constexpr int kCtrlTab = 0x90009, kCtrlRight = 0x90027, kCtrlLeft = 0x90025;

constexpr int alt(char letter) {
    return 327745 + (letter - 'A');
}

const host::Class& groupClass() {
    static const host::Class kClass("vkGroup", {&hostStaticClass(), &VKPARENT()});
    return kClass;
}

// A group box that keeps its members and a current one, as the library's group does. It notes each
// operation the dialog core asks of it by the operation's message name.
class TestGroup : public host::Static,
                  public vkParent,
                  public ControlGroup,
                  public Focusable,
                  public MessageReceiver {
public:
    std::vector<host::ObjectRef> items;
    std::size_t current = 0;
    std::vector<std::string> received;

    TestGroup() {
        type(host::kStaticGroupBox);
        tabStop(true);
    }
    const host::Class& classObject() const override { return groupClass(); }
    bool hasMessage(std::string_view name) const override {
        static const std::vector<std::string> kNames{"GETCURRENTITEM", "GETNEXTITEM", "GETPREVITEM",
                                                     "SETFOCUSTO",     "SELECTITEM",  "ADDITEM"};
        return std::ranges::find(kNames, host::cp850::upper(name)) != kNames.end();
    }
    host::Value sendMessage(std::string_view name, const host::Args& args) override {
        std::string upper = host::cp850::upper(name);
        received.push_back(upper);
        host::Value item = host::arg(args, 0);
        if (upper == "GETCURRENTITEM")
            return current < items.size() ? host::Value(items[current]) : host::Value();
        if (upper == "GETNEXTITEM" || upper == "GETPREVITEM") {
            // Enabled members only, without wrapping.
            int step = upper == "GETNEXTITEM" ? 1 : -1;
            for (int i = int(current) + step; i >= 0 && i < int(items.size()); i += step)
                if (windowEnabled(items[i]))
                    return host::Value(items[i]);
            return {};
        }
        if (upper == "ADDITEM") {
            items.push_back(item.object());
            return {};
        }
        if (!item.isObject())
            return {};
        auto it = std::ranges::find(items, item.object());
        if (it == items.end())
            return {};
        current = std::size_t(it - items.begin());
        if (upper == "SELECTITEM")
            for (const host::ObjectRef& member : items)
                if (auto* radio = dynamic_cast<host::RadioButton*>(member.get()))
                    radio->selection(member == item.object());
        setFocusWindow(item.object());
        return {};
    }

    void addGroupMember(const host::ObjectRef& oCtrl) override {
        sendMessage("AddItem", {host::Value(oCtrl)});
    }
    host::Value currentGroupMember() override { return sendMessage("GetCurrentItem", {}); }
    host::Value nextGroupMember() override { return sendMessage("GetNextItem", {}); }
    host::Value previousGroupMember() override { return sendMessage("GetPrevItem", {}); }
    void selectGroupMember(const host::Value& xItem) override { sendMessage("SelectItem", {xItem}); }
    void focusGroupMember(const host::Value& xItem) override { sendMessage("SetFocusTo", {xItem}); }
    // The focus given to the group goes on to its current member.
    void focusControl() override {
        if (current < items.size())
            setFocusWindow(items[current]);
    }
};

// The setting group is a group to the dialog core; only its class name differs.
class TestSettingGroup : public TestGroup {
public:
    const host::Class& classObject() const override {
        static const host::Class kClass("vkSettingGroup", {&groupClass()});
        return kClass;
    }
};

std::shared_ptr<host::RadioButton> radio(const std::shared_ptr<TestGroup>& group, const char* caption,
                                         double y) {
    auto r = host::make<host::RadioButton>();
    r->setCaption(caption);
    r->tabStop(false);  // the group is the one tab stop of its members
    r->init(group, {}, {10, y}, {100, 20});
    r->create();
    group->items.push_back(r);
    return r;
}

class GroupTest : public DialogTest {
protected:
    std::shared_ptr<vkDialog> dialog = host::make<vkDialog>();
    std::vector<int> passedOn;  // keys the dialog's keyboard manager left to the dialog

    void create() {
        dialog->EnableAutoScroll(false);
        dialog->Create(host::Value(), host::Value(), host::Value::array({10, 10}),
                       host::Value::array({400, 300}));
        dialog->XKeyboard(host::Block([this](const host::Args& a) {
            passedOn.push_back(int(host::arg(a, 0).number()));
            return host::Value();
        }));
    }
    template <class G>
    std::shared_ptr<G> group(const char* caption, double y) {
        auto g = place<G>(dialog->drawingArea(), 80, y, 150, 90);
        g->setCaption(caption);
        return g;
    }
    void show() {
        dialog->Show();
        drain();
    }
};

TEST_F(GroupTest, TheRegistryListsMembersBeforeTheirGroupAndOnlyTheGroupAsEditControl) {
    create();
    auto area = dialog->drawingArea();
    auto name = place<TestEntry>(area, 80, 250, 120, 20);
    auto pay = group<TestGroup>("&Zahlung", 120);
    auto cash = radio(pay, "Bar", 60), card = radio(pay, "Karte", 35), bill = radio(pay, "Rechnung", 10);
    auto city = place<TestEntry>(area, 80, 60, 120, 20);
    auto loose = place<host::RadioButton>(area, 250, 60, 100, 20);  // no group: an edit control itself
    show();

    host::Array all = *dialog->GetAllControls().array();
    EXPECT_EQ(all, (host::Array{name, cash, card, bill, pay, city, loose}));
    EXPECT_EQ(*dialog->GetEditControls().array(), (host::Array{name, pay, city, loose}));
    // The group's key is its own; its members only carry the group's tab stop.
    const auto& table = dialog->ShortCutTable();
    auto entry =
        std::ranges::find_if(table, [&](const auto& s) { return s.control == host::ObjectRef(pay); });
    ASSERT_NE(entry, table.end());
    EXPECT_TRUE(entry->key == host::Value(alt('Z')));
    EXPECT_EQ(dialog->TabStopOrder(), (std::vector<host::ObjectRef>{name, pay, city, loose}));
}

TEST_F(GroupTest, AltKeyEntersTheGroupArrowsStayInsideAndTabLeavesIt) {
    create();
    auto area = dialog->drawingArea();
    auto name = place<TestEntry>(area, 80, 250, 120, 20);
    auto pay = group<TestGroup>("&Zahlung", 120);
    auto cash = radio(pay, "Bar", 60), card = radio(pay, "Karte", 35);
    auto city = place<TestEntry>(area, 80, 60, 120, 20);
    show();
    ASSERT_EQ(focus(), host::ObjectRef(name));
    pay->current = 1;

    press(alt('Z'));
    EXPECT_EQ(focus(), host::ObjectRef(card));
    EXPECT_EQ(dialog->GetCurrentCtrl(), host::ObjectRef(pay));

    // The form keys belong to the group while it is current: nothing moves, nothing is passed on.
    pay->received.clear();
    for (int key : {kDown, kUp, kPgDn, 13}) {
        press(key);
        EXPECT_EQ(focus(), host::ObjectRef(card)) << key;
    }
    EXPECT_TRUE(pay->received.empty());
    EXPECT_TRUE(passedOn.empty());

    // Tab leaves the group for the tab stop after it; Shift+Tab from there comes back to the group's
    // current member.
    press(kTab);
    EXPECT_EQ(focus(), host::ObjectRef(city));
    EXPECT_NE(std::ranges::find(pay->received, "GETCURRENTITEM"), pay->received.end());
    press(kShiftTab);
    EXPECT_EQ(focus(), host::ObjectRef(card));
    press(kShiftTab);
    EXPECT_EQ(focus(), host::ObjectRef(name));
    (void)cash;
}

TEST_F(GroupTest, AGroupAloneMovesAndSelectsItsRadioButtonsWithTab) {
    create();
    auto pay = group<TestSettingGroup>("&Zahlung", 120);
    auto cash = radio(pay, "Bar", 60), card = radio(pay, "Karte", 35), bill = radio(pay, "Rechnung", 10);
    show();
    ASSERT_EQ(dialog->TabStopOrder(), (std::vector<host::ObjectRef>{pay}));

    pay->received.clear();
    press(kTab);
    EXPECT_EQ(pay->received, (std::vector<std::string>{"GETNEXTITEM", "SELECTITEM", "SETFOCUSTO"}));
    EXPECT_EQ(focus(), host::ObjectRef(card));
    EXPECT_TRUE(card->selection());
    EXPECT_FALSE(cash->selection());
    press(kTab);
    EXPECT_EQ(focus(), host::ObjectRef(bill));
    EXPECT_TRUE(bill->selection());

    // At the last member there is no next one: nothing is selected, and Tab is still used up.
    pay->received.clear();
    press(kTab);
    EXPECT_EQ(pay->received, (std::vector<std::string>{"GETNEXTITEM", "SETFOCUSTO"}));
    EXPECT_EQ(focus(), host::ObjectRef(bill));
    EXPECT_TRUE(passedOn.empty());

    // A disabled member is passed over on the way back.
    card->disable();
    press(kShiftTab);
    EXPECT_EQ(focus(), host::ObjectRef(cash));
    EXPECT_TRUE(cash->selection());
    EXPECT_FALSE(bill->selection());
}

TEST_F(GroupTest, AStaticCreatedInAGroupJoinsItAsMember) {
    create();
    auto pay = group<TestGroup>("&Zahlung", 120);
    auto note = host::make<vkStatic>(host::Value(std::static_pointer_cast<host::Object>(pay)), host::Value(),
                                     host::Value::array({10, 10}), host::Value::array({80, 20}));
    note->Create();
    EXPECT_EQ(pay->received, (std::vector<std::string>{"ADDITEM"}));
    EXPECT_EQ(pay->items, (std::vector<host::ObjectRef>{host::ObjectRef(note)}));
    show();
    // A member is never an edit control of the dialog, and a text label inside a group hands no key on.
    EXPECT_EQ(*dialog->GetEditControls().array(), (host::Array{pay}));
}

// ---------------------------------------------------------------- tab control

// Records the page keys that reach it and uses them up, as the tab control switches its pages; other
// keys of the controls on its pages go on to the dialog.
class TestTabControl : public host::Window, public role::TabControl {
public:
    std::vector<int> keys;
    host::ObjectRef activePage() const override { return {}; }

protected:
    bool useKey(int key) override {
        if (key != kCtrlTab && key != kCtrlRight && key != kCtrlLeft)
            return false;
        keys.push_back(key);
        return true;
    }
};

// A page is a host tab page, known by its class name as every host part is.
class TestTabPage : public host::Window, public role::TabPage {
public:
    host::ObjectRef pageArea() override { return {}; }
    const host::Class& classObject() const override {
        static const host::Class kClass("HostTabPage");
        return kClass;
    }
};

// The rider of a page: a push button whose caption gives its key, active or not.
class TestRider : public host::Window, public role::PushButton, public role::TabRider {
public:
    std::string caption;
    bool active = false;
    int activations = 0;
    bool isDefaultButton() override { return false; }
    std::string buttonCaption() const override { return caption; }
    void setButtonCaption(const std::string& text) override { caption = text; }
    bool isActiveRider() const override { return active; }
    void handleEvent(int code, const host::Value& mp1, const host::Value& mp2) override {
        if (code == host::event::kActivate)
            ++activations;
        host::Window::handleEvent(code, mp1, mp2);
    }
};

class TabTest : public GroupTest {
protected:
    std::shared_ptr<host::Static> topLabel;
    std::shared_ptr<TestEntry> top, street, city, account;
    std::shared_ptr<TestTabControl> tabs;
    std::shared_ptr<TestTabPage> pageA, pageB;
    std::shared_ptr<TestRider> riderA, riderB;

    // Shortcut table once the tab control is registered:
    // top Alt+K | street Alt+A, city Alt+O (page A) | account Alt+K (page B) | rider A Alt+A | rider B Alt+B
    void build() {
        create();
        auto area = dialog->drawingArea();
        topLabel = label(area, "&Kunde", 10, 260);
        top = place<TestEntry>(area, 80, 260, 120, 20);
        tabs = place<TestTabControl>(area, 10, 10, 380, 230);
        pageA = place<TestTabPage>(tabs, 0, 0, 380, 200);
        label(pageA, "&Anschrift", 10, 150);
        street = place<TestEntry>(pageA, 80, 150, 120, 20);
        label(pageA, "&Ort", 10, 120);
        city = place<TestEntry>(pageA, 80, 120, 120, 20);
        pageB = place<TestTabPage>(tabs, 0, 0, 380, 200);
        label(pageB, "&Konto", 10, 150);
        account = place<TestEntry>(pageB, 80, 150, 120, 20);
        riderA = place<TestRider>(tabs, 0, 200, 80, 25);
        riderA->caption = "&Adresse";
        riderA->active = true;
        riderB = place<TestRider>(tabs, 80, 200, 80, 25);
        riderB->caption = "&Bank";
        show();
    }
};

TEST_F(TabTest, TheWalkRegistersTheTabControlAloneWithoutKeyOrEditTest) {
    build();
    EXPECT_EQ(*dialog->GetAllControls().array(), (host::Array{topLabel, top, tabs}));
    EXPECT_EQ(*dialog->GetEditControls().array(), (host::Array{top}));
    for (const auto& entry : dialog->ShortCutTable())
        EXPECT_EQ(entry.control, host::ObjectRef(top));
}

TEST_F(TabTest, CtrlTabAndCtrlArrowsGoToTheTabControl) {
    build();
    ASSERT_EQ(focus(), host::ObjectRef(top));
    for (int key : {kCtrlTab, kCtrlRight, kCtrlLeft})
        press(key);
    EXPECT_EQ(tabs->keys, (std::vector<int>{kCtrlTab, kCtrlRight, kCtrlLeft}));
    EXPECT_TRUE(passedOn.empty());
    EXPECT_EQ(focus(), host::ObjectRef(top));
}

TEST_F(TabTest, AltSearchOverRidersAndPages) {
    build();
    // Registering the tab control collects the keys of its riders and of the controls on its pages.
    dialog->RegisterControl(tabs);
    std::vector<host::ObjectRef> order;
    for (const auto& entry : dialog->ShortCutTable())
        order.push_back(entry.control);
    ASSERT_EQ(order, (std::vector<host::ObjectRef>{top, street, city, account, riderA, riderB}));

    struct Case {
        const char* what;
        std::shared_ptr<host::Window> from;
        char key;
        bool riderBActive;
        host::ObjectRef expected;  // the focus afterwards; nothing: the key is not handled
    } cases[] = {
        {"an inactive rider is taken", top, 'B', false, riderB},
        {"the active rider yields to a control of the shown page", city, 'A', false, street},
        {"a control on another page than the focus is passed over", street, 'K', false, top},
        {"a page control is not reached from outside the pages", top, 'A', false, nullptr},
        {"an active rider ending the table is not searched for ever", top, 'B', true, nullptr},
    };
    for (const Case& c : cases) {
        riderB->active = c.riderBActive;
        dialog->SetFocus(c.from);
        drain();
        ASSERT_EQ(focus(), host::ObjectRef(c.from)) << c.what;
        passedOn.clear();
        int activations = riderB->activations;
        press(alt(c.key));
        if (c.expected) {
            EXPECT_EQ(focus(), c.expected) << c.what;
            EXPECT_TRUE(passedOn.empty()) << c.what;
        } else {
            EXPECT_EQ(focus(), host::ObjectRef(c.from)) << c.what;
            EXPECT_EQ(passedOn, (std::vector<int>{alt(c.key)})) << c.what;
        }
        EXPECT_EQ(riderB->activations - activations, c.expected == host::ObjectRef(riderB) ? 1 : 0) << c.what;
    }
}

}  // namespace
