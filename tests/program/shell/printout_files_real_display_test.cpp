// Where printing on the printer "PDF" goes, at the real program on a real X server: each printout
// a new file in the user's documents folder, named by what it is and when, and named in the status
// bar; the files read back with pdftotext.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/program/shell/clerk_day_fixture.h"
#include "tests/program/shell/xbase_files.h"

namespace {

class PrintoutFilesTest : public ClerkDayTest {
protected:
    void SetUp() override {
        ClerkDayTest::SetUp();
        if (IsSkipped())
            return;
        xbase::writeTable(
            dir + "/data/LIEF.DBF",
            {"LIEFNAME C 10", "NAME1 C 30", "NAME2 C 30", "STRASSE C 30", "LKZ C 3", "PLZ C 5", "ORT C 20"},
            {{"ALPHA", "Alpha GmbH", "", "", "D", "10115", "Berlin"}});
        xbase::writeTable(dir + "/data/ANGEBOT.DBF",
                          {"ANFRNR C 6", "MATNR C 10", "BEN C 40", "MENGE_VGL N 10", "LIEFNAME C 10",
                           "DATUM D 8", "PREIS N 9 2", "MENGE N 10", "WKZKOST N 10 2", "WKZFACH N 3",
                           "BEDZAHL C 10", "BEDLIEF C 10", "TERMIN D 8", "BEM C 40"},
                          {{"", "M-4711", "Deckel", "1000", "ALPHA", "20261214", "12.5", "5000", "0", "0", "",
                            "", "", ""}});
    }

    // The comparison of the offer the window shows, printed; answers the status bar's message once
    // it names a file. The message is too long for its field: the field shows its end, the folder,
    // as the screen does, and the pointer on it brings up the whole message.
    std::string printComparison(display_test::Program& p, const std::string& folder) {
        p.key({"F4"});
        EXPECT_EQ(waitModal(p, "Angebote")["modal"], "Angebote");
        p.ask("clearstatus");
        p.key({"alt+d"});
        // The message is timed: asked for at once, before anything else.
        std::string status = askUntilHolding(p, "status", ".pdf");
        std::string shown = p.ask("statusshown");
        EXPECT_TRUE(shown.starts_with(" ...") && shown.ends_with(" " + folder)) << shown;
        EXPECT_EQ(p.ask("statusshown tip"), status.substr(status.find_first_not_of(' ')));
        EXPECT_TRUE(leaveListDialog(p));
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        return status;
    }
};

TEST_F(PrintoutFilesTest, EachPrintoutIsANewFileInTheDocumentsFolderNamedByWhatAndWhen) {
    struct Case {
        const char* name;
        std::string userDirs;  // the user-dirs.dirs file, "" for none
        std::string folder;
    };
    const Case cases[] = {
        {"no folder named", "", dir + "/Dokumente"},
        {"the folder the user's settings name", "XDG_DOCUMENTS_DIR=\"$HOME/Ablage/Belege\"\n",
         dir + "/Ablage/Belege"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir + "/.config");
        if (!c.userDirs.empty()) {
            std::filesystem::create_directories(dir + "/.config");
            std::ofstream(dir + "/.config/user-dirs.dirs") << c.userDirs;
            std::filesystem::create_directories(c.folder);
        }
        display_test::Program p({VOROVOZ_PROBED}, {"XDG_CONFIG_HOME="});
        ASSERT_TRUE(p.ready());
        EXPECT_EQ(p.ask("idle"), "idle");
        fileMenu(p, "b");
        ASSERT_EQ(waitActive(p, "Angebote")["active"], "Angebote");
        std::vector<std::string> statuses{printComparison(p, c.folder), printComparison(p, c.folder)};

        std::vector<std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(c.folder))
            files.push_back(e.path().filename().string());
        std::sort(files.begin(), files.end());
        ASSERT_EQ(files.size(), 2u) << testing::PrintToString(files);
        const std::regex name(
            R"(Preisvergleich Material M-4711 \d{4}-\d\d-\d\d \d\d-\d\d-\d\d( \(2\))?\.pdf)");
        for (std::size_t i = 0; i < files.size(); ++i) {
            EXPECT_TRUE(std::regex_match(files[i], name)) << files[i];
            std::string text = pdfText(c.folder + "/" + files[i]);
            EXPECT_NE(text.find("Preisvergleich"), std::string::npos) << text;
            EXPECT_NE(text.find("ALPHA"), std::string::npos) << text;
        }
        EXPECT_NE(files[0], files[1]);
        // The status bar named each file, the second print its own: the file's name first, so that
        // a narrow bar cuts the folder after it rather than the name.
        std::sort(statuses.begin(), statuses.end());
        for (std::size_t i = 0; i < files.size(); ++i)
            EXPECT_EQ(statuses[i].substr(statuses[i].find_first_not_of(' ')),
                      "Gedruckt: " + files[i] + " im Ordner " + c.folder);
        EXPECT_FALSE(std::filesystem::exists(dir + "/vorovoz.pdf"));

        fileMenu(p, "e");
        ASSERT_EQ(waitModal(p, "Beenden")["modal"], "Beenden");
        EXPECT_EQ(confirmUntilExit(p), 0);
        std::filesystem::remove_all(c.folder);
    }
}

}  // namespace
