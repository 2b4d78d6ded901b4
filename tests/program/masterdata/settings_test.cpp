// The settings dialog: the boxes as the file says, save enabled only after a change, the file
// written whole in the fixed order with the other sections kept, and cancel leaving everything.

#include <signal.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "library/base/tones.h"
#include "library/base/vkInifile.h"
#include "library/controls/vkCheckBox.h"
#include "library/dialogs/app_switches.h"
#include "platform/sys/message_box.h"
#include "program/masterdata/settings_dialog.h"
#include "program/services/action_registry.h"
#include "tests/program/refused_settings_files.h"
#include "tests/program/requests/requests_fixture.h"

namespace {

using host::Value;

class Settings : public requests_test::RecordWindowTest {
protected:
    bool beep = ENABLEMESSAGEBEEP();
    bool tooltips = ENABLETOOLTIP();
    void TearDown() override {
        host::test::setIdleHook({});
        ENABLEMESSAGEBEEP(Value(beep));
        ENABLETOOLTIP(tooltips);
    }

    std::shared_ptr<vorovoz::SYSTEM> dialog() const {
        for (const auto& child : host::AppDesktop()->childList())
            if (auto d = std::dynamic_pointer_cast<vorovoz::SYSTEM>(child); d && d->status() == 1)
                return d;
        return nullptr;
    }
    // Opens the dialog and runs the steps, one per idle moment of its loop.
    void run(std::vector<std::function<void(vorovoz::SYSTEM&)>> steps) {
        std::size_t next = 0;
        host::test::setIdleHook([&] {
            auto d = dialog();
            if (!d)
                return;
            if (next < steps.size())
                steps[next++](*d);
            else
                d->EndDialog();  // the steps did not end it: the test fails below rather than hangs
        });
        vorovoz::runAction("SYSTEMDLG");
        host::test::setIdleHook({});
        EXPECT_EQ(next, steps.size());
    }
    static bool checked(vorovoz::SYSTEM& d, const char* name) {
        return std::dynamic_pointer_cast<host::CheckBox>(d.control(name))->selection();
    }
    std::string ini() const {
        std::ifstream in(dir + "/VOROVOZ.INI", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// The eight switches in their fixed order wherever the save adds them: in a file the save makes and
// in a file without their section; in a section that has some of them the keys present keep their
// lines and the missing ones go before the section's last line.
TEST_F(Settings, TheBoxesFollowTheFileAndASaveWritesEveryKeyInOrder) {
    const std::string switchesInOrder =
        "[OPTIONS]\r\nSOUND=ON\r\nTOOLTIP=ON\r\nMAXIMALSTART=OFF\r\nMAXIMAL=OFF\r\nCLOSE=ON\r\n"
        "FOCUSFRAME=OFF\r\nSEEK=NORMAL\r\nDRUCKERSETUP=ON\r\n";
    struct Case {
        const char* what;
        std::optional<std::vector<std::string>> file;  // none: no settings file
        std::vector<bool> shown;  // ton, tooltip, suche, maxstart, maximal, focusframe, Close, druckersetup
        std::string saved;
    };
    const Case cases[] = {
        {"a file with the section",
         std::vector<std::string>{"[DATA]", "DBF=./daten", "[OPTIONS]", "MAXIMALSTART=ON", "MAXIMAL=OFF",
                                  "SOUND=on", "SEEK=irgendwas", "[EXE]", "WORD=/usr/bin/abiword"},
         // "on" in small letters is off; any SEEK but "NORMAL" is the incremental search.
         {false, true, true, true, false, false, true, false},
         "[DATA]\r\nDBF=./daten\r\n[OPTIONS]\r\nMAXIMALSTART=ON\r\nMAXIMAL=OFF\r\nSOUND=OFF\r\n"
         "TOOLTIP=ON\r\nCLOSE=ON\r\nFOCUSFRAME=OFF\r\nDRUCKERSETUP=ON\r\nSEEK=INCREMENTAL\r\n[EXE]\r\n"
         "WORD=/usr/bin/abiword\r\n\r\n[TEXT]\r\nBEM=\r\n"},
        {"no file", std::nullopt, {true, true, false, false, false, false, true, false},
         "\r\n" + switchesInOrder + "\r\n[TEXT]\r\nBEM=\r\n"},
        {"a file without the section", std::vector<std::string>{"[DATA]", "DBF=./daten", "[EXE]", "WORD=/usr/bin/abiword"},
         {true, true, false, false, false, false, true, false},
         "[DATA]\r\nDBF=./daten\r\n[EXE]\r\nWORD=/usr/bin/abiword\r\n\r\n" + switchesInOrder +
             "\r\n[TEXT]\r\nBEM=\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir + "/VOROVOZ.INI");
        if (c.file)
            writeIni(*c.file);
        std::vector<bool> shown;
        bool saveEnabledAtFirst = true;
        std::string title;
        run({
            [&](vorovoz::SYSTEM& d) {
                for (const char* name :
                     {"ton", "tooltip", "suche", "maxstart", "maximal", "focusframe", "Close", "druckersetup"})
                    shown.push_back(checked(d, name));
                saveEnabledAtFirst = d.button("PbSave")->isEnabled();
                host::input::click(std::dynamic_pointer_cast<host::Window>(d.control("druckersetup")), {5, 5});
            },
            [&](vorovoz::SYSTEM& d) {
                title = d.shownTitle();
                host::input::click(d.button("PbSave"), {5, 5});
            },
        });
        EXPECT_EQ(shown, c.shown);
        EXPECT_FALSE(saveEnabledAtFirst);
        EXPECT_EQ(title, "Systemeinstellungen [geändert]"_cp);
        EXPECT_EQ(ini(), c.saved);
        EXPECT_EQ(ENABLEMESSAGEBEEP(), c.shown[0]);
    }
}

// A settings file the program refused to read holds what the program does not know (the data
// directory, the programs): a save must not put the dialog's few lines in its place. The save is
// refused with the box that says which file and why; the file stays as it was, byte for byte, and
// the dialog stays open with the changes.
TEST_F(Settings, ASettingsFileRefusedAtItsReadIsNeverWrittenByASave) {
    namespace fs = std::filesystem;
    std::string large = "[DATA]\r\nDBF=/srv/einkauf/daten\r\n[EXE]\r\nEDITOR=/usr/bin/mousepad\r\n";
    large += std::string(size_t(vkInifile::kMostBytes) + 1 - large.size(), ' ');
    struct Case {
        const char* what;
        std::function<void()> lay;  // lays the file, VOROVOZ.INI or what it leads to
        std::string kept;           // the file that must stay as it was
        std::string reason;
    };
    const Case cases[] = {
        {"larger than 1 MB", [&] { std::ofstream(dir + "/VOROVOZ.INI", std::ios::binary) << large; },
         "VOROVOZ.INI",
         refused_settings::kLargerThanASettingsFile +
             " Sie ist nicht gelesen worden und wird nicht überschrieben."_cp},
        {"marked to run as its owner",
         [&] {
             writeIni({"[DATA]", "DBF=/srv/einkauf/daten", "[OPTIONS]", "SOUND=ON"});
             fs::permissions(dir + "/VOROVOZ.INI", fs::perms::set_uid, fs::perm_options::add);
         },
         "VOROVOZ.INI", refused_settings::kMarkedAsAProgram},
        {"reached through a folder anyone may change",
         [&] {
             refused_settings::layLinkAlongAnOpenFolder(
                 dir, "[DATA]\r\nDBF=/srv/einkauf/daten\r\n[OPTIONS]\r\nSOUND=ON\r\n");
         },
         "offen/einkauf/vorovoz.ini", refused_settings::kReachedAlongAnOpenFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir + "/VOROVOZ.INI");
        c.lay();
        auto fingerprint = [&] { return refused_settings::fingerprintOf(dir + "/" + c.kept); };
        const auto before = fingerprint();
        ENABLEMESSAGEBEEP(Value(true));
        bool openAfterSave = false;
        host::MessageBoxRecorder told;
        run({
            [](vorovoz::SYSTEM& d) {
                host::input::click(std::dynamic_pointer_cast<host::Window>(d.control("ton")), {5, 5});
            },
            [](vorovoz::SYSTEM& d) { host::input::click(d.button("PbSave"), {5, 5}); },
            [&](vorovoz::SYSTEM& d) {
                openAfterSave = d.status() == 1;
                host::input::click(d.button("PbCancel"), {5, 5});
            },
        });
        EXPECT_EQ(fingerprint(), before);
        EXPECT_TRUE(openAfterSave);
        EXPECT_TRUE(ENABLEMESSAGEBEEP());
        // The refused read told once, when the dialog opened; the refused save told at the save.
        ASSERT_EQ(told.boxes().size(), 2u);
        EXPECT_EQ(told.boxes()[0].text.rfind("Kann Datei nicht öffnen! <"_cp + dir + "/VOROVOZ.INI>\n", 0), 0u)
            << told.boxes()[0].text;
        EXPECT_EQ(told.boxes()[1].text, "Kann Datei nicht anlegen! <"_cp + dir + "/VOROVOZ.INI>\n" + c.reason);
        EXPECT_EQ(told.boxes()[1].title, "Fehler");
        fs::remove_all(dir + "/offen");
    }
}

TEST_F(Settings, CancelLeavesTheFileAsItWas) {
    writeIni({"[OPTIONS]", "CLOSE=OFF"});
    std::string before = ini();
    run({
        [](vorovoz::SYSTEM& d) {
            host::input::click(std::dynamic_pointer_cast<host::Window>(d.control("ton")), {5, 5});
        },
        [](vorovoz::SYSTEM& d) {
            host::input::click(d.button("PbCancel"), {5, 5});
        },
    });
    EXPECT_EQ(ini(), before);
}

TEST_F(Settings, AFileThatCannotBeWrittenKeepsTheDialogAndSwitchesNothing) {
    writeIni({"[OPTIONS]", "CLOSE=OFF", "SOUND=ON"});
    ENABLEMESSAGEBEEP(Value(true));
    std::string before = ini();
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    bool openAfterSave = false;
    host::MessageBoxRecorder told;
    run({
        [](vorovoz::SYSTEM& d) {
            host::input::click(std::dynamic_pointer_cast<host::Window>(d.control("ton")), {5, 5});
        },
        [&](vorovoz::SYSTEM& d) {
            // No file may grow beyond 16 bytes while the save runs: the new one cannot be written.
            rlimit small = old;
            small.rlim_cur = 16;
            ::setrlimit(RLIMIT_FSIZE, &small);
            host::input::click(d.button("PbSave"), {5, 5});
        },
        [&](vorovoz::SYSTEM& d) {
            ::setrlimit(RLIMIT_FSIZE, &old);
            openAfterSave = d.status() == 1;
            EXPECT_EQ(d.title(), "Systemeinstellungen [geändert]"_cp);  // the changes are still there
            host::input::click(d.button("PbCancel"), {5, 5});
        },
    });
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(openAfterSave);
    ASSERT_EQ(told.boxes().size(), 1u);  // the file that could not be written was named
    EXPECT_NE(told.boxes()[0].text.find("VOROVOZ.INI"), std::string::npos) << told.boxes()[0].text;
    EXPECT_EQ(ini(), before);
    EXPECT_TRUE(ENABLEMESSAGEBEEP());  // the sound stays on
}

}  // namespace
