// What a clerk does next after the box of a file's error, at the real program on a real X server:
// types on after a refused save (the keys reach the field she was in), prints the list again in the
// still open list dialog (it prints), and leaves the group code whose lookup met the error (the name
// of the group the code stood for before is gone, and no "nicht vorhanden" is said of a group that
// exists; left again, the code finds its group), and saves again after one box for another
// program's change of the key she edits (each index it left unfit built once). Another program
// replaces the table, rewrites an index in place or changes a key meanwhile; what the program stored
// and printed is read back by Perl's XBase and pdftotext.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/program/index_rewritten_in_place.h"
#include "tests/program/shell/clerk_day_fixture.h"
#include "tests/program/shell/xbase_files.h"
#include "tests/platform/db/perl_pack.h"

namespace {

// The box of an output a pack stopped (code 43) says that nothing went out and nothing was written,
// and asks for no save: the user changed nothing.
void expectNothingWentOut(const std::string& text) {
    EXPECT_NE(text.find("Es wurde nichts ausgegeben, und in die Tabelle wurde nichts geschrieben."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Fehlercode: 43"), std::string::npos) << text;
    for (const char* never : {"Ihre Änderung", "sichern Sie"})
        EXPECT_EQ(text.find(never), std::string::npos) << never << "\n" << text;
}

using xbase::kSupplierFields;
// Five suppliers, of which Perl's append, delete and pack (kPerlAppendDeleteAndPack) moves ALPHA to
// the third number and BRAUN to ALPHA's.
const std::vector<std::vector<std::string>> kSuppliersAPackMoves = {
    {"MEIER", "Meier KG", "", "", "D", "80331", "Muenchen"}, {"NORD", "Nord AG", "", "", "D", "20095", "Hamburg"},
    {"ZETA", "Zeta eG", "", "", "D", "50667", "Koeln"},      {"ALPHA", "Alpha GmbH", "", "", "D", "10115", "Berlin"},
    {"BRAUN", "Braun OHG", "", "", "D", "01067", "Dresden"}};

class AfterFileErrorsTest : public ClerkDayTest {
protected:
    // The box in front, of that title, says the text; Enter answers it.
    static void answerBox(display_test::Program& p, const std::string& title, const std::string& says) {
        ASSERT_EQ(waitModal(p, title)["modal"], title);
        std::string text = p.ask("boxtext");
        EXPECT_NE(text.find(says), std::string::npos) << text;
        p.key({"Return"});
        p.waitUntil([&](const display_test::State& s) { return s["modal"] != title; });
    }

    // Perl's XBase reads each supplier index against the table: every record once, under its key.
    void expectSupplierIndexesSound() {
        for (const auto& [index, fields] : std::vector<std::pair<std::string, std::vector<std::string>>>{
                 {"LIEF1.NTX", {"LIEFNAME"}}, {"LIEF2.NTX", {"NAME1"}}, {"LIEF3.NTX", {"PLZ", "LIEFNAME"}},
                 {"LIEF4.NTX", {"ORT", "LIEFNAME"}}})
            EXPECT_EQ(xbase::indexAgreement(dir + "/data/LIEF.DBF", dir + "/data/" + index, fields), "sound")
                << index;
    }

    // Another program puts a copy of the table in place of the one the program has open.
    void renameACopyOver(const std::string& table) {
        std::filesystem::create_directories(dir + "/tool");
        std::filesystem::copy_file(dir + "/data/" + table, dir + "/tool/" + table,
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(std::rename((dir + "/tool/" + table).c_str(), (dir + "/data/" + table).c_str()), 0);
    }
};

TEST_F(AfterFileErrorsTest, KeysTypedAfterTheBoxOfARefusedSaveReachTheFieldTheUserWasIn) {
    struct Case {
        const char* save;
        std::function<void(display_test::Program&)> press;
        const char* control;  // an empty field, typed into
        const char* field;
    } cases[] = {
        {"a click on the save button",
         [](display_test::Program& p) { EXPECT_TRUE(p.click("Lieferanten [geändert]/PBSave", 5, 5)); },
         "Name2", "NAME2"},
        {"its key", [](display_test::Program& p) { p.key({"alt+s"}); }, "Strasse", "STRASSE"},
    };
    xbase::writeTable(dir + "/data/LIEF.DBF", kSupplierFields,
                      {{"ALPHA", "Alpha GmbH", "", "", "D", "10115", "Berlin"}});
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    fileMenu(p, "l");
    ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.save);
        const std::string control = c.control;
        EXPECT_EQ(typeInto(p, "Lieferanten", control, "Werk", "Werk", "Lieferanten [geändert]"), "Werk");
        ASSERT_NO_FATAL_FAILURE(renameACopyOver("LIEF.DBF"));
        c.press(p);
        answerBox(p, "Fehler", "bitte sichern Sie noch einmal");
        ASSERT_EQ(waitActive(p, "Lieferanten [geändert]")["active"], "Lieferanten [geändert]");
        EXPECT_EQ(p.state()["focus"], "Lieferanten [geändert]/" + control);
        p.type("X");
        std::string typed = askUntilHolding(p, "text Lieferanten [geändert]/" + control, "X");
        EXPECT_NE(typed.find("Werk"), std::string::npos) << typed;
        p.key({"alt+s"});
        ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
        EXPECT_EQ(readTable("LIEF.DBF", std::string("LIEFNAME ") + c.field), "ALPHA|" + typed + "\n");
    }
    fileMenu(p, "e");
    ASSERT_EQ(waitModal(p, "Beenden")["modal"], "Beenden");
    EXPECT_EQ(confirmUntilExit(p), 0);
}

// Another program packs the suppliers while the window shows one the pack moves: Perl's XBase
// appends ENDX, deletes the third record and packs, so that ALPHA, the fourth, becomes the third and
// BRAUN takes its number, the count and the file's length as before. The save is refused with a box
// that says so, nothing lands in BRAUN, and the window, its table opened again with the indexes built
// again, still shows ALPHA with what was typed; saved again, it lands in ALPHA. Read back by Perl's
// XBase: every supplier once, in each index under the key its record gives.
TEST_F(AfterFileErrorsTest, ASaveAfterAnotherProgramsPackIsRefusedAndLandsInItsOwnRecordWhenSavedAgain) {
    xbase::writeTable(dir + "/data/LIEF.DBF", kSupplierFields, kSuppliersAPackMoves);
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    fileMenu(p, "l");
    ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
    EXPECT_EQ(typeInto(p, "Lieferanten", "Name2", "Werk", "Werk", "Lieferanten [geändert]"), "Werk");
    host::ProgramResult pack =
        host::runProgram({"perl", "-e", host::db::test::kPerlAppendDeleteAndPack, dir + "/data/LIEF.DBF"});
    ASSERT_EQ(pack.exitCode, 0) << pack.errors;
    p.key({"alt+s"});
    answerBox(p, "Fehler", "Ein anderes Programm hat die Tabelle während der Arbeit geändert");
    EXPECT_EQ(readTable("LIEF.DBF", "LIEFNAME NAME2"), "MEIER|\nNORD|\nALPHA|\nBRAUN|\nENDX|\n")
        << "nothing saved";
    ASSERT_EQ(waitActive(p, "Lieferanten [geändert]")["active"], "Lieferanten [geändert]");
    EXPECT_EQ(p.askUntil("text Lieferanten [geändert]/Liefname", "ALPHA"), "ALPHA");
    EXPECT_EQ(p.ask("text Lieferanten [geändert]/Name2"), "Werk");
    p.key({"alt+s"});
    ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
    EXPECT_EQ(readTable("LIEF.DBF", "LIEFNAME NAME2"), "MEIER|\nNORD|\nALPHA|Werk\nBRAUN|\nENDX|\n");
    fileMenu(p, "e");
    ASSERT_EQ(waitModal(p, "Beenden")["modal"], "Beenden");
    EXPECT_EQ(confirmUntilExit(p), 0);
    expectSupplierIndexesSound();
}

// Another program packs the suppliers while the window shows ALPHA, which the pack moves, and the
// clerk changed nothing: she copies the record to the clipboard or prints it. Each is refused, as the
// record at the window's number is another now, with a box that says that nothing went out and
// nothing was written, never that a change of hers was not saved; the window, its table opened again,
// shows ALPHA, and the copy made again is ALPHA's.
TEST_F(AfterFileErrorsTest, AnOutputOfTheRecordShownAfterAnotherProgramsPackSaysNothingWentOut) {
    struct Case {
        const char* output;
        const char* key;
    } cases[] = {{"the copy to the clipboard", "F2"}, {"the printout of the record", "F3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        xbase::writeTable(dir + "/data/LIEF.DBF", kSupplierFields, kSuppliersAPackMoves);
        for (const char* index : {"LIEF1.NTX", "LIEF2.NTX", "LIEF3.NTX", "LIEF4.NTX"})
            std::filesystem::remove(dir + "/data/" + index);
        ASSERT_NO_FATAL_FAILURE(startAndEnd());
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_TRUE(p.ready());
        fileMenu(p, "l");
        ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
        p.ask("forms");
        ASSERT_EQ(p.askUntil("text Lieferanten/Liefname", "ALPHA"), "ALPHA");
        host::ProgramResult pack =
            host::runProgram({"perl", "-e", host::db::test::kPerlAppendDeleteAndPack, dir + "/data/LIEF.DBF"});
        ASSERT_EQ(pack.exitCode, 0) << pack.errors;
        p.ask("clearclipboard");
        p.key({c.key});
        ASSERT_EQ(waitModal(p, "Fehler")["modal"], "Fehler");
        const std::string text = p.ask("boxtext");
        expectNothingWentOut(text);
        p.key({"Return"});
        ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
        EXPECT_EQ(p.ask("clipboard"), "none") << "nothing went out";
        p.ask("forms");
        EXPECT_EQ(p.askUntil("text Lieferanten/Liefname", "ALPHA"), "ALPHA");
        p.key({"F2"});
        EXPECT_NE(askUntilHolding(p, "clipboard", "Alpha GmbH").find("ALPHA"), std::string::npos);
        EXPECT_EQ(p.state()["modal"], "");
        fileMenu(p, "e");
        ASSERT_EQ(waitModal(p, "Beenden")["modal"], "Beenden");
        EXPECT_EQ(confirmUntilExit(p), 0);
        EXPECT_EQ(readTable("LIEF.DBF", "LIEFNAME"), "MEIER\nNORD\nALPHA\nBRAUN\nENDX\n") << "nothing written";
        expectSupplierIndexesSound();
    }
}

// Another program packs the requests while the request window shows 000001, which the pack moves to
// the third number: the clerk prints its letters from the list dialog. Nothing is printed; the box
// says that nothing went out and nothing was written, and the window, its table opened again, shows
// 000001 again.
TEST_F(AfterFileErrorsTest, ALetterOfTheRequestShownAfterAnotherProgramsPackSaysNothingWentOut) {
    auto request = [](const char* number, const char* material) {
        return std::vector<std::string>{number, "20261212", "", "", "20270108", material, "Teil", "", "", "1000",
                                        "SÜD", ""};
    };
    xbase::writeTable(dir + "/data/VOROVOZ.DBF", xbase::kRequestFields,
                      {request("000010", "M-10"), request("000020", "M-20"), request("000030", "M-30"),
                       request("000001", "M-1"), request("000040", "M-40")});
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    fileMenu(p, "v");
    ASSERT_EQ(waitActive(p, "Vorovozn")["active"], "Vorovozn");
    p.ask("forms");
    ASSERT_EQ(p.askUntil("text Vorovozn/Anfrnr", "000001"), "000001");
    host::ProgramResult pack =
        host::runProgram({"perl", "-e", host::db::test::kPerlAppendDeleteAndPack, dir + "/data/VOROVOZ.DBF"});
    ASSERT_EQ(pack.exitCode, 0) << pack.errors;
    p.key({"F4"});
    ASSERT_EQ(waitModal(p, "Vorovozn")["modal"], "Vorovozn");
    p.key({"alt+d"});
    ASSERT_EQ(waitModal(p, "Fehler")["modal"], "Fehler");
    const std::string text = p.ask("boxtext");
    expectNothingWentOut(text);
    p.key({"Return"});
    ASSERT_EQ(waitModal(p, "Vorovozn")["modal"], "Vorovozn");
    EXPECT_TRUE(leaveListDialog(p));
    EXPECT_EQ(printedFiles(), std::vector<std::string>{}) << "nothing printed";
    ASSERT_EQ(waitActive(p, "Vorovozn")["active"], "Vorovozn");
    p.ask("forms");
    EXPECT_EQ(p.askUntil("text Vorovozn/Anfrnr", "000001"), "000001");
    fileMenu(p, "e");
    ASSERT_EQ(waitModal(p, "Beenden")["modal"], "Beenden");
    EXPECT_EQ(confirmUntilExit(p), 0);
    EXPECT_EQ(readTable("VOROVOZ.DBF", "ANFRNR"), "000010\n000020\n000001\n000040\nENDX\n") << "nothing written";
}

// Another program packs the suppliers while the clerk reads the question of her delete of ALPHA, the
// supplier the window shows: ALPHA moves to the third number and BRAUN to its own. Her "Ja" deletes
// no other supplier: one box says that nothing was deleted, and the window, its table opened again,
// shows ALPHA; deleted again, ALPHA goes. Read back by Perl's XBase.
TEST_F(AfterFileErrorsTest, APackWhileTheDeleteQuestionIsOpenDeletesNoOtherSupplier) {
    xbase::writeTable(dir + "/data/LIEF.DBF", kSupplierFields, kSuppliersAPackMoves);
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    fileMenu(p, "l");
    ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
    p.ask("forms");
    ASSERT_EQ(p.askUntil("text Lieferanten/Liefname", "ALPHA"), "ALPHA");
    p.key({"alt+Delete"});
    ASSERT_EQ(waitModal(p, "Löschen")["modal"], "Löschen");
    host::ProgramResult pack =
        host::runProgram({"perl", "-e", host::db::test::kPerlAppendDeleteAndPack, dir + "/data/LIEF.DBF"});
    ASSERT_EQ(pack.exitCode, 0) << pack.errors;
    p.key({"Return"});
    answerBox(p, "Fehler", "Es wurde nichts gelöscht, auch kein anderer Satz.");
    EXPECT_EQ(readTable("LIEF.DBF", "LIEFNAME"), "MEIER\nNORD\nALPHA\nBRAUN\nENDX\n") << "nothing deleted";
    ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
    p.ask("forms");
    EXPECT_EQ(p.askUntil("text Lieferanten/Liefname", "ALPHA"), "ALPHA");
    p.key({"alt+Delete"});
    ASSERT_EQ(waitModal(p, "Löschen")["modal"], "Löschen");
    p.key({"Return"});
    EXPECT_EQ(p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); })["modal"], "");
    EXPECT_EQ(readTable("LIEF.DBF", "LIEFNAME"), "MEIER\nNORD\nBRAUN\nENDX\n");
    fileMenu(p, "e");
    ASSERT_EQ(waitModal(p, "Beenden")["modal"], "Beenden");
    EXPECT_EQ(confirmUntilExit(p), 0);
    expectSupplierIndexesSound();
}

