// The database-engine hook and the main procedure: run-time settings, switches from the settings
// file, the data directory, the tables made before the main loop, and the loop's end.

#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "app_fixture.h"
#include "library/bars/vkProgressItem.h"
#include "library/bars/vkStatusBar.h"
#include "library/base/tones.h"
#include "library/dialogs/app_switches.h"
#include "library/base/messages.h"
#include "platform/core/dates.h"
#include "platform/core/literal.h"
#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/sys/files.h"
#include "platform/sys/message_box.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/program/refused_settings_files.h"

namespace {

class MainProcedureTest : public ProgramTest {
protected:
    // Runs the main procedure on the window of startWindow; the first close question is answered
    // yes, so the loop ends at the close event posted before it runs.
    std::shared_ptr<vkApp> runMain() {
        auto app = startWindow();
        answers.assign(size_t(questions) + 1, 6);
        host::PostAppEvent(host::event::kClose, {}, {}, app);
        vorovoz::MAIN();
        return app;
    }
    ~MainProcedureTest() override { host::db::setFailingEngines({}); }
};

TEST_F(MainProcedureTest, TheEngineHookSetsTheDateFormatAndReportsAnEngineThatFailsByName) {
    struct Case {
        std::vector<std::string> failing;
        bool century;
        std::vector<std::string> alerts;
        const char* format;
    };
    const Case cases[] = {
        {{}, false, {}, "dd.mm.yy"},
        {{}, true, {}, "dd.mm.yyyy"},
        {{"NTXDBE"},
         false,
         {"Database-Engine NTXDBE nicht geladen", "DBFNTX Database-Engine;konnte nicht erzeugt werden"},
         "dd.mm.yy"},
        {{"DBFDBE"},
         false,
         {"Database-Engine DBFDBE nicht geladen", "DBFNTX Database-Engine;konnte nicht erzeugt werden"},
         "dd.mm.yy"},
        {{"DBFNTX"}, false, {"DBFNTX Database-Engine;konnte nicht erzeugt werden"}, "dd.mm.yy"},
    };
    for (const Case& c : cases) {
        host::db::setFailingEngines(c.failing);
        host::settings::setCentury(c.century);
        boxes.clear();
        vorovoz::DBESYS();
        std::vector<std::string> alerts;
        for (const host::BoxRequest& b : boxes) {
            alerts.push_back(b.text);
            EXPECT_EQ(b.buttons, std::vector<std::string>{"OK"});
        }
        EXPECT_EQ(alerts, c.alerts);
        EXPECT_EQ(host::settings::dateFormat(), c.format);
    }
}

TEST_F(MainProcedureTest, TheMainProcedureSetsTheRuntimeMakesTheTablesAndEndsWithTheLoop) {
    auto app = startWindow();
    // The progress item as the loop finds it when the close question comes, before the window goes.
    auto bar = std::dynamic_pointer_cast<vkStatusBar>(app->Statusbar());
    ASSERT_TRUE(bar);
    auto progress = std::dynamic_pointer_cast<vkProgressItem>(bar->GetItem("ProgressBar"));
    ASSERT_TRUE(progress);
    ASSERT_EQ(progress->SquareCount(), 0);
    std::optional<bool> runningAtTheLoop;
    ConfirmFunction yes = SetDialogConfirm([&](const std::string&, const std::string&, int, int) {
        runningAtTheLoop = progress->Running();
        ++questions;
        return 6;
    });
    host::PostAppEvent(host::event::kClose, {}, {}, app);
    vorovoz::MAIN();
    SetDialogConfirm(yes);
    EXPECT_TRUE(app->WantToClose());
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(host::settings::dateFormat(), "dd.mm.yy");
    EXPECT_EQ(host::settings::epoch(), 1960);
    EXPECT_TRUE(host::settings::deleted());
    EXPECT_FALSE(host::settings::cancelKey());
    EXPECT_EQ(host::settings::defaultPath(), "./data/");
    EXPECT_TRUE(ENABLEMESSAGEBEEP());
    EXPECT_TRUE(ENABLETOOLTIP());
    // Two-digit years: 59 is 2059, 60 is 1960.
    EXPECT_EQ(host::dtos(host::textToDate("01.02.59")), "20590201");
    EXPECT_EQ(host::dtos(host::textToDate("01.02.60")), "19600201");
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir + "/DATA"))
        files += e.is_regular_file() && !e.path().string().ends_with("-state") &&
                 !host::db::test::keptLog(e.path().string());
    EXPECT_EQ(files, 28);  // the tables and indexes, and the start lock file, beside the engine's records
    // The progress item ran for the check (only a start lays out its blocks) and had stopped by the
    // time the loop ran.
    EXPECT_GT(progress->SquareCount(), 0);
    EXPECT_EQ(runningAtTheLoop, std::optional<bool>(false));
}

TEST_F(MainProcedureTest, OnlyTheExactTextOnSwitchesBeepAndTooltipsOn) {
    struct Case {
        std::vector<std::string> ini;
        bool beep, tooltip;
    };
    const Case cases[] = {
        {{"[OPTIONS]", "SOUND=OFF", "TOOLTIP=OFF"}, false, false},
        {{"[OPTIONS]", "SOUND=on", "TOOLTIP=ON"}, false, true},
        {{"[OPTIONS]", "SOUND=ON   ", "TOOLTIP=yes"}, true, false},
        {{"[options]", "SOUND=", "TOOLTIP=42"}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini[1]);
        writeIni(c.ini);
        auto app = runMain();
        EXPECT_EQ(ENABLEMESSAGEBEEP(), c.beep);
        EXPECT_EQ(ENABLETOOLTIP(), c.tooltip);
    }
}

