// The small rules of a dialog that the program leaves alone: the values it starts with, the
// properties that refuse a wrong argument or a late one, where a modal dialog opens, the first and
// the last focus control, how a dialog ends, the recorded geometry of its window and the answers
// of an application window.

#include <string>
#include <vector>

#include "library/base/Null.h"
#include "library/dialogs/vkBaseDialog.h"
#include "library/dialogs/window_access.h"
#include "platform/events/event_codes.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/sle.h"
#include "platform/gui/system_metrics.h"
#include "tests/library/dialogs/form_fixture.h"

namespace {

using N = std::vector<double>;

// Gives an empty list for anything that is not an array, so a nil geometry fails its comparison
// with {300, 200} as an ordinary mismatch and is never dereferenced.
N numbers(const host::Value& v) {
    N out;
    if (v.isArray())
        for (const host::Value& e : *v.array())
            out.push_back(e.number());
    return out;
}

// Brings a point into the same form as numbers(), so that one expectation compares both
// coordinates at once.
N xy(host::PointF p) {
    return {p.x, p.y};
}

host::Value pair(double a, double b) {
    return host::Value::array({a, b});
}

// A dialog whose append mode a case can switch, as the record dialogs do.
class FormDialog : public vkDialog {
public:
    using vkDialog::vkDialog;
    // Writes the inherited flag and does nothing else. The dialog reads it at its next query, so a
    // case sees the changed answer without a refresh.
    void appendMode(bool on) { lAppendMode = on; }
};

class RulesTest : public DialogTest {
protected:
    // Runs after the body of the case has ended, so any window still on the desktop goes here and
    // the next case does not find it there.
    ~RulesTest() override {
        for (const auto& top : host::AppDesktop()->childList())
            top->destroy();
    }

    // Makes a dialog with its window, but does not show it; the cases call Show() and drain()
    // themselves. Automatic scrolling has to be switched off before Create(), since the option is
    // frozen once the window exists. D lets a case ask for FormDialog instead.
    template <class D = vkDialog>
    static std::shared_ptr<D> created(double w = 300, double h = 200) {
        auto d = host::make<D>();
        d->EnableAutoScroll(false);
        d->Create(host::Value(), host::Value(), pair(20, 20), pair(w, h));
        return d;
    }

