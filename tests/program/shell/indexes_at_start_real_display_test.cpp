// The start after another program wrote a table or an index, at the real program on a real X server:
// the main window is on the screen, painted as the model draws it, while the start builds the
// indexes that no longer fit again, and the box at the end names them; Perl's XBase finds every
// rebuilt index in line with the table, and what the clerk types or prints next finds its records.

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/sys/program_run.h"
#include "platform/core/literal.h"
#include "platform/db/database.h"
#include "program/services/tables.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/perl_pack.h"
#include "tests/platform/db/process_test_support.h"
#include "tests/program/shell/clerk_day_fixture.h"
#include "tests/program/shell/xbase_files.h"

namespace {

class IndexesAtStartTest : public ClerkDayTest {
protected:
    std::string data(const std::string& file) const { return dir + "/data/" + file; }

    // The suppliers laid by another program before the first start, which builds their indexes.
    void laySuppliers() {
        xbase::writeTable(data("LIEF.DBF"),
                          {"LIEFNAME C 10", "NAME1 C 30", "NAME2 C 30", "STRASSE C 30", "LKZ C 3", "PLZ C 5",
                           "ORT C 20"},
                          {{"MEIER", "Meier KG", "", "", "D", "20095", "Hamburg"},
                           {"ALPHA", "Alpha GmbH", "", "", "D", "10115", "Berlin"},
                           {"ZETA", "Zeta AG", "", "", "D", "80331", "München"},
                           {"BRAUN", "Braun Armaturen", "", "", "D", "50667", "Köln"},
                           {"OTTO", "Otto Werke", "", "", "D", "70173", "Stuttgart"}});
    }

    // A station of this engine beside the program (another clerk's): opens the suppliers with their
    // four indexes, as a window does, and runs body on its work area; closes afterwards.
    template <class F>
    void asAStation(F body) {
        host::db::selectFree();
        ASSERT_TRUE(host::db::open(data("LIEF.DBF")));
        host::db::WorkArea& a = host::db::area();
        for (const char* index : {"LIEF1.NTX", "LIEF2.NTX", "LIEF3.NTX", "LIEF4.NTX"})
            ASSERT_TRUE(a.addIndex(data(index))) << index;
        body(a);
        ASSERT_TRUE(host::db::close());
    }

    // The start's box of indexes built again: its text, once confirmed.
    static std::string startsBox(display_test::Program& p) {
        EXPECT_TRUE(p.ready());
        EXPECT_EQ(waitModal(p, "Indexdateien")["modal"], "Indexdateien");
        std::string text = p.ask("boxtext");
        p.key({"Return"});
        p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); });
        return text;
    }
    // Which of the supplier indexes the text names, "LIEF1 LIEF3" say.
    static std::string supplierIndexesIn(const std::string& text) {
        std::string named;
        for (const char* index : {"LIEF1", "LIEF2", "LIEF3", "LIEF4"})
            if (text.find(std::string(index) + ".NTX") != std::string::npos)
                named += (named.empty() ? "" : " ") + std::string(index);
        return named;
    }
    // A new supplier typed with a short name that a record holds: refused as taken.
    static void expectTaken(display_test::Program& p, const std::string& shortName) {
        fileMenu(p, "l");
        ASSERT_EQ(p.askUntil("record", "Lieferanten"), "Lieferanten");
        p.ask("idle");
        p.key({"alt+Insert"});
        ASSERT_EQ(p.askUntil("record", "Lieferanten [neu]"), "Lieferanten [neu]");
        p.type(shortName);
        p.keyMovingFocus({"Tab"});
        p.type("Noch einmal");
        p.key({"alt+s"});
        EXPECT_NE(askUntilHolding(p, "status", "Kennung bereits vorhanden!").find("Kennung bereits vorhanden!"),
                  std::string::npos)
            << shortName;
        EXPECT_EQ(p.ask("record"), "Lieferanten [neu geändert]"_cp);
    }
    void expectSupplierIndexesSound() {
        const std::pair<const char*, std::vector<std::string>> keys[] = {
            {"LIEF1.NTX", {"LIEFNAME"}}, {"LIEF2.NTX", {"NAME1"}}, {"LIEF3.NTX", {"PLZ", "LIEFNAME"}},
            {"LIEF4.NTX", {"ORT", "LIEFNAME"}}};
        for (const auto& [index, fields] : keys)
            EXPECT_EQ(xbase::indexAgreement(data("LIEF.DBF"), data(index), fields), "sound") << index;
    }
};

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

