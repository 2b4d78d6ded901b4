// Smaller things at the start and in the remark, at the real program on a real X server: a data
// directory with umlauts in its path, the default data directory without VOROVOZ.INI, and a paste
// longer than the request's remark; the tables read back by Perl's XBase.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/cp850.h"
#include "tests/program/shell/clerk_day_fixture.h"

namespace {

using DataDirectoryTest = ClerkDayTest;

TEST_F(DataDirectoryTest, ADataDirectoryWithUmlautsInItsPathOpensAsTheSettingsWriteIt) {
    const std::string folder = dir + "/Einkauf Süd/Daten für Müller";
    std::filesystem::create_directories(folder);
    // As a Linux editor writes it: UTF-8.
    std::ofstream(dir + "/VOROVOZ.INI", std::ios::binary)
        << "[DATA]\r\nDBF=./Einkauf Süd/Daten für Müller\r\n[OPTIONS]\r\nCLOSE=OFF\r\n";
    {
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_TRUE(p.ready());
        EXPECT_EQ(p.ask("idle"), "idle");
        EXPECT_EQ(p.state()["modal"], "");
        saveNewRequest(p, "M-4711");
        fileMenu(p, "e");
        ASSERT_EQ(waitModal(p, "Beenden")["modal"], "Beenden");
        EXPECT_EQ(confirmUntilExit(p), 0);
    }
    std::filesystem::rename(folder, dir + "/data");
    EXPECT_EQ(readTable("VOROVOZ.DBF", "ANFRNR MATNR"), "000001|M-4711\n");
}

TEST_F(DataDirectoryTest, WithoutSettingsTheMissingDefaultDirectoryIsNamedAsOneCleanPath) {
    std::filesystem::remove(dir + "/VOROVOZ.INI");
    std::filesystem::remove_all(dir + "/data");
    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    ASSERT_EQ(waitModal(p, "Fehler")["modal"], "Fehler");
    std::string text = p.ask("boxtext");
    // The same directory ./run.sh makes, and nothing made by the program.
    EXPECT_NE(text.find("Das Datenverzeichnis ist nicht vorhanden.|Verzeichnis: " + dir + "/data/|"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find('\\'), std::string::npos) << text;
    EXPECT_EQ(confirmUntilExit(p), 1);
    EXPECT_FALSE(std::filesystem::exists(dir + "/data"));
}

TEST_F(DataDirectoryTest, APasteLongerThanTheRemarkTakesWhatFits) {
    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    EXPECT_EQ(p.ask("idle"), "idle");
    fileMenu(p, "v");
    ASSERT_EQ(waitActive(p, "Vorovozn [neu]")["active"], "Vorovozn [neu]");
    // 400 characters on the clipboard, pasted into the remark (294 wide). Whether the remark's
    // lines suit a letter is asked when it is saved.
    std::string longText;
    for (int i = 0; i < 40; ++i)
        longText += "Prüfung" + std::to_string(i % 10) + "xy";
    ASSERT_EQ(host::cp850::fromUtf8(longText).size(), 400u);
    const std::string expected = host::cp850::toUtf8(host::cp850::fromUtf8(longText).substr(0, 294));
    p.ask("forms");
    ASSERT_TRUE(p.click("Vorovozn [neu]/mleBem", 4, 4));
    EXPECT_EQ(p.ask("setclipboard " + longText), "set");
    const std::string tonesBefore = p.ask("tones");
    p.key({"ctrl+v"});
    EXPECT_EQ(p.askUntil("text Vorovozn [neu geändert]/mleBem", expected), expected);
    // The rest was not taken, and the buyer heard so.
    EXPECT_EQ(p.askUntil("tones", std::to_string(std::stoi(tonesBefore) + 1)),
              std::to_string(std::stoi(tonesBefore) + 1));
    EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
}

}  // namespace