    // The block keeps a reference to the counter and its own copy of the answer. The counter
    // therefore has to live as long as the block can be called, while the answer may be a
    // temporary.
    static host::Block counting(int& calls, host::Value answer) {
        return host::Block([&calls, answer](const host::Args&) {
            ++calls;
            return answer;
        });
    }
};

// ---------------------------------------------------------------- construction

TEST_F(RulesTest, ADialogStartsWithArialOnColour15AndKeepsAnEmptyListOfItsOwn) {
    auto plain = host::make<vkDialog>();
    host::Value pp = plain->presParams();
    ASSERT_TRUE(pp.isArray());
    ASSERT_EQ(pp.array()->size(), 2u);
    EXPECT_EQ(numbers((*pp.array())[0]), N({4, 15}));
    EXPECT_EQ((*(*pp.array())[1].array())[0].number(), 15);
    EXPECT_EQ((*(*pp.array())[1].array())[1].text(), "8.Arial");
    // An empty array as the fifth argument counts as a given list. It is kept empty and not filled
    // with the defaults that the dialog above got when it was made without arguments.
    auto bare = host::make<vkDialog>(host::Value(), host::Value(), host::Value(), host::Value(),
                                     host::Value::array({}));
    EXPECT_TRUE(bare->presParams().isArray());
    EXPECT_TRUE(bare->presParams().array()->empty());
    // Made, not created: no geometry is recorded yet.
    EXPECT_TRUE(plain->OriginalWinPos().isNil());
    EXPECT_TRUE(plain->OriginalDrawSize().isNil());
}

TEST_F(RulesTest, PropertiesKeepTheirValueForAWrongArgumentAndAnswerTheOneBefore) {
    auto d = host::make<vkDialog>();
    // The work area of the field bindings.
    EXPECT_EQ(d->dbSelect(host::Value("3")), 0);
    // A call that sets a value answers the value it replaces: 0 here, although 3 is stored, as the
    // query after it shows. The text "3" before it was refused and not converted.
    EXPECT_EQ(d->dbSelect(3), 0);
    EXPECT_EQ(d->dbSelect(), 3);
    // The close veto cannot be removed by nothing.
    int asked = 0;
    // The three calls after this one pass nil, a number and no argument. Each answers true because
    // the block set here is still in place.
    d->SetQueryClose(counting(asked, true));
    EXPECT_TRUE(d->SetQueryClose(host::Value()));
    EXPECT_TRUE(d->SetQueryClose(5));
    EXPECT_TRUE(d->SetQueryClose());
    // Child resizing before the window exists switches automatic scrolling off.
    EXPECT_TRUE(d->EnableAutoScroll());
    EXPECT_FALSE(d->EnableChildResize(true));
    EXPECT_FALSE(d->EnableAutoScroll());
    EXPECT_TRUE(d->EnableChildResize());
    // The user keyboard block: a block replaces it, asking leaves it, clearing removes it.
    int keys = 0;
    EXPECT_FALSE(d->XKeyboard(counting(keys, {})));
    EXPECT_TRUE(d->XKeyboard());
    // Clearing also answers the state before the call, hence true for the block it removes. Only
    // the query after it shows that none is left.
    EXPECT_TRUE(d->XKeyboard(vkDialog::Clear::Block));
    EXPECT_FALSE(d->XKeyboard());
    // The focus mark.
    EXPECT_FALSE(d->HasFocus(true));
    EXPECT_TRUE(d->HasFocus());
    EXPECT_TRUE(d->HasFocus(false));
    EXPECT_FALSE(d->HasFocus());
}

TEST_F(RulesTest, OptionsThatShapeTheWindowAreFrozenOnceItExistsAndASecondCreateChangesNothing) {
    // Made without created(), which would switch automatic scrolling off. The option has to be on
    // when the window comes into being, or the refused change to false could not be seen.
    auto d = host::make<vkDialog>();
    d->Create(host::Value(), host::Value(), pair(20, 30), pair(300, 200));
    ASSERT_EQ(d->status(), 1);
    EXPECT_TRUE(d->EnableAutoScroll(false));
    EXPECT_TRUE(d->EnableAutoScroll());
    EXPECT_FALSE(d->EnableChildResize(true));
    EXPECT_FALSE(d->EnableChildResize());
    EXPECT_TRUE(d->EnableAutoPos(false));
    EXPECT_TRUE(d->EnableAutoPos());
    // Read back from the window, so the check after the second Create() compares with the place
    // the window really had, whatever the first call made of 20, 30.
    N pos = xy(d->currentPos());
    d->Create(host::Value(), host::Value(), pair(200, 100), pair(50, 50));
    EXPECT_EQ(xy(d->currentPos()), pos);
    EXPECT_EQ(d->currentSize().width, 300);
}

TEST_F(RulesTest, AModalDialogOpensBelowTheApplicationWindowsCaption) {
    // The caption height is shared by all windows, so it is set before the first one is made and
    // set to 19 at the end of the case.
    host::test::setCaptionHeight(18);
    auto app = host::make<host::Dialog>();
    app->init({}, {}, {100, 50}, {600, 500});
    app->create();
    // Registers the window as the application's. The modal dialog is given no owner, and this is
    // how it finds the window whose position it is counted from.
    GETAPP(host::Value(std::static_pointer_cast<host::Object>(app)));
    auto d = host::make<vkDialog>(host::Value(), host::Value(), pair(10, 20), pair(200, 100));
    d->SetModal();
    d->EnableAutoScroll(false);
    d->Create();
    // Across, the place is the window's 100 plus the 10 asked for. Down, 50 + 20 would give only
    // 70; the dialog stands 21 further on, at 91.
    EXPECT_EQ(xy(d->currentPos()), N({110, 91}));
    // The position is counted from the application window, yet the parent is the desktop, so
    // currentPos() is in desktop coordinates.
    EXPECT_EQ(d->parent(), host::AppDesktop());
    d->Destroy();
    __RESETAPP();
    host::test::setCaptionHeight(19);
}

TEST_F(RulesTest, AModelessDialogReachingPastItsParentsRightEdgeIsMovedBackInside) {
    auto frame = host::make<host::Dialog>();
    frame->init({}, {}, {5, 5}, {700, 500});
    frame->create();
    host::SizeF area = frame->drawingArea()->currentSize();
    host::Value parent(std::static_pointer_cast<host::Object>(frame->drawingArea()));
    // Asked for at width - 170 with a width of 200, the dialog would reach 30 past the right edge
    // of the drawing area. It is moved left by just that much, to width - 200, and its 10 in the
    // other direction stays.
    auto d = host::make<vkDialog>(parent, host::Value(), pair(area.width - 170, 10), pair(200, 100));
    d->EnableAutoScroll(false);
    // The move back inside is made even with automatic positioning off.
    d->EnableAutoPos(false);
    d->Create();
    EXPECT_EQ(xy(d->currentPos()), N({area.width - 200, 10}));
}

TEST_F(RulesTest, RefreshWithoutShowingRenewsTheRegistryAndTheFocusButShowsNothing) {
    auto d = created();
    auto first = place<TestEntry>(d->drawingArea(), 10, 150, 100, 20);
    d->Show();
    drain();
    auto later = place<TestEntry>(d->drawingArea(), 10, 100, 100, 20);
    // Hidden before the refresh, so a Refresh(false) that showed the controls after all would be
    // noticed. The registry must still count it: two controls, one of them invisible.
    later->hide();
    d->Refresh(false);
    drain();
    host::Value all = d->GetAllControls();
    ASSERT_EQ(all.array()->size(), 2u);
    EXPECT_FALSE(later->isVisible());
    EXPECT_EQ(focus(), host::ObjectRef(first));
}

// ---------------------------------------------------------------- close and focus

TEST_F(RulesTest, ACloseEventAsksTheVetoOnceAndQueryCloseWithoutOneClosesNothing) {
    auto d = created();
    d->Show();
    drain();
    d->QueryClose();
    drain();
    EXPECT_FALSE(d->WantToClose());
    EXPECT_EQ(d->status(), 1);

    int asked = 0;
    d->SetQueryClose(counting(asked, false));
    // The event is only queued here. The veto is asked while drain() handles it, so the counter
    // must not be read earlier.
    host::PostAppEvent(host::event::kClose, {}, {}, d);
    drain();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(d->WantToClose());
    EXPECT_EQ(d->status(), 1);

    // Set back so that the 1 expected below belongs to the second close alone and would show a
    // veto asked twice on the way to the end.
    asked = 0;
    d->SetQueryClose(counting(asked, true));
    host::PostAppEvent(host::event::kClose, {}, {}, d);
    drain();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(d->WantToClose());
    EXPECT_EQ(d->status(), 0);
}

TEST_F(RulesTest, SetFocusToWithANumberOnlyRecordsTheFirstFocusControl) {
    auto d = created();
    auto a = place<TestEntry>(d->drawingArea(), 10, 150, 100, 20);
    auto b = place<TestEntry>(d->drawingArea(), 10, 100, 100, 20);
    d->Show();
    drain();
    ASSERT_EQ(focus(), host::ObjectRef(a));
    d->SetFocus(b);
    drain();
    ASSERT_EQ(d->GetLastFocusCtrl(), host::ObjectRef(b));
    // The number names no control, so the record moves to the first focus control, a, while the
    // keyboard stays with b. From here on the recorded control and the real focus differ.
    d->SetFocusTo(3);
    EXPECT_EQ(d->GetLastFocusCtrl(), host::ObjectRef(a));
    EXPECT_EQ(focus(), host::ObjectRef(b));
    // Without a control and with the focus asked for: the control that had it last.
    d->SetLastFocusCtrl(b);
    drain();
    // This call follows the record, which is why b was recorded again first; after the call with
    // the number it still named a.
    d->SetFocusTo(host::Value(), true);
    EXPECT_EQ(focus(), host::ObjectRef(b));
    // Not created: nothing is recorded.
    auto never = host::make<vkDialog>();
    // Even with a live control and the focus asked for, a dialog without a window records nothing.
    // Its answer for the last focus control is then the dialog itself, not an empty reference.
    never->SetFocusTo(host::Value(a), true);
    EXPECT_EQ(never->GetLastFocusCtrl(), host::ObjectRef(never));
}

TEST_F(RulesTest, TheFirstEditControlPassesOverAppendOnlyFieldsOutsideAppendMode) {
    auto d = created<FormDialog>();
    auto a = place<TestEntry>(d->drawingArea(), 10, 150, 100, 20);
    auto b = place<TestEntry>(d->drawingArea(), 10, 100, 100, 20);
    d->RegisterAppendControl(host::Value(a));
    d->Show();
    drain();
    EXPECT_EQ(d->GetFirstEditCtrl(), host::ObjectRef(b));
    // The same registered controls now give another answer: the append-only field is passed over
    // when the question is asked, not when it is registered.
    d->appendMode(true);
    EXPECT_EQ(d->GetFirstEditCtrl(), host::ObjectRef(a));
    // Every field disabled: an enabled push button, even a hidden one.
    a->disable();
    b->disable();
    auto button = place<host::PushButton>(d->drawingArea(), 10, 40, 80, 24);
    // The button is added after Show(), so it is handed to the registry explicitly before the
    // query can be expected to find it.
    d->RegisterControl(host::Value(button).object());
    button->hide();
    EXPECT_EQ(d->GetFirstEditCtrl(), host::ObjectRef(button));
    // With the fields and the button all disabled, both queries answer an empty reference, so a
    // caller has to check the result before using it.
    button->disable();
    EXPECT_FALSE(d->GetFirstEditCtrl());
    EXPECT_FALSE(d->GetFirstFocusCtrl());
}

TEST_F(RulesTest, AFirstFocusControlThatCannotTakeTheFocusIsSkippedButKept) {
    auto d = created();
    auto a = place<TestEntry>(d->drawingArea(), 10, 150, 100, 20);
    auto b = place<TestEntry>(d->drawingArea(), 10, 100, 100, 20);
    d->Show();
    drain();
    d->SetFirstFocusCtrl(b);
    EXPECT_EQ(d->GetFirstFocusCtrl(), host::ObjectRef(b));
    b->disable();
    // Disabling b changes only the answer, not the choice made with SetFirstFocusCtrl(). That is
    // why enabling it again is enough to bring it back.
    EXPECT_EQ(d->GetFirstFocusCtrl(), host::ObjectRef(a));
    b->enable();
    EXPECT_EQ(d->GetFirstFocusCtrl(), host::ObjectRef(b));
    // Something that is no window leaves it.
    d->SetFirstFocusCtrl(host::ObjectRef());
    // The empty reference and the null object are different arguments, and neither clears the
    // choice of b.
    d->SetFirstFocusCtrl(NULLOBJECT());
    EXPECT_EQ(d->GetFirstFocusCtrl(), host::ObjectRef(b));
}

TEST_F(RulesTest, TheLastFocusControlFallsBackToTheDialogOnceItIsDestroyed) {
    auto d = created();
    auto a = place<TestEntry>(d->drawingArea(), 10, 150, 100, 20);
    auto b = place<TestEntry>(d->drawingArea(), 10, 100, 100, 20);
    d->Show();
    drain();
    d->SetFocus(b);
    drain();
    ASSERT_EQ(d->GetLastFocusCtrl(), host::ObjectRef(b));
    // The control is destroyed directly and not through the dialog, so the dialog has to notice by
    // itself that the control it remembers is gone.
    b->destroy();
    EXPECT_EQ(d->GetLastFocusCtrl(), host::ObjectRef(d));
    // Asked twice on purpose: the answer has to stay the same after the first query has met the
    // destroyed control.
    EXPECT_EQ(d->GetLastFocusCtrl(), host::ObjectRef(d));
    // A control not created is not remembered.
    auto loose = host::make<TestEntry>();
    d->SetLastFocusCtrl(loose);
    EXPECT_EQ(d->GetLastFocusCtrl(), host::ObjectRef(d));
    d->SetLastFocusCtrl(a);
    EXPECT_EQ(d->GetLastFocusCtrl(), host::ObjectRef(a));
}

TEST_F(RulesTest, TheMainWindowOfSeveralDocumentsKeepsItsKeyboardManagerOff) {
    auto d = host::make<vkDialog>();
    EXPECT_EQ(d->AppMode(3), 0);
    // In mode 3 the request is refused, not just answered with the old value: the query after it
    // is still false. The ordinary dialog below starts with the manager on and can switch it both
    // ways.
    EXPECT_FALSE(d->EnableAccelerator(true));
    EXPECT_FALSE(d->EnableAccelerator());
    EXPECT_FALSE(d->EnableAutoScroll());
    auto plain = host::make<vkDialog>();
    EXPECT_TRUE(plain->EnableAccelerator(false));
    EXPECT_FALSE(plain->EnableAccelerator(true));
    EXPECT_TRUE(plain->EnableAccelerator());
}

TEST_F(RulesTest, AFieldDisabledOrHiddenSinceItHadTheFocusDoesNotTakeTheKeysAgain) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. Both ways of
        // taking the field away go through the same steps below.
        void (*takeAway)(TestEntry&);
    } cases[] = {
        {"disabled", [](TestEntry& e) { e.disable(); }},
        {"hidden", [](TestEntry& e) { e.hide(); }},
    };
    for (const Case& c : cases) {
        auto d = created();
        auto a = place<TestEntry>(d->drawingArea(), 10, 150, 100, 20);
        auto b = place<TestEntry>(d->drawingArea(), 10, 100, 100, 20);
        // A second window with a field of its own gives the focus somewhere to go, so that coming
        // back to the first one can be tried.
        auto other = created();
        auto o = place<TestEntry>(other->drawingArea(), 10, 100, 100, 20);
        d->Show();
        other->Show();
        drain();
        int closes = 0;
        // The veto refuses, so the key pressed below can ask for the close again and again without
        // ending the dialog. Each count proves that the key reached the dialog.
        d->SetQueryClose(counting(closes, false));
        // The key field of a record just saved: it had the focus, and the save disabled it.
        d->SetFocus(b);
        drain();
        c.takeAway(*b);
        // Without an argument the dialog chooses the control itself. It remembers b, but b can no
        // longer take the keys, so the focus goes to a.
        d->SetFocus();
        drain();
        EXPECT_EQ(focus(), host::ObjectRef(a)) << c.name;
        // Back from another window.
        d->SetFocus(b);
        // This time the field is taken away before the queue is worked off and before the other
        // window gets the focus. The choice between b and a falls when the frame is activated
        // again.
        c.takeAway(*b);
        other->SetFocus(o);
        drain();
        host::activateFrame(d);
        drain();
        EXPECT_EQ(focus(), host::ObjectRef(a)) << c.name;
        press(0x90073);
        EXPECT_EQ(closes, 1) << c.name;
        // With no field left to take it, the window keeps the focus and its keys.
        a->disable();
        // In the "hidden" round b is now both hidden and disabled, which is why enable() and
        // show() are both needed later to give it back.
        b->disable();
        other->SetFocus(o);
        drain();
        host::activateFrame(d);
        drain();
        EXPECT_EQ(focus(), host::ObjectRef(d)) << c.name;
        press(0x90073);
        EXPECT_EQ(closes, 2) << c.name;
        // The field given back keeps its place as the one to return to.
        b->enable();
        b->show();
        other->SetFocus(o);
        drain();
        host::activateFrame(d);
        drain();
        // Field a is still disabled at this point, so b is the only entry that can take the focus.
        EXPECT_EQ(focus(), host::ObjectRef(b)) << c.name;
        // The refusing veto refers to `closes`, which ends with this round. It is replaced by one
        // that agrees and refers to nothing before the dialogs are destroyed.
        d->SetQueryClose(host::Block([](const host::Args&) { return host::Value(true); }));
        d->Destroy();
        other->Destroy();
    }
}

