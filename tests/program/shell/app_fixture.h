#pragma once
// The program's main window on a test desktop: the application test fixture of the library (host
// lock, manual clock, 1000 x 800 desktop, real bars, scripted close question), run in a temporary
// directory that holds the settings file and the data directory, with boxes answered by a script.

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>

#include "library/application/vkApp.h"
#include "platform/core/settings.h"
#include "platform/db/database.h"
#include "platform/events/event_queue.h"
#include "platform/gui/message_box_window.h"
#include "program/shell/startup.h"
#include "tests/library/application/app_test_support.h"
#include "tests/platform/sys/scratch_dir.h"

class ProgramTest : public AppTest {
protected:
    std::filesystem::path previousDir = std::filesystem::current_path();
    testing_files::ScratchDir scratch{"vorovoz-app"};
    std::string dir = scratch.path();
    std::vector<host::BoxRequest> boxes;
    std::deque<int> boxAnswers;
    host::BoxAnswerer previousAnswerer = host::setBoxAnswerer([this](const host::BoxRequest& r) {
        boxes.push_back(r);
        int answer = boxAnswers.empty() ? 1 : boxAnswers.front();
        if (!boxAnswers.empty())
            boxAnswers.pop_front();
        return answer;
    });
    // Steps run when a modal loop would wait (an about box is open): each runs once, in turn.
    std::deque<std::function<void()>> idleSteps;

    ProgramTest() {
        host::settings::reset();
        std::filesystem::create_directory(dir + "/DATA");
        std::filesystem::current_path(dir);
        host::test::setIdleHook([this] {
            if (idleSteps.empty())
                return;
            auto step = std::move(idleSteps.front());
            idleSteps.pop_front();
            step();
        });
    }
    ~ProgramTest() override {
        host::test::setIdleHook({});
        host::setBoxAnswerer(previousAnswerer);
        host::db::closeAll();
        host::settings::reset();
        std::filesystem::current_path(previousDir);
    }

    // Writes VOROVOZ.INI with these lines (CR LF ends each, as the settings dialog writes them).
    void writeIni(const std::vector<std::string>& lines) {
        std::ofstream out(dir + "/VOROVOZ.INI", std::ios::binary);
        for (const std::string& line : lines)
            out << line << "\r\n";
    }

    // The two set-up hooks, as the host runs them.
    std::shared_ptr<vkApp> startWindow() {
        vorovoz::DBESYS();
        vorovoz::APPSYS();
        drain();
        return std::dynamic_pointer_cast<vkApp>(GETAPP());
    }
};
