// Suppliers and supplier groups kept at two stations on one data folder, with the real program on a
// real X server and real input through xdotool: the lower station runs on machine A (its units name A
// and A's run), the upper one on this machine, or both on this machine. Both edit one supplier; one
// is killed in the middle of a supplier's save and started again on its machine's next run; one
// chooses a group's members while the other deletes one of them or the group; one searches a
// supplier while the other deletes another and Perl's XBase packs the table under the search's list.
// Every box's words are read, and what the tables and their indexes hold is read back by Perl.

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "tests/platform/db/perl_pack.h"
#include "tests/program/shell/buying_day_fixture.h"

namespace {

const std::vector<std::string> kMachineA = {"VOROVOZ_PROBE_MACHINE=A", "VOROVOZ_PROBE_RUN=1"};
const std::vector<std::string> kMachineAAfterItsRestart = {"VOROVOZ_PROBE_MACHINE=A", "VOROVOZ_PROBE_RUN=2"};

class MasterDataAtTwoMachinesTest : public BuyingDayTest {
protected:
    // Every box any station showed, as "<when>: [title] text".
    std::vector<std::string> boxes;

    // MÜLLER, STRAUSS and ÖZKAN in this record order; the group SÜD with MÜLLER and STRAUSS; the start
    // that builds every index follows.
    void laySuppliers() {
        xbase::writeTable(data + "/LIEF.DBF", xbase::kSupplierFields,
                          {{"MÜLLER", "Müller & Söhne GmbH", "", "Hauptstraße 5", "D", "80331", "München"},
                           {"STRAUSS", "Strauß Maschinenbau", "", "Bahnhofstraße 1", "D", "01067", "Dresden"},
                           {"ÖZKAN", "Özkan Präzisionsteile", "", "Weißdornweg 12", "D", "50667", "Köln"}});
        xbase::writeTable(data + "/LIEFGRP1.DBF", {"CODE C 4", "BEN1 C 30", "BEN2 C 30"},
                          {{"SÜD", "Zulieferer Süd", ""}});
        xbase::writeTable(data + "/LIEFGRP2.DBF", {"CODE C 4", "LIEFNAME C 10"},
                          {{"SÜD", "MÜLLER"}, {"SÜD", "STRAUSS"}});
        ASSERT_NO_FATAL_FAILURE(startAndEnd());
    }

    // The supplier window opened from the file menu, standing on the supplier given.
    static void supplierWindowOn(display_test::Program& p, const std::string& supplier) {
        focus(p);
        fileMenu(p, "l");
        ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
        p.ask("forms");
        standOnSupplier(p, supplier);
    }
    // The supplier window in front moved to the supplier given.
    static void standOnSupplier(display_test::Program& p, const std::string& supplier) {
        standOnRecord(p, "Lieferanten/Liefname", supplier);
    }
    // Types value into the supplier window's field (a changed window), and Tab takes it.
    static void typeInSupplier(display_test::Program& p, const std::string& field, const std::string& value) {
        EXPECT_EQ(retype(p, "Lieferanten [geändert]", field, value, value), value);
        p.keyMovingFocus({"Tab"});
    }
    // The group window opened from the file menu, standing on SÜD.
    static void groupWindow(display_test::Program& p) {
        focus(p);
        fileMenu(p, "g");
        ASSERT_EQ(waitActive(p, "Lieferantengruppen")["active"], "Lieferantengruppen");
        p.ask("forms");
        ASSERT_EQ(p.askUntil("text Lieferantengruppen/Code", "SÜD"), "SÜD");
    }

    // The member choice of the group window in front, opened by its button's letter: the window is
    // taller than a station's main window, and its button lies outside it.
    static void openChoice(display_test::Program& p) {
        focus(p);
        p.key({"alt+e"});
        ASSERT_EQ(waitModal(p, "Lieferantenauswahl")["modal"], "Lieferantenauswahl");
        p.ask("forms");
    }