// ---------------------------------------------------------------- clipboard commands

TEST_F(RulesTest, CutAndPasteChangeOnlyAFieldThatTakesKeysAndCopyReadsAnyField) {
    struct Case {
        const char* name;
        void (*state)(host::Sle&);
        // For the enabled field, pasting over the marked "Alt" gives "Neu"; cutting then leaves ""
        // and puts "Neu" on the clipboard. A field that takes no keys keeps "Alt" both times, and
        // the clipboard keeps the "Clip" placed there before the cut.
        const char *afterPaste, *afterCut, *cutOnClipboard;
    } cases[] = {
        {"enabled", [](host::Sle&) {}, "Neu", "", "Neu"},
        {"disabled", [](host::Sle& f) { f.disable(); }, "Alt", "Alt", "Clip"},
        {"hidden", [](host::Sle& f) { f.hide(); }, "Alt", "Alt", "Clip"},
    };
    auto clipboard = [](const char* text) {
        auto backend = host::clipboardBackend();
        backend->open();
        backend->setText(text);
        backend->close();
    };
    auto onClipboard = [] {
        auto backend = host::clipboardBackend();
        backend->open();
        // A clipboard without text reads as an empty string, so the comparison fails with a
        // readable difference.
        std::string text = backend->text().value_or("");
        backend->close();
        return text;
    };
    for (const Case& c : cases) {
        auto d = created();
        auto field = place<host::Sle>(d->drawingArea(), 10, 150, 100, 20);
        field->setText("Alt");
        d->Show();
        drain();
        d->SetFocus(field);
        drain();
        // The field loses its keys only after it has had the focus. The commands name no control,
        // so they have to find the field through the dialog.
        c.state(*field);
        clipboard("Neu");
        // The end of the mark lies one past the last letter, counted from 1: 1 to 4 marks the
        // three letters of "Alt", 1 to 6 the five of "Kopie".
        field->setMarked(1, 4);
        d->PasteMarked();
        drain();
        EXPECT_EQ(field->text(), c.afterPaste) << c.name;
        // Another text than before, so that a refused cut, which leaves "Clip", can be told from
        // one that was carried out, which leaves "Neu".
        clipboard("Clip");
        field->setMarked(1, 4);
        d->CutMarked();
        drain();
        EXPECT_EQ(field->text(), c.afterCut) << c.name;
        EXPECT_EQ(onClipboard(), c.cutOnClipboard) << c.name;
        // Copying changes nothing in the field: it reads a disabled one too.
        field->setText("Kopie");
        field->setMarked(1, 6);
        d->CopyMarked();
        drain();
        EXPECT_EQ(onClipboard(), "Kopie") << c.name;
        EXPECT_EQ(field->text(), "Kopie") << c.name;
        d->Destroy();
    }
}

