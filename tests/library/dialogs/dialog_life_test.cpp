// Modal runs, change state rounds and the destruction of a dialog with its children.

#include <stdexcept>
#include <utility>

#include "library/controls/vkPushButton.h"
#include "platform/events/event_codes.h"
#include "platform/events/key_codes.h"
#include "platform/gui/input.h"
#include "platform/gui/input_state.h"
#include "tests/library/dialogs/form_fixture.h"

namespace {

// Ending a dialog from a hook queues nothing by itself; the waiting loop needs one event to look again.
void nudge(const std::shared_ptr<vkDialog>& d) {
    host::PostAppEvent(host::event::kUser + 99, {}, {}, d);
}

std::shared_ptr<vkDialog> modeless(double w = 300, double h = 200) {
    auto d = host::make<vkDialog>();
    d->EnableAutoScroll(false);
    d->Create(host::Value(), host::Value(), host::Value::array({20, 20}), host::Value::array({w, h}));
    return d;
}

class LifeTest : public DialogTest {
protected:
    ~LifeTest() override {
        host::test::setIdleHook({});
        // An owner left standing keeps the keyboard callable that notes into the case's local.
        for (const auto& top : host::AppDesktop()->childList())
            top->destroy();
    }

    // A modeless window with an entry, shown, that notes in `passedOn` the keys that reached it and
    // that nothing in it used: the window a modal dialog's keys go to after it.
    static std::shared_ptr<vkDialog> shownOwner(std::vector<int>& passedOn) {
        auto owner = modeless();
        place<TestEntry>(owner->drawingArea(), 10, 10, 100, 20);
        owner->XKeyboard(host::Block([&passedOn](const host::Args& a) {
            passedOn.push_back(int(host::arg(a, 0).number()));
            return host::Value();
        }));
        owner->Show();
        drain();
        return owner;
    }
};

TEST_F(LifeTest, ModalDialogReturnsItsResultAndGivesTheOwnerBackItsFocus) {
    auto owner = modeless();
    auto field = place<TestEntry>(owner->drawingArea(), 10, 10, 100, 20);
    owner->Show();
    drain();
    ASSERT_EQ(focus(), host::ObjectRef(field));

    auto box = host::make<vkDialog>();
    box->SetModal();
    box->EnableAutoScroll(false);
    box->Create(host::Value(), host::Value(), host::Value::array({10, 10}), host::Value::array({200, 100}));
    EXPECT_FALSE(owner->isEnabled());
    auto boxField = place<TestEntry>(box->drawingArea(), 10, 10, 100, 20);
    bool seenInside = false;
    host::test::setIdleHook([&] {
        seenInside = focus() == host::ObjectRef(boxField) && box->getModalState() == 2;
        box->EndDialog(7);
        nudge(box);
    });
    host::Value result = box->ShowModal();
    EXPECT_TRUE(seenInside);
    EXPECT_EQ(result.number(), 7);
    EXPECT_EQ(box->status(), 0);
    EXPECT_TRUE(owner->isEnabled());
    EXPECT_EQ(focus(), host::ObjectRef(field));
}

// A key typed as a modal box closes reaches the window that opened it: the display hands it over
// while the events the box's end left waiting are handled, before the focus is given back.
TEST_F(LifeTest, AKeyTypedAsTheModalDialogClosesReachesTheWindowThatOpenedIt) {
    std::vector<int> passedOn;
    auto owner = shownOwner(passedOn);

    auto box = host::make<vkDialog>();
    box->SetModal();
    box->EnableAutoScroll(false);
    box->Create(host::Value(), host::Value(), host::Value::array({10, 10}), host::Value::array({200, 100}));
    place<TestEntry>(box->drawingArea(), 10, 10, 100, 20);
    // The first event ends the run; the key comes with the one it leaves waiting.
    struct Typist : host::EventTarget {
        bool typed = false;
        bool again = true;
        void handleEvent(int, const host::Value&, const host::Value&) override {
            if (std::exchange(again, false)) {
                host::PostAppEvent(host::event::kUser + 1, {}, {}, std::static_pointer_cast<host::EventTarget>(shared_from_this()));
                return;
            }
            host::input::key(host::key::f(10));
            typed = true;
        }
    };
    auto typist = host::make<Typist>();
    host::test::setIdleHook([&] {
        box->EndDialog(1);
        host::PostAppEvent(host::event::kUser + 1, {}, {}, typist);
    });
    box->ShowModal();
    drain();
    ASSERT_TRUE(typist->typed);
    EXPECT_EQ(passedOn, std::vector<int>{host::key::f(10)});
}

// Keys typed together with the Return on the modal dialog's button that ends it, all queued before
// the dialog's loop takes the Return: they reach the window that opened the dialog, in their order.
// They went to the button, whose activation waited behind them, and were lost with the dialog.
TEST_F(LifeTest, KeysTypedWithTheReturnThatEndsTheModalDialogReachTheWindowThatOpenedIt) {
    std::vector<int> passedOn;
    auto owner = shownOwner(passedOn);

    auto box = host::make<vkDialog>();
    box->SetModal();
    box->EnableAutoScroll(false);
    box->Create(host::Value(), host::Value(), host::Value::array({10, 10}), host::Value::array({200, 100}));
    auto ok = host::make<vkPushButton>(host::Value(box->drawingArea()), host::Value(),
                                       host::Value::array({10, 10}), host::Value::array({80, 24}));
    ok->Activate(host::Value(host::Block([&](const host::Args&) {
        box->EndDialog(3);
        return host::Value();
    })));
    ok->Create();
    bool typed = false;
    host::test::setIdleHook([&] {
        if (std::exchange(typed, true))
            return;
        for (int key : {int(host::key::kEnter), host::key::f(10), host::key::f(11)})
            host::input::key(key);
    });
    EXPECT_EQ(box->ShowModal().number(), 3);
    drain();
    ASSERT_TRUE(typed);
    EXPECT_EQ(passedOn, (std::vector<int>{host::key::f(10), host::key::f(11)}));
}

// Letters typed on a modal dialog before a click on its title bar's close button, taken in together:
// they were typed at the dialog and go to its field before the close, not to the window that opened
// it once the dialog has gone.
TEST_F(LifeTest, LettersTypedBeforeTheCloseClickStayWithTheModalDialog) {
    std::vector<int> passedOn;
    auto owner = shownOwner(passedOn);
    auto ownerField = std::dynamic_pointer_cast<TestEntry>(owner->drawingArea()->childList().front());
    ASSERT_TRUE(ownerField);

    auto box = host::make<vkDialog>();
    box->SetModal();
    box->EnableAutoScroll(false);
    box->Create(host::Value(), host::Value(), host::Value::array({10, 10}), host::Value::array({200, 100}));
    auto boxField = place<TestEntry>(box->drawingArea(), 10, 10, 100, 20);
    bool typed = false;
    host::test::setIdleHook([&] {
        if (std::exchange(typed, true))
            return;
        host::input::key('x');
        host::input::key('y');
        host::input::close(box);
    });
    box->ShowModal();
    drain();
    ASSERT_TRUE(typed);
    EXPECT_EQ(boxField->text, "xy");
    EXPECT_EQ(ownerField->text, "");
    EXPECT_FALSE(ownerField->changed);
    EXPECT_EQ(passedOn, std::vector<int>{});
}

TEST_F(LifeTest, NestedModalDialogsEndFromTheInsideOut) {
    auto outer = host::make<vkDialog>();
    outer->SetModal();
    outer->EnableAutoScroll(false);
    outer->Create(host::Value(), host::Value(), host::Value::array({10, 10}), host::Value::array({300, 200}));
    place<TestEntry>(outer->drawingArea(), 10, 10, 100, 20);
    std::vector<std::string> trace;
    std::shared_ptr<vkDialog> inner;
    host::test::setIdleHook([&] {
        if (!inner) {
            inner = host::make<vkDialog>();
            inner->SetModal();
            inner->EnableAutoScroll(false);
            inner->Create(host::Value(), host::Value(), host::Value::array({10, 10}),
                          host::Value::array({200, 100}));
            trace.push_back(outer->isEnabled() ? "outer enabled" : "outer disabled");
            trace.push_back("inner " + std::to_string(int(inner->ShowModal().number())));
            trace.push_back(outer->isEnabled() ? "outer enabled" : "outer disabled");
            trace.push_back("outer modal " + std::to_string(outer->getModalState()));
            outer->EndDialog("done");
            nudge(outer);
        } else {
            inner->EndDialog(2);
            nudge(inner);
        }
    });
    host::Value result = outer->ShowModal();
    EXPECT_EQ(result.text(), "done");
    std::string joined;
    for (auto& t : trace)
        joined += t + "; ";
    EXPECT_EQ(joined, "outer disabled; inner 2; outer enabled; outer modal 2; ");
}

TEST_F(LifeTest, ModalLoopEndsWhenItsDialogIsDestroyedFromOutside) {
    auto parent = modeless();
    parent->Show();
    auto child = host::make<vkDialog>();
    child->SetModal();
    child->Create(host::Value(), host::Value(), host::Value::array({10, 10}), host::Value::array({200, 100}));
    parent->RegisterChildDialog(child);
    host::test::setIdleHook([&] {
        parent->Destroy();
        nudge(child);
    });
    child->ShowModal();
    EXPECT_EQ(child->status(), 0);
    EXPECT_FALSE(child->WantToClose());
}

// A handler that fails inside the modal run must not leave the rest of the application locked out.
TEST_F(LifeTest, AnErrorThrownInsideTheModalRunLeavesNoApplicationModalWindow) {
    struct Failing : host::EventTarget {
        void handleEvent(int, const host::Value&, const host::Value&) override {
            throw std::runtime_error("handler failed");
        }
    };
    auto box = host::make<vkDialog>();
    box->SetModal();
    box->EnableAutoScroll(false);
    box->Create(host::Value(), host::Value(), host::Value::array({10, 10}), host::Value::array({200, 100}));
    auto failing = host::make<Failing>();
    bool modalInside = false;
    host::test::setIdleHook([&] {
        modalInside = host::detail::modalWindow() == box;
        host::PostAppEvent(host::event::kUser + 1, {}, {}, failing);
    });
    EXPECT_THROW(box->ShowModal(), std::runtime_error);
    EXPECT_TRUE(modalInside);
    EXPECT_EQ(box->getModalState(), host::kModeless);
    EXPECT_EQ(host::detail::modalWindow(), nullptr);
}

TEST_F(LifeTest, ShowModalOnADialogThatWasNeverCreatedReturnsAtOnce) {
    auto never = host::make<vkDialog>();
    EXPECT_TRUE(never->ShowModal().isNil());
}

TEST_F(LifeTest, DestroyTakesDownEveryChildDialogOnceAndMarksTheDialog) {
    auto parent = modeless();
    std::vector<std::shared_ptr<vkDialog>> children;
    for (int i = 0; i < 3; ++i) {
        children.push_back(modeless(100, 80));
        parent->RegisterChildDialog(children.back());
    }
    EXPECT_EQ(children[1]->LifetimeParent(), host::ObjectRef(parent));
    auto field = place<TestEntry>(parent->drawingArea(), 10, 10, 100, 20);
    parent->Show();
    parent->Destroy();
    for (auto& child : children)
        EXPECT_EQ(child->status(), 0);
    EXPECT_TRUE(parent->GetChildDialogs().empty());
    EXPECT_TRUE(parent->IsDestroyed());
    EXPECT_EQ(field->status(), 0);
    // A destroyed dialog refuses the close query even when its veto would agree.
    int asked = 0;
    parent->SetQueryClose(host::Block([&](const host::Args&) {
        ++asked;
        return host::Value(true);
    }));
    parent->QueryClose();
    EXPECT_EQ(asked, 0);
    parent->Destroy();
}

TEST_F(LifeTest, ChangeStateRoundEditSaveUndoCallsTheStateCallable) {
    auto d = modeless();
    auto a = place<TestEntry>(d->drawingArea(), 10, 100, 100, 20);
    auto b = place<TestEntry>(d->drawingArea(), 10, 60, 100, 20);
    std::string calls;
    d->ChangeState(host::Block([&](const host::Args& args) {
        calls += std::to_string(int(host::arg(args, 1).number()));
        calls += host::arg(args, 2).isObject() ? "(ctrl) " : " ";
        return host::Value();
    }));
    d->Show();
    drain();
    EXPECT_EQ(calls, "0 ");  // the first show announces the state once
    press('x');
    press('y');
    EXPECT_EQ(calls, "0 2(ctrl) ");
    // Save: validate what changed, write, back to unchanged.
    host::ObjectRef failed;
    a->valid = false;
    EXPECT_FALSE(d->ValidateAll(&failed));
    EXPECT_EQ(failed, host::ObjectRef(a));
    EXPECT_EQ(b->validations, 0);
    a->valid = true;
    b->required = true;
    EXPECT_TRUE(d->ValidateAll(&failed));
    EXPECT_EQ(b->validations, 1);
    EXPECT_EQ(d->GetChangedCtrl().array()->size(), 1u);
    EXPECT_EQ(d->SetChangeState(0), 2);
    a->changed = false;
    // New record, edit, undo.
    d->SetChangeState(3);
    press('z');
    EXPECT_EQ(d->GetChangeState(), 4);
    a->Undo();
    d->SetChangeState(0);
    // Suspended requests change nothing.
    d->SuspendChangeState();
    d->SetChangeState(3);
    d->ResetChangeState();
    EXPECT_EQ(calls, "0 2(ctrl) 0 3 4(ctrl) 0 ");
}

TEST_F(LifeTest, ChangeStateTransitions) {
    auto d = modeless();
    struct Case {
        int from, request;
        bool force;
        int to;
        bool handler;
    } cases[] = {
        {2, 1, true, 2, false}, {0, 0, false, 0, false}, {0, 0, true, 0, true},  {5, 1, false, 5, false},
        {5, 0, false, 0, true}, {0, 7, false, 7, true},  {3, 1, false, 4, true}, {4, 1, true, 4, false},
    };
    for (const Case& c : cases) {
        d->ChangeState(host::Block([](const host::Args&) { return host::Value(); }));
        d->SetChangeState(c.from, true);
        int calls = 0;
        d->ChangeState(host::Block([&](const host::Args&) {
            ++calls;
            return host::Value();
        }));
        EXPECT_EQ(d->SetChangeState(c.request, c.force), c.from);
        EXPECT_EQ(d->GetChangeState(), c.to) << c.from << "+" << c.request;
        EXPECT_EQ(calls, c.handler ? 1 : 0) << c.from << "+" << c.request;
    }
}

}  // namespace
