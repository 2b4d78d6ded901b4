#pragma once
// Stand-ins of the library's edit controls for the dialog scenarios: an entry that follows the
// edit-control protocol, and a test fixture that holds the host lock and a manual clock.

#include <gtest/gtest.h>

#include <string>

#include "library/dialogs/app_functions.h"
#include "library/dialogs/edit_protocol.h"
#include "library/dialogs/message_table.h"
#include "library/dialogs/vkDialog.h"
#include "library/dialogs/vkEdit.h"
#include "library/dialogs/vkParent.h"
#include "library/dialogs/vkTooltip.h"
#include "platform/core/clock.h"
#include "platform/events/event_queue.h"
#include "platform/gui/data_binding.h"
#include "platform/gui/focus.h"
#include "platform/gui/input.h"
#include "platform/gui/push_button.h"
#include "platform/gui/static.h"
#include "platform/threads/host_lock.h"
#include "platform/threads/settle.h"
#include "platform/threads/thread.h"

// An entry field: takes typed characters, reports each edit to its dialog, validates against a rule.
class TestEntry : public host::Window,
                  public vkParent,
                  public vkEdit,
                  public vkTooltip,
                  public ChangeTracked,
                  public Validatable,
                  public Requirable,
                  public HideQuery,
                  public Showable {
public:
    std::string text;
    bool changed = false;
    bool required = false;
    bool valid = true;
    int validations = 0;

    TestEntry() { tabStop(true); }

    const host::Class& classObject() const override {
        static const host::Class kClass("TestEntry",
                                        {&host::dataBindingClass(), &VKPARENT(), &VKEDIT(), &VKTOOLTIP()});
        return kClass;
    }
    bool Changed() override { return changed; }
    bool Validate(bool) override {
        ++validations;
        return valid;
    }
    bool SetRequired(std::optional<bool> on) override {
        bool previous = required;
        if (on)
            required = *on;
        return previous;
    }
    bool IsHidden() override { return false; }
    void Show() override { show(); }
    void Hide(const host::Value& = {}) override { hide(); }
    void Undo() {
        text.clear();
        changed = false;
    }

protected:
    bool useKey(int key) override {
        if (key < 32 || key > 255)
            return false;
        text += char(key);
        changed = true;
        if (auto* dialog = dynamic_cast<vkDialog*>(GetParent().get()); dialog && lNotify)
            dialog->SetChangeState(1, false, host::Value(shared_from_this()));
        return true;
    }
};

// Places a window under a parent at a position and size, and creates it.
template <class T>
std::shared_ptr<T> place(const std::shared_ptr<host::Window>& parent, double x, double y, double w,
                         double h) {
    auto window = host::make<T>();
    window->init(parent, {}, {x, y}, {w, h});
    window->create();
    if (auto* link = dynamic_cast<vkParent*>(window.get()))
        link->ParentCreate(host::Value(std::static_pointer_cast<host::Object>(parent)));
    return window;
}

inline std::shared_ptr<host::Static> label(const std::shared_ptr<host::Window>& parent, const char* caption,
                                           double x, double y) {
    auto s = host::make<host::Static>();
    s->type(host::kStaticText);
    s->setCaption(caption);
    s->init(parent, {}, {x, y}, {60, 20});
    s->create();
    return s;
}

class DialogTest : public ::testing::Test {
protected:
    host::HostLockGuard lock;
    std::shared_ptr<host::ManualClock> clock = host::clock::installManual(host::Date{2460000}, 9);

    ~DialogTest() override {
        drain();
        host::clock::install(nullptr);
    }

    // Runs the queue until it is empty and every started thread waits.
    static void drain() { host::test::settle(); }

    static void press(int key) {
        host::input::key(key);
        drain();
    }

    static host::ObjectRef focus() { return host::SetAppFocus(); }
};
