// Storage problems at the start of the real program on a real X server: a damaged index is built
// again from its table and named, and a data directory that cannot be written to is named in plain
// German; what the user reads is the box the program shows, and the indexes are compared with their
// tables by Perl's XBase afterwards.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/literal.h"
#include "tests/program/shell/clerk_day_fixture.h"
#include "tests/program/shell/xbase_files.h"

namespace {

using StorageProblemsTest = ClerkDayTest;

// English words the engine's technical descriptions are made of; none may reach the user.
bool holdsEnglish(const std::string& text) {
    for (const char* word : {" the ", "damaged or", "cannot", "file ", "error", "table ", " is "})
        if (text.find(word) != std::string::npos)
            return true;
    return false;
}

TEST_F(StorageProblemsTest, ADamagedIndexIsBuiltAgainFromItsTableAndNamed) {
    xbase::writeTable(
        dir + "/data/LIEF.DBF",
        {"LIEFNAME C 10", "NAME1 C 30", "NAME2 C 30", "STRASSE C 30", "LKZ C 3", "PLZ C 5", "ORT C 20"},
        {{"MEIER", "Meier KG", "", "", "D", "20095", "Hamburg"},
         {"ALPHA", "Alpha GmbH", "", "", "D", "10115", "Berlin"}});
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    // One index overwritten with rubbish, another cut short as by a full disk.
    std::ofstream(dir + "/data/LIEF2.NTX", std::ios::binary) << std::string(1024, '\x5a');
    std::filesystem::resize_file(dir + "/data/ANGEBOT6.NTX", 700);
    {
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_TRUE(p.ready());
        ASSERT_EQ(waitModal(p, "Indexdateien")["modal"], "Indexdateien");
        std::string text = p.ask("boxtext");
        EXPECT_NE(text.find("LIEF2.NTX war beschädigt und ist aus LIEF.DBF neu aufgebaut worden."),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("ANGEBOT6.NTX war beschädigt und ist aus ANGEBOT.DBF neu aufgebaut worden."),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find("LIEF1"), std::string::npos) << text;
        p.key({"Return"});
        ASSERT_EQ(p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); })["modal"], "");
        // The program goes on: the suppliers by name, the rebuilt order.
        fileMenu(p, "l");
        ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
        p.ask("forms");
        EXPECT_EQ(p.askUntil("text Lieferanten/Liefname", "ALPHA"), "ALPHA");
        p.key({"alt+Right"});
        EXPECT_EQ(p.askUntil("text Lieferanten/Liefname", "ALPHA"), "ALPHA");
        p.key({"alt+End"});
        EXPECT_EQ(p.askUntil("text Lieferanten/Liefname", "MEIER"), "MEIER");
        fileMenu(p, "e");
        ASSERT_EQ(waitModal(p, "Beenden")["modal"], "Beenden");
        EXPECT_EQ(confirmUntilExit(p), 0);
    }
    EXPECT_EQ(xbase::indexAgreement(dir + "/data/LIEF.DBF", dir + "/data/LIEF2.NTX", {"NAME1"}), "sound");
    EXPECT_EQ(
        xbase::indexAgreement(dir + "/data/ANGEBOT.DBF", dir + "/data/ANGEBOT6.NTX", {"MATNR", "LIEFNAME"}),
        "sound");
}

