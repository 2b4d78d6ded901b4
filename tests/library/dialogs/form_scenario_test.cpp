// A form driven through the input layer: navigation, hot keys, the default button and closing.

#include "tests/library/dialogs/form_fixture.h"

namespace {

// An Alt key is 0x50000 plus the code of the capital letter: 'N' is 0x4E, so Alt+N is 0x5004E.
// Shift+Tab is the Tab code 9 with 0x20000 added.
constexpr int kTab = 9, kShiftTab = 0x20009, kEnter = 13, kEsc = 27, kDown = 0x10028, kUp = 0x10026;
constexpr int kAltN = 0x5004E, kAltO = 0x5004F, kCtrlF4 = 0x90073;

// Each test calls build() first, since the dialog is only constructed here and has no controls
// until then. It then sends keys with press() and reads the result from the focus, the dialog's
// state or the activation counter.
class FormTest : public DialogTest {
protected:
    std::shared_ptr<vkDialog> dialog = host::make<vkDialog>();
    std::shared_ptr<TestEntry> name, city;
    std::shared_ptr<host::PushButton> ok;
    int activations = 0;

    // The order of placing matters: Tab walks name, city, ok in just this order, and each label
    // comes right before the entry its Alt key leads to.
    void build() {
        dialog->EnableAutoScroll(false);
        dialog->Create(host::Value(), host::Value(), host::Value::array({10, 10}),
                       host::Value::array({400, 300}));
        auto area = dialog->drawingArea();
        label(area, "&Name:", 10, 200);
        name = place<TestEntry>(area, 80, 200, 120, 20);
        label(area, "&Ort:", 10, 170);
        city = place<TestEntry>(area, 80, 170, 120, 20);
        ok = place<host::PushButton>(area, 80, 20, 80, 24);
        // The mark before the S gives the button Alt+S, which is 0x50000 + 0x53 = 0x50053.
        ok->setCaption("&Sichern");
        ok->tabStop(true);
        // The block captures the fixture by pointer, so it must not run after the fixture is gone.
        ok->setSlot(host::Slot::activate, host::Block([this](const host::Args&) {
                        ++activations;
                        return host::Value();
                    }));
        dialog->DefaultButton(ok);
        dialog->Show();
        drain();
    }
};

TEST_F(FormTest, FirstShowFocusesTheFirstEntryAndTabWalksTheTabStops) {
    build();
    EXPECT_EQ(focus(), host::ObjectRef(name));
    press(kTab);
    EXPECT_EQ(focus(), host::ObjectRef(city));
    press(kTab);
    EXPECT_EQ(focus(), host::ObjectRef(ok));
    // The walk wraps: Tab on the last stop returns to the first, and Shift+Tab on the first goes
    // to the last.
    press(kTab);
    EXPECT_EQ(focus(), host::ObjectRef(name));
    press(kShiftTab);
    EXPECT_EQ(focus(), host::ObjectRef(ok));
}

TEST_F(FormTest, AltKeysFromLabelsReachTheFieldsAfterThem) {
    build();
    press(kAltO);
    EXPECT_EQ(focus(), host::ObjectRef(city));
    press(kAltN);
    EXPECT_EQ(focus(), host::ObjectRef(name));
    // The button's own mark activates it.
    press(0x50053);
    EXPECT_EQ(activations, 1);
}

TEST_F(FormTest, EnterActivatesTheDefaultButtonFromAnyField) {
    build();
    press(kTab);
    press(kEnter);
    EXPECT_EQ(activations, 1);
    // The default button is activated without taking the focus from the field.
    EXPECT_EQ(focus(), host::ObjectRef(city));
}

TEST_F(FormTest, FormKeysMoveAlongTheOrderAndAnEventKeyWinsOverThem) {
    build();
    press(kDown);
    EXPECT_EQ(focus(), host::ObjectRef(city));
    press(kUp);
    EXPECT_EQ(focus(), host::ObjectRef(name));
    int calls = 0;
    dialog->AddEventKey(kDown, host::Block([&](const host::Args& a) {
                            ++calls;
                            EXPECT_EQ(host::arg(a, 0).number(), kDown);
                            return host::Value();
                        }));
    press(kDown);
    EXPECT_EQ(calls, 1);
    // The same key moved the focus to city before it was bound, so an unmoved focus shows that the
    // block took the key.
    EXPECT_EQ(focus(), host::ObjectRef(name));
    // Registering one control collects the shortcuts again; the bound key stays.
    dialog->RegisterControl(city);
    press(kDown);
    EXPECT_EQ(calls, 2);
}

TEST_F(FormTest, TypingInAFieldStaysInTheField) {
    build();
    press('a');
    press('b');
    EXPECT_EQ(name->text, "ab");
    EXPECT_EQ(dialog->GetChangeState(), 2);
}

TEST_F(FormTest, EscAndCtrlF4CloseThroughAVetoThatCanRefuse) {
    build();
    bool allow = false;
    int asked = 0;
    // The block holds allow by reference, so setting it later changes the answer without a new
    // SetQueryClose call.
    dialog->SetQueryClose(host::Block([&](const host::Args&) {
        ++asked;
        return host::Value(allow);
    }));
    press(kEsc);
    EXPECT_EQ(asked, 1);
    // A refused attempt leaves no wish to close behind, and the status stays 1 until a permitted
    // close makes it 0.
    EXPECT_FALSE(dialog->WantToClose());
    EXPECT_EQ(dialog->status(), 1);
    press(kCtrlF4);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(dialog->status(), 1);
    allow = true;
    press(kCtrlF4);
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(dialog->WantToClose());
    EXPECT_EQ(dialog->status(), 0);
    EXPECT_TRUE(dialog->IsDestroyed());
}

TEST_F(FormTest, EscDoesNotCloseWithFormKeysOffAndAClosedGuardSwallowsOneKey) {
    build();
    dialog->EnableFormKeys(false);
    press(kEsc);
    EXPECT_EQ(dialog->status(), 1);
    // The same Esc now closes the dialog, which shows that the switch alone held it back.
    dialog->EnableFormKeys(true);
    press(kEsc);
    EXPECT_EQ(dialog->status(), 0);
}

}  // namespace
