// Keys typed on the controls of a tab page, through the input layer: Tab along the page and on to the
// dialog, the page switching keys, rider hot keys against the page's own shortcuts, the default
// button, the keyboard hook and the clipboard commands.

#include <gtest/gtest.h>

#include "library/controls/vkGroup.h"
#include "library/controls/vkSLE.h"
#include "platform/events/key_codes.h"
#include "tests/library/tabs/tab_fixture.h"

namespace {

using host::Value;

// Types keys into a dialog with a tab control and checks which control has the focus, which page
// is shown and which keys reach a hook. Most tests build the same form with makeForm, then press
// keys on the focused control and compare the outcome. Focus and page changes asked for by a call
// are followed by a drain, so that the queue is worked off before the result is read. In that form
// page n owns entries 2n and 2n + 1, which is how an index tells the page that took the focus.
constexpr int kTab = 9, kShiftTab = 0x20009, kEnter = 13;
constexpr int kCtrlLeft = 589861, kCtrlRight = 589863;

// Takes a capital letter: 327745 is the code for A, so N gives 327745 + 13 = 327758. A small
// letter would yield a different code.
int alt(char letter) {
    return 327745 + (letter - 'A');
}

// An entry that also notes every key its own key handling is asked about.
class KeyEntry : public TestEntry {
public:
    std::vector<int> keys;
    void Keyboard(int key) override {
        // Noted before the base class handles it, so a key the entry makes no use of is in the
        // list too.
        keys.push_back(key);
        TestEntry::Keyboard(key);
    }
};

class PageKeysTest : public TabTest {
protected:
    std::shared_ptr<KeyEntry> before, after;         // dialog controls around the tab control
    std::vector<std::shared_ptr<KeyEntry>> entries;  // two per page