// Suppliers the start indexed; a station works with them (another clerk's window) while Perl's XBase
// appends ENDX, deletes the third supplier and packs, the count and the file's length as before; the
// station then saves a supplier's name and closes. The next start names every supplier index in its
// box and builds them again: a supplier typed with the short name the pack appended is refused as
// taken, and each index holds every supplier once, in order.
TEST_F(IndexesAtStartTest, AnotherProgramsPackWhileAStationWorksIsFoundAtTheNextStart) {
    laySuppliers();
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    ASSERT_NO_FATAL_FAILURE(asAStation([&](host::db::WorkArea& a) {
        host::ProgramResult packed =
            host::runProgram({"perl", "-e", host::db::test::kPerlAppendDeleteAndPack, data("LIEF.DBF")});
        ASSERT_EQ(packed.exitCode, 0) << packed.errors;
        ASSERT_TRUE(a.goTo(1) && a.lockRecord(1) && a.fieldPut("NAME1", std::string("Meier und Söhne")) &&
                    a.commit());
        a.unlockAll();
    }));
    {
        display_test::Program p({VOROVOZ_PROBED});
        EXPECT_EQ(supplierIndexesIn(startsBox(p)), "LIEF1 LIEF2 LIEF3 LIEF4");
        ASSERT_NO_FATAL_FAILURE(expectTaken(p, "ENDX"));
    }
    EXPECT_EQ(readTable("LIEF.DBF", "LIEFNAME"), "MEIER\nALPHA\nBRAUN\nOTTO\nENDX\n");
    expectSupplierIndexesSound();
}

// Another tool builds LIEF1.NTX from an older copy of the suppliers, which lacks the two saved since,
// and renames it into place while the program is ended, its bytes 960-1007 those of the file it
// replaces (which tell the table's last state). The next start compares it with the table, names it
// alone and builds it again: a supplier it lacked typed again is refused as taken.
TEST_F(IndexesAtStartTest, AnIndexAnotherToolBuiltFromAnOlderCopyIsBuiltAgainAtTheNextStart) {
    laySuppliers();
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    const std::string older = dir + "/older";
    std::filesystem::create_directories(older);
    std::filesystem::copy_file(data("LIEF.DBF"), older + "/LIEF.DBF");
    ASSERT_NO_FATAL_FAILURE(asAStation([&](host::db::WorkArea& a) {
        for (const char* name : {"NEUA", "NEUB"}) {
            ASSERT_TRUE(a.appendBlank() && a.fieldPut("LIEFNAME", std::string(name)) && a.commit());
            a.unlockAll();
        }
    }));
    host::db::selectFree();
    ASSERT_TRUE(host::db::open(older + "/LIEF.DBF"));
    ASSERT_TRUE(host::db::area().createIndex(older + "/LIEF1.NTX", "LIEF1", "LIEFNAME"));
    ASSERT_TRUE(host::db::close());
    std::string built = host::db::test::readFile(older + "/LIEF1.NTX");
    built.replace(960, 48, host::db::test::readFile(data("LIEF1.NTX")), 960, 48);
    host::db::test::writeFile(older + "/LIEF1.NTX", built);
    std::filesystem::rename(older + "/LIEF1.NTX", data("LIEF1.NTX"));
    {
        display_test::Program p({VOROVOZ_PROBED});
        EXPECT_EQ(supplierIndexesIn(startsBox(p)), "LIEF1");
        ASSERT_NO_FATAL_FAILURE(expectTaken(p, "NEUB"));
    }
    expectSupplierIndexesSound();
}

