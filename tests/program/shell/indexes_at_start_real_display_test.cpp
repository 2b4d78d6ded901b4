// The start after another program appended an offer without the indexes, at the real program on a
// real X server: the main window is on the screen, painted as the model draws it, while the start
// builds the offers' indexes again, and the box at the end names them; Perl's XBase finds every
// rebuilt index in line with the table.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sys/program_run.h"
#include "platform/core/literal.h"
#include "program/services/tables.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/program/shell/clerk_day_fixture.h"
#include "tests/program/shell/xbase_files.h"

namespace {

class IndexesAtStartTest : public ClerkDayTest {};

TEST_F(IndexesAtStartTest, TheWindowIsPaintedWhileTheIndexesAreBuiltAfterAnotherProgramsAppend) {
    std::vector<std::vector<std::string>> offers;
    for (int i = 1; i <= 300; ++i) {
        char number[8];
        std::snprintf(number, sizeof number, "%06d", i);
        offers.push_back({number, "M-" + std::to_string(i % 17), "", "100", "L" + std::to_string(i % 7),
                          "20261214", "12.5", "5000", "0", "0", "", "", "", ""});
    }
    xbase::writeTable(dir + "/data/ANGEBOT.DBF",
                      {"ANFRNR C 6", "MATNR C 10", "BEN C 40", "MENGE_VGL N 10", "LIEFNAME C 10", "DATUM D 8",
                       "PREIS N 9 2", "MENGE N 10", "WKZKOST N 10 2", "WKZFACH N 3", "BEDZAHL C 10",
                       "BEDLIEF C 10", "TERMIN D 8", "BEM C 40"},
                      offers);
    ASSERT_NO_FATAL_FAILURE(startAndEnd());

    host::ProgramResult appended = host::runProgram(
        {"perl", "-MXBase", "-e",
         "my $t = XBase->new($ARGV[0]) or die XBase->errstr;"
         "$t->set_record_hash($t->last_record + 1, ANFRNR => '000999', MATNR => 'FREMD', "
         "LIEFNAME => 'FREMD', MENGE_VGL => 1) or die $t->errstr; $t->close;",
         dir + "/data/ANGEBOT.DBF"});
    ASSERT_EQ(appended.exitCode, 0) << appended.errors;
    {
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_TRUE(p.ready());
        EXPECT_EQ(p.ask("buildshown"), "0");
        ASSERT_EQ(waitModal(p, "Indexdateien")["modal"], "Indexdateien");
        std::string text = p.ask("boxtext");
        for (const vorovoz::IndexDefinition& index : vorovoz::programTable("ANGEBOT").indexes)
            EXPECT_NE(text.find(index.file), std::string::npos) << text;
        p.key({"Return"});
        p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); });
        fileMenu(p, "e");
        ASSERT_EQ(waitModal(p, "Beenden")["modal"], "Beenden");
        EXPECT_EQ(confirmUntilExit(p), 0);
    }
    for (const char* file : {"ANGEBOT1.NTX", "ANGEBOT3.NTX"})
        EXPECT_EQ(xbase::indexAgreement(dir + "/data/ANGEBOT.DBF", dir + "/data/" + file,
                                        std::string(file) == "ANGEBOT1.NTX"
                                            ? std::vector<std::string>{"MATNR", "ANFRNR"}
                                            : std::vector<std::string>{"LIEFNAME", "ANFRNR"}),
                  "sound")
            << file;
}

// Suppliers typed into the program; then, with the program ended, older copies of LIEF1.NTX and
// LIEF2.NTX put back from a backup taken before the last of them was saved. The next start names
// both in its box and builds them again before any key is looked up in them: a new supplier typed
// with the short name saved after the backup is refused as taken, and the table holds it once.
TEST_F(IndexesAtStartTest, OlderIndexesPutBackWhileTheProgramWasEndedAreBuiltAgainAtTheNextStart) {
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    // A supplier typed in the supplier window and saved, then the program ended.
    auto saveSupplier = [&](const std::string& shortName, const std::string& name) {
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_TRUE(p.ready());
        EXPECT_EQ(p.ask("idle"), "idle");
        fileMenu(p, "l");
        // An empty table's window starts on a new record.
        const std::string shown =
            p.askUntil("record", [](const std::string& t) { return t.starts_with("Lieferanten"); });
        if (shown != "Lieferanten [neu]") {
            ASSERT_EQ(shown, "Lieferanten");
            p.ask("idle");
            p.key({"alt+Insert"});
            ASSERT_EQ(p.askUntil("record", "Lieferanten [neu]"), "Lieferanten [neu]");
        }
        p.type(shortName);
        p.keyMovingFocus({"Tab"});
        p.type(name);
        p.key({"alt+s"});
        ASSERT_EQ(p.askUntil("record", "Lieferanten"), "Lieferanten");
        closeWindow(p, "Lieferanten");
        fileMenu(p, "e");
        ASSERT_EQ(waitModal(p, "Beenden")["modal"], "Beenden");
        EXPECT_EQ(confirmUntilExit(p), 0);
    };
    ASSERT_NO_FATAL_FAILURE(saveSupplier("MEIER", "Meier KG"));
    const std::string backup1 = host::db::test::readFile(dir + "/data/LIEF1.NTX");
    const std::string backup2 = host::db::test::readFile(dir + "/data/LIEF2.NTX");
    ASSERT_NO_FATAL_FAILURE(saveSupplier("ZETA", "Zeta AG"));
    // Put back as a copy does it: written over in place.
    host::db::test::writeFile(dir + "/data/LIEF1.NTX", backup1);
    host::db::test::writeFile(dir + "/data/LIEF2.NTX", backup2);

    {
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_TRUE(p.ready());
        ASSERT_EQ(waitModal(p, "Indexdateien")["modal"], "Indexdateien");
        std::string text = p.ask("boxtext");
        EXPECT_NE(text.find("LIEF1.NTX"), std::string::npos) << text;
        EXPECT_NE(text.find("LIEF2.NTX"), std::string::npos) << text;
        p.key({"Return"});
        p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); });
        fileMenu(p, "l");
        ASSERT_EQ(p.askUntil("record", "Lieferanten"), "Lieferanten");
        p.ask("idle");
        p.key({"alt+Insert"});
        ASSERT_EQ(p.askUntil("record", "Lieferanten [neu]"), "Lieferanten [neu]");
        p.type("ZETA");
        p.keyMovingFocus({"Tab"});
        p.type("Zweite Zeta");
        p.key({"alt+s"});
        EXPECT_NE(askUntilHolding(p, "status", "Kennung bereits vorhanden!").find("Kennung bereits vorhanden!"),
                  std::string::npos);
        EXPECT_EQ(p.ask("record"), "Lieferanten [neu geändert]"_cp);
    }
    EXPECT_EQ(readTable("LIEF.DBF", "LIEFNAME"), "MEIER\nZETA\n");
    EXPECT_EQ(xbase::indexAgreement(dir + "/data/LIEF.DBF", dir + "/data/LIEF1.NTX", {"LIEFNAME"}), "sound");
    EXPECT_EQ(xbase::indexAgreement(dir + "/data/LIEF.DBF", dir + "/data/LIEF2.NTX", {"NAME1"}), "sound");
}

}  // namespace
