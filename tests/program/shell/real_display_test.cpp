// The real program on a real X server (the display tests' Xvfb), driven by real input through
// xdotool, with what X shows compared with the window model's own render of the same moment.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "data_dir_fixture.h"
#include "expected_files.h"
#include "program/services/tables.h"
#include "tests/display/driver/display_session.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/sys/scratch_dir.h"
#include "tests/program/program_under_x.h"

namespace vorovoz {
namespace {

class RealDisplayTest : public ::testing::Test {
protected:
    std::filesystem::path previousDir = std::filesystem::current_path();
    testing_files::ScratchDir scratch{"vorovoz-x"};
    std::string dir = scratch.path();

    void SetUp() override {
        if (auto missing = display_test::missingTools(); !missing.empty())
            GTEST_SKIP() << "missing: " << missing;
        std::filesystem::create_directory(data());
        std::ofstream(dir + "/VOROVOZ.INI", std::ios::binary) << "[DATA]\r\nDBF=./data\r\n";
        // The program reads its settings file from the directory it starts in.
        std::filesystem::current_path(dir);
    }
    void TearDown() override { std::filesystem::current_path(previousDir); }

    std::string data() const { return dir + "/data"; }

    std::map<std::string, long long> stamps() const {
        std::map<std::string, long long> out;
        for (const auto& e : std::filesystem::directory_iterator(data()))
            if (!host::db::test::keptLog(e.path().string()))
                out[e.path().filename().string()] = e.last_write_time().time_since_epoch().count();
        return out;
    }

    // Ends the program as a user does: the tool bar's end button, then yes in the question.
    static int endByToolBar(display_test::Program& p) {
        EXPECT_TRUE(p.click("tool 1010", 5, 5));
        auto s = p.waitUntil([](const display_test::State& s) { return s["modal"] == "Beenden"; });
        EXPECT_EQ(s["modal"], "Beenden") << s.line;
        return confirmUntilExit(p);
    }
};

TEST_F(RealDisplayTest, TheFirstStartMakesTheDataModelShowsTheMainWindowAndEndsOnRequest) {
    {
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_TRUE(p.ready());
        EXPECT_EQ(p.ask("idle"), "idle");
        EXPECT_EQ(p.ask("names"), "23");
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();

        // 0.9 of the 1280 x 1024 screen, centred; every part shows something, not a blank area.
        display_test::ScreenRect main = p.where("main");
        EXPECT_EQ(std::vector<int>({main.x, main.y, main.width, main.height}),
                  std::vector<int>({64, 51, 1152, 922}));
        const std::pair<const char*, int> parts[] = {{"main", 500},     {"menubar", 10},   {"toolbar", 100},
                                                     {"tool 3002", 10}, {"statusbar", 10}, {"splash", 20}};
        for (auto [part, least] : parts)
            EXPECT_GE(std::atoi(p.ask(std::string("colours ") + part).c_str()), least) << part;

        // The menu opens with F10 and with a click on its prompt; Esc closes it.
        p.key({"F10"});
        EXPECT_EQ(p.askUntil("menus", "1 ~Datei"), "1 ~Datei");
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        p.key({"Escape"});
        EXPECT_EQ(p.askUntil("menus", "0"), "0");
        ASSERT_TRUE(p.click("menubar", 60, 8));
        EXPECT_EQ(p.askUntil("menus", "1 ~Fenster"), "1 ~Fenster");
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        p.key({"Escape"});
        EXPECT_EQ(p.askUntil("menus", "0"), "0");

        // A tool-bar button runs its action: the about box, which Enter closes.
        ASSERT_TRUE(p.click("tool 3002", 5, 5));
        auto s = p.waitUntil([](const display_test::State& s) { return s["modal"] == "Info"; });
        EXPECT_EQ(s["modal"], "Info") << s.line;
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        p.key({"Return"});
        s = p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); });
        EXPECT_EQ(s["tops"], "Quorvant V. 1.1") << s.line;

        // The end asks first; Esc keeps the program running.
        ASSERT_TRUE(p.click("tool 1010", 5, 5));
        s = p.waitUntil([](const display_test::State& s) { return s["modal"] == "Beenden"; });
        EXPECT_EQ(s["modal"], "Beenden") << s.line;
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        p.key({"Escape"});
        s = p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); });
        EXPECT_EQ(p.ask("idle"), "idle");
        EXPECT_EQ(endByToolBar(p), 0);
    }
    std::string d = describeDirectory(data());
    expectDataModel(d);
    EXPECT_EQ(linesStartingWith(d, "row "), std::vector<std::string>{"row ANFRNR.DBF 0"});

    // A second start on the same directory makes nothing. It ends with the test (SIGKILL) once
    // its main loop runs, when no table is open.
    auto before = stamps();
    // The tables and indexes, the start lock file, and the engine's record of the files of each
    // table the start wrote (NAME.DBF-state).
    ASSERT_EQ(before.size(), 35u);
    display_test::Program again({VOROVOZ_PROBED});
    ASSERT_TRUE(again.ready());
    EXPECT_EQ(again.ask("idle"), "idle");
    EXPECT_EQ(again.ask("names"), "23");
    EXPECT_EQ(stamps(), before);
}