// Another program changes the short name of the supplier the window shows (ALPHA becomes ALPHX in
// the table, in place, without the indexes) while the clerk types its second name line. Her save
// meets it: one box says so, nothing is saved, and every index the change left unfit (those on the
// short name, alone or after the post code or the town) is built again once, the one on the first
// name line not at all. She undoes, types the line again and saves: it is stored, with no further
// box and no further build. Read back by Perl's XBase: every index sound.
TEST_F(AfterFileErrorsTest, AForeignKeyEditMetByASaveGivesOneBoxAndBuildsEachUnfitIndexOnce) {
    xbase::writeTable(dir + "/data/LIEF.DBF", kSupplierFields,
                      {{"ALPHA", "Alpha GmbH", "", "", "D", "10115", "Berlin"},
                       {"BRAUN", "Braun OHG", "", "", "D", "01067", "Dresden"}});
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    const char* const indexes[] = {"LIEF1.NTX", "LIEF2.NTX", "LIEF3.NTX", "LIEF4.NTX"};
    auto inodes = [&] {
        std::vector<ino_t> out;
        for (const char* index : indexes) {
            struct stat st {};
            EXPECT_EQ(::stat((dir + "/data/" + index).c_str(), &st), 0) << index;
            out.push_back(st.st_ino);
        }
        return out;
    };
    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    fileMenu(p, "l");
    ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
    p.ask("forms");
    EXPECT_EQ(p.askUntil("text Lieferanten/Liefname", "ALPHA"), "ALPHA");
    EXPECT_EQ(typeInto(p, "Lieferanten", "Name2", "Werk", "Werk", "Lieferanten [geändert]"), "Werk");
    host::ProgramResult edit = host::runProgram(
        {"perl", "-e",
         "use XBase; my $t = XBase->new($ARGV[0]) or die XBase->errstr; "
         "$t->update_record_hash(0, LIEFNAME => 'ALPHX') or die $t->errstr; $t->close;",
         dir + "/data/LIEF.DBF"});
    ASSERT_EQ(edit.exitCode, 0) << edit.errors;
    const std::vector<ino_t> before = inodes();

    p.key({"alt+s"});
    answerBox(p, "Fehler", "Ein anderes Programm hat die Tabelle während der Arbeit geändert");
    ASSERT_EQ(waitActive(p, "Lieferanten [geändert]")["active"], "Lieferanten [geändert]");
    EXPECT_EQ(p.state()["modal"], "") << "a second box";
    EXPECT_EQ(p.ask("text Lieferanten [geändert]/Name2"), "Werk");
    EXPECT_EQ(readTable("LIEF.DBF", "LIEFNAME NAME2"), "ALPHX|\nBRAUN|\n") << "nothing saved";
    const std::vector<ino_t> built = inodes();
    EXPECT_NE(built[0], before[0]) << "LIEF1.NTX built again";
    EXPECT_EQ(built[1], before[1]) << "LIEF2.NTX fits: not built";
    EXPECT_NE(built[2], before[2]) << "LIEF3.NTX built again";
    EXPECT_NE(built[3], before[3]) << "LIEF4.NTX built again";

    p.key({"alt+r"});
    ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
    p.ask("forms");
    EXPECT_EQ(p.askUntil("text Lieferanten/Liefname", "ALPHX"), "ALPHX");
    EXPECT_EQ(typeInto(p, "Lieferanten", "Name2", "Werk", "Werk", "Lieferanten [geändert]"), "Werk");
    p.key({"alt+s"});
    ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
    EXPECT_EQ(p.state()["modal"], "");
    EXPECT_EQ(readTable("LIEF.DBF", "LIEFNAME NAME2"), "ALPHX|Werk\nBRAUN|\n");
    EXPECT_EQ(inodes(), built) << "built a second time";
    fileMenu(p, "e");
    ASSERT_EQ(waitModal(p, "Beenden")["modal"], "Beenden");
    EXPECT_EQ(confirmUntilExit(p), 0);
    expectSupplierIndexesSound();
}

