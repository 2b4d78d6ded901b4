// A settings file the real program refuses to read, at a real X server by real input: the start
// names it, once, in German; the settings dialog's save is refused with the box of a file that
// cannot be created, the dialog staying with the change; the file stays as it was, byte for byte
// and bit for bit, with the data directory and the programs it names. (The probe answers a box's
// first line: the reasons' words are held by the program's tests of the start and the dialog.)

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/program/refused_settings_files.h"
#include "tests/program/shell/clerk_day_fixture.h"

namespace {

namespace fs = std::filesystem;

using RefusedSettingsTest = ClerkDayTest;

TEST_F(RefusedSettingsTest, TheStartNamesTheRefusedFileAndTheSaveLeavesIt) {
    const std::string settings = dir + "/VOROVOZ.INI";
    const std::string lines = "[DATA]\r\nDBF=./data\r\n[OPTIONS]\r\nCLOSE=OFF\r\n[EXE]\r\nEDITOR=/usr/bin/mousepad\r\n";
    struct Case {
        const char* what;
        std::function<void()> lay;
    };
    const Case cases[] = {
        {"marked to run as its owner",
         [&] {
             std::ofstream(settings, std::ios::binary) << lines;
             ::chmod(settings.c_str(), 06644);
         }},
        {"larger than 1 MB", [&] { std::ofstream(settings, std::ios::binary) << lines << std::string(1 << 20, ' '); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(settings);
        c.lay();
        const auto before = refused_settings::fingerprintOf(settings);

        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_TRUE(p.ready());
        ASSERT_EQ(waitModal(p, "Fehler")["modal"], "Fehler");
        EXPECT_EQ(p.ask("boxtext"), "Kann Datei nicht öffnen! <" + settings + ">");
        p.key({"Return"});
        // Told once: the start goes on to its main window without another box.
        ASSERT_EQ(p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); })["modal"], "");
        EXPECT_EQ(p.ask("idle"), "idle");
        EXPECT_EQ(p.state()["modal"], "");

        ASSERT_NO_FATAL_FAILURE(saveSettingsRefused(
            p, [&] { EXPECT_EQ(p.ask("boxtext"), "Kann Datei nicht anlegen! <" + settings + ">"); }));

        fileMenu(p, "e");
        ASSERT_EQ(waitModal(p, "Beenden")["modal"], "Beenden");
        EXPECT_EQ(confirmUntilExit(p), 0);
        EXPECT_EQ(refused_settings::fingerprintOf(settings), before);
    }
}

}  // namespace