// ---------------------------------------------------------------- the end of a dialog

TEST_F(RulesTest, EndDialogOfADialogNotRunningModallyDestroysItAndStoresNoResult) {
    struct Case {
        const char* name;
        bool modal;
        host::Value result;
    } cases[] = {
        {"modeless with a result", false, 7},
        {"marked modal, not yet run", true, 7},
        {"modeless without a result", false, {}},
    };
    for (const Case& c : cases) {
        auto d = host::make<vkDialog>();
        d->EnableAutoScroll(false);
        if (c.modal)
            d->SetModal();
        d->Create(host::Value(), host::Value(), pair(20, 20), pair(200, 100));
        // Without a running loop there is nobody to hand the result to. The window is gone when
        // the call returns, with no drain() needed, and the later ShowModal() answers nil and not
        // 7.
        d->EndDialog(c.result);
        EXPECT_EQ(d->status(), 0) << c.name;
        EXPECT_TRUE(d->WantToClose()) << c.name;
        // Its run, had it one, would answer nothing.
        EXPECT_TRUE(d->ShowModal().isNil()) << c.name;
    }
}

TEST_F(RulesTest, AModalDialogGoneBeforeItsRunGivesTheWindowItDisabledBackItsInput) {
    struct Case {
        const char* name;
        // One way goes through the result and the close query, the other straight to the
        // destruction. Both have to undo what Create() did to the owner.
        void (*end)(vkDialog&);
    } cases[] = {
        {"ended", [](vkDialog& box) { box.EndDialog(5); }},
        {"destroyed", [](vkDialog& box) { box.Destroy(); }},
    };
    for (const Case& c : cases) {
        auto owner = created();
        auto field = place<TestEntry>(owner->drawingArea(), 10, 10, 100, 20);
        owner->Show();
        drain();
        ASSERT_EQ(focus(), host::ObjectRef(field)) << c.name;
        auto box = host::make<vkDialog>();
        box->SetModal();
        box->EnableAutoScroll(false);
        box->Create(host::Value(), host::Value(), pair(20, 20), pair(200, 100));
        // Create() of the modal box already disables the owner, before any run has begun. The
        // release therefore cannot depend on ShowModal() coming to its end.
        ASSERT_FALSE(owner->isEnabled()) << c.name;
        c.end(*box);
        drain();
        EXPECT_EQ(box->status(), 0) << c.name;
        EXPECT_TRUE(owner->isEnabled()) << c.name;
        // An enabled owner is not enough; the key shows that its field has the keyboard again as
        // well.
        press('k');
        EXPECT_EQ(field->text, "k") << c.name;
        owner->Destroy();
    }
}