    // An entry of the dialog, the tab control with three pages of two entries each, another entry,
    // created in this order.
    void makeForm(bool withDialogControls = true) {
        // The place in the creation order decides the Tab order, so this entry has to come before
        // the tab control and its counterpart after the tab control's Create. Without the two, the
        // tab control is the dialog's only control.
        if (withDialogControls)
            before = place<KeyEntry>(dialog->drawingArea(), 10, 275, 100, 20);
        makeTabs({"&Adresse", "&Konditionen", "&Notizen"}, 380, 250);
        for (auto& page : pages) {
            entries.push_back(place<KeyEntry>(page->drawingArea(), 10, 150, 100, 20));
            entries.push_back(place<KeyEntry>(page->drawingArea(), 10, 120, 100, 20));
        }
        tabs->Create();
        if (withDialogControls)
            after = place<KeyEntry>(dialog->drawingArea(), 290, 275, 100, 20);
        dialog->Show();
        drain();
    }
};

TEST_F(PageKeysTest, TabWalksThePageAndGoesOnToTheDialogsNextControl) {
    makeForm();
    ASSERT_EQ(focus(), entries[0]);
    press(kTab);
    EXPECT_EQ(focus(), entries[1]);
    press(kTab);
    EXPECT_EQ(focus(), after) << "past the page's last control the dialog's control after the tab control";
    // The focus is on a dialog control now, so the page has to take it back before Shift+Tab can
    // be tried from its first entry.
    pages[0]->SetFocus(Value(entries[0]));
    drain();
    ASSERT_EQ(focus(), entries[0]);
    press(kShiftTab);
    EXPECT_EQ(focus(), before)
        << "before the page's first control the dialog's control before the tab control";
}

TEST_F(PageKeysTest, TabAndShiftTabFromTheDialogsControlsEnterTheActivePage) {
    makeForm();
    // The second page shown, so that entering cannot be mistaken for the first page's controls.
    clickRider(1);
    host::SetAppFocus(before);
    drain();
    ASSERT_EQ(focus(), before);
    press(kTab);
    // The second page owns entries 2 and 3, so Tab enters at 2 and Shift+Tab from the other side
    // at 3.
    EXPECT_EQ(focus(), entries[2]) << "Tab before the tab control: the active page's first control";
    host::SetAppFocus(after);
    drain();
    ASSERT_EQ(focus(), after);
    press(kShiftTab);
    EXPECT_EQ(focus(), entries[3]) << "Shift+Tab after the tab control: the active page's last control";
    press(kShiftTab);
    EXPECT_EQ(focus(), entries[2]);
    press(kShiftTab);
    EXPECT_EQ(focus(), before);
    EXPECT_EQ(shownPage(), 1) << "walking through the tab control switches no page";
}

TEST_F(PageKeysTest, ThePageOfTheTabControlWithNothingToFocusIsPassedBy) {
    makeForm();
    // Both entries of the shown page are disabled, which leaves Tab nothing to stop at there; it
    // must go straight across in either direction.
    entries[0]->disable();
    entries[1]->disable();
    host::SetAppFocus(before);
    drain();
    press(kTab);
    EXPECT_EQ(focus(), after);
    press(kShiftTab);
    EXPECT_EQ(focus(), before);
}

TEST_F(PageKeysTest, WithoutOtherDialogControlsTabGoesRoundThePage) {
    makeForm(false);
    // The focus starts on the page's first entry. Past the last one there is no dialog control to
    // go to, so the walk comes back to the first.
    press(kTab);
    EXPECT_EQ(focus(), entries[1]);
    press(kTab);
    EXPECT_EQ(focus(), entries[0]);
}

TEST_F(PageKeysTest, CtrlRightAndLeftOnAPageControlSwitchPages) {
    makeForm();
    press(kCtrlRight);
    EXPECT_EQ(shownPage(), 1);
    EXPECT_EQ(focus(), entries[2]);
    press(kCtrlRight);
    EXPECT_EQ(shownPage(), 2);
    press(kCtrlRight);
    EXPECT_EQ(shownPage(), 0) << "the next rider after the last is the first";
    // The wrap works backwards too: from page 0 the rider before is the last one, page 2.
    press(kCtrlLeft);
    EXPECT_EQ(shownPage(), 2);
}

TEST_F(PageKeysTest, CtrlRightAndLeftInAnEntryOnAPageSwitchPagesAlsoInsideAGroup) {
    makeTabs({"&Adresse", "&Konditionen", "&Notizen"}, 380, 250);
    tabs->Create();
    Value area(std::static_pointer_cast<host::Object>(pages[0]->drawingArea()));
    auto direct = vkSLE::New(area, {}, Value::array({10, 150}), Value::array({100, 20}));
    direct->Create();
    // The group stands between the second entry and the page, so a key typed there has one more
    // parent to pass on its way to the page.
    auto group = host::make<vkGroup>(area, Value(), Value::array({10, 20}), Value::array({200, 90}));
    group->Create();
    auto member = vkSLE::New(Value(group), {}, Value::array({10, 30}), Value::array({100, 20}));
    member->Create();
    dialog->Show();
    drain();
    struct Case {
        const char* where;
        std::shared_ptr<vkSLE> entry;
    };
    for (const Case& c : {Case{"on the page", direct}, Case{"in a group on the page", member}}) {
        SCOPED_TRACE(c.where);
        // Activating a page moves the focus, so the entry under test is focused again afterwards.
        tabs->Activate(Value(pages[0]));
        drain();
        host::SetAppFocus(c.entry);
        drain();
        ASSERT_EQ(focus(), c.entry);
        press(kCtrlRight);
        EXPECT_EQ(shownPage(), 1);
        // Starting from page 0 again lets Ctrl+Left wrap to page 2; from page 1 it would only go
        // back to page 0.
        tabs->Activate(Value(pages[0]));
        drain();
        host::SetAppFocus(c.entry);
        drain();
        press(kCtrlLeft);
        EXPECT_EQ(shownPage(), 2);
    }
}

TEST_F(PageKeysTest, CtrlTabMovesToTheNextPage) {
    makeForm();
    // The Tab code 9 on the same base as the two Ctrl arrow codes: 589824 + 9 = 589833.
    press(589833);
    EXPECT_EQ(shownPage(), 1);
    EXPECT_EQ(focus(), entries[2]);
}

TEST_F(PageKeysTest, AltHotKeysReachTheRidersUnlessAControlOfThePageHasThatShortcut) {
    before = place<KeyEntry>(dialog->drawingArea(), 10, 275, 100, 20);
    makeTabs({"&Adresse", "&Konditionen", "&Notizen"}, 380, 250);
    // The label's marked K becomes the shortcut of the entry placed after it, and it is the same
    // letter the second rider marks. That collision is what the test needs.
    label(pages[0]->drawingArea(), "&Kunde", 10, 150);
    auto customer = place<KeyEntry>(pages[0]->drawingArea(), 80, 150, 100, 20);
    auto notes = place<KeyEntry>(pages[2]->drawingArea(), 10, 150, 100, 20);
    showTabs();
    int customerEntries = 0;
    // The comparison adds 1 for each row naming the entry, so a control entered twice would give
    // 2.
    for (const auto& row : pages[0]->ShortCutTable())
        customerEntries += row.control == customer;
    EXPECT_EQ(customerEntries, 1) << "the page's walk enters each control once";
    press(alt('N'));
    EXPECT_EQ(shownPage(), 2);
    EXPECT_EQ(focus(), notes);
    // Back to the first page, because the K shortcut belongs to a control there.
    press(alt('A'));
    EXPECT_EQ(shownPage(), 0);
    press(alt('K'));
    EXPECT_EQ(shownPage(), 0) << "the page's own shortcut wins over the rider";
    EXPECT_EQ(focus(), customer);
}

// The tab control registered with its dialog, so that the dialog's keyboard manager holds the
// riders' keys: the shown page's rider key, pressed on a control beside the pages, finds no control
// of that page with the key, so the focus stays and the key goes on to the dialog's hook.
TEST_F(PageKeysTest, TheShownPagesRiderKeyBesideThePagesPassesTheKeyOn) {
    makeForm();
    dialog->RegisterControl(tabs);
    drain();
    std::vector<int> hooked;
    dialog->XKeyboard(host::Block(
        [&](const host::Args& a) { return hooked.push_back(int(host::arg(a, 0).number())), Value(); }));
    host::SetAppFocus(before);
    drain();
    ASSERT_EQ(focus(), before);
    press(alt('A'));
    EXPECT_EQ(focus(), before);
    EXPECT_EQ(shownPage(), 0);
    EXPECT_EQ(hooked, std::vector<int>({alt('A')}));
    press(alt('K'));
    EXPECT_EQ(shownPage(), 1) << "another rider's key still shows its page";
    // The key that switched the page was used up and did not reach the hook, so the count stays at
    // one.
    EXPECT_EQ(hooked.size(), 1u);
}

TEST_F(PageKeysTest, ACaptionMarkOnAnotherCharacterThanALetterOrDigitBindsNoKey) {
    makeTabs({"&Adresse", "&{Sonder}", "&Notizen"});
    place<KeyEntry>(pages[0]->drawingArea(), 10, 150, 100, 20);
    showTabs();
    EXPECT_EQ(pages[1]->Hotkey(), 0);
    // Counting on from A gives 327745 + 58 = 0x5007B for the brace, a code that belongs to a
    // function key. The rider must not answer to it, while the N of the third rider still works.
    press(0x5007B);  // Alt+F12, the code "{" would give
    EXPECT_EQ(shownPage(), 0);
    press(alt('N'));
    EXPECT_EQ(shownPage(), 2);
}

TEST_F(PageKeysTest, EnterActivatesThePagesDefaultButton) {
    makeTabs({"&Adresse", "&Konditionen"});
    auto entry = place<KeyEntry>(pages[0]->drawingArea(), 10, 150, 100, 20);
    auto button = place<host::PushButton>(pages[0]->drawingArea(), 10, 10, 80, 24);
    int activated = 0;
    button->setSlot(host::Slot::activate,
                    host::Block([&](const host::Args&) { return ++activated, Value(); }));
    EXPECT_TRUE(pages[0]->DefaultButton(Value(5)).isNil()) << "only a push button is taken";
    // A call that sets the button answers the one held before, here none; only the call without
    // argument after it shows that the button was taken.
    EXPECT_TRUE(pages[0]->DefaultButton(Value(button)).isNil());
    EXPECT_TRUE(same(pages[0]->DefaultButton(), button));
    showTabs();
    ASSERT_EQ(focus(), entry);
    // Enter is typed on the entry, not on the button, so the activation has to come by way of the
    // page.
    press(kEnter);
    EXPECT_EQ(activated, 1);
}

TEST_F(PageKeysTest, TheHookGetsTheKeysNobodyUsedAndCanBeRemoved) {
    makeForm();
    std::vector<int> hooked;
    Value hook(host::Block([&](const host::Args& a) {
        // The third argument is the page that owns the hook, checked at each call.
        EXPECT_TRUE(same(host::arg(a, 2), pages[0]));
        return hooked.push_back(int(host::arg(a, 0).number())), Value();
    }));
    EXPECT_TRUE(pages[0]->XKeyboard(hook).isNil());
    press(host::key::f(7));
    EXPECT_EQ(hooked, std::vector<int>({host::key::f(7)}));
    press('x');
    EXPECT_EQ(hooked.size(), 1u) << "a key the entry used is not the hook's";
    EXPECT_TRUE(pages[0]->XKeyboard().isBlock()) << "without argument only answers";
    // An explicit empty value removes the hook, unlike the call without argument above, which
    // leaves it in place.
    pages[0]->XKeyboard(Value());
    press(host::key::f(7));
    EXPECT_EQ(hooked.size(), 1u);
}

TEST_F(PageKeysTest, AKeyboardSlotOnThePageBecomesItsHook) {
    makeForm();
    int calls = 0;
    pages[0]->setSlot(host::Slot::keyboard, host::Block([&](const host::Args&) { return ++calls, Value(); }));
    press(host::key::f(7));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(pages[0]->XKeyboard().isBlock());
    // The slot itself stays empty, so the block is held in one place and one key press gives one
    // call.
    EXPECT_FALSE(pages[0]->slot(host::Slot::keyboard));
}

TEST_F(PageKeysTest, ClipboardCommandsRunTheLastControlsKeysAtOnce) {
    makeForm();
    pages[0]->SetFocusTo(Value(entries[1]));
    drain();
    // Keys noted so far are dropped, so that the list holds just what the three commands send: 3,
    // 24 and 22, the control codes of C, X and V. No drain follows the commands, which is how the
    // test tells that they do not wait for the queue.
    entries[1]->keys.clear();
    pages[0]->CopyMarked();
    pages[0]->CutMarked();
    pages[0]->PasteMarked();
    EXPECT_EQ(entries[1]->keys, std::vector<int>({3, 24, 22})) << "not through the queue";
    entries[1]->destroy();
    pages[0]->PasteMarked();  // the page itself is the last focus control now: nothing happens
    EXPECT_EQ(entries[0]->keys.size(), 0u);
}

TEST_F(PageKeysTest, FocusCallsChooseTheControlAndRecordIt) {
    makeForm();
    // The call answers true even though the focus does not move, so the result does not tell
    // whether the control got it.
    EXPECT_TRUE(pages[1]->SetFocus(Value(entries[3])));
    drain();
    EXPECT_EQ(focus(), entries[0]) << "a page that is not active takes no focus";
    // With false as second argument the control becomes the last focus control of page and dialog,
    // but the focus is left where it is.
    pages[0]->SetFocusTo(Value(entries[1]), Value(false));
    drain();
    EXPECT_EQ(focus(), entries[0]) << "recorded only";
    EXPECT_TRUE(same(pages[0]->GetLastFocusCtrl(), entries[1]));
    EXPECT_EQ(dialog->GetLastFocusCtrl(), entries[1]) << "the dialog learns it too";
    pages[0]->SetFocusTo(Value(5));
    drain();
    EXPECT_EQ(focus(), entries[0]) << "a number starts from the first edit control";
    pages[0]->SetFirstFocusCtrl(Value(entries[1]));
    EXPECT_TRUE(same(pages[0]->GetFirstFocusCtrl(), entries[1]));
    // The choice is checked when it is asked for: disabling the control afterwards is enough to
    // make the page answer another one.
    entries[1]->disable();
    EXPECT_TRUE(same(pages[0]->GetFirstFocusCtrl(), entries[0])) << "a disabled first control is passed over";
}

TEST_F(PageKeysTest, APageWithoutControlsKeepsTheFocusOnItsDrawingArea) {
    makeTabs({"&Adresse", "&Leer"});
    place<KeyEntry>(pages[0]->drawingArea(), 10, 150, 100, 20);
    showTabs();
    clickRider(1);  // returns only once the queue is empty: no endless hand-over
    EXPECT_EQ(focus(), pages[1]->drawingArea());
    // With no control to record, the page names itself as its last focus control.
    EXPECT_TRUE(same(pages[1]->GetLastFocusCtrl(), pages[1]));
}

}  // namespace

namespace {

using host::Value;

class PageActiveMarkTest : public TabTest {};

// A page that is not active refuses the focus, so losing the mark while the tab control has the
// focus would lock the user out of the page shown. The second entry is asked for because focus on
// the first could also come from simply entering the page.
TEST_F(PageActiveMarkTest, ThePageShownStaysActiveWhenTheFocusPassesThroughTheTabControl) {
    makeTabs({"&Adresse", "&Konditionen"});
    auto first = place<TestEntry>(pages[0]->drawingArea(), 10, 150, 100, 20);
    auto second = place<TestEntry>(pages[0]->drawingArea(), 10, 120, 100, 20);
    showTabs();
    tabs->SetFocus();
    drain();
    EXPECT_EQ(shownPage(), 0);
    EXPECT_TRUE(pages[0]->IsActive()) << "the page shown is the active page";
    pages[0]->SetFocus(Value(second));
    drain();
    EXPECT_EQ(focus(), second) << "an active page takes the focus";
}

}  // namespace
