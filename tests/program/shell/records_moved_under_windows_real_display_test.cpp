// Another program packs or sorts a master table while its window is open, at the real program on a
// real X server: the window of users, suppliers or supplier groups shows ALFA, the record Perl's
// XBase moves, and the clerk saves a field she typed, deletes the record, or moves to the next one
// and edits that; or the group window shows G1 and the clerk changes its members. Nothing goes into
// another record or group: a refused save or delete says what became of it, the window shows ALFA
// again with what was typed, and done again it lands in ALFA. Read back by Perl's XBase: every
// record as the other program and the clerk left it, and every index sound.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/sys/program_run.h"
#include "tests/platform/db/perl_pack.h"
#include "tests/program/shell/clerk_day_fixture.h"
#include "tests/program/shell/xbase_files.h"

namespace {

// A master window, its table and the record fields a case needs.
struct MasterWindow {
    const char* name;
    const char* menuLetter;
    const char* title;
    const char* table;
    std::vector<std::string> fields;  // for xbase::writeTable; the key first
    const char* keyField;
    const char* keyControl;
    const char* editField;  // a field that is no key, typed into
    const char* editControl;
    std::vector<std::pair<std::string, std::vector<std::string>>> indexes;
};

const MasterWindow kUsers{"Users",
                          "u",
                          "User",
                          "USER.DBF",
                          {"NAME C 20", "ANREDE C 4", "TELEFON C 20", "TELEFAX C 20", "EMAIL C 30"},
                          "NAME",
                          "Name",
                          "TELEFON",
                          "Telefon",
                          {{"USER1.NTX", {"NAME"}}}};
const MasterWindow kSuppliers{"Suppliers",
                              "l",
                              "Lieferanten",
                              "LIEF.DBF",
                              xbase::kSupplierFields,
                              "LIEFNAME",
                              "Liefname",
                              "NAME2",
                              "Name2",
                              {{"LIEF1.NTX", {"LIEFNAME"}},
                               {"LIEF2.NTX", {"NAME1"}},
                               {"LIEF3.NTX", {"PLZ", "LIEFNAME"}},
                               {"LIEF4.NTX", {"ORT", "LIEFNAME"}}}};
const MasterWindow kGroups{"Groups",
                           "g",
                           "Lieferantengruppen",
                           "LIEFGRP1.DBF",
                           {"CODE C 4", "BEN1 C 30", "BEN2 C 30"},
                           "CODE",
                           "Code",
                           "BEN2",
                           "Ben2",
                           {{"LGRP11.NTX", {"CODE"}}, {"LGRP12.NTX", {"BEN1", "CODE"}}}};

// What the other program does, and the keys of the records in record order before and after it:
// ALFA, the first in key order, is the record it moves.
struct OtherProgramsWrite {
    const char* name;
    const char* script;
    std::vector<std::string> before;
    std::vector<std::string> after;
};

// Appends ENDX, deletes the third record and packs: ALFA moves from the fourth number to the third,
// BRAU takes its number; the count and the file's length stay.
const OtherProgramsWrite kPack{"Pack",
                               host::db::test::kPerlAppendDeleteAndPack,
                               {"MEIR", "NORD", "ZETA", "ALFA", "BRAU", "OTTO"},
                               {"MEIR", "NORD", "ALFA", "BRAU", "OTTO", "ENDX"}};
// Exchanges the fifth and the sixth record in place, as a tool that sorts the table does.
const OtherProgramsWrite kSort{"Sort",
                               host::db::test::kPerlSwapFifthAndSixth,
                               {"MEIR", "NORD", "ZETA", "BRAU", "ALFA", "OTTO"},
                               {"MEIR", "NORD", "ZETA", "BRAU", "OTTO", "ALFA"}};

enum class Action { save, remove, next };

struct MovedCase {
    const MasterWindow* window;
    const OtherProgramsWrite* write;
    Action action;
};

class RecordsMovedUnderWindowsTest : public ClerkDayTest, public ::testing::WithParamInterface<MovedCase> {
protected:
    // The records of the table: the key, and for every other field a text of the key's (a supplier's
    // post code five digits, a country and a salutation as the forms offer them).
    std::vector<std::vector<std::string>> records(const MasterWindow& w, const std::vector<std::string>& keys) {
        std::vector<std::vector<std::string>> rows;
        int number = 10000;
        for (const std::string& key : keys) {
            std::vector<std::string> row;
            for (const std::string& field : w.fields) {
                const std::string name = field.substr(0, field.find(' '));
                if (name == w.keyField)
                    row.push_back(key);
                else if (name == "PLZ")
                    row.push_back(std::to_string(number += 1111));
                else if (name == "LKZ")
                    row.push_back("D");
                else if (name == "ANREDE")
                    row.push_back("Herr");
                else if (name == w.editField)
                    row.push_back("");
                else
                    row.push_back(key + " " + name);
            }
            rows.push_back(row);
        }
        return rows;
    }
    std::string shownKey(display_test::Program& p, const std::string& form) {
        return p.ask("text " + form + "/" + GetParam().window->keyControl);
    }
};

// The window moves to the next record after the other program's write (a move that meets an index
// the write left unfit says so, and the window opens its table again) and the clerk types into the
// record it shows then and saves: whatever box comes, saved again after it, the typing lands in that
// record and in no other.
class MovedThenNextTest : public RecordsMovedUnderWindowsTest {};
class MovedThenSavedOrDeletedTest : public RecordsMovedUnderWindowsTest {};

TEST_P(MovedThenNextTest, AnEditAfterAMoveLandsInTheRecordShown) {
    const MasterWindow& w = *GetParam().window;
    const OtherProgramsWrite& write = *GetParam().write;
    const std::string table = dir + "/data/" + w.table;
    xbase::writeTable(table, w.fields, records(w, write.before));
    ASSERT_NO_FATAL_FAILURE(startAndEnd());

    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    fileMenu(p, w.menuLetter);
    ASSERT_EQ(waitActive(p, w.title)["active"], w.title);
    p.ask("forms");
    ASSERT_EQ(p.askUntil("text " + std::string(w.title) + "/" + w.keyControl, "ALFA"), "ALFA");
    host::ProgramResult other = host::runProgram({"perl", "-e", write.script, table});
    ASSERT_EQ(other.exitCode, 0) << other.errors;
    p.key({"alt+Next"});
    const std::string key = "text " + std::string(w.title) + "/" + w.keyControl;
    p.waitUntil([&](const display_test::State& s) { return !s["modal"].empty() || p.ask(key) != "ALFA"; });
    // A box the move met (its table opened again) is answered; the window shows a record then.
    std::vector<std::string> moveBoxes;
    for (int boxes = 0; boxes < 3 && !p.state()["modal"].empty(); ++boxes) {
        moveBoxes.push_back("[" + p.state()["modal"] + "] " + p.ask("boxtext"));
        p.key({"Return"});
        p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); });
        p.ask("idle");
    }
    ASSERT_EQ(waitActive(p, w.title)["active"], w.title);
    p.ask("forms");
    // The record after ALFA in key order; a move that met an index the write left unfit said so.
    const std::string shown = p.ask(key);
    EXPECT_EQ(shown, "BRAU");
    for (const std::string& box : moveBoxes)
        EXPECT_NE(box.find("passt nicht mehr zu ihrer Tabelle"), std::string::npos) << box;
    const std::string edited = std::string(w.title) + " [geändert]";
    EXPECT_EQ(typeInto(p, w.title, w.editControl, "Werk", "Werk", edited), "Werk");
    for (int saves = 0; saves < 3; ++saves) {
        p.key({"alt+s"});
        const display_test::State s = p.waitUntil(
            [&](const display_test::State& s) { return !s["modal"].empty() || s["active"] == w.title; });
        if (s["modal"].empty())
            break;
        p.key({"Return"});
        p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); });
        p.ask("forms");
        // The window keeps the typing on the record it was made on.
        EXPECT_EQ(p.ask("text " + edited + "/" + w.keyControl), shown);
        EXPECT_EQ(p.ask("text " + edited + "/" + w.editControl), "Werk");
    }
    EXPECT_EQ(waitActive(p, w.title)["active"], w.title);
    fileMenu(p, "e");
    ASSERT_EQ(waitModal(p, "Beenden")["modal"], "Beenden");
    EXPECT_EQ(confirmUntilExit(p), 0);

    std::string expected;
    for (const std::string& key : write.after)
        expected += key + "|" + (key == shown ? "Werk" : "") + "\n";
    EXPECT_EQ(readTable(w.table, std::string(w.keyField) + " " + w.editField), expected) << shown;
    // The next start builds what the other program left unfit and the window never met.
    {
        display_test::Program next({VOROVOZ_PROBED});
        ASSERT_TRUE(next.ready());
        next.ask("idle");
        if (const std::string box = next.state()["modal"]; !box.empty()) {
            EXPECT_EQ(box, "Indexdateien");
            next.key({"Return"});
            next.waitUntil([](const display_test::State& s) { return s["modal"].empty(); });
        }
        EXPECT_EQ(endFromTheMenu(next), 0);
    }
    for (const auto& [index, fields] : w.indexes)
        EXPECT_EQ(xbase::indexAgreement(table, dir + "/data/" + index, fields), "sound") << index;
}