TEST_F(RulesTest, AVetoKeepsTheDialogOpenAndIsNotAskedAgainOnceTheCloseWasAccepted) {
    auto d = created();
    int asked = 0;
    d->SetQueryClose(counting(asked, false));
    // The veto refuses, so the dialog keeps its window, and its wish to close is not recorded
    // either. A later attempt starts afresh.
    d->EndDialog(5);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(d->status(), 1);
    EXPECT_FALSE(d->WantToClose());

    // A modal run ended twice: the veto agrees once, the later result wins.
    auto box = host::make<vkDialog>();
    box->SetModal();
    box->EnableAutoScroll(false);
    box->Create(host::Value(), host::Value(), pair(20, 20), pair(200, 100));
    int boxAsked = 0;
    box->SetQueryClose(counting(boxAsked, true));
    host::test::setIdleHook([&] {
        // The hook takes itself out first, so the three calls below are made once and not at each
        // idle moment of the loop.
        host::test::setIdleHook({});
        box->EndDialog(1);
        box->EndDialog(2);
        // An end without a result leaves the stored one alone. The run answers 2: the second call
        // replaced the 1, and this one does not replace the 2 by nil.
        box->EndDialog();
        // Ending the run queues nothing, so the waiting loop gets an event to make it look at its
        // state again.
        host::PostAppEvent(host::event::kUser + 99, {}, {}, box);
    });
    EXPECT_EQ(box->ShowModal().number(), 2);
    // Three ends, one question: once the veto has agreed, the later calls go past it.
    EXPECT_EQ(boxAsked, 1);
    EXPECT_EQ(box->status(), 0);
    d->Destroy();
}