// The end leaves windows to the exit handlers (queued events still hold some), while the status
// bar's clock goes on ticking on a thread of its own: the probe ends with status 3 when the exit
// handlers start without the host lock, under which alone the clock takes its steps.
TEST_F(RealDisplayTest, TheExitHandlersRunWhileTheClockCannotTakeAStep) {
    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    EXPECT_EQ(p.ask("names"), "23");
    EXPECT_EQ(endByToolBar(p), 0);
}

// A test asks for the state many times at once while "Beenden" stands, as a wait that polls on a busy
// machine can: each question is answered about a settled moment, and they are answered one after the
// other, none put back behind the others again and again, which kept the box's loop busy until each
// had turned its bound. The box still ends the program.
TEST_F(RealDisplayTest, ManyStateQuestionsAtOnceWhileABoxStandsAreAnsweredWithoutTurningInTheQueue) {
    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    ASSERT_EQ(p.ask("names"), "23");
    ASSERT_TRUE(p.click("tool 1010", 5, 5));
    ASSERT_EQ(p.waitUntil([](const display_test::State& s) { return s["modal"] == "Beenden"; })["modal"],
              "Beenden");
    const long before = std::stol(p.ask("requeues"));
    constexpr int kQuestions = 100;
    std::string questions;
    for (int i = 0; i < kQuestions; ++i)
        questions += "many" + std::to_string(i) + " state\n";
    const int command = ::open((p.probeDirectory() + "/command").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(command, 0);
    EXPECT_EQ(::write(command, questions.data(), questions.size()), ssize_t(questions.size()));
    ::close(command);
    // Asked after them, answered after them; their answers the driver passes over.
    EXPECT_EQ(p.state()["modal"], "Beenden");
    const long turned = std::stol(p.ask("requeues")) - before;
    EXPECT_LT(turned, kQuestions) << "the questions turned in the queue " << turned << " times";
    EXPECT_EQ(confirmUntilExit(p), 0);
}

// While "Beenden" ends the program, threads it leaves running still post to its event queue: the
// end signals' watcher at a shutdown's SIGTERM, the probe's reader at a test's question. Each post
// that comes while the process returns from main must find a queue that is whole: the program ends
// with status 0, never by a signal after its tables' last closes. Each run keeps posting through the
// whole end, so that some posts fall among the static objects' end.
TEST_F(RealDisplayTest, PostsWhileTheProgramEndsLeaveItsEndWhole) {
    struct Case {
        const char* name;
        bool bySignal;  // SIGTERM, else the probe's state question
    };
    for (const Case& c : {Case{"state questions", false}, Case{"SIGTERM", true}}) {
        for (int run = 0; run < 6; ++run) {
            SCOPED_TRACE(std::string(c.name) + ", run " + std::to_string(run));
            display_test::Program p({VOROVOZ_PROBED});
            ASSERT_TRUE(p.ready());
            ASSERT_EQ(p.ask("names"), "23");
            ASSERT_TRUE(p.click("tool 1010", 5, 5));
            ASSERT_EQ(p.waitUntil([](const display_test::State& s) { return s["modal"] == "Beenden"; })["modal"],
                      "Beenden");
            const int pidFd = int(::syscall(SYS_pidfd_open, p.pid(), 0));
            ASSERT_GE(pidFd, 0);
            const std::string probe = p.probeDirectory();
            std::atomic<bool> ended{false};
            // The driver's own questions are answered before the poster reads answers away.
            p.key({"Return"});
            std::thread poster([&] {
                const int command = ::open((probe + "/command").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                const int reply = ::open((probe + "/reply").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                const std::string line = "0 state\n";
                char drained[4096];
                // A question goes as soon as the last is answered, as a test's wait asks; once the
                // answers stop for a while (the program ends), one goes at every pace.
                long unanswered = 0;
                int pacesSinceAnswer = 0;
                while (!ended) {
                    if (c.bySignal)
                        ::syscall(SYS_pidfd_send_signal, pidFd, SIGTERM, nullptr, 0);
                    else if ((unanswered == 0 || pacesSinceAnswer > 100) &&
                             ::write(command, line.data(), line.size()) > 0)
                        ++unanswered;
                    for (ssize_t n; (n = ::read(reply, drained, sizeof drained)) > 0; pacesSinceAnswer = 0)
                        unanswered -= std::count(drained, drained + n, '\n');
                    // A pace, not a wait for anything: posts come as often as a busy test asks.
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                    ++pacesSinceAnswer;
                }
                ::close(command);
                ::close(reply);
            });
            pollfd gone{pidFd, POLLIN, 0};
            ::poll(&gone, 1, int(display_test::faultBound().count()));
            ended = true;
            poster.join();
            ::close(pidFd);
            EXPECT_EQ(p.waitExit(), 0);
        }
    }
}

TEST_F(RealDisplayTest, TwoProgramsStartingTogetherOnAnEmptyDirectoryMakeEachFileOnce) {
    {
        // Both windows lie on one spot; the programs end with the test (SIGKILL) once both are up,
        // when no table is open any more.
        display_test::Program first({VOROVOZ_PROBED});
        display_test::Program second({VOROVOZ_PROBED});
        ASSERT_TRUE(first.ready());
        ASSERT_TRUE(second.ready());
        EXPECT_EQ(first.ask("idle"), "idle");
        EXPECT_EQ(second.ask("idle"), "idle");
        EXPECT_EQ(first.ask("names"), "23");
        EXPECT_EQ(second.ask("names"), "23");
    }

    std::string d = describeDirectory(data());
    expectDataModel(d);
    EXPECT_EQ(linesStartingWith(d, "row "), std::vector<std::string>{"row ANFRNR.DBF 0"});
    // Every index agrees with its table.
    host::HostLockGuard lock;
    host::settings::setDefaultPath(data() + "/");
    for (const TableDefinition& table : programTables()) {
        ASSERT_TRUE(host::db::open(table.file)) << table.file;
        for (const IndexDefinition& index : table.indexes)
            EXPECT_TRUE(host::db::area().addIndex(index.file)) << index.file;
        EXPECT_EQ(host::db::area().checkOrders(), "") << table.file;
        host::db::close();
    }
    host::settings::reset();
}

// A data directory that is missing ends the program after its box; a damaged table is reported once
// and the program goes on with the others (ended here by the user).
TEST_F(RealDisplayTest, AMissingDataDirectoryEndsTheProgramAndADamagedTableIsReportedOnce) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::vector<std::string> files;  // the data directory afterwards
        bool ends;
    };
    const Case cases[] = {
        {"missing directory", [&] { std::filesystem::remove_all(data()); }, {}, true},
        // The missing tables are made first, under the start lock; the damaged table is left as it
        // is, and its indexes are not built.
        {"damaged table with a missing index",
         [&] { std::ofstream(data() + "/LIEF.DBF", std::ios::binary) << "no table"; },
         {"ANFRNR.DBF",         "ANFRNR.DBF-state",   "ANGEBOT.DBF",  "ANGEBOT.DBF-state", "ANGEBOT1.NTX",
          "ANGEBOT2.NTX",       "ANGEBOT3.NTX",       "ANGEBOT4.NTX", "ANGEBOT5.NTX",      "ANGEBOT6.NTX",
          "LGRP11.NTX",         "LGRP12.NTX",         "LGRP21.NTX",   "LGRP22.NTX",        "LIEF.DBF",
          "LIEFGRP1.DBF",       "LIEFGRP1.DBF-state", "LIEFGRP2.DBF", "LIEFGRP2.DBF-state", "USER.DBF",
          "USER.DBF-state",     "USER1.NTX",          "VOROVOZ.DBF",  "VOROVOZ.DBF-state", "VOROVOZ.LCK",
          "VOROVOZ1.NTX",       "VOROVOZ2.NTX",       "VOROVOZ3.NTX", "VOROVOZ4.NTX",      "VOROVOZ5.NTX"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_TRUE(p.ready());
        auto s = p.waitUntil([](const display_test::State& s) { return s["modal"] == "Fehler"; });
        ASSERT_EQ(s["modal"], "Fehler") << s.line;
        if (c.ends) {
            EXPECT_EQ(confirmUntilExit(p), 1);
        } else {
            EXPECT_NE(p.ask("boxtext").find("Das Programm arbeitet weiter"), std::string::npos);
            p.key({"Return"});
            // No second box for the same table: the main window is the program's again.
            p.waitUntil([](const display_test::State& t) { return t["modal"].empty(); });
            EXPECT_EQ(p.state()["modal"], "");
            std::string menus;
            for (int attempt = 0; attempt < 3 && menus != "1 ~Datei"; ++attempt) {
                p.key({"F10"});
                menus = p.askUntil("menus", "1 ~Datei");
            }
            ASSERT_EQ(menus, "1 ~Datei");
            p.key({"e"});
            p.waitUntil([](const display_test::State& t) { return t["modal"] == "Beenden"; });
            EXPECT_EQ(confirmUntilExit(p), 0);
        }
        std::vector<std::string> files;
        if (std::filesystem::exists(data()))
            for (const auto& e : std::filesystem::directory_iterator(data()))
                if (!host::db::test::keptLog(e.path().string()))
                    files.push_back(e.path().filename().string());
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, c.files);
        if (std::filesystem::exists(data() + "/LIEF.DBF")) {
            std::ifstream in(data() + "/LIEF.DBF", std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "no table");
        }
        std::filesystem::create_directory(data());
    }
}

}  // namespace
}  // namespace vorovoz
