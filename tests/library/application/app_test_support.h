#pragma once
// A fixture for the application windows: the GUI thread's host lock, a manual clock, a 1000 x 800
// desktop, the library's real bars, and the close question answered by a script.

#include <gtest/gtest.h>

#include <vector>

#include "library/application/vkApp.h"
#include "library/application/vkDlgApp.h"
#include "library/bars/dialog_bars.h"
#include "library/dialogs/app_functions.h"
#include "library/dialogs/vkDialog.h"
#include "platform/core/clock.h"
#include "platform/gui/desktop.h"
#include "platform/gui/focus.h"
#include "platform/gui/input.h"
#include "platform/threads/host_lock.h"
#include "platform/threads/settle.h"

class AppTest : public ::testing::Test {
protected:
    host::HostLockGuard lock;
    std::shared_ptr<host::Window> appWindowBefore = host::SetAppWindow();
    std::shared_ptr<host::ManualClock> clock = host::clock::installManual(host::Date{2460000}, 9);
    DialogBars previousBars = InstallDialogBars();
    // Answers of the close question in turn (6 yes, 7 no); the questions asked are counted.
    std::vector<int> answers;
    int questions = 0;
    ConfirmFunction previousConfirm =
        SetDialogConfirm([this](const std::string&, const std::string&, int, int) {
            int answer = questions < int(answers.size()) ? answers[questions] : 7;
            ++questions;
            return answer;
        });

    AppTest() { host::test::setDesktopSize({1000, 800}); }

    ~AppTest() override {
        drain();
        // The application window of a test ends with it: its dispatch thread would otherwise run
        // on, and the process could not end.
        if (auto app = std::dynamic_pointer_cast<vkApp>(GETAPP()))
            app->AppClose();
        CLOSEDLGAPP();
        // A closed application window stays the application object: the loop of a later test would
        // take it for one that asked to close and return at once.
        __RESETAPP();
        // A dialog application's placeholder that no dialog took over is still the window system's
        // application window, which a later test's program would take for its own.
        host::SetAppWindow(appWindowBefore);
        SetDialogConfirm(previousConfirm);
        SetDialogBars(previousBars);
        host::test::setDesktopSize({1024, 768});
        // Closing the windows queues paints and focus changes: the next test, of whatever fixture,
        // must find the queue as this one found it.
        drain();
        host::clock::install(nullptr);
    }

    static void drain() { host::test::settle(); }

    // A modeless child window of the application, created (and so placed by the application).
    static std::shared_ptr<vkDialog> child(double w = 300, double h = 200) {
        auto d =
            host::make<vkDialog>(host::Value(), host::Value(), host::Value(), host::Value::array({w, h}));
        d->Create();
        d->Show();
        return d;
    }
};

inline std::vector<double> xy(const host::Value& v) {
    std::vector<double> out;
    if (v.isArray())
        for (const host::Value& e : *v.array())
            out.push_back(e.number());
    return out;
}

inline std::vector<double> xy(host::PointF p) {
    return {p.x, p.y};
}

inline std::vector<double> xy(host::SizeF s) {
    return {s.width, s.height};
}