    // Saves the record window in front, titled `title` once saved; answers the first box that came
    // ("[title] text", kept open) or "" when the window took the save.
    static std::string saveWindow(display_test::Program& p, const std::string& title) {
        focus(p);
        p.key({"alt+s"});
        display_test::State s = p.waitUntil(
            [&](const display_test::State& s) { return !s["modal"].empty() || s["active"] == title; });
        if (s["modal"].empty()) {
            p.ask("idle");
            s = p.state();
        }
        if (s["modal"].empty())
            return "";
        return "[" + s["modal"] + "] " + askUntilHolding(p, "boxtext", "");
    }
    // Closes each box the station stands with, keeping its words; a box may follow another.
    void readBoxes(display_test::Program& p, const std::string& when) {
        p.ask("idle");
        for (int shown = 0; shown < 6 && !p.state()["modal"].empty(); ++shown) {
            const std::string title = p.state()["modal"], text = p.ask("boxtext");
            boxes.push_back(when + ": [" + title + "] " + text);
            p.key({"Return"});
            p.waitUntil([&](const display_test::State& s) {
                return s["modal"] != title || p.ask("boxtext") != text;
            });
            p.ask("idle");
        }
    }
    // Saves the supplier window in front until it takes the save, each box read: a box that asks
    // for the window's undo is answered by it, and the street is typed again into the supplier as
    // the window then shows it.
    void saveStreetUntilTaken(display_test::Program& p, const std::string& when, const std::string& street) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (saveWindow(p, "Lieferanten").empty())
                return;
            const std::size_t before = boxes.size();
            readBoxes(p, when);
            bool undo = false;
            for (std::size_t i = before; i < boxes.size(); ++i)
                undo = undo || boxes[i].find("Mit Rückgängig") != std::string::npos;
            p.ask("forms");
            if (undo) {
                focus(p);
                p.key({"alt+r"});
                ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
                p.ask("forms");
            }
            if (p.state()["active"] == "Lieferanten") {
                ASSERT_NO_FATAL_FAILURE(typeInSupplier(p, "Strasse", street));
            }
        }
        ADD_FAILURE() << "never saved: " << ::testing::PrintToString(boxes);
    }
    // The record deleted that the window in front shows, its question answered "Ja"; the boxes after
    // it are kept.
    void deleteShown(display_test::Program& p, const std::string& when) {
        focus(p);
        p.key({"alt+Delete"});
        ASSERT_EQ(waitModal(p, "Löschen")["modal"], "Löschen");
        p.key({"Return"});
        p.waitUntil([](const display_test::State& s) { return s["modal"] != "Löschen"; });
        readBoxes(p, when);
    }
    // Ends the station from its file menu, keeping the words of every box but the question.
    void end(display_test::Program& p, const std::string& when) { endKeepingBoxes(p, when, boxes); }
    // One more start of the day on this machine, and its end.
    void nextStart() {
        auto next = station(kUpper);
        readBoxes(*next, "the next start");
        end(*next, "the next end");
    }

    void perlOn(const std::string& table, const std::string& script) {
        host::ProgramResult r = host::runProgram(
            {"perl", "-e", "use strict; use XBase; my $t = XBase->new($ARGV[0]) or die XBase->errstr; " + script,
             data + "/" + table});
        ASSERT_EQ(r.exitCode, 0) << r.errors;
    }

    std::string suppliers() { return readTable("LIEF.DBF", "LIEFNAME NAME1 STRASSE ORT"); }
    std::string members() { return readTable("LIEFGRP2.DBF", "CODE LIEFNAME"); }
    // The supplier and membership indexes compared with their tables by Perl's XBase.
    std::string masterIndexes() {
        std::string out;
        for (const auto& [table, index, fields] :
             std::vector<std::tuple<std::string, std::string, std::vector<std::string>>>{
                 {"LIEF.DBF", "LIEF1.NTX", {"LIEFNAME"}},
                 {"LIEF.DBF", "LIEF2.NTX", {"NAME1"}},
                 {"LIEF.DBF", "LIEF3.NTX", {"PLZ", "LIEFNAME"}},
                 {"LIEF.DBF", "LIEF4.NTX", {"ORT", "LIEFNAME"}},
                 {"LIEFGRP2.DBF", "LGRP21.NTX", {"CODE", "LIEFNAME"}},
                 {"LIEFGRP2.DBF", "LGRP22.NTX", {"LIEFNAME"}}})
            out += index + ": " +
                   withoutOrder(xbase::indexAgreement(data + "/" + table, data + "/" + index, fields)) + "\n";
        return out;
    }
    static constexpr char kMasterIndexesSound[] =
        "LIEF1.NTX: sound\nLIEF2.NTX: sound\nLIEF3.NTX: sound\nLIEF4.NTX: sound\nLGRP21.NTX: sound\n"
        "LGRP22.NTX: sound\n";

    // The boxes that hold the words given.
    std::vector<std::string> boxesHolding(const std::string& words) {
        std::vector<std::string> found;
        for (const std::string& box : boxes)
            if (box.find(words) != std::string::npos)
                found.push_back(box);
        return found;
    }
};

