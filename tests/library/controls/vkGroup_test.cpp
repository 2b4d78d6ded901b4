// The control group's member list with its hot keys, the walks over it, and focus leaving a group
// that is disabled.

#include <gmock/gmock.h>

#include "library/controls/vkCheckBox.h"
#include "library/controls/vkGroup.h"
#include "library/controls/vkMLE.h"
#include "library/controls/vkPushButton.h"
#include "library/controls/vkSLE.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/sle.h"
#include "tests/library/dialogs/form_fixture.h"

namespace {

using host::Value;
constexpr int kDown = 0x10028, kUp = 0x10026;

Value obj(const std::shared_ptr<host::Object>& o) {
    return Value(o);
}

class GroupTest : public DialogTest {
protected:
    std::shared_ptr<vkDialog> dialog = host::make<vkDialog>();
    std::shared_ptr<vkGroup> group;

    void SetUp() override {
        dialog->EnableAutoScroll(false);
        dialog->Create(Value(), Value(), Value::array({10, 10}), Value::array({400, 300}));
        group = host::make<vkGroup>(obj(dialog->drawingArea()), Value(), Value::array({100, 200}),
                                    Value::array({200, 90}));
        group->Create();
    }
    std::shared_ptr<TestEntry> entry(double y) {
        auto e = place<TestEntry>(group, 10, y, 100, 20);
        group->AddItem(obj(e));
        return e;
    }
};

TEST_F(GroupTest, ALabelHandsItsHotkeyToTheNextMemberAndSeekSkipsTheCurrentOne) {
    auto label = host::make<host::Static>();
    label->setCaption("&Drucken");
    group->AddItem(obj(label));
    auto e1 = entry(60);
    auto e2 = entry(30);
    EXPECT_EQ(group->GetItemCount(), 2);
    EXPECT_TRUE(group->Hotkeys()[0] == Value(0x50044));
    EXPECT_TRUE(group->Hotkeys()[1] == Value(0));
    group->AddItem(obj(e1));  // a second call keeps one entry
    EXPECT_EQ(group->GetItemCount(), 2);
    group->SetFocusTo(2);
    drain();
    EXPECT_EQ(host::SetAppFocus(), e2);
    group->Keyboard(0x50044);
    EXPECT_EQ(group->GetCurrentPos(), 1);
    EXPECT_EQ(host::SetAppFocus(), e1);
}

// What a label or a button's caption gives the member after it as its Alt key.
TEST_F(GroupTest, CaptionsGiveTheirMembersAltKeysAsMarkedOrByTheirFirstLetter) {
    struct Case {
        const char* label;  // nullptr: no label before the member
        bool button;        // a vkPushButton "Suchen" follows the label, else an entry
        Value key;
        const char* buttonCaption;
    };
    for (const Case& k : {Case{"&Drucken", false, 0x50044, nullptr}, Case{"~Neu", false, 0x5004E, nullptr},
                          Case{"", false, Value(), nullptr}, Case{"&Drucken", true, 0x50053, "&Suchen"},
                          Case{"Ende", false, 0x50045, nullptr}, Case{nullptr, false, 0, nullptr}}) {
        SCOPED_TRACE(k.label ? k.label : "(no label)");
        group->AddItem(Value::array({}));
        if (k.label) {
            auto label = host::make<host::Static>();
            label->setCaption(k.label);
            group->AddItem(obj(label));
        }
        if (k.button) {
            auto button = host::make<vkPushButton>(obj(group), Value(), Value::array({10, 10}),
                                                   Value::array({80, 24}));
            button->SetCaption(Value("Suchen"));
            button->Create();
            EXPECT_EQ(button->GetCaption(), k.buttonCaption);
        } else {
            entry(40);
        }
        ASSERT_EQ(group->GetItemCount(), 1);
        EXPECT_TRUE(group->Hotkeys()[0] == k.key) << group->Hotkeys()[0].number();
    }
}

// The Alt key looks after the current member, wraps, passes over disabled members and never
// answers the current one.
TEST_F(GroupTest, AnAltKeyFindsTheNextEnabledMemberCarryingItButNeverTheCurrentOne) {
    auto labelled = [&](const char* caption, double y) {
        auto label = host::make<host::Static>();
        label->setCaption(caption);
        group->AddItem(obj(label));
        return entry(y);
    };
    auto first = labelled("&Ort", 70);
    auto second = labelled("&Name", 50);
    entry(30);
    auto fourth = labelled("&Ort", 10);
    fourth->disable();
    group->SetFocusTo(2);
    drain();
    group->Keyboard(0x5004F);  // Alt+O: the fourth is disabled, the walk wraps to the first
    EXPECT_EQ(group->GetCurrentPos(), 1);
    EXPECT_EQ(host::SetAppFocus(), first);
    group->Keyboard(0x5004F);  // only the current member carries it now
    EXPECT_EQ(group->GetCurrentPos(), 1);
    group->Keyboard(0x5004E);
    EXPECT_EQ(group->GetCurrentPos(), 2);
    EXPECT_EQ(host::SetAppFocus(), second);
}

TEST_F(GroupTest, WalksWrapPassOverDisabledMembersAndStayBounded) {
    auto a = entry(60), b = entry(40), c = entry(20), d = entry(0), e = entry(70);
    struct Case {
        Value (vkGroup::*walk)(const Value&);
        Value x;
        std::shared_ptr<TestEntry> expected;
    };
    for (const Case& k : {Case{&vkGroup::GetPrevItemEx, 3, b}, Case{&vkGroup::GetPrevItemEx, 1, e},
                          Case{&vkGroup::GetNextItemEx, 5, a}, Case{&vkGroup::GetNextItemEx, Value(), b}})
        EXPECT_EQ((group.get()->*k.walk)(k.x).object(), host::ObjectRef(k.expected));
    group->SetFocusTo(2);
    c->disable();
    EXPECT_EQ(group->GetNextItem().object(), host::ObjectRef(d));
    for (auto& m : {a, c, d, e})
        m->disable();
    EXPECT_EQ(group->GetNextItem().object(), host::ObjectRef(b));  // only the current one is left
    EXPECT_EQ(group->GetFirstItemPos(), 2);
    // A shorter member list leaves the current position beyond its end: the walk still ends.
    group->AddItem(Value::array({obj(a), obj(c)}));
    group->SetCurrent(c);
    group->AddItem(Value::array({obj(a)}));
    EXPECT_TRUE(host::isDerivedFrom(*group->GetNextItem().object(), "Null"));
}

TEST_F(GroupTest, DisablingTheWholeGroupMovesAFocusInsideItToTheNextTabStop) {
    auto before = place<TestEntry>(dialog->drawingArea(), 100, 100, 100, 20);
    auto a = entry(60);
    auto after = place<TestEntry>(dialog->drawingArea(), 100, 20, 100, 20);
    dialog->Show();
    drain();
    host::SetAppFocus(after);
    drain();
    group->Disable();  // the focus was elsewhere: it stays
    drain();
    EXPECT_EQ(host::SetAppFocus(), after);
    group->Enable();
    group->SetFocusTo(1);
    drain();
    group->Disable();
    drain();
    EXPECT_FALSE(a->isEnabled());
    EXPECT_EQ(host::SetAppFocus(), before);  // the group was made first: the next tab stop
}

// The library's own controls as members: the group's arrow keys walk an entry, a push button and a
// check box as the user presses them, and disabling the group with the focus inside hands the focus
// to the push button after it through the button's own focus operation.
TEST_F(GroupTest, TheFocusWalksAnEntryAPushButtonAndACheckBoxByKeysAndLeavesTheDisabledGroup) {
    auto entry = vkSLE::New(obj(group), {}, Value::array({10, 60}), Value::array({100, 20}));
    entry->Create();
    auto button =
        host::make<vkPushButton>(obj(group), Value(), Value::array({10, 32}), Value::array({80, 24}));
    button->SetCaption(Value("Weiter"));
    button->Create();
    auto box = vkCheckBox::New(obj(group), {}, Value::array({10, 5}), Value::array({100, 20}));
    box->setCaption("Eilig");
    box->Create();
    auto after = host::make<vkPushButton>(obj(dialog->drawingArea()), Value(), Value::array({100, 20}),
                                          Value::array({80, 24}));
    after->SetCaption(Value("OK"));
    after->Create();
    ASSERT_EQ(group->GetItemCount(), 3);
    dialog->Show();
    drain();
    group->SetFocusTo(1);
    drain();
    auto name = [&](const host::ObjectRef& o) {
        return o == entry    ? "entry"
               : o == button ? "button"
               : o == box    ? "check box"
               : o == after  ? "OK"
                             : "other";
    };
    ASSERT_STREQ(name(focus()), "entry");
    struct Step {
        int key;
        const char* focused;
    };
    for (const Step& step : {Step{kDown, "button"}, Step{kDown, "check box"}, Step{kDown, "entry"},
                             Step{kUp, "check box"}, Step{kUp, "button"}}) {
        press(step.key);
        EXPECT_STREQ(name(focus()), step.focused) << "after key " << step.key;
    }
    group->Disable();
    drain();
    EXPECT_STREQ(name(focus()), "OK") << "with no member left the focus goes to the next tab stop";
}

// A check box in a group, clicked or switched with the space bar: the dialog is edited and the
// group hears the selection with the box's value.
TEST_F(GroupTest, ACheckBoxSwitchedInAGroupEditsTheDialogAndTellsTheGroupItsValue) {
    auto box = vkCheckBox::New(obj(group), {}, Value::array({10, 40}), Value::array({100, 20}));
    box->setCaption("Eilig");
    box->Create();
    std::vector<Value> heard;
    group->Selected = host::Block([&](const host::Args& a) {
        heard.push_back(host::arg(a, 0));
        return Value();
    });
    dialog->Show();
    drain();
    ASSERT_EQ(dialog->GetChangeState(), 0);
    host::input::click(box, {5, 5});
    drain();
    EXPECT_EQ(dialog->GetChangeState(), 2);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], Value(true));
    EXPECT_TRUE(group->Changed());

    dialog->SetChangeState(0);
    group->SetFocusTo(1);
    drain();
    press(' ');
    EXPECT_EQ(box->editBuffer(), Value(false));
    EXPECT_EQ(dialog->GetChangeState(), 2);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1], Value(false));
}

