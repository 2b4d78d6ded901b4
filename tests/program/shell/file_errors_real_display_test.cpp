// Errors of the files met while the real program runs on a real X server, as a clerk meets them: a
// request window whose table another program replaced by a file the program refuses goes on showing
// the request and refuses every save, however many windows are opened meanwhile; a clerk list read
// over a damaged index page ends there with one box, and the window opens and saves. What the
// program stored is read back by Perl's XBase.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/db/damaged_leaf.h"
#include "tests/program/shell/clerk_day_fixture.h"
#include "tests/program/shell/xbase_files.h"

namespace {

const std::vector<std::string> kUserFields = {"NAME C 20", "ANREDE C 4", "TELEFON C 20", "TELEFAX C 20",
                                              "EMAIL C 30"};

class FileErrorsRealDisplayTest : public ClerkDayTest {
protected:
    // The box in front, of that title, says the text; Enter answers it. Boxes of one title may follow
    // each other: the one answered has gone once the box in front says something else.
    static void answerBox(display_test::Program& p, const std::string& title, const std::string& says) {
        ASSERT_EQ(waitModal(p, title)["modal"], title);
        std::string text =
            p.askUntil("boxtext", [&](const std::string& t) { return t.find(says) != std::string::npos; });
        EXPECT_NE(text.find(says), std::string::npos) << text;
        p.key({"Return"});
        p.askUntil("boxtext", [&](const std::string& t) { return t != text; });
    }
};

TEST_F(FileErrorsRealDisplayTest, ARequestWindowWhoseTableCannotBeOpenedAgainRefusesEverySave) {
    xbase::writeTable(dir + "/data/USER.DBF", kUserFields,
                      {{"Huber", "Herr", "", "", ""}, {"Maier", "Frau", "", "", ""}});
    xbase::writeTable(dir + "/data/VOROVOZ.DBF", xbase::kRequestFields,
                      {{"000001", "20240201", "Huber", "", "20240301", "ALT", "", "", "", "100", "", ""}});
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    {
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_TRUE(p.ready());
        fileMenu(p, "v");
        ASSERT_EQ(waitActive(p, "Vorovozn")["active"], "Vorovozn");
        EXPECT_EQ(typeInto(p, "Vorovozn", "Projekt", "P1", "P1", "Vorovozn [geändert]"), "P1");

        // Another program puts a copy with a second name in place of the table.
        std::filesystem::create_directories(dir + "/tool");
        std::filesystem::copy_file(dir + "/data/VOROVOZ.DBF", dir + "/tool/VOROVOZ.DBF");
        std::filesystem::create_hard_link(dir + "/tool/VOROVOZ.DBF", dir + "/tool/SECOND.DBF");
        ASSERT_EQ(std::rename((dir + "/tool/VOROVOZ.DBF").c_str(), (dir + "/data/VOROVOZ.DBF").c_str()), 0);

        p.key({"alt+s"});
        answerBox(p, "Fehler", "ersetzt oder in sie geschrieben");
        // The open of the file now at the name says why it cannot be opened, in the program's words:
        // the library's table open said it in English first.
        answerBox(p, "Fehler", "Die Datei wird nicht beschrieben: sie hat mehrere Namen");
        answerBox(p, "Fehler", "Dieses Fenster sichert nichts mehr");
        ASSERT_EQ(waitActive(p, "Vorovozn [geändert]")["active"], "Vorovozn [geändert]");
        EXPECT_EQ(p.askUntil("text Vorovozn [geändert]/Projekt", "P1"), "P1");

        // Another window takes an area of its own; the request window's save writes nowhere.
        fileMenu(p, "u");
        ASSERT_EQ(waitActive(p, "User")["active"], "User");
        p.key({"ctrl+F6"});
        ASSERT_EQ(waitActive(p, "Vorovozn [geändert]")["active"], "Vorovozn [geändert]");
        p.key({"alt+s"});
        answerBox(p, "Fehler", "Bitte schließen Sie das Fenster und öffnen es wieder.");
        EXPECT_EQ(p.state()["modal"], "");
        EXPECT_EQ(p.askUntil("text Vorovozn [geändert]/Projekt", "P1"), "P1");
    }
    EXPECT_EQ(readTable("USER.DBF", "NAME ANREDE"), "Huber|Herr\nMaier|Frau\n");
    EXPECT_EQ(readTable("VOROVOZ.DBF", "ANFRNR MATNR PROJEKT NAME"), "000001|ALT||Huber\n");
}

TEST_F(FileErrorsRealDisplayTest, AClerkListOverADamagedIndexPageEndsWithOneBoxAndTheWindowWorks) {
    std::vector<std::vector<std::string>> clerks;
    for (int i = 0; i < 200; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Clerk%03d", i);
        clerks.push_back({name, "Herr", "", "", ""});
    }
    xbase::writeTable(dir + "/data/USER.DBF", kUserFields, clerks);
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    ASSERT_NO_FATAL_FAILURE(damageMiddleLeaf(dir + "/data/USER1.NTX"));
    {
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_TRUE(p.ready());
        fileMenu(p, "v");
        answerBox(p, "Fehler", "USER1.NTX");
        // One box: the window is open and nothing more is asked.
        display_test::State s = waitActive(p, "Vorovozn [neu]");
        ASSERT_EQ(s["active"], "Vorovozn [neu]") << s.line;
        EXPECT_EQ(s["modal"], "") << s.line;
        EXPECT_EQ(typeInto(p, "Vorovozn [neu]", "Datum", "121226", "12.12.26", "Vorovozn [neu geändert]"),
                  "12.12.26");
        EXPECT_EQ(typeInto(p, "Vorovozn [neu geändert]", "Termin", "080127", "08.01.27"), "08.01.27");
        EXPECT_EQ(typeInto(p, "Vorovozn [neu geändert]", "Matnr", "NEU"), "NEU");
        EXPECT_EQ(typeInto(p, "Vorovozn [neu geändert]", "Menge_vgl", "1000", "1.000"), "1.000");
        p.keyMovingFocus({"Tab"});
        p.key({"alt+s"});
        s = waitActive(p, "Vorovozn");
        EXPECT_EQ(s["active"], "Vorovozn") << s.line;
        EXPECT_EQ(s["modal"], "") << s.line;
        fileMenu(p, "e");
        ASSERT_EQ(waitModal(p, "Beenden")["modal"], "Beenden");
        EXPECT_EQ(confirmUntilExit(p), 0);
    }
    EXPECT_EQ(readTable("VOROVOZ.DBF", "ANFRNR MATNR MENGE_VGL"), "000001|NEU|1000\n");
}

}  // namespace