TEST_F(RulesTest, TheModalStateSwitchesTheFrameOptionsOnlyForModal) {
    auto d = host::make<vkDialog>();
    // The options are set against what the modal state demands, so that each switch shows. State 1
    // leaves them as they are, and nil does not even change the state.
    d->minButton(true);
    d->maxButton(true);
    d->sysMenu(false);
    d->setModalState(1);
    EXPECT_EQ(d->getModalState(), 1);
    EXPECT_TRUE(d->minButton());
    EXPECT_FALSE(d->sysMenu());
    EXPECT_TRUE(d->taskList());
    d->setModalState(host::Value());
    EXPECT_EQ(d->getModalState(), 1);
    d->setModalState(2);
    EXPECT_EQ(d->getModalState(), 2);
    EXPECT_FALSE(d->minButton());
    EXPECT_FALSE(d->maxButton());
    EXPECT_TRUE(d->sysMenu());
    EXPECT_FALSE(d->taskList());
    // The qualified call reads the state kept by the base class, which must not fall behind the
    // one the dialog answers.
    EXPECT_EQ(d->host::Dialog::getModalState(), 2);
}

// ---------------------------------------------------------------- the window's recorded geometry

TEST_F(RulesTest, TheRecordedGeometryIsTakenAtCreateAndAnsweredAsACopy) {
    auto d = created();
    // Taken before the window is moved and resized; the later comparisons are with these lists and
    // not with the window.
    N winPos = numbers(d->OriginalWinPos()), winSize = numbers(d->OriginalWinSize());
    N drawPos = numbers(d->OriginalDrawPos()), drawSize = numbers(d->OriginalDrawSize());
    EXPECT_EQ(winSize, N({300, 200}));
    EXPECT_EQ(drawSize, N({d->drawingArea()->currentSize().width, d->drawingArea()->currentSize().height}));
    // Moving and resizing the window leaves them.
    d->setPos({50, 60});
    d->setSize({400, 300});
    EXPECT_EQ(numbers(d->OriginalWinPos()), winPos);
    EXPECT_EQ(numbers(d->OriginalWinSize()), winSize);
    EXPECT_EQ(numbers(d->OriginalDrawPos()), drawPos);
    EXPECT_EQ(numbers(d->OriginalDrawSize()), drawSize);
    // A wrong argument changes nothing; an array replaces the value, and the answer is a copy.
    for (const host::Value& wrong : {host::Value(5), host::Value("800"), host::Value()})
        EXPECT_EQ(numbers(d->OriginalWinSize(wrong)), winSize);
    // Unlike the options of the dialog, this property answers the new value when it is set: 800,
    // 600 and not the former 300, 200.
    host::Value answer = d->OriginalWinSize(pair(800, 600));
    EXPECT_EQ(numbers(answer), N({800, 600}));
    (*answer.array())[0] = 1;
    // The 1 written into the answer's array must not show up here, or a caller could change the
    // record without meaning to.
    EXPECT_EQ(numbers(d->OriginalWinSize()), N({800, 600}));
    d->Destroy();
    // The record belongs to the dialog object and not to its window, so it can still be read after
    // Destroy().
    EXPECT_EQ(numbers(d->OriginalWinSize()), N({800, 600}));
}

