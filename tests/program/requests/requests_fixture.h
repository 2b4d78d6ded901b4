#pragma once
// A record-window world for the tests: a fresh data directory (also the current directory, where
// VOROVOZ.INI is looked for) with every table and index made by CHECKINDEX, the deleted filter on,
// a manual clock, the library's real bars and boxes, an application window with the status items
// "TextMsg" and the message line, and every message box answered by a script and recorded.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "library/application/app_services.h"
#include "library/application/vkApp.h"
#include "library/bars/dialog_bars.h"
#include "library/bars/vkMenu.h"
#include "library/bars/vkStatusBar.h"
#include "library/bars/vkTbButton.h"
#include "library/bars/vkTextItem.h"
#include "library/bars/vkToolBar.h"
#include "library/base/messages.h"
#include "library/data/table_open.h"
#include "library/dialogs/app_functions.h"
#include "library/dialogs/app_switches.h"
#include "platform/core/clock.h"
#include "platform/core/dates.h"
#include "platform/core/error.h"
#include "platform/core/literal.h"
#include "platform/core/settings.h"
#include "platform/core/text.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/ntx_format.h"
#include "platform/events/event_queue.h"
#include "platform/gui/desktop.h"
#include "platform/gui/focus.h"
#include "platform/gui/input.h"
#include "platform/gui/message_box_window.h"
#include "platform/threads/host_lock.h"
#include "platform/threads/settle.h"
#include "program/forms/record_window.h"
#include "program/services/action_registry.h"
#include "program/services/tables.h"
#include "program/shell/check_index.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/sys/scratch_dir.h"
#include "tests/program/index_rewritten_in_place.h"

namespace requests_test {

class RecordWindowTest : public ::testing::Test {
protected:
    host::HostLockGuard lock;
    std::shared_ptr<host::ManualClock> clock = host::clock::installManual(host::makeDate(2024, 3, 1), 9);
    DialogBars previousBars = InstallDialogBars();
    // A table's open that fails shows the library's box, which the cases count, whichever case ran
    // before in the process: one with the program's own error handler switches the open's errors to
    // the handler, and the handler this fixture installs tells nobody.
    bool previousOpenErrorsToHandler = DbOpenErrorsToHandler(false);
    static constexpr const char* kSharedDirVariable = "VOROVOZ_TEST_SHARED_DIR";
    // A directory of its own, unless a worker process works in its parent's.
    std::optional<testing_files::ScratchDir> scratch;
    std::string dir;
    bool ownDir = true;
    std::filesystem::path previousDir = std::filesystem::current_path();
    std::shared_ptr<vkApp> app;
    std::shared_ptr<vkStatusBar> statusBar;
    std::shared_ptr<vkTextItem> sortCaption;
    // Boxes asked, as "title|text"; answers in turn (the 1-based button), else the first button.
    std::vector<std::string> boxes;
    std::deque<int> answers;
    // Errors the engine offered to the error handler, which lets each fail.
    std::vector<std::string> errors;