// Hiding and showing the group keeps a member the application hid itself hidden; the group's
// validation stops at the first failing member, which becomes current, and asks nobody while the
// group is disabled or hidden.
TEST_F(GroupTest, ShowKeepsAMemberHiddenOnItsOwnAndValidateStopsAtTheFirstFailingMember) {
    auto first = vkSLE::New(obj(group), {}, Value::array({10, 60}), Value::array({100, 20}));
    first->Create();
    auto own = vkSLE::New(obj(group), {}, Value::array({10, 30}), Value::array({100, 20}));
    own->Create();
    dialog->Show();
    drain();
    own->Hide();
    group->Hide();
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(group->isVisible());
    group->Show();
    EXPECT_TRUE(group->isVisible());
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(own->isVisible()) << "a member hidden on its own came back with the group";

    group->AddItem(Value::array({}));
    auto a = entry(60), b = entry(40), c = entry(20);
    b->valid = c->valid = false;
    EXPECT_FALSE(group->Validate(true));
    EXPECT_EQ(group->GetCurrentPos(), 2);
    EXPECT_EQ(a->validations + b->validations + c->validations, 2) << "validation went past the failure";
    group->disable();
    EXPECT_TRUE(group->Validate(true));
    group->enable();
    group->Hide();
    EXPECT_TRUE(group->Validate(true));
    EXPECT_EQ(a->validations + b->validations + c->validations, 2);
}

// Ctrl+V in an entry of a group pastes once and the change reaches the dialog: the group's own
// clipboard keys are for members that leave the key to it.
TEST_F(GroupTest, APasteIntoAMemberPastesOnceAndIsAChangeOfTheDialog) {
    auto sle = vkSLE::New(obj(group), {}, Value::array({10, 60}), Value::array({120, 20}));
    sle->Create();
    auto mle = vkMLE::New(obj(group), {}, Value::array({10, 5}), Value::array({120, 40}));
    mle->Create();
    dialog->Show();
    drain();
    for (const std::shared_ptr<host::Window>& member : {std::shared_ptr<host::Window>(sle),
                                                        std::shared_ptr<host::Window>(mle)}) {
        dialog->SetChangeState(0);
        host::copyText("12");
        group->SetFocusTo(Value(std::static_pointer_cast<host::Object>(member)));
        drain();
        ASSERT_EQ(focus(), host::ObjectRef(member));
        press(22);
        auto text = member == sle ? sle->text() : mle->text();
        EXPECT_EQ(text.substr(0, text.find_last_not_of(' ') + 1), "12");
        EXPECT_TRUE(group->Changed());
        EXPECT_EQ(dialog->GetChangeState(), 2);
    }
}

}  // namespace