// An older LIEF1.NTX put back while the program is ended (a supplier saved since); the start builds
// it again and names it, and the program ends without a supplier window opened. Perl's XBase then
// appends a supplier, deletes one and packs. The next start names every supplier index, not three of
// them, and builds them again: the request letter to the group prints every member's name.
TEST_F(IndexesAtStartTest, AfterAnOlderIndexWasBuiltEveryIndexAnotherProgramsPackLeftUnfitIsNamed) {
    laySuppliers();
    xbase::writeTable(data("LIEFGRP1.DBF"), {"CODE C 4", "BEN1 C 30", "BEN2 C 30"}, {{"SÜD", "Süden", ""}});
    xbase::writeTable(data("LIEFGRP2.DBF"), {"CODE C 4", "LIEFNAME C 10"},
                      {{"SÜD", "ALPHA"}, {"SÜD", "BRAUN"}, {"SÜD", "OTTO"}});
    xbase::writeTable(data("VOROVOZ.DBF"), xbase::kRequestFields,
                      {{"000001", "20261212", "", "", "20270108", "M-4711", "Gehäusedeckel", "", "", "1000",
                        "SÜD", ""}});
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    const std::string backup = host::db::test::readFile(data("LIEF1.NTX"));
    ASSERT_NO_FATAL_FAILURE(asAStation([&](host::db::WorkArea& a) {
        ASSERT_TRUE(a.appendBlank() && a.fieldPut("LIEFNAME", std::string("NEUA")) && a.commit());
        a.unlockAll();
    }));
    host::db::test::writeFile(data("LIEF1.NTX"), backup);
    {
        display_test::Program p({VOROVOZ_PROBED});
        EXPECT_EQ(supplierIndexesIn(startsBox(p)), "LIEF1");
        fileMenu(p, "e");
        ASSERT_EQ(waitModal(p, "Beenden")["modal"], "Beenden");
        EXPECT_EQ(confirmUntilExit(p), 0);
    }
    host::ProgramResult packed =
        host::runProgram({"perl", "-e", host::db::test::kPerlAppendDeleteAndPack, data("LIEF.DBF")});
    ASSERT_EQ(packed.exitCode, 0) << packed.errors;
    {
        display_test::Program p({VOROVOZ_PROBED});
        EXPECT_EQ(supplierIndexesIn(startsBox(p)), "LIEF1 LIEF2 LIEF3 LIEF4");
        fileMenu(p, "v");
        ASSERT_EQ(waitActive(p, "Vorovozn")["active"], "Vorovozn");
        p.key({"F4"});
        ASSERT_EQ(waitModal(p, "Vorovozn")["modal"], "Vorovozn");
        p.key({"alt+d"});
        waitPrinted(p);
        std::string letter = pdfText();
        for (const char* member : {"Alpha GmbH", "Braun Armaturen", "Otto Werke", "M-4711"})
            EXPECT_NE(letter.find(member), std::string::npos) << member << "\n" << letter;
        ASSERT_TRUE(leaveListDialog(p));
        fileMenu(p, "e");
        ASSERT_EQ(waitModal(p, "Beenden")["modal"], "Beenden");
        EXPECT_EQ(confirmUntilExit(p), 0);
    }
    expectSupplierIndexesSound();
}

// A station saves suppliers (keys changed and committed, a field written in place) and is killed.
// The next start compares the supplier indexes, as nothing of the station's session was recorded,
// finds them fitting, builds nothing and shows no box; the station's commits are there.
TEST_F(IndexesAtStartTest, AStationKilledAfterItsWritesGivesNoBoxAtTheNextStart) {
    laySuppliers();
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    const std::string before = host::db::test::readFile(data("LIEF1.NTX"));
    pid_t station = host::db::test::spawn([&] {
        if (!host::db::open(data("LIEF.DBF")))
            return false;
        host::db::WorkArea& a = host::db::area();
        for (const char* index : {"LIEF1.NTX", "LIEF2.NTX", "LIEF3.NTX", "LIEF4.NTX"})
            if (!a.addIndex(data(index)))
                return false;
        if (!(a.goTo(2) && a.lockRecord(2) && a.fieldPut("LIEFNAME", std::string("ALPHAB")) && a.commit()))
            return false;
        a.unlockAll();
        if (!(a.goTo(4) && a.lockRecord(4) && a.fieldPut("ORT", std::string("Bonn"))))
            return false;
        a.unlockRecord(4);
        ::raise(SIGKILL);
        return false;
    });
    int status = host::db::test::waitForChild(station);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the station did not write";
    {
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_TRUE(p.ready());
        EXPECT_EQ(p.ask("idle"), "idle");
        EXPECT_EQ(p.state()["modal"], "");
        ASSERT_NO_FATAL_FAILURE(expectTaken(p, "ALPHAB"));
    }
    EXPECT_EQ(readTable("LIEF.DBF", "LIEFNAME ORT"),
              "MEIER|Hamburg\nALPHAB|Berlin\nZETA|München\nBRAUN|Bonn\nOTTO|Stuttgart\n");
    EXPECT_FALSE(std::filesystem::exists(data("LIEF.DBF-stale")));
    expectSupplierIndexesSound();
}

}  // namespace
