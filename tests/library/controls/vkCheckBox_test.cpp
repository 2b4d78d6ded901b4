// The check box family and the scroll bar in a real dialog: clicks, change state, the field
// binding onto a real table, the protocol's properties and the hidden mark.

#include "library/controls/vkCheckBox.h"
#include "library/controls/vk3State.h"
#include "library/controls/vkRadiobutton.h"
#include "library/controls/vkScrollBar.h"
#include "platform/core/dates.h"
#include "tests/library/controls/controls_fixture.h"

namespace {

// Follows a change from a control to its dialog and on to the table. The usual course is
// showDialog, making and creating the controls, finishDialog, then a click and drain before the
// result is checked. A click alters the edit buffer and the changed mark, and its report takes the
// dialog's change state from 0 to 2. Further tests cover calls before Create, validation, property
// answers and hiding.
class CheckBoxTest : public ControlsTest {};

TEST_F(CheckBoxTest, AClickIsAChangeReportAndTheRecordIsWrittenOnlyByGetData) {
    openSuppliers("Kern", 1, host::makeDate(2024, 1, 1), false);
    showDialog();
    auto active = make<vkCheckBox>(80, 200);
    active->dataLink(host::db::fieldBlock("AKTIV"));
    active->Create();
    finishDialog();
    // Without an argument SetData loads the buffer from the linked field, false in this record.
    active->SetData();
    EXPECT_EQ(active->editBuffer(), host::Value(false));
    host::input::click(active, {5, 5});
    drain();
    EXPECT_EQ(active->editBuffer(), host::Value(true));
    EXPECT_TRUE(active->changed());
    EXPECT_EQ(dialog->GetChangeState(), 2);
    EXPECT_EQ(stateCalls, std::vector<int>{2});
    EXPECT_FALSE(reread("AKTIV").logical());
    // The second click keeps the dialog edited without calling its state callable again.
    host::input::click(active, {5, 5});
    drain();
    EXPECT_EQ(stateCalls.size(), 1u);
    // Three clicks give true, false, true, so GetData stores true. The dialog lists the box once,
    // not once per click.
    host::input::click(active, {5, 5});
    drain();
    EXPECT_EQ(dialog->GetChangedCtrl().array()->size(), 1u);
    EXPECT_EQ(active->GetData(), host::Value(true));
    ASSERT_TRUE(host::db::area().commit());
    EXPECT_TRUE(reread("AKTIV").logical());
    // A value set by the program is a new starting point: the mark goes even though false differs
    // from the true just stored.
    active->SetData(false);
    EXPECT_FALSE(active->changed());
}

TEST_F(CheckBoxTest, SuspendedReportsStillMarkTheBoxChanged) {
    showDialog();
    auto box = make<vkCheckBox>(80, 200);
    box->Create();
    finishDialog();
    // Suspending holds back only the report, so the dialog's state stays 0.
    box->SuspendChangeState();
    host::input::click(box, {5, 5});
    drain();
    EXPECT_TRUE(box->changed());
    EXPECT_EQ(dialog->GetChangeState(), 0);
}

TEST_F(CheckBoxTest, TheThreeStateBoxCyclesAndReportsEachClick) {
    showDialog();
    auto box = make<vk3State>(80, 200);
    box->Create();
    finishDialog();
    std::vector<double> seen;
    for (int i = 0; i < 3; ++i) {
        host::input::click(box, {5, 5});
        drain();
        seen.push_back(box->editBuffer().number());
    }
    // The third click wraps from 2 to 0, yet the dialog's state stays 2.
    EXPECT_EQ(seen, (std::vector<double>{1, 2, 0}));
    EXPECT_EQ(dialog->GetChangeState(), 2);
}

TEST_F(CheckBoxTest, BeforeCreateTheCheckBoxAnswersItselfAndTheOthersNothing) {
    showDialog();
    auto check = make<vkCheckBox>(80, 200);
    auto three = make<vk3State>(80, 170);
    auto radio = make<vkRadiobutton>(80, 140);
    EXPECT_EQ(check->SetFocus(), host::ObjectRef(check));
    EXPECT_EQ(three->SetFocus(), host::ObjectRef());
    EXPECT_EQ(radio->SetFocus(), host::ObjectRef());
    // Before Create a selection event leaves the box unmarked. The SetFocus calls above moved no
    // focus either, as SetAppFocus without an argument shows.
    check->handleEvent(host::event::kSelection, true, {});
    EXPECT_FALSE(check->changed());
    EXPECT_EQ(host::SetAppFocus(), nullptr);
    EXPECT_TRUE(check->tabStop());
    EXPECT_EQ(check->Tooltip(), "");
    EXPECT_EQ(&VKCHECKBOX(), &VKCHECKBOX());
    EXPECT_TRUE(host::isDerivedFrom(*check, "vkCheckBox"));
    EXPECT_TRUE(host::isDerivedFrom(*three, "vkEdit"));
    EXPECT_TRUE(host::isDerivedFrom(*radio, "HostDataBinding"));
}

TEST_F(CheckBoxTest, ARadioButtonReportsOnlyTheSelectionThatSelectsIt) {
    showDialog();
    auto first = make<vkRadiobutton>(80, 200);
    first->Create();
    auto second = make<vkRadiobutton>(80, 170);
    second->Create();
    finishDialog();
    // A selection event of a button that is not selected reports nothing.
    first->handleEvent(host::event::kSelection, false, {});
    EXPECT_FALSE(first->changed());
    EXPECT_EQ(dialog->GetChangeState(), 0);
    // The state was 0 just before, so the 2 checked below comes from this click, which marks only
    // the button it selects.
    host::input::click(second, {5, 5});
    drain();
    EXPECT_TRUE(second->changed());
    EXPECT_FALSE(first->changed());
    EXPECT_EQ(dialog->GetChangeState(), 2);
}

TEST_F(CheckBoxTest, ProtocolPropertiesAnswerTheirOldOrNewValues) {
    showDialog();
    auto box = make<vkCheckBox>(80, 200);
    box->Create();
    finishDialog();
    host::Block a([](const host::Args&) { return host::Value(false); });
    host::Block b([](const host::Args&) { return host::Value(true); });
    // PreValidate answers the block just set, while PostValidate and XKeyboard answer the one they
    // replace, which is empty the first time.
    EXPECT_TRUE(box->PreValidate(a).sameAs(a));
    EXPECT_FALSE(bool(box->PostValidate(a)));
    EXPECT_TRUE(box->PostValidate(b).sameAs(a));
    EXPECT_TRUE(box->PostValidate().sameAs(b));
    EXPECT_TRUE(box->Validate(true));
    EXPECT_FALSE(bool(box->XKeyboard(a)));
    EXPECT_TRUE(box->XKeyboard().sameAs(a));
    // Removing the hook takes Clear::Hook, because a call without an argument only reads it. The
    // removed hook is the answer.
    EXPECT_TRUE(box->XKeyboard(vkCheckBox::Clear::Hook).sameAs(a));
    EXPECT_FALSE(bool(box->XKeyboard()));
}

TEST_F(CheckBoxTest, AFailingPostValidationStopsTheDialogsValidationButNotTheFocus) {
    showDialog();
    auto box = make<vkCheckBox>(80, 200);
    box->Create();
    auto other = make<vkCheckBox>(80, 170);
    other->Create();
    finishDialog();
    // The block refuses every value, yet the focus still moves to other. The refusal shows in
    // ValidateAll, which answers false and hands back the failing box through its pointer.
    box->PostValidate(host::Block([](const host::Args&) { return host::Value(false); }));
    box->SetFocus();
    drain();
    other->SetFocus();
    drain();
    EXPECT_EQ(host::SetAppFocus(), other);
    host::input::click(box, {5, 5});
    drain();
    host::ObjectRef failed;
    EXPECT_FALSE(dialog->ValidateAll(&failed));
    EXPECT_EQ(failed, host::ObjectRef(box));
}

TEST_F(CheckBoxTest, HiddenMarksOfControlsAndScrollBars) {
    showDialog();
    auto box = make<vkCheckBox>(80, 200);
    box->Create();
    auto bar =
        vkScrollBar::New(area(), {}, host::Value::array({300, 20}), host::Value::array({16, 200}), {}, false);
    bar->Create();
    finishDialog();
    struct Case {
        host::Value argument;
        bool hidden;
    };
    // Of these arguments only true leaves IsHidden false; nil, false and 5 set the mark. Both
    // controls are invisible in all four cases, so IsHidden does not tell whether a control is on
    // screen.
    for (const Case& c : {Case{host::Value(), true}, Case{false, true}, Case{true, false}, Case{5, true}}) {
        // Showing both again keeps the mark of one pass from carrying over into the next.
        box->Show();
        bar->Show();
        EXPECT_FALSE(bar->IsHidden());
        box->Hide(c.argument);
        bar->Hide(c.argument);
        EXPECT_EQ(box->IsHidden(), c.hidden);
        EXPECT_EQ(bar->IsHidden(), c.hidden);
        EXPECT_FALSE(box->isVisible());
        EXPECT_FALSE(bar->isVisible());
    }
}

}  // namespace
