#pragma once
// Shared by the tests of the input parts: the UI fixture with an in-memory clipboard, the runtime
// insert mode put back after each test, and helpers that type as a user does.

#include <string>

#include "platform/core/literal.h"
#include "platform/core/settings.h"
#include "platform/events/key_codes.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/input.h"
#include "tests/platform/events/ui_test_support.h"

namespace host::testing {

// valueText with logicals as T and F.
inline std::string valueOf(const Value& v) {
    if (v.isLogical())
        return v.logical() ? "T" : "F";
    return valueText(v);
}

class PartTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        insertWas_ = settings::insertMode();
        settings::setInsertMode(true);
    }
    void TearDown() override {
        settings::setInsertMode(insertWas_);
        UiTest::TearDown();
    }
    // Types each byte of a code page 850 text as a key, then runs the queue (the trace stays).
    void type(const std::string& text) {
        for (unsigned char c : text)
            input::key(c);
        test::settle();
    }
    void press(int key) {
        input::key(key);
        test::settle();
    }
    template <class T>
    std::shared_ptr<T> part(const std::shared_ptr<Window>& parent, PointF pos, SizeF size) {
        auto w = make<T>();
        w->init(parent, {}, pos, size);
        w->create();
        return w;
    }

    ScopedMemoryClipboard clipboard;

private:
    bool insertWas_ = true;
};

}  // namespace host::testing