// A supplier appended by another program (Perl's XBase) while the program was not running: its
// indexes no longer fit the table. The start builds them again and names them; the search then
// finds the new supplier, and its short name cannot be entered a second time.
TEST_F(StorageProblemsTest, ASupplierAnotherProgramAppendedIsFoundAndItsKeyTakenOnce) {
    xbase::writeTable(
        dir + "/data/LIEF.DBF",
        {"LIEFNAME C 10", "NAME1 C 30", "NAME2 C 30", "STRASSE C 30", "LKZ C 3", "PLZ C 5", "ORT C 20"},
        {{"MEIER", "Meier KG", "", "", "D", "20095", "Hamburg"},
         {"ALPHA", "Alpha GmbH", "", "", "D", "10115", "Berlin"}});
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    host::ProgramResult appended = host::runProgram(
        {"perl", "-e",
         "use strict; use XBase; my $t = XBase->new($ARGV[0]) or die XBase->errstr; "
         "$t->set_record($t->last_record + 1, 'NEU', 'Neu OHG', '', '', 'D', '50667', 'Koeln') "
         "or die $t->errstr; $t->close;",
         dir + "/data/LIEF.DBF"});
    ASSERT_EQ(appended.exitCode, 0) << appended.errors;
    {
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_TRUE(p.ready());
        ASSERT_EQ(waitModal(p, "Indexdateien")["modal"], "Indexdateien");
        std::string text = p.ask("boxtext");
        for (const char* index : {"LIEF1", "LIEF2", "LIEF3", "LIEF4"})
            EXPECT_NE(text.find(std::string("Die Indexdatei ") + index +
                                ".NTX stimmte nicht mit LIEF.DBF überein und ist aus LIEF.DBF neu aufgebaut "
                                "worden."),
                      std::string::npos)
                << text;
        EXPECT_EQ(text.find("VOROVOZ"), std::string::npos) << text;
        p.key({"Return"});
        ASSERT_EQ(p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); })["modal"], "");

        // The search by short name finds it.
        fileMenu(p, "l");
        ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
        p.ask("forms");
        EXPECT_EQ(p.askUntil("text Lieferanten/Liefname", "ALPHA"), "ALPHA");
        p.ask("idle");
        p.key({"alt+Up"});
        ASSERT_EQ(waitModal(p, "Suche")["modal"], "Suche");
        p.ask("forms");
        ASSERT_EQ(
            p.waitUntil([](const display_test::State& s) { return s["focus"] == "Suche/sleSeek"; })["focus"],
            "Suche/sleSeek");
        p.type("NEU");
        p.key({"Return"});
        p.key({"Return"});
        ASSERT_EQ(p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); })["modal"], "");
        EXPECT_EQ(p.askUntil("text Lieferanten/Liefname", "NEU"), "NEU");
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();

        // A new supplier under its short name is refused.
        p.ask("idle");
        p.key({"alt+Insert"});
        ASSERT_EQ(p.askUntil("record", "Lieferanten [neu]"), "Lieferanten [neu]");
        p.type("NEU");
        // The save is refused and puts the focus back into the short name.
        p.keyMovingFocus({"Tab"});
        p.key({"alt+s"});
        display_test::State s =
            p.waitUntil([](const display_test::State& s) { return s["focus"].ends_with("/Liefname"); });
        EXPECT_TRUE(s["focus"].ends_with("/Liefname")) << s.line;
        EXPECT_EQ(p.ask("record"), "Lieferanten [neu geändert]"_cp);
    }
    EXPECT_EQ(readTable("LIEF.DBF", "LIEFNAME NAME1"), "MEIER|Meier KG\nALPHA|Alpha GmbH\nNEU|Neu OHG\n");
    EXPECT_EQ(xbase::indexAgreement(dir + "/data/LIEF.DBF", dir + "/data/LIEF1.NTX", {"LIEFNAME"}), "sound");
}

// The data directory mounted read-only for the program alone, in a mount namespace of its own
// (root may write anywhere else, whatever the permissions say).
TEST_F(StorageProblemsTest, AReadOnlyDataDirectoryIsNamedInPlainGerman) {
    const std::string unshare = display_test::findInPath("unshare");
    const std::string mount = display_test::findInPath("mount");
    const std::string sh = display_test::findInPath("sh");
    if (unshare.empty() || mount.empty() || sh.empty() || ::geteuid() != 0)
        GTEST_SKIP() << "needs root, unshare and mount";
    host::ProgramResult tried =
        host::runProgram({unshare, "-m", mount, "--bind", "-o", "ro", dir + "/data", dir + "/data"});
    if (tried.exitCode != 0)
        GTEST_SKIP() << "no read-only bind mount here: " << tried.errors;
    struct Case {
        const char* name;
        bool tablesMade;
    };
    for (const Case c : {Case{"empty", false}, Case{"with its tables", true}}) {
        SCOPED_TRACE(c.name);
        if (c.tablesMade) {
            ASSERT_NO_FATAL_FAILURE(startAndEnd());
        }
        auto before = std::distance(std::filesystem::directory_iterator(dir + "/data"), {});
        // The program itself runs in the namespace with the directory read-only.
        display_test::Program p({unshare, "-m", sh, "-c", "mount --bind -o ro \"$0\" \"$0\" && exec \"$1\"",
                                 dir + "/data", VOROVOZ_PROBED});
        ASSERT_TRUE(p.ready());
        ASSERT_EQ(waitModal(p, "Fehler")["modal"], "Fehler");
        std::string text = p.ask("boxtext");
        EXPECT_NE(
            text.find(
                "Das Datenverzeichnis ist schreibgeschützt: es liegt auf einem nur lesbaren Datenträger."),
            std::string::npos)
            << text;
        EXPECT_NE(text.find("Verzeichnis: " + dir + "/data/"), std::string::npos) << text;
        EXPECT_FALSE(holdsEnglish(text)) << text;
        EXPECT_EQ(confirmUntilExit(p), 1);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir + "/data"), {}), before);
    }
}

}  // namespace
