// The settings dialog: the boxes as the file says, save enabled only after a change, the file
// written whole in the fixed order with the other sections kept, and cancel leaving everything.

#include <signal.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "library/base/tones.h"
#include "library/controls/vkCheckBox.h"
#include "library/dialogs/app_switches.h"
#include "platform/sys/message_box.h"
#include "program/masterdata/settings_dialog.h"
#include "program/services/action_registry.h"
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

TEST_F(Settings, TheBoxesFollowTheFileAndASaveWritesEveryKeyInOrder) {
    writeIni({"[DATA]", "DBF=./daten", "[OPTIONS]", "MAXIMALSTART=ON", "MAXIMAL=OFF", "SOUND=on",
              "SEEK=irgendwas", "[EXE]", "WORD=/usr/bin/abiword"});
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
    // "on" in small letters is off; any SEEK but "NORMAL" is the incremental search.
    EXPECT_EQ(shown, (std::vector<bool>{false, true, true, true, false, false, true, false}));
    EXPECT_FALSE(saveEnabledAtFirst);
    EXPECT_EQ(title, "Systemeinstellungen [geändert]"_cp);
    // Every key of the dialog written, the sections and keys it does not know kept.
    std::string file = ini();
    for (const char* line :
         {"[DATA]\r\nDBF=./daten\r\n", "SOUND=OFF\r\n", "TOOLTIP=ON\r\n", "MAXIMALSTART=ON\r\n",
          "MAXIMAL=OFF\r\n", "CLOSE=ON\r\n", "FOCUSFRAME=OFF\r\n", "SEEK=INCREMENTAL\r\n",
          "DRUCKERSETUP=ON\r\n", "[EXE]\r\nWORD=/usr/bin/abiword\r\n", "[TEXT]\r\nBEM=\r\n"})
        EXPECT_NE(file.find(line), std::string::npos) << line << " in " << file;
    EXPECT_EQ(file.find("irgendwas"), std::string::npos);
    EXPECT_LT(file.find("[OPTIONS]"), file.find("SEEK="));
    EXPECT_LT(file.find("SEEK="), file.find("[EXE]"));
    EXPECT_FALSE(ENABLEMESSAGEBEEP());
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
