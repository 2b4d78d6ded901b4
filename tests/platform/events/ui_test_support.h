/*
 * Provides the fixture and the recording windows that UI tests compare against. A Traced window
 * writes an entry into the fixture's Trace and then lets its base class handle the event; run()
 * dispatches what is queued and hands out the entries gathered since the last take. SetUp and
 * TearDown bracket this with a manual clock and the host lock, so a test body runs as the GUI
 * thread. Dialogs made by dialog() are remembered and destroyed by the fixture.
 */
#pragma once
// Shared by the event, window and display tests: a fixture that runs as the GUI thread (host lock
// held, manual clock, 1024 x 768 desktop) and windows that write the events they get into one
// trace, such as "focusLost(a) focusGained(b)".

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/dates.h"
#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/gui/desktop.h"
#include "platform/gui/dialog.h"
#include "platform/gui/focus.h"
#include "platform/gui/push_button.h"
#include "platform/gui/static.h"
#include "platform/threads/host_lock.h"
#include "platform/threads/settle.h"

namespace host::testing {

// Codes without a name here, such as those counted from event::kUser, appear as their decimal
// number.
inline std::string eventName(int code) {
    static const std::map<int, std::string> names = {
        {event::kKeyboard, "key"},
        {event::kLeftDown, "lbDown"},
        {event::kRightDown, "rbDown"},
        {event::kLeftUp, "lbUp"},
        {event::kRightUp, "rbUp"},
        {event::kLeftClick, "click"},
        {event::kLeftDoubleClick, "dblClick"},
        {event::kMotion, "motion"},
        {event::kActivate, "activate"},
        {event::kResize, "resize"},
        {event::kPaint, "paint"},
        {event::kFocusGained, "focusGained"},
        {event::kFocusLost, "focusLost"},
        {event::kDisplayFocusGained, "displayGained"},
        {event::kDisplayFocusLost, "displayLost"},
        {event::kClose, "close"},
    };
    auto it = names.find(code);
    return it == names.end() ? std::to_string(code) : it->second;
}

inline std::string valueText(const Value& v) {
    if (v.isNumber()) {
        double n = v.number();
        // Whole numbers are written without decimals, so 5 gives "5" while 2.5 gives "2.500000".
        // Values of other kinds than number, array or text give an empty string, which add() then
        // leaves out.
        return n == double(long(n)) ? std::to_string(long(n)) : std::to_string(n);
    }
    if (v.isArray()) {
        std::string s = "{";
        for (std::size_t i = 0; i < v.array()->size(); ++i)
            s += (i ? "," : "") + valueText((*v.array())[i]);
        return s + "}";
    }
    if (v.isText())
        return v.text();
    return "";
}

// One trace shared by the windows of a test. Paint and motion are left out unless asked for.
struct Trace {
    std::vector<std::string> entries;
    bool paints = false;
    void add(const std::string& who, int code, const Value& mp1, const Value& mp2) {
        if (code == event::kPaint && !paints)
            return;
        // A key 97 for window a becomes "key(a 97)"; with both values empty the entry is just
        // "activate(a)".
        std::string e = eventName(code) + "(" + who;
        std::string a = valueText(mp1), b = valueText(mp2);
        if (!a.empty() || !b.empty())
            e += " " + a + (b.empty() ? "" : " " + b);
        entries.push_back(e + ")");
    }
    std::string str() const {
        std::string s;
        for (auto& e : entries)
            s += (s.empty() ? "" : " ") + e;
        return s;
    }
    // Empties the trace as well, so that each check sees only what came after the one before.
    std::string take() {
        std::string s = str();
        entries.clear();
        return s;
    }
};

template <class Base>
class Traced : public Base {
public:
    Traced(std::string name, Trace* trace) : name_(std::move(name)), trace_(trace) {}
    void handleEvent(int code, const Value& mp1, const Value& mp2) override {
        // Recorded before the base class acts, so the entry stands ahead of whatever the handling
        // causes, and also when the base ignores the event.
        trace_->add(name_, code, mp1, mp2);
        Base::handleEvent(code, mp1, mp2);
    }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    // Not owned. The trace must outlive the window, including one that only queued events still
    // keep alive.
    Trace* trace_;
};

using TracedDialog = Traced<Dialog>;
using TracedStatic = Traced<Static>;
using TracedButton = Traced<PushButton>;
using TracedWindow = Traced<Window>;

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock::installManual(makeDate(2024, 3, 1), 8);
        // Held from here to TearDown. A test that needs another thread to run must wait through a
        // call that releases the lock.
        HostLock::lock();
        test::setDesktopSize({1024, 768});
        test::settle();
    }
    void TearDown() override {
        for (auto& w : windows_)
            w->destroy();
        windows_.clear();
        // Dispatches what the destroying left in the queue while the trace, the lock and the
        // manual clock are still in place.
        test::settle();
        HostLock::unlock();
        clock::install(nullptr);
    }

    // A created top-level dialog, destroyed at the end of the test.
    std::shared_ptr<TracedDialog> dialog(const std::string& name, PointF pos = {100, 100},
                                         SizeF size = {300, 200}, std::shared_ptr<Window> parent = {}) {
        auto d = make<TracedDialog>(name, &trace);
        d->init(parent, {}, pos, size);
        d->title(name);
        d->create();
        windows_.push_back(d);
        return d;
    }
    template <class T>
    std::shared_ptr<T> child(const std::string& name, const std::shared_ptr<Window>& parent, PointF pos,
                             SizeF size) {
        // T needs a constructor taking a name and a Trace pointer, as Traced has. The child is not
        // added to windows_; the caller holds the reference returned.
        auto w = make<T>(name, &trace);
        w->init(parent, {}, pos, size);
        w->create();
        return w;
    }
    // Dispatches everything queued, as the library's loop would; answers the trace.
    std::string run() {
        test::settle();
        return trace.take();
    }

    // Declared before windows_, so it is destroyed after the windows that point to it.
    Trace trace;
    std::vector<std::shared_ptr<Window>> windows_;
};

}  // namespace host::testing