// ---------------------------------------------------------------- tab stops

TEST_F(RulesTest, TheTabStopQueriesWrapAroundAndStartOverForAStranger) {
    auto d = created();
    auto a = place<TestEntry>(d->drawingArea(), 10, 150, 100, 20);
    auto b = place<TestEntry>(d->drawingArea(), 10, 120, 100, 20);
    auto c = place<TestEntry>(d->drawingArea(), 10, 90, 100, 20);
    auto empty = created();
    d->Show();
    drain();
    // The stranger sits in a dialog that is never shown. That dialog's tab order stays empty
    // although it has a child, which the last four checks rely on.
    auto stranger = place<TestEntry>(empty->drawingArea(), 10, 10, 100, 20);
    host::ObjectRef A = a, B = b, C = c, S = stranger;
    EXPECT_EQ(d->GetFirstTabstop(), A);
    EXPECT_EQ(d->GetLastTabstop(), C);
    EXPECT_EQ(d->GetNextTabstop(A), B);
    EXPECT_EQ(d->GetNextTabstop(C), A);
    EXPECT_EQ(d->GetPreviousTabstop(A), C);
    EXPECT_EQ(d->GetPreviousTabstop(B), A);
    EXPECT_EQ(d->GetNextTabstop(S), A);
    // For a control outside the order both directions answer the first stop; going back does not
    // start from the last one.
    EXPECT_EQ(d->GetPreviousTabstop(S), A);
    // An empty reference is not treated as a stranger: it gives an empty reference and not the
    // first stop.
    EXPECT_FALSE(d->GetNextTabstop({}));
    EXPECT_FALSE(d->GetPreviousTabstop({}));
    // An empty order: the control itself; first and last nothing.
    EXPECT_EQ(empty->GetNextTabstop(S), S);
    EXPECT_EQ(empty->GetPreviousTabstop(S), S);
    EXPECT_FALSE(empty->GetFirstTabstop());
    EXPECT_FALSE(empty->GetLastTabstop());
}