TEST_F(AfterFileErrorsTest, APrintThatMetARewrittenIndexPrintsWhenTriedAgainInTheOpenListDialog) {
    xbase::writeTable(dir + "/data/LIEF.DBF", kSupplierFields,
                      {{"ALPHA", "Alpha GmbH", "", "", "D", "10115", "Berlin"},
                       {"BETA", "Beta KG", "", "", "D", "20095", "Hamburg"}});
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    fileMenu(p, "l");
    ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
    p.key({"F4"});
    ASSERT_EQ(waitModal(p, "Lieferanten")["modal"], "Lieferanten");

    ASSERT_NO_FATAL_FAILURE(index_tool::rewriteFirstIndexInPlace(dir + "/data", "LIEF"));
    p.key({"alt+d"});
    answerBox(p, "Fehler", "bitte versuchen Sie es noch einmal");
    ASSERT_EQ(waitModal(p, "Lieferanten")["modal"], "Lieferanten");
    EXPECT_TRUE(printedFiles().empty());

    p.key({"alt+d"});
    waitPrinted(p);
    std::string text = pdfText();
    EXPECT_NE(text.find("Alpha GmbH"), std::string::npos) << text;
    EXPECT_NE(text.find("Beta KG"), std::string::npos) << text;
    EXPECT_EQ(p.state()["modal"], "Lieferanten");
    EXPECT_TRUE(leaveListDialog(p));
    fileMenu(p, "e");
    ASSERT_EQ(waitModal(p, "Beenden")["modal"], "Beenden");
    EXPECT_EQ(confirmUntilExit(p), 0);
}