// Two machines, or two stations of this machine.
class TwoEditsTest : public MasterDataAtTwoMachinesTest, public ::testing::WithParamInterface<bool> {};

// Both stations show MÜLLER. The lower one saves its name, the upper one then its street: the upper's
// save is refused with the box of a record changed meanwhile and reads MÜLLER again, the name as the
// lower one saved it and the street as stored; typed again, the street is saved. The record holds
// both edits, neither a mix of two, and the indexes fit.
TEST_P(TwoEditsTest, TheSecondSaveOfOneSupplierIsToldAndTakesNoneOfTheFirstAway) {
    ASSERT_NO_FATAL_FAILURE(laySuppliers());
    auto lower = station(kLower, GetParam() ? kMachineA : std::vector<std::string>{});
    auto upper = station(kUpper);
    ASSERT_NO_FATAL_FAILURE(supplierWindowOn(*lower, "MÜLLER"));
    ASSERT_NO_FATAL_FAILURE(supplierWindowOn(*upper, "MÜLLER"));

    focus(*lower);
    lower->ask("forms");
    ASSERT_NO_FATAL_FAILURE(typeInSupplier(*lower, "Name1", "Müller AG"));
    EXPECT_EQ(saveWindow(*lower, "Lieferanten"), "");

    focus(*upper);
    upper->ask("forms");
    ASSERT_NO_FATAL_FAILURE(typeInSupplier(*upper, "Strasse", "Ringstraße 9"));
    EXPECT_EQ(saveWindow(*upper, "Lieferanten"),
              std::string("[Access] ") + kChangedMeanwhile + "|Satz wird neu eingelesen");
    closeBox(*upper);
    upper->ask("forms");
    EXPECT_EQ(upper->askUntil("text Lieferanten/Name1", "Müller AG"), "Müller AG");
    EXPECT_EQ(upper->ask("text Lieferanten/Strasse"), "Hauptstraße 5");
    EXPECT_EQ(suppliers(), "MÜLLER|Müller AG|Hauptstraße 5|München\nSTRAUSS|Strauß Maschinenbau|Bahnhofstraße "
                           "1|Dresden\nÖZKAN|Özkan Präzisionsteile|Weißdornweg 12|Köln\n");
    ASSERT_NO_FATAL_FAILURE(typeInSupplier(*upper, "Strasse", "Ringstraße 9"));
    EXPECT_EQ(saveWindow(*upper, "Lieferanten"), "");

    // The lower station, moved away and back, shows both edits.
    focus(*lower);
    lower->key({"alt+End"});
    lower->askUntil("text Lieferanten/Liefname", [](const std::string& s) { return s != "MÜLLER"; });
    ASSERT_NO_FATAL_FAILURE(standOnSupplier(*lower, "MÜLLER"));
    EXPECT_EQ(lower->ask("text Lieferanten/Strasse"), "Ringstraße 9");
    end(*upper, "the upper's end");
    end(*lower, "the lower's end");
    ASSERT_NO_FATAL_FAILURE(nextStart());
    EXPECT_EQ(suppliers(), "MÜLLER|Müller AG|Ringstraße 9|München\nSTRAUSS|Strauß Maschinenbau|Bahnhofstraße "
                           "1|Dresden\nÖZKAN|Özkan Präzisionsteile|Weißdornweg 12|Köln\n");
    EXPECT_EQ(masterIndexes(), kMasterIndexesSound);
    EXPECT_EQ(boxes, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Stations, TwoEditsTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "AtTwoMachines" : "AtOneMachine");
                         });