// ---------------------------------------------------------------- application mode

TEST_F(RulesTest, TheApplicationModeIsSetOnceToAnApplicationAndNeverBack) {
    auto d = host::make<vkDialog>();
    // Remembered before the mode changes, because mode 2 must leave the border alone while mode 1,
    // further down, sets it to 4.
    int border = d->border();
    EXPECT_EQ(d->AppMode(2), 0);
    EXPECT_EQ(d->AppMode(), 2);
    EXPECT_FALSE(d->EnableAutoScroll());
    EXPECT_TRUE(d->taskList());
    EXPECT_EQ(d->border(), border);
    auto mdi = host::make<vkDialog>();
    // Once the mode is 3, the loop below offers it 0, a number past the range, a text and a
    // fraction. None is rounded or converted, and each call answers 3.
    mdi->AppMode(3);
    for (const host::Value& wrong : {host::Value(0), host::Value(4), host::Value("3"), host::Value(2.5)})
        EXPECT_EQ(mdi->AppMode(wrong), 3);
    EXPECT_EQ(mdi->AppMode(), 3);
    auto dlgApp = host::make<vkDialog>();
    dlgApp->AppMode(1);
    EXPECT_EQ(dlgApp->border(), 4);
    auto linked = host::make<vkDialog>();
    linked->DialogApp({});
    EXPECT_EQ(linked->AppMode(), 0);
}

TEST_F(RulesTest, TheQuitQuestionClosesAnApplicationWindowOnlyOnYes) {
    std::vector<std::string> asked;
    int answer = 7;
    // The callable refers to `answer` and `asked`, so assigning `answer` later changes the next
    // reply without installing it again. It is taken out at the end of the case, before those
    // locals go.
    SetDialogConfirm([&](const std::string& text, const std::string& title, int style, int icon) {
        asked.push_back(title + "|" + std::to_string(style) + "|" + std::to_string(icon));
        (void)text;
        return answer;
    });
    auto plain = created();
    // A dialog that is no application window answers itself and asks nothing; the empty list below
    // confirms it for AppClose() too.
    host::Value self = plain->AppQueryClose();
    EXPECT_EQ(self.object(), host::ObjectRef(plain));
    EXPECT_EQ(plain->AppClose().object(), host::ObjectRef(plain));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(plain->status(), 1);

    auto app = created();
    app->AppMode(2);
    EXPECT_FALSE(app->AppQueryClose().logical());
    ASSERT_EQ(asked.size(), 1u);
    // Compared from the first separator on, so the wording of the title is left open and only the
    // style and the icon are fixed.
    EXPECT_EQ(asked[0].substr(asked[0].find('|')), "|4|32");
    EXPECT_FALSE(app->WantToClose());
    EXPECT_EQ(app->status(), 1);
    answer = 6;
    // The query does the closing itself: with the reply 6 the window is gone without AppClose() or
    // drain(), while the reply 7 left it standing.
    EXPECT_TRUE(app->AppQueryClose().logical());
    EXPECT_TRUE(app->WantToClose());
    EXPECT_EQ(app->status(), 0);
    SetDialogConfirm({});
    plain->Destroy();
}

}  // namespace