TEST_F(AfterFileErrorsTest, AGroupLookupThatMetAnErrorNamesNoGroupAndFindsItWhenLeftAgain) {
    xbase::writeTable(dir + "/data/LIEFGRP1.DBF", {"CODE C 4", "BEN1 C 30", "BEN2 C 30"},
                      {{"G1", "Schrauben", ""}, {"G2", "Muttern", ""}});
    xbase::writeTable(dir + "/data/VOROVOZ.DBF", xbase::kRequestFields,
                      {{"000001", "20240201", "", "", "20240301", "M1", "", "", "", "100", "G1", ""}});
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    fileMenu(p, "v");
    ASSERT_EQ(waitActive(p, "Vorovozn")["active"], "Vorovozn");
    p.ask("forms");
    EXPECT_EQ(p.askUntil("text Vorovozn/LiefGrpBen", "Schrauben"), "Schrauben");

    ASSERT_NO_FATAL_FAILURE(index_tool::rewriteFirstIndexInPlace(dir + "/data", "LIEFGRP1"));
    p.ask("forms");
    ASSERT_TRUE(p.click("Vorovozn/Code", 4, 4));
    p.key({"Home", "Delete", "Delete"});
    p.type("G2");
    EXPECT_EQ(p.askUntil("text Vorovozn [geändert]/Code", "G2"), "G2");
    p.ask("clearstatus");
    p.key({"Tab"});
    answerBox(p, "Fehler", "bitte versuchen Sie es noch einmal");
    ASSERT_EQ(waitActive(p, "Vorovozn [geändert]")["active"], "Vorovozn [geändert]");
    EXPECT_EQ(p.ask("text Vorovozn [geändert]/LiefGrpBen"), "");
    EXPECT_EQ(p.ask("status").find("nicht vorhanden"), std::string::npos);

    // Back to the code and on again: the lookup, opened again, finds the group.
    p.keyMovingFocus({"shift+Tab"});
    ASSERT_EQ(p.state()["focus"], "Vorovozn [geändert]/Code");
    p.keyMovingFocus({"Tab"});
    EXPECT_EQ(p.askUntil("text Vorovozn [geändert]/LiefGrpBen", "Muttern"), "Muttern");
    EXPECT_EQ(p.state()["modal"], "");
    p.key({"alt+s"});
    ASSERT_EQ(waitActive(p, "Vorovozn")["active"], "Vorovozn");
    EXPECT_EQ(readTable("VOROVOZ.DBF", "ANFRNR CODE"), "000001|G2\n");
    fileMenu(p, "e");
    ASSERT_EQ(waitModal(p, "Beenden")["modal"], "Beenden");
    EXPECT_EQ(confirmUntilExit(p), 0);
}

}  // namespace
