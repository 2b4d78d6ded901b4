#pragma once
// Drives the library's modal boxes from inside their own loops: each time a box's loop would wait
// on an empty queue, the next step of the test runs (a key, a click, a look at the box).

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "library/application/vkConfirmBox.h"
#include "library/base/messages.h"
#include "library/controls/vkPushButton.h"
#include "platform/gui/dialog.h"
#include "platform/gui/input.h"
#include "tests/library/dialogs/form_fixture.h"

class BoxTest : public DialogTest {
protected:
    std::deque<std::function<void()>> steps;

    BoxTest() {
        SETLANGUAGE(4);
        host::test::setIdleHook([this] { idle(); });
    }
    ~BoxTest() override {
        host::test::setIdleHook({});
        // A window a case made stays on the desktop otherwise, with the focus or with callables
        // that hold the case's locals, for the cases after it.
        for (const auto& top : host::AppDesktop()->childList())
            top->destroy();
        drain();
        SETLANGUAGE(1);
    }

    // The box the steps work on; the confirmation box unless a test says otherwise.
    virtual std::shared_ptr<host::Dialog> openBox() { return ConfirmBoxWindow(); }

public:
    void idle() {
        auto box = openBox();
        if (!box)
            return;
        if (steps.empty()) {
            ADD_FAILURE() << "the box is still open after the last step";
            host::input::close(box);
            return;
        }
        auto step = std::move(steps.front());
        steps.pop_front();
        step();
    }

protected:
    void keys(const std::vector<int>& codes) {
        for (int code : codes)
            steps.push_back([code] { host::input::key(code); });
    }
    void then(std::function<void()> step) { steps.push_back(std::move(step)); }

public:
    // The push buttons of the open confirmation box, left to right.
    static std::vector<std::shared_ptr<vkPushButton>> boxButtons() {
        std::vector<std::shared_ptr<vkPushButton>> out;
        if (auto box = ConfirmBoxWindow())
            for (const auto& child : box->drawingArea()->childList())
                if (auto button = std::dynamic_pointer_cast<vkPushButton>(child))
                    out.push_back(button);
        return out;
    }
};