TEST_P(MovedThenSavedOrDeletedTest, TheSaveOrDeleteGoesIntoNoOtherRecordAndLandsInItsOwnWhenDoneAgain) {
    const MasterWindow& w = *GetParam().window;
    const OtherProgramsWrite& write = *GetParam().write;
    const bool saving = GetParam().action == Action::save;
    const std::string table = dir + "/data/" + w.table;
    xbase::writeTable(table, w.fields, records(w, write.before));
    ASSERT_NO_FATAL_FAILURE(startAndEnd());

    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    fileMenu(p, w.menuLetter);
    ASSERT_EQ(waitActive(p, w.title)["active"], w.title);
    p.ask("forms");
    ASSERT_EQ(p.askUntil("text " + std::string(w.title) + "/" + w.keyControl, "ALFA"), "ALFA");
    const std::string edited = std::string(w.title) + " [geändert]";
    if (saving) {
        EXPECT_EQ(typeInto(p, w.title, w.editControl, "Werk", "Werk", edited), "Werk");
    }
    host::ProgramResult other = host::runProgram({"perl", "-e", write.script, table});
    ASSERT_EQ(other.exitCode, 0) << other.errors;
    const std::string untouched = readTable(w.table, std::string(w.keyField) + " " + w.editField);

    // Saved or deleted once: refused with a box that says nothing went elsewhere. The delete looks
    // at the record before it asks, and again once the user said yes.
    auto act = [&] {
        p.key({saving ? "alt+s" : "alt+Delete"});
        if (saving)
            return;
        if (waitModal(p, "Löschen")["modal"] == "Löschen")
            p.key({"Return"});
    };
    p.key({saving ? "alt+s" : "alt+Delete"});
    display_test::State s = p.waitUntil([](const display_test::State& s) { return !s["modal"].empty(); });
    if (s["modal"] == "Löschen") {
        p.key({"Return"});
        s = p.waitUntil([](const display_test::State& s) { return !s["modal"].empty() && s["modal"] != "Löschen"; });
    }
    ASSERT_EQ(s["modal"], "Fehler");
    const std::string text = p.ask("boxtext");
    EXPECT_NE(text.find(saving ? "Ihre Änderung wurde nicht gesichert, auch nicht in einen anderen Satz."
                               : "Es wurde nichts gelöscht, auch kein anderer Satz."),
              std::string::npos)
        << text;
    p.key({"Return"});
    EXPECT_EQ(readTable(w.table, std::string(w.keyField) + " " + w.editField), untouched) << "nothing written";

    // The window shows ALFA again, what was typed still in it; done again, it lands in ALFA.
    const std::string form = saving ? edited : std::string(w.title);
    ASSERT_EQ(waitActive(p, form)["active"], form);
    p.ask("forms");
    EXPECT_EQ(p.askUntil("text " + form + "/" + w.keyControl, "ALFA"), "ALFA");
    if (saving) {
        EXPECT_EQ(p.ask("text " + form + "/" + w.editControl), "Werk");
    }
    ASSERT_NO_FATAL_FAILURE(act());
    EXPECT_EQ(waitActive(p, w.title)["active"], w.title);
    EXPECT_EQ(p.state()["modal"], "");
    fileMenu(p, "e");
    ASSERT_EQ(waitModal(p, "Beenden")["modal"], "Beenden");
    EXPECT_EQ(confirmUntilExit(p), 0);

    std::string expected;
    for (const std::string& key : write.after)
        if (saving || key != "ALFA")
            expected += key + "|" + (saving && key == "ALFA" ? "Werk" : "") + "\n";
    EXPECT_EQ(readTable(w.table, std::string(w.keyField) + " " + w.editField), expected);
    for (const auto& [index, fields] : w.indexes)
        EXPECT_EQ(xbase::indexAgreement(table, dir + "/data/" + index, fields), "sound") << index;
}