// Where the killed station's save stood when it was killed: `tableWrites` writes to the supplier
// table came before the kill, the next write to an index ended it.
struct KilledInASave {
    const char* name;
    int tableWrites;
};

class KilledInASaveTest : public MasterDataAtTwoMachinesTest, public ::testing::WithParamInterface<KilledInASave> {};

// The lower station, of machine A, saves MÜLLER's name and is killed in the save; Perl's XBase then
// changes MÜLLER's name and town; the upper station, which showed MÜLLER all along, saves its street.
// Whatever the kill left, MÜLLER ends whole: the name as the killed station saved it (its save is
// completed, and one box says that it replaced another program's value), Perl's town, the upper's
// street, typed again after the boxes of a save refused (each saying why: the name is a key Perl
// changed without its index, and the record is no longer as the window read it). The killed station, started again
// on its machine's next run, shows MÜLLER as stored, and the indexes fit.
TEST_P(KilledInASaveTest, TheSupplierEndsWholeAndEveryReplacedValueIsTold) {
    ASSERT_NO_FATAL_FAILURE(laySuppliers());
    auto lower = station(kLower, kMachineA);
    auto upper = station(kUpper);
    ASSERT_NO_FATAL_FAILURE(supplierWindowOn(*lower, "MÜLLER"));
    ASSERT_NO_FATAL_FAILURE(supplierWindowOn(*upper, "MÜLLER"));

    focus(*lower);
    lower->ask("forms");
    ASSERT_NO_FATAL_FAILURE(typeInSupplier(*lower, "Name1", "Müller AG"));
    ASSERT_EQ(lower->ask("killat .DBF " + std::to_string(GetParam().tableWrites) + " .NTX"), "armed");
    lower->key({"alt+s"});
    EXPECT_EQ(lower->waitExit(), -1) << "killed";
    lower.reset();
    ASSERT_NO_FATAL_FAILURE(perlOn("LIEF.DBF", "$t->update_record_hash(0, 'NAME1' => 'M\x81ller KG', 'ORT' => "
                                               "'Augsburg') or die $t->errstr; $t->close;"));

    focus(*upper);
    upper->ask("forms");
    ASSERT_NO_FATAL_FAILURE(typeInSupplier(*upper, "Strasse", "Ringstraße 9"));
    ASSERT_NO_FATAL_FAILURE(saveStreetUntilTaken(*upper, "the upper's save", "Ringstraße 9"));
    EXPECT_EQ(upper->askUntil("text Lieferanten/Strasse", "Ringstraße 9"), "Ringstraße 9");
    EXPECT_EQ(upper->ask("text Lieferanten/Name1"), "Müller AG");
    EXPECT_EQ(upper->ask("text Lieferanten/Ort"), "Augsburg");

    lower = station(kLower, kMachineAAfterItsRestart);
    readBoxes(*lower, "the killed one's start");
    ASSERT_NO_FATAL_FAILURE(supplierWindowOn(*lower, "MÜLLER"));
    readBoxes(*lower, "the killed one's window");
    EXPECT_EQ(lower->ask("text Lieferanten/Name1"), "Müller AG");
    EXPECT_EQ(lower->ask("text Lieferanten/Strasse"), "Ringstraße 9");
    EXPECT_EQ(lower->ask("text Lieferanten/Ort"), "Augsburg");
    end(*upper, "the upper's end");
    end(*lower, "the killed one's end");
    ASSERT_NO_FATAL_FAILURE(nextStart());
    EXPECT_EQ(suppliers(), "MÜLLER|Müller AG|Ringstraße 9|Augsburg\nSTRAUSS|Strauß Maschinenbau|Bahnhofstraße "
                           "1|Dresden\nÖZKAN|Özkan Präzisionsteile|Weißdornweg 12|Köln\n");
    EXPECT_EQ(masterIndexes(), kMasterIndexesSound);
    std::cout << "boxes: " << ::testing::PrintToString(boxes) << "\n";
    const std::vector<std::string> replaced = boxesHolding("ein anderes Programm danach geändert");
    EXPECT_EQ(replaced.size(), 1u) << ::testing::PrintToString(boxes);
    for (const std::string& box : replaced)
        expectAll(box, {"[Hinweis] ", "Dabei wurden in einem Satz Werte ersetzt", "Datei: ./data/LIEF.DBF"});
    // Perl changed MÜLLER's name, the key of an index, in place: a save that meets the index unfit is
    // refused, and its box says what another program did without saying that records moved, which
    // none did. A save of the record as read before Perl's change is refused, and says so.
    for (const std::string& box : boxes) {
        if (box.find("Fehlercode: 43") != std::string::npos) {
            expectAll(box, {"[Fehler] ", "ohne ihre Indexdateien nachzuführen", "Schlüssel geändert",
                            "Ihre Änderung wurde nicht gesichert, auch nicht in einen anderen Satz."});
            EXPECT_EQ(box.find("unter den Nummern"), std::string::npos) << box;
        } else if (box.find("ein anderes Programm danach geändert") == std::string::npos &&
                   box.find("steht nicht mehr so in LIEF.DBF, wie Sie ihn gelesen haben") == std::string::npos) {
            EXPECT_NE(box.find("[Indexdateien] "), std::string::npos) << box;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Suppliers, KilledInASaveTest,
                         ::testing::Values(KilledInASave{"BeforeItsRecord", 1}, KilledInASave{"AfterItsRecord", 2}),
                         [](const ::testing::TestParamInfo<KilledInASave>& info) {
                             return std::string(info.param.name);
                         });

// What another program does to the supplier table while the upper station's search lists ÖZKAN.
struct UnderTheSearch {
    const char* name;
    bool packed;       // else Perl renames ÖZKAN in place
    const char* shown;  // ÖZKAN's short name afterwards
    const char* stored;  // suppliers and streets at the end
    const char* members;
};

class UnderTheSearchTest : public MasterDataAtTwoMachinesTest, public ::testing::WithParamInterface<UnderTheSearch> {};

// The upper station searches ÖZKAN by its short name, the third record. While its list is open the
// lower station, of machine A, deletes STRAUSS and Perl's XBase packs the supplier table (ÖZKAN moves
// to the second record), or Perl changes ÖZKAN's short name, the key of the search's index, in place.
// The row taken shows ÖZKAN's record (or a box says that nothing was taken), and a street typed and
// saved then lands in ÖZKAN's record and nowhere else; every box names the supplier table.
TEST_P(UnderTheSearchTest, TheRowTakenShowsTheSupplierChosenAndTheSaveLandsThere) {
    const UnderTheSearch& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(laySuppliers());
    auto lower = station(kLower, kMachineA);
    auto upper = station(kUpper);
    ASSERT_NO_FATAL_FAILURE(supplierWindowOn(*lower, "STRAUSS"));
    ASSERT_NO_FATAL_FAILURE(supplierWindowOn(*upper, "MÜLLER"));

    focus(*upper);
    upper->key({"alt+Up"});
    ASSERT_EQ(waitModal(*upper, "Suche")["modal"], "Suche");
    upper->ask("forms");
    EXPECT_EQ(upper->waitUntil([](const display_test::State& s) { return s["focus"] == "Suche/sleSeek"; })["focus"],
              "Suche/sleSeek");
    upper->type("ÖZ");
    upper->key({"Return"});
    EXPECT_EQ(upper->waitUntil([](const display_test::State& s) { return s["focus"] == "Suche/ListBox"; })["focus"],
              "Suche/ListBox");
    const std::string found = upper->ask("rows Suche/ListBox");
    EXPECT_EQ(found.substr(0, 8), "1|ÖZKAN") << found;

    if (c.packed) {
        ASSERT_NO_FATAL_FAILURE(deleteShown(*lower, "the lower's delete"));
        ASSERT_EQ(suppliers(), "MÜLLER|Müller & Söhne GmbH|Hauptstraße 5|München\nÖZKAN|Özkan Präzisionsteile|"
                               "Weißdornweg 12|Köln\n");
        host::ProgramResult packed = host::runProgram({"perl", "-e", host::db::test::kPerlPack, data + "/LIEF.DBF"});
        ASSERT_EQ(packed.exitCode, 0) << packed.errors;
    } else {
        ASSERT_NO_FATAL_FAILURE(perlOn("LIEF.DBF", "$t->update_record_hash(2, 'LIEFNAME' => \"\\x99ZT\\x9aRK\") or "
                                                   "die $t->errstr; $t->close;"));
    }

    // The row clicked gives the search the keyboard back, and Return takes it.
    ASSERT_TRUE(upper->click("Suche/ListBox", 20, 8));
    ASSERT_NE(upper->waitKeyboard(), "none");
    upper->ask("idle");
    upper->key({"Return"});
    upper->waitUntil([](const display_test::State& s) { return s["modal"] != "Suche"; });
    readBoxes(*upper, "the row taken");
    upper->ask("forms");
    const std::string shown = upper->ask("text Lieferanten/Liefname");
    if (shown != c.shown) {
        // Not shown: a box must have said that the take was stopped.
        EXPECT_FALSE(boxesHolding("Der Vorgang wurde abgebrochen").empty())
            << "the window shows " << shown << " for the row ÖZKAN: " << ::testing::PrintToString(boxes);
        ASSERT_NO_FATAL_FAILURE(standOnSupplier(*upper, c.shown));
    }
    EXPECT_EQ(upper->ask("text Lieferanten/Name1"), "Özkan Präzisionsteile");
    ASSERT_NO_FATAL_FAILURE(typeInSupplier(*upper, "Strasse", "Neuer Weg 1"));
    ASSERT_NO_FATAL_FAILURE(saveStreetUntilTaken(*upper, "the upper's save", "Neuer Weg 1"));
    EXPECT_EQ(upper->ask("text Lieferanten/Liefname"), c.shown);
    end(*upper, "the upper's end");
    end(*lower, "the lower's end");
    ASSERT_NO_FATAL_FAILURE(nextStart());
    EXPECT_EQ(suppliers(), c.stored);
    EXPECT_EQ(members(), c.members);
    EXPECT_EQ(masterIndexes(), kMasterIndexesSound);
    for (const std::string& box : boxes) {
        if (box.find("[Indexdateien] ") == std::string::npos) {
            EXPECT_NE(box.find("LIEF.DBF"), std::string::npos) << box;
        }
    }
    std::cout << "boxes: " << ::testing::PrintToString(boxes) << "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Suppliers, UnderTheSearchTest,
    ::testing::Values(UnderTheSearch{"Packed", true, "ÖZKAN",
                                     "MÜLLER|Müller & Söhne GmbH|Hauptstraße 5|München\nÖZKAN|Özkan "
                                     "Präzisionsteile|Neuer Weg 1|Köln\n",
                                     "SÜD|MÜLLER\n"},
                      UnderTheSearch{"ItsKeyChanged", false, "ÖZTÜRK",
                                     "MÜLLER|Müller & Söhne GmbH|Hauptstraße 5|München\nSTRAUSS|Strauß "
                                     "Maschinenbau|Bahnhofstraße 1|Dresden\nÖZTÜRK|Özkan Präzisionsteile|Neuer "
                                     "Weg 1|Köln\n",
                                     "SÜD|MÜLLER\nSÜD|STRAUSS\n"}),
    [](const ::testing::TestParamInfo<UnderTheSearch>& info) { return std::string(info.param.name); });

// What the upper station does while the lower one, of machine A, has the member choice of SÜD open
// with ÖZKAN moved into the group's list.
struct MeanwhileAtTheOther {
    const char* name;
    bool deletesTheGroup;  // else it deletes the supplier ÖZKAN
    const char* told;      // part of the box the choice's save meets
    const char* stored;    // the membership rows at the end
};

class AChoiceMeanwhileTest : public MasterDataAtTwoMachinesTest,
                             public ::testing::WithParamInterface<MeanwhileAtTheOther> {};

// The choice of the lower station stores no row for a supplier or a group the upper station deleted
// while its lists were open: its box says so, its member list shows what is stored, and no row is
// left of what is gone.
TEST_P(AChoiceMeanwhileTest, NoRowIsStoredForWhatTheOtherMachineDeleted) {
    const MeanwhileAtTheOther& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(laySuppliers());
    auto lower = station(kLower, kMachineA);
    auto upper = station(kUpper);
    ASSERT_NO_FATAL_FAILURE(groupWindow(*lower));
    if (c.deletesTheGroup) {
        ASSERT_NO_FATAL_FAILURE(groupWindow(*upper));
    } else {
        ASSERT_NO_FATAL_FAILURE(supplierWindowOn(*upper, "ÖZKAN"));
    }
    focus(*lower);
    lower->ask("forms");
    ASSERT_NO_FATAL_FAILURE(openChoice(*lower));
    ASSERT_TRUE(lower->click("Lieferantenauswahl/lbRest", 20, 8));  // the only one: ÖZKAN
    ASSERT_TRUE(lower->click("Lieferantenauswahl/PBHinz", 10, 10));
    EXPECT_EQ(lower->askUntil("rows Lieferantenauswahl/lbRest", [](const std::string& rows) {
                  return rows.substr(0, 1) == "0";
              }).substr(0, 1),
              "0");

    ASSERT_NO_FATAL_FAILURE(deleteShown(*upper, "the upper's delete"));

    ASSERT_TRUE(lower->click("Lieferantenauswahl/PBSave", 10, 10));
    const std::string told = lower->askUntil("boxtext", [](const std::string& text) { return text != "none"; });
    EXPECT_NE(told.find(c.told), std::string::npos) << told;
    readBoxes(*lower, "the choice's save");
    EXPECT_EQ(members(), c.stored);
    end(*upper, "the upper's end");
    end(*lower, "the lower's end");
    ASSERT_NO_FATAL_FAILURE(nextStart());
    EXPECT_EQ(members(), c.stored);
    EXPECT_EQ(masterIndexes(), kMasterIndexesSound);
    std::cout << "boxes: " << ::testing::PrintToString(boxes) << "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Groups, AChoiceMeanwhileTest,
    ::testing::Values(MeanwhileAtTheOther{"TheSupplierDeleted", false, "gerade sperrt: ÖZKAN.",
                                          "SÜD|MÜLLER\nSÜD|STRAUSS\n"},
                      MeanwhileAtTheOther{"TheGroupDeleted", true,
                                          "Die Lieferantengruppe \"SÜD\" wurde inzwischen an einer anderen Station "
                                          "gelöscht",
                                          ""}),
    [](const ::testing::TestParamInfo<MeanwhileAtTheOther>& info) { return std::string(info.param.name); });

// The lower station, of machine A, stores a choice that adds ÖZKAN to SÜD and removes MÜLLER, and is
// killed in the writes of the membership table. The choice is stored whole or not at all: the upper
// station's member list, once it reads the rows again, and the killed station started again on its
// machine's next run, show either the old members or the new ones, and so do the tables.
TEST_F(MasterDataAtTwoMachinesTest, AChoiceKilledInItsStoreIsStoredWholeOrNotAtAll) {
    ASSERT_NO_FATAL_FAILURE(laySuppliers());
    auto lower = station(kLower, kMachineA);
    auto upper = station(kUpper);
    ASSERT_NO_FATAL_FAILURE(groupWindow(*lower));
    ASSERT_NO_FATAL_FAILURE(groupWindow(*upper));
    focus(*lower);
    lower->ask("forms");
    ASSERT_NO_FATAL_FAILURE(openChoice(*lower));
    ASSERT_TRUE(lower->click("Lieferantenauswahl/lbRest", 20, 8));  // ÖZKAN
    ASSERT_TRUE(lower->click("Lieferantenauswahl/PBHinz", 10, 10));
    lower->askUntil("rows Lieferantenauswahl/lbRest", [](const std::string& rows) { return rows.substr(0, 1) == "0"; });
    ASSERT_TRUE(lower->click("Lieferantenauswahl/lbWahl", 20, 8));  // the first: MÜLLER
    ASSERT_TRUE(lower->click("Lieferantenauswahl/PBEntf", 10, 10));
    const std::string rest = lower->askUntil("rows Lieferantenauswahl/lbRest", [](const std::string& rows) {
        return rows.substr(0, 1) == "1";
    });
    ASSERT_EQ(rest.substr(0, 9), "1|MÜLLER") << rest;
    ASSERT_EQ(lower->ask("killat LIEFGRP2.DBF 2 .NTX"), "armed");
    ASSERT_TRUE(lower->click("Lieferantenauswahl/PBSave", 10, 10));
    EXPECT_EQ(lower->waitExit(), -1) << "killed";
    lower.reset();

    const std::string old = "SÜD|MÜLLER\nSÜD|STRAUSS\n", whole = "SÜD|STRAUSS\nSÜD|ÖZKAN\n";
    focus(*upper);
    upper->key({"alt+Home"});
    readBoxes(*upper, "the upper's move");
    const std::string listed = upper->ask("text Lieferantengruppen/mleLief");
    EXPECT_EQ(listed.find("MÜLLER") == std::string::npos, listed.find("ÖZKAN") != std::string::npos) << listed;
    lower = station(kLower, kMachineAAfterItsRestart);
    readBoxes(*lower, "the killed one's start");
    ASSERT_NO_FATAL_FAILURE(groupWindow(*lower));
    readBoxes(*lower, "the killed one's window");
    EXPECT_EQ(lower->ask("text Lieferantengruppen/mleLief"), listed);
    end(*upper, "the upper's end");
    end(*lower, "the killed one's end");
    ASSERT_NO_FATAL_FAILURE(nextStart());
    const std::string stored = members();
    EXPECT_TRUE(stored == old || stored == whole) << stored;
    EXPECT_EQ(masterIndexes(), kMasterIndexesSound);
    std::cout << "listed: " << listed << "\nboxes: " << ::testing::PrintToString(boxes) << "\n";
}

// The lower station, of machine A, deletes MÜLLER, a member of SÜD, and is killed after the delete
// of the membership row is written and before the supplier's (at the first write of the supplier
// table's log, or of the table). No row is left of a supplier that is gone: MÜLLER is stored without
// its row (the delete not done), or gone with it; STRAUSS's row stays. The upper station's member
// list, read again, and the killed station started again on its machine's next run show what is
// stored, and the indexes fit.
TEST_F(MasterDataAtTwoMachinesTest, ASupplierDeleteKilledLeavesNoRowOfASupplierGone) {
    for (const char* at : {"LIEF.DBF-log", "LIEF.DBF"}) {
        SCOPED_TRACE(at);
        ASSERT_NO_FATAL_FAILURE(laySuppliers());
        auto lower = station(kLower, kMachineA);
        auto upper = station(kUpper);
        ASSERT_NO_FATAL_FAILURE(supplierWindowOn(*lower, "MÜLLER"));
        ASSERT_NO_FATAL_FAILURE(groupWindow(*upper));
        focus(*lower);
        ASSERT_EQ(lower->ask(std::string("killat LIEFGRP2.DBF 1 ") + at), "armed");
        lower->key({"alt+Delete"});
        ASSERT_EQ(waitModal(*lower, "Löschen")["modal"], "Löschen");
        lower->key({"Return"});
        EXPECT_EQ(lower->waitExit(), -1) << "killed";
        lower.reset();

        focus(*upper);
        upper->key({"alt+Home"});
        readBoxes(*upper, "the upper's move");
        const std::string listed = upper->askUntil("text Lieferantengruppen/mleLief", [](const std::string& text) {
            return text.find("MÜLLER") == std::string::npos;
        });
        EXPECT_EQ(listed.substr(0, 8), "STRAUSS ") << listed;
        EXPECT_EQ(listed.find("MÜLLER"), std::string::npos) << listed;
        lower = station(kLower, kMachineAAfterItsRestart);
        readBoxes(*lower, "the killed one's start");
        focus(*lower);
        fileMenu(*lower, "l");
        ASSERT_EQ(waitActive(*lower, "Lieferanten")["active"], "Lieferanten");
        readBoxes(*lower, "the killed one's window");
        lower->ask("forms");
        const bool kept = suppliers().starts_with("MÜLLER|");
        EXPECT_EQ(lower->ask("text Lieferanten/Liefname"), kept ? "MÜLLER" : "STRAUSS");
        end(*upper, "the upper's end");
        end(*lower, "the killed one's end");
        EXPECT_EQ(members(), "SÜD|STRAUSS\n");
        EXPECT_EQ(masterIndexes(), kMasterIndexesSound);
        // Only a word on the indexes, should a start have built one again.
        for (const std::string& box : boxes)
            EXPECT_NE(box.find("[Indexdateien] "), std::string::npos) << box;
        boxes.clear();
    }
}

}  // namespace