TEST_F(MainProcedureTest, TheDataDirectoryGetsOneSeparatorAndAnEmptyEntryTheDefault) {
    std::filesystem::create_directories(dir + "/other/place");
    struct Case {
        const char* entry;
        const char* path;
        const char* holds;  // the directory that gets the tables
    };
    const Case cases[] = {
        {"DBF=other", "other/", "other"},
        {"DBF=other/place/", "other/place/", "other/place"},
        {"DBF=other\\place", "other\\place/", "other/place"},
        {"DBF=", "./data/", "DATA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        writeIni({"[DATA]", c.entry});
        runMain();
        EXPECT_EQ(host::settings::defaultPath(), c.path);
        EXPECT_TRUE(std::filesystem::exists(dir + "/" + c.holds + "/VOROVOZ.DBF"));
        host::db::closeAll();
    }
}


// A folder mirrored through a file system in user space (bindfs, as installed for the tests), for as
// long as the mirror lives; empty where no mirror could be made (no root, no FUSE device, no bindfs).
class UserSpaceMirror {
public:
    UserSpaceMirror(const std::string& folder, const std::string& mirror) : mirror_(mirror) {
        std::filesystem::create_directories(mirror);
        if (::geteuid() != 0 || ::access("/dev/fuse", R_OK | W_OK) != 0)
            return;
        std::string program = "bindfs";
        char* argv[] = {program.data(), const_cast<char*>(folder.c_str()), const_cast<char*>(mirror.c_str()),
                        nullptr};
        pid_t pid = 0;
        int status = 0;
        if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ) == 0 &&
            ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            mounted_ = true;
    }
    ~UserSpaceMirror() {
        if (mounted_)
            ::umount2(mirror_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    std::string mirror_;
    bool mounted_ = false;
};

// Stations that reach the data folder through a mirror in user space and one that reaches it
// directly never see each other's locks: the start says so, and goes on (a station alone there is
// safe). The folder reached directly gets no such word.
TEST_F(MainProcedureTest, AStartOnAFolderMirroredInUserSpaceWarnsThatItsLocksStayOnThatMountAndGoesOn) {
    UserSpaceMirror mirror(dir + "/DATA", dir + "/MIRROR");
    if (!mirror.mounted())
        GTEST_SKIP() << "no mirror in user space could be made: it needs root, /dev/fuse and bindfs "
                        "(scripts/install-deps.sh installs it)";
    struct Case {
        const char* entry;
        bool warned;
    };
    const Case cases[] = {{"DBF=DATA", false}, {"DBF=MIRROR", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        writeIni({"[DATA]", c.entry});
        boxes.clear();
        runMain();
        std::vector<std::string> warnings;
        for (const host::BoxRequest& b : boxes)
            if (b.text.find("FUSE") != std::string::npos)
                warnings.push_back(b.text);
        EXPECT_EQ(warnings.size(), c.warned ? 1u : 0u);
        if (c.warned && !warnings.empty()) {
            EXPECT_NE(warnings[0].find("nur zwischen Stationen, die es "), std::string::npos) << warnings[0];
        }
        EXPECT_TRUE(std::filesystem::exists(dir + "/DATA/VOROVOZ.DBF")) << "the start did not go on";
        host::db::closeAll();
    }
}

}  // namespace

// A settings file the program refuses (too large, marked to run as its owner, reached along a folder
// others may change): the start tells once, in German, which file and why, runs on the defaults and
// writes nothing.
TEST_F(MainProcedureTest, ASettingsFileRefusedAtTheStartIsNamedInGermanAndLeftAsItWas) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void()> lay;
        std::string reason;
    };
    const Case cases[] = {
        {"larger than 1 MB",
         [&] {
             writeIni({"[DATA]", "DBF=/srv/einkauf/daten", "[OPTIONS]", "SOUND=OFF"});
             std::ofstream(dir + "/VOROVOZ.INI", std::ios::binary | std::ios::app) << std::string(1 << 20, ' ');
         },
         refused_settings::kLargerThanASettingsFile},
        {"marked to run as its owner",
         [&] {
             writeIni({"[DATA]", "DBF=/srv/einkauf/daten", "[OPTIONS]", "SOUND=OFF"});
             fs::permissions(dir + "/VOROVOZ.INI", fs::perms::set_uid | fs::perms::set_gid, fs::perm_options::add);
         },
         refused_settings::kMarkedAsAProgram},
        {"reached through a folder anyone may change",
         [&] {
             refused_settings::layLinkAlongAnOpenFolder(
                 dir, "[DATA]\r\nDBF=/srv/einkauf/daten\r\n[OPTIONS]\r\nSOUND=OFF\r\n");
         },
         refused_settings::kReachedAlongAnOpenFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SETLANGUAGE(1);
        c.lay();
        auto fingerprint = [&] { return refused_settings::fingerprintOf(dir + "/VOROVOZ.INI"); };
        const auto before = fingerprint();
        host::MessageBoxRecorder told;
        auto app = runMain();
        // One box, though every setting of the start reads the file.
        ASSERT_EQ(told.boxes().size(), 1u);
        EXPECT_EQ(told.boxes()[0].text, "Kann Datei nicht öffnen! <"_cp + dir + "/VOROVOZ.INI>\n" + c.reason);
        EXPECT_EQ(told.boxes()[0].title, "Fehler");
        EXPECT_TRUE(ENABLEMESSAGEBEEP());  // the default, not the file's OFF
        EXPECT_TRUE(fs::exists(dir + "/DATA/LIEF.DBF"));
        EXPECT_EQ(fingerprint(), before);
        fs::remove(dir + "/VOROVOZ.INI");
    }
}