std::vector<MovedCase> movedCases(std::vector<Action> actions) {
    std::vector<MovedCase> cases;
    for (const MasterWindow* window : {&kUsers, &kSuppliers, &kGroups})
        for (const OtherProgramsWrite* write : {&kPack, &kSort})
            for (Action action : actions)
                cases.push_back({window, write, action});
    return cases;
}

std::string caseName(const ::testing::TestParamInfo<MovedCase>& info) {
    return std::string(info.param.window->name) + info.param.write->name +
           (info.param.action == Action::save ? "Save" : info.param.action == Action::remove ? "Delete" : "Next");
}

INSTANTIATE_TEST_SUITE_P(Master, MovedThenSavedOrDeletedTest,
                         ::testing::ValuesIn(movedCases({Action::save, Action::remove})), caseName);
INSTANTIATE_TEST_SUITE_P(Master, MovedThenNextTest, ::testing::ValuesIn(movedCases({Action::next})), caseName);

}  // namespace

namespace {

// The member rows of the supplier groups, CODE|LIEFNAME, in record order: G1 has ABEL and BAUER.
const std::vector<std::vector<std::string>> kMembers = {{"G2", "ABEL"}, {"G2", "BAUER"}, {"G2", "CARL"},
                                                        {"G1", "ABEL"}, {"G1", "BAUER"}, {"G2", "DORN"}};

struct MembersCase {
    const char* name;
    const char* script;
    bool adds;  // CARL added to G1, else ABEL removed from it
};

class MembersMovedTest : public ClerkDayTest, public ::testing::WithParamInterface<MembersCase> {};

// Another program packs or sorts the member rows while the group window shows G1; the clerk then adds
// a supplier to G1 or removes one in the two lists and saves. Whatever box comes, the rows of G1 are
// as chosen, and the rows of the other group, and the row the pack appended, are as the other program
// left them: no row of another group is removed, and none is added twice.
TEST_P(MembersMovedTest, TheChoiceChangesTheRowsOfItsGroupAlone) {
    const MembersCase& c = GetParam();
    xbase::writeTable(dir + "/data/LIEF.DBF", xbase::kSupplierFields,
                      {{"ABEL", "Abel KG", "", "", "D", "10115", "Berlin"},
                       {"BAUER", "Bauer GmbH", "", "", "D", "20095", "Hamburg"},
                       {"CARL", "Carl AG", "", "", "D", "50667", "Koeln"},
                       {"DORN", "Dorn OHG", "", "", "D", "80331", "Muenchen"}});
    xbase::writeTable(dir + "/data/LIEFGRP1.DBF", {"CODE C 4", "BEN1 C 30", "BEN2 C 30"},
                      {{"G1", "Gruppe eins", ""}, {"G2", "Gruppe zwei", ""}});
    xbase::writeTable(dir + "/data/LIEFGRP2.DBF", {"CODE C 4", "LIEFNAME C 10"}, kMembers);
    ASSERT_NO_FATAL_FAILURE(startAndEnd());

    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    fileMenu(p, "g");
    ASSERT_EQ(waitActive(p, "Lieferantengruppen")["active"], "Lieferantengruppen");
    p.ask("forms");
    ASSERT_EQ(p.askUntil("text Lieferantengruppen/Code", "G1"), "G1");
    host::ProgramResult other = host::runProgram({"perl", "-e", c.script, dir + "/data/LIEFGRP2.DBF"});
    ASSERT_EQ(other.exitCode, 0) << other.errors;
    // Rows as sorted lines: the choice may write its rows at other numbers than they had.
    auto sortedRows = [](const std::string& table, const std::vector<std::string>& more) {
        std::istringstream lines(table);
        std::vector<std::string> rows = more;
        for (std::string line; std::getline(lines, line);)
            rows.push_back(line);
        std::sort(rows.begin(), rows.end());
        std::string text;
        for (const std::string& row : rows)
            text += row + "\n";
        return text;
    };
    // What the other program left of the other group's rows, its appended row included.
    std::string others;
    {
        std::istringstream lines(readTable("LIEFGRP2.DBF", "CODE LIEFNAME"));
        for (std::string line; std::getline(lines, line);)
            if (!line.starts_with("G1|"))
                others += line + "\n";
    }

    // The choice opened by its button: a box its look at the rows met first is answered, and the
    // button pressed again.
    std::vector<std::string> boxes;
    for (int tries = 0; tries < 3 && p.state()["modal"] != "Lieferantenauswahl"; ++tries) {
        ASSERT_TRUE(p.click("Lieferantengruppen/PBLief", 10, 10));
        const display_test::State s = p.waitUntil([](const display_test::State& s) { return !s["modal"].empty(); });
        if (s["modal"] == "Lieferantenauswahl")
            break;
        boxes.push_back("[" + s["modal"] + "] " + p.ask("boxtext"));
        p.key({"Return"});
        ASSERT_EQ(waitActive(p, "Lieferantengruppen")["active"], "Lieferantengruppen");
        p.ask("forms");
    }
    ASSERT_EQ(p.state()["modal"], "Lieferantenauswahl") << ::testing::PrintToString(boxes);
    p.ask("forms");
    if (c.adds) {
        ASSERT_TRUE(p.click("Lieferantenauswahl/lbRest", 20, 8));  // the first: CARL
        ASSERT_TRUE(p.click("Lieferantenauswahl/PBHinz", 10, 10));
    } else {
        ASSERT_TRUE(p.click("Lieferantenauswahl/lbWahl", 20, 8));  // the first: ABEL
        ASSERT_TRUE(p.click("Lieferantenauswahl/PBEntf", 10, 10));
    }
    ASSERT_TRUE(p.click("Lieferantenauswahl/PBSave", 10, 10));
    for (int i = 0; i < 3; ++i) {
        const display_test::State s = p.waitUntil([](const display_test::State& s) {
            return s["modal"] != "Lieferantenauswahl" && (!s["modal"].empty() || s["active"] == "Lieferantengruppen");
        });
        if (s["modal"].empty())
            break;
        boxes.push_back("[" + s["modal"] + "] " + p.ask("boxtext"));
        p.key({"Return"});
        p.waitUntil([](const display_test::State& s) { return s["modal"].empty() || s["modal"] == "Lieferantenauswahl"; });
    }
    // The look that met the rows the other program moved said so, in the words of an index out of
    // date, and no other box came.
    for (const std::string& box : boxes)
        EXPECT_NE(box.find("passt nicht mehr zu ihrer Tabelle"), std::string::npos) << box;
    EXPECT_LE(boxes.size(), 1u) << ::testing::PrintToString(boxes);
    fileMenu(p, "e");
    ASSERT_EQ(waitModal(p, "Beenden")["modal"], "Beenden");
    EXPECT_EQ(confirmUntilExit(p), 0);

    const std::vector<std::string> chosen =
        c.adds ? std::vector<std::string>{"G1|ABEL", "G1|BAUER", "G1|CARL"} : std::vector<std::string>{"G1|BAUER"};
    EXPECT_EQ(sortedRows(readTable("LIEFGRP2.DBF", "CODE LIEFNAME"), {}), sortedRows(others, chosen));
}

INSTANTIATE_TEST_SUITE_P(
    Members, MembersMovedTest,
    ::testing::Values(MembersCase{"PackAdd", host::db::test::kPerlAppendDeleteAndPack, true},
                      MembersCase{"PackRemove", host::db::test::kPerlAppendDeleteAndPack, false},
                      MembersCase{"SortAdd", host::db::test::kPerlSwapFifthAndSixth, true},
                      MembersCase{"SortRemove", host::db::test::kPerlSwapFifthAndSixth, false}),
    [](const ::testing::TestParamInfo<MembersCase>& info) { return std::string(info.param.name); });

}  // namespace