    RecordWindowTest() {
        host::settings::reset();
        // A worker process of a multi-station test works in the directory its parent made.
        if (const char* shared = std::getenv(kSharedDirVariable)) {
            dir = shared;
            ownDir = false;
        } else {
            dir = scratch.emplace("vorovoz-requests").path();
        }
        std::filesystem::current_path(dir);
        host::settings::setDefaultPath(dir + "/");
        host::settings::setDeleted(true);
        host::settings::setCentury(false);
        host::settings::setEpoch(1960);
        SETLANGUAGE(4);
        InstallAppServices();
        // Typing overwrites, whichever test ran first in the process.
        SETINSERTMODE();
        SETINSERTMODE(false);
        host::setErrorHandler([this](const host::Error& e) {
            errors.push_back(e.description);
            return false;
        });
        host::setBoxAnswerer([this](const host::BoxRequest& box) {
            boxes.push_back(box.title + "|" + box.text);
            if (answers.empty())
                return 1;
            int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        host::db::select(1);
        if (ownDir) {
            writeIni({"[OPTIONS]", "CLOSE=OFF"});
            vorovoz::CHECKINDEX();
        }
        host::test::setDesktopSize({1200, 900});
        app = INITMDIAPP(host::Value::array({0, 0}), host::Value::array({1200, 900}));
        statusBar = std::dynamic_pointer_cast<vkStatusBar>(app->CreateStatusbar());
        sortCaption = host::make<vkTextItem>(host::Value(statusBar), 200);
        sortCaption->SymName("TextMsg");
        statusBar->AddItem(host::Value(sortCaption));
        app->Create();
        app->Show();
        host::test::settle();
    }

    ~RecordWindowTest() override {
        host::test::settle();
        app->AppClose();
        host::test::settle();
        host::setBoxAnswerer({});
        host::setErrorHandler({});
        host::setNoticeHandler({});
        DbOpenErrorsToHandler(previousOpenErrorsToHandler);
        host::db::closeAll();
        host::db::select(1);
        SetDialogBars(previousBars);
        host::test::setDesktopSize({1024, 768});
        host::clock::install(nullptr);
        std::filesystem::current_path(previousDir);
        host::settings::reset();
        SETLANGUAGE(1);
    }

    void writeIni(const std::vector<std::string>& lines) {
        std::ofstream out(dir + "/VOROVOZ.INI", std::ios::binary);
        for (const std::string& line : lines)
            out << line << "\r\n";
    }

    // Appends a record with these field values to a table, through a work area of its own.
    // Opens the table in a free work area with every index file of it, as a record window does, and
    // selects it: a write without them would leave them behind the table.
    static void openIndexed(const std::string& table) {
        host::db::selectFree();
        ASSERT_TRUE(host::db::open(table));
        for (const vorovoz::IndexDefinition& index :
             vorovoz::programTable(table.substr(0, table.find('.'))).indexes)
            ASSERT_TRUE(host::db::area().addIndex(index.file));
    }

    void addRecord(const std::string& table, const std::vector<std::pair<std::string, host::Value>>& fields) {
        int before = host::db::selected();
        ASSERT_NO_FATAL_FAILURE(openIndexed(table));
        int number = host::db::selected();
        host::db::WorkArea& area = host::db::area();
        ASSERT_TRUE(area.appendBlank());
        for (const auto& [field, value] : fields)
            ASSERT_TRUE(area.fieldPut(field, value)) << field;
        area.commit();
        host::db::close(number);
        host::db::select(before);
    }

    // The records of a table as the file holds them: each record's fields "NAME=value" for the
    // fields asked, trimmed.
    std::vector<std::string> records(const std::string& table, const std::vector<std::string>& fields) {
        int before = host::db::selected();
        host::db::selectFree();
        EXPECT_TRUE(host::db::open(table));
        int number = host::db::selected();
        host::db::WorkArea& area = host::db::area();
        std::vector<std::string> out;
        for (area.goTop(); !area.eof(); area.skip()) {
            std::string row;
            for (const std::string& f : fields) {
                host::Value v = area.fieldGet(f);
                std::string text = v.isText()     ? host::text::trimRight(v.text())
                                   : v.isNumber() ? std::to_string(long(v.number()))
                                   : v.isDate()   ? host::dtos(v.date())
                                                  : "?";
                row += (row.empty() ? "" : " ") + f + "=" + text;
            }
            out.push_back(row);
        }
        host::db::close(number);
        host::db::select(before);
        return out;
    }

    int counter() {
        auto rows = records("ANFRNR.DBF", {"ANFRNR"});
        return rows.size() == 1 ? std::stoi(rows[0].substr(7)) : -1;
    }

    // The record window in front: the last child dialog of the application's drawing area.
    template <class W>
    std::shared_ptr<W> frontWindow() {
        std::shared_ptr<W> found;
        for (const auto& child : app->drawingArea()->childList())
            if (auto w = std::dynamic_pointer_cast<W>(child); w && w->status() == 1)
                found = w;
        return found;
    }

    // The open modal dialog of class T, on the desktop or in the main window.
    template <class T>
    std::shared_ptr<T> shownDialog() const {
        for (const auto& parent :
             {host::AppDesktop(), std::static_pointer_cast<host::Window>(app->drawingArea())})
            for (const auto& child : parent->childList())
                if (auto d = std::dynamic_pointer_cast<T>(child); d && d->status() == 1 && d->isShowing())
                    return d;
        return nullptr;
    }

    // Runs `start`, which opens a modal dialog of class D, with the steps done one per idle moment of
    // its loop; checks that every step ran and that the dialog ended by itself after the last.
    template <class D>
    void withDialogSteps(std::vector<std::function<void(D&)>> steps, const std::function<void()>& start) {
        std::size_t next = 0;
        bool endedByTest = false;
        host::test::setIdleHook([&] {
            auto dialog = shownDialog<D>();
            if (!dialog)
                return;
            // A step that queues nothing brings no further idle moment: the next step follows at once.
            while (next < steps.size()) {
                steps[next++](*dialog);
                if (host::NextAppEvent())
                    return;
            }
            // Every step ran and the dialog is still open: end it, so the test fails rather than hangs.
            endedByTest = true;
            dialog->EndDialog();
        });
        start();
        host::test::setIdleHook({});
        EXPECT_EQ(next, steps.size()) << "the dialog ended before every step ran";
        EXPECT_FALSE(endedByTest) << "the dialog did not end after the last step";
    }

    // Runs the opener action and answers the record window it brought to the front.
    template <class W>
    std::shared_ptr<W> openWindow(const char* opener) {
        vorovoz::runAction(opener);
        host::test::settle();
        auto w = frontWindow<W>();
        EXPECT_TRUE(w);
        return w;
    }

    static void type(const std::shared_ptr<host::Window>& control, const std::string& text) {
        host::SetAppFocus(control);
        host::test::settle();
        for (char c : text)
            host::input::key(static_cast<unsigned char>(c));
        host::test::settle();
    }

    // The status bar's message line, without the blank it is shown with.
    std::string statusMessage() const { return host::text::trimLeft(statusBar->CurrentMessage().text()); }

    static void key(int code) {
        host::input::key(code);
        host::test::settle();
    }

    // "on"/"off" for each command id, menu and tool bar alike (an id on neither is left out).
    static std::string commands(vorovoz::RecordWindow& w, std::initializer_list<int> ids) {
        auto menu = std::dynamic_pointer_cast<vkMenu>(w.Menu());
        auto bar = std::dynamic_pointer_cast<vkToolBar>(w.Toolbar());
        std::string out;
        for (int id : ids) {
            std::string state;
            if (menu && menu->getItem(id).isArray())
                state += menu->isItemEnabled(id) ? "m+" : "m-";
            for (const host::Value& row : *bar->aTbButton)
                if ((*row.array())[0] == host::Value(id))
                    if (auto b = (*row.array())[1].objectAs<host::Window>())
                        state += b->isEnabled() ? "t+" : "t-";
            out += (out.empty() ? "" : " ") + std::to_string(id) + ":" + state;
        }
        return out;
    }

    // Another program's copy of a file, and its repair of the first index of `table`, built aside or
    // written in place (index_rewritten_in_place.h).
    static void copyAsAnotherProgram(const std::string& from, const std::string& to) {
        index_tool::copyAsAnotherProgram(from, to);
    }
    static void buildFirstIndexAside(const std::string& dir, const std::string& table, std::string& built) {
        index_tool::buildFirstIndexAside(dir, table, built);
    }
    static void rewriteFirstIndexInPlace(const std::string& dir, const std::string& table) {
        index_tool::rewriteFirstIndexInPlace(dir, table);
    }
};

}  // namespace requests_test
