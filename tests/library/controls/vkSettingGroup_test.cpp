// The setting group in a real dialog: arrows move the focus and the selection among radio buttons,
// Tab leaves the group, the selection is the group's data, and members write their field bindings.

#include <gmock/gmock.h>

#include "library/controls/vkRadiobutton.h"
#include "library/controls/vkSettingGroup.h"
#include "platform/gui/check_box.h"
#include "platform/gui/radio_button.h"
#include "platform/gui/three_state.h"
#include "tests/library/dialogs/form_fixture.h"

namespace {

using host::Value;
constexpr int kTab = 9, kDown = 0x10028, kUp = 0x10026;

// SetUp leaves the dialog created but not shown. Each test first adds its members, then calls Show
// and drain, because focus, keys and clicks need a visible dialog and take effect only once the
// queued events have run.
class SettingGroupTest : public DialogTest {
protected:
    std::shared_ptr<vkDialog> dialog = host::make<vkDialog>();
    std::shared_ptr<vkSettingGroup> group;

    void SetUp() override {
        dialog->EnableAutoScroll(false);
        dialog->Create(Value(), Value(), Value::array({10, 10}), Value::array({400, 300}));
        group =
            host::make<vkSettingGroup>(Value(std::static_pointer_cast<host::Object>(dialog->drawingArea())),
                                       Value(), Value::array({80, 100}), Value::array({150, 100}));
        group->setCaption("&Zahlung");
        group->Create();
    }
    template <class T>
    std::shared_ptr<T> member(const char* caption, double y) {
        // The member gets the group as its parent, is registered with AddItem and only then
        // created. Members are numbered from 1 in the order of these calls, and the tests'
        // expected selections count on that order.
        auto m = host::make<T>();
        m->setCaption(caption);
        m->init(group, {}, {10, y}, {100, 20});
        group->AddItem(Value(std::static_pointer_cast<host::Object>(m)));
        m->create();
        return m;
    }
    // Reads the group through GetData, so it also sets off whatever that call writes to bindings.
    // The result is dereferenced unchecked, hence it suits only groups whose data is an array of
    // member numbers.
    host::Array selected() { return *group->GetData().array(); }
};

TEST_F(SettingGroupTest, ArrowsMoveFocusAndSelectionAndTabLeavesTheGroup) {
    auto cash = member<host::RadioButton>("Bar", 60);
    auto card = member<host::RadioButton>("Karte", 35);
    auto bill = member<host::RadioButton>("Rechnung", 10);
    // Lies in the drawing area beside the group, so that Tab has somewhere to go outside it.
    auto city = place<TestEntry>(dialog->drawingArea(), 80, 250, 120, 20);
    // Sets the starting point that Undo comes back to at the end, member 1.
    cash->setData(Value(true));  // as read from the record: not a change of the user
    dialog->Show();
    drain();
    // The focus is given to the group, which passes it on to its selected member, cash.
    VKSETFOCUS(group);
    drain();
    EXPECT_EQ(host::SetAppFocus(), cash);
    press(kDown);
    EXPECT_EQ(host::SetAppFocus(), card);
    EXPECT_EQ(selected(), host::Array{2});
    EXPECT_TRUE(group->Changed());
    // Starts from card: the first press reaches bill, the second goes past the end to cash.
    press(kDown);
    press(kDown);  // wraps to the first
    EXPECT_EQ(host::SetAppFocus(), cash);
    EXPECT_EQ(selected(), host::Array{1});
    bill->disable();
    // Up from cash wraps to bill, number 3, which is disabled, so the search goes on to card,
    // number 2.
    press(kUp);  // the disabled last one is passed over
    EXPECT_EQ(host::SetAppFocus(), card);
    press(kTab);
    EXPECT_EQ(host::SetAppFocus(), city);
    EXPECT_EQ(selected(), host::Array{2});
    // Undo goes back to the data set before the first key, not one step: the selection ran 2, 3,
    // 1, 2 and returns to 1.
    group->Undo();
    EXPECT_EQ(selected(), host::Array{1});
    (void)bill;
}

TEST_F(SettingGroupTest, TheFirstMemberFixesTheKindAndRadioButtonsCannotBeSwitchedOff) {
    auto r1 = host::make<host::RadioButton>(), r2 = host::make<host::RadioButton>();
    auto box = host::make<host::CheckBox>();
    auto o = [](auto p) { return Value(std::static_pointer_cast<host::Object>(p)); };
    // An array may mix kinds. The first radio button decides, so the check box and the number 5
    // are skipped without using up a position: r2 becomes member 2, not 4.
    group->AddItem(Value::array({o(r1), o(box), Value(5), o(r2)}));
    EXPECT_EQ(group->GetItemCount(), 2);
    EXPECT_EQ(group->GroupType(), "hostRadioButton");
    EXPECT_EQ(r1->group(), 1);
    EXPECT_EQ(r2->group(), 2);
    // A single item is held to the same rule as one inside an array.
    group->AddItem(o(box));
    EXPECT_EQ(group->GetItemCount(), 2);
    // Before creation only the initial selection is set, and no change is recorded.
    EXPECT_EQ(group->SelectItem(2).number(), 2);
    EXPECT_TRUE(r2->selection());
    EXPECT_FALSE(group->Changed());
    // The call still answers 2, but the button stays selected.
    EXPECT_EQ(group->SelectItem(2, false).number(), 2);
    EXPECT_TRUE(r2->selection());
}

TEST_F(SettingGroupTest, MembersWriteTheirFieldBindingsWhenTheGroupIsRead) {
    std::map<std::string, Value> record{{"FAX", false}, {"MAIL", true}};
    // The binding serves both directions: run without an argument it answers the field, run with
    // one it stores it first. The field name is copied because the parameter ends with this call,
    // while the record is held by reference and must outlive each run of the block.
    auto bind = [&](const std::shared_ptr<host::CheckBox>& box, std::string field) {
        box->dataLink(host::Block([&record, field](const host::Args& a) {
            if (!a.empty())
                record[field] = a[0];
            return record[field];
        }));
    };
    auto fax = member<host::CheckBox>("Fax", 60);
    auto mail = member<host::CheckBox>("Mail", 35);
    bind(fax, "FAX");
    bind(mail, "MAIL");
    // The qualified name calls the base class's version directly. Without an argument it has the
    // members fetch their own fields, so MAIL being true selects member 2.
    group->vkGroup::SetData();  // the read cycle: every member reads its field
    dialog->Show();
    drain();
    EXPECT_EQ(selected(), host::Array{2});
    host::input::click(fax, {5, 10});
    drain();
    EXPECT_TRUE(group->Changed());
    // This read has to come before the check of the record, since it is GetData that carries the
    // click on to FAX.
    EXPECT_EQ(selected(), (host::Array{1, 2}));  // read back, and written through the bindings
    EXPECT_TRUE(record["FAX"] == Value(true));
    group->SelectItem(2, false);
    // Called for its effect alone: the answer is dropped, but MAIL gets its false here.
    group->GetData();
    EXPECT_TRUE(record["MAIL"] == Value(false));
}

TEST_F(SettingGroupTest, ThreeStateUndoKeepsTheUndeterminedState) {
    auto a = member<host::ThreeState>("A", 60);
    auto b = member<host::ThreeState>("B", 35);
    // Member a starts in state 2, b in 0. The group's SetData(2) below means member number 2, not
    // state 2, and so switches b on.
    a->setData(Value(2));
    group->SetData(Value(2));
    // Asks for the members in state 1, which is b alone.
    EXPECT_EQ(*group->GetSelectedItems(Value(1)).array(), host::Array{2});
    // Each member gets its own earlier state back, so a returns to 2 instead of being cleared to
    // 0.
    group->Undo();
    EXPECT_TRUE(a->getData() == Value(2));
    EXPECT_TRUE(b->getData() == Value(0));
}

TEST_F(SettingGroupTest, AtTheFirstPaintADisabledSelectedRadioGivesWayToTheFirstEnabled) {
    auto r1 = member<host::RadioButton>("Eins", 60);
    auto r2 = member<host::RadioButton>("Zwei", 35);
    // Must happen before Show, as the first paint is what moves the selection to member 2. That
    // move counts as a change.
    r1->disable();
    dialog->Show();
    drain();
    EXPECT_EQ(selected(), host::Array{2});
    EXPECT_TRUE(group->Changed());
    (void)r2;
}

// The library's radio buttons in a group: what the user selects by key is a change of the form
// as a click is; what the program selects is not.
TEST_F(SettingGroupTest, ASelectionByKeyIsAChangeOfTheFormAsAClickIs) {
    std::vector<int> states;
    // Notes the second argument of each report, the new state, so the test can check both its
    // value and how often it came.
    dialog->ChangeState(host::Block([&states](const host::Args& a) {
        states.push_back(int(host::arg(a, 1).number()));
        return Value();
    }));
    // No AddItem here: given the group as owner, these buttons take their places 1, 2 and 3
    // themselves.
    auto make = [&](const char* caption, double y) {
        auto m = vkRadiobutton::New(Value(std::static_pointer_cast<host::Object>(group)), {},
                                    Value::array({10, y}), Value::array({100, 20}));
        m->setCaption(caption);
        m->Create();
        return m;
    };
    auto cash = make("Bar", 60);
    auto card = make("Karte", 35);
    auto bill = make("Rechnung", 10);
    dialog->Show();
    drain();
    group->SetData(Value(1));  // as a form reads it
    VKSETFOCUS(group);
    drain();
    EXPECT_EQ(selected(), host::Array{1});
    EXPECT_EQ(dialog->GetChangeState(), 0);
    // Drops reports from opening the dialog and setting the data, leaving only what the key
    // causes.
    states.clear();
    press(kDown);
    EXPECT_EQ(host::SetAppFocus(), card);
    EXPECT_EQ(selected(), host::Array{2});
    EXPECT_EQ(dialog->GetChangeState(), 2);
    // One key switches one button off and another on, yet the form hears of it once.
    EXPECT_EQ(states, std::vector<int>{2});

    // Back to 0, so that the click has to raise the state anew. The list is cleared afterwards, so
    // a report of the reset itself would not count.
    dialog->SetChangeState(Value(0));
    states.clear();
    host::input::click(bill, {5, 10});
    drain();
    EXPECT_EQ(selected(), host::Array{3});
    EXPECT_EQ(dialog->GetChangeState(), 2);
    EXPECT_EQ(states, std::vector<int>{2});

    dialog->SetChangeState(Value(0));
    // The selection moves from 3 to 1 by program, and the state stays 0.
    group->SetData(Value(1));
    EXPECT_EQ(selected(), host::Array{1});
    EXPECT_EQ(dialog->GetChangeState(), 0);
    (void)cash;
}

}  // namespace
