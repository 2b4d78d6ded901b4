// A buying day at two stations of two machines on one data folder, with the real program on a real
// X server and real input through xdotool: the lower station runs on machine A, which reaches the
// folder as another machine does (its units name A and A's run), the upper one on this machine. One
// station changes the supplier of MÜLLER's offer and is killed in the middle of the save (before the
// offer's record is written, or after it), or after the save with its machine (A gone down, its
// cache perhaps lost with it); Perl's XBase (which nobody here wrote) changes the same offer after
// the kill; the other station saves a quantity of STRAUSS's offer; then the stations are started
// again, the killed one on its machine's next run. What each station shows is asked of it, every
// box's words are read, and what the files hold is read by Perl's XBase.

#include <gtest/gtest.h>

#include <signal.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "tests/program/shell/buying_day_fixture.h"

namespace {

// The killed station changes MÜLLER's supplier to ÖZKAN; `tableWrites` of the save's writes to the
// table come before its kill (0: the save is taken, and the station is killed afterwards, its
// machine gone). Where `cacheLost`, its machine lost the save's write of the supplier (the offer
// holds MÜLLER again, as before the save) before the other program writes.
struct KilledStation {
    const char* name;
    bool onMachineA;  // the killed station is the lower one, of machine A; else the upper one, of this
    int tableWrites;
    bool cacheLost;
    const char* script;
    const char* afterTheKill;  // what the offer table holds after the kill
    bool otherEndsFirst;       // the other station ends before the killed one is started again
    // Where the killed station's start writes its save again: the other station's window read
    // MÜLLER's offer before, and its save of a quantity there after it is refused.
    bool writtenAgainUnderTheOthersWindow;
    const char* stored;        // what it holds at the day's end
    std::vector<std::string> told;  // when a box says that a value another program changed was written over
};

void PrintTo(const KilledStation& station, std::ostream* out) { *out << station.name; }

const std::vector<std::string> kMachineA = {"VOROVOZ_PROBE_MACHINE=A", "VOROVOZ_PROBE_RUN=1"};
const std::vector<std::string> kMachineAAfterItsRestart = {"VOROVOZ_PROBE_MACHINE=A", "VOROVOZ_PROBE_RUN=2"};

class TwoMachinesTest : public BuyingDayTest, public ::testing::WithParamInterface<KilledStation> {
protected:
    // Every box any station showed, as "<when>: [title] text", but for a save's refusal.
    std::vector<std::string> boxes;
    std::vector<std::string> refusals;

    // Closes each box the station stands with, keeping its words.
    void readBoxes(display_test::Program& p, const std::string& when) {
        p.ask("idle");
        for (int shown = 0; shown < 4 && !p.state()["modal"].empty(); ++shown) {
            boxes.push_back(when + ": [" + p.state()["modal"] + "] " + p.ask("boxtext"));
            closeBox(p);
            p.ask("idle");
        }
    }
    // Ends the station from its file menu, keeping the words of every box but the question.
    void end(display_test::Program& p, const std::string& when) { endKeepingBoxes(p, when, boxes); }
    // Kills the station, as its machine going down does.
    static void killWithItsMachine(std::unique_ptr<display_test::Program>& p) {
        ASSERT_EQ(::kill(p->pid(), SIGKILL), 0);
        EXPECT_EQ(p->waitExit(), -1);
        p.reset();
    }
};

// Whatever the killed station left, every field its save wrote holds its value or a later value
// another program wrote, never a mix of them; its save is written again only where its writes may be
// missing: a save not finished (completed by the next save), a machine that may have lost its cache
// (A's next run; or, seen from A, this machine's station that died, where A closes the table last),
// never where the killed station's own machine goes on with the table in this run. Where that replaces
// another program's later supplier, one box says so, naming the offer table and one record, and says
// that the program goes on with the table only where it does; the killed station started again shows
// the offer as stored, the other station's save lands in STRAUSS's offer alone (a save of MÜLLER's
// offer it read before that offer was written again is refused, and writes nothing), and the indexes
// fit the table at the day's end.
TEST_P(TwoMachinesTest, EverySavedValueStaysWholeAndOnlyALostOneIsWrittenAgain) {
    const KilledStation& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(layTheDay(kTwoOffers));
    auto lower = station(kLower, kMachineA);
    auto upper = station(kUpper);
    std::unique_ptr<display_test::Program>& killed = c.onMachineA ? lower : upper;
    std::unique_ptr<display_test::Program>& other = c.onMachineA ? upper : lower;
    ASSERT_NO_FATAL_FAILURE(offerWindowOn(*killed, "MÜLLER"));
    ASSERT_NO_FATAL_FAILURE(offerWindowOn(*other, "STRAUSS"));

    focus(*killed);
    killed->ask("forms");
    EXPECT_EQ(retype(*killed, "Angebote [geändert]", "Liefname", "ÖZKAN", "ÖZKAN"), "ÖZKAN");
    killed->keyMovingFocus({"Tab"});
    if (c.tableWrites > 0) {
        ASSERT_EQ(killed->ask("killat .DBF " + std::to_string(c.tableWrites) + " .NTX"), "armed");
        killed->key({"alt+s"});
        EXPECT_EQ(killed->waitExit(), -1) << "killed";
        killed.reset();
    } else {
        EXPECT_EQ(save(*killed), "");
        ASSERT_NO_FATAL_FAILURE(killWithItsMachine(killed));
    }
    EXPECT_EQ(offers(), c.afterTheKill);
    if (c.cacheLost) {
        ASSERT_NO_FATAL_FAILURE(perl("$t->update_record_hash(0, 'LIEFNAME' => 'M\x9aLLER') or die $t->errstr; $t->close;"));
    }
    ASSERT_NO_FATAL_FAILURE(perl(c.script));

    // The other station saves a quantity of STRAUSS's offer: only there.
    focus(*other);
    other->ask("forms");
    EXPECT_EQ(retype(*other, "Angebote [geändert]", "Menge", "6000", "6.000"), "6.000");
    other->keyMovingFocus({"Tab"});
    if (const std::string told = save(*other); !told.empty()) {
        boxes.push_back("the other's save: " + told);
        closeBox(*other);
    }
    readBoxes(*other, "the other's save");
    EXPECT_EQ(other->askUntil("text Angebote/Menge", "6.000"), "6.000");
    const std::string afterTheSave = offers();
    EXPECT_NE(afterTheSave.find("STRAUSS|11.75|6000\n"), std::string::npos) << afterTheSave;

    // The killed station started again, on its machine's next run (after the other station ended, or
    // while it works), and its offer window opened.
    if (c.otherEndsFirst) {
        end(*other, "the other's end");
    } else if (c.writtenAgainUnderTheOthersWindow) {
        const std::string first = offers();
        focus(*other);
        other->ask("forms");
        ASSERT_NO_FATAL_FAILURE(standOn(*other, first.substr(0, first.find('|'))));
    }
    killed = station(c.onMachineA ? kLower : kUpper, c.onMachineA ? kMachineAAfterItsRestart
                                                                   : std::vector<std::string>{});
    readBoxes(*killed, "the killed one's start");
    focus(*killed);
    fileMenu(*killed, "b");
    killed->waitUntil([](const display_test::State& s) { return s["active"] == "Angebote" || !s["modal"].empty(); });
    readBoxes(*killed, "the killed one's window");
    ASSERT_EQ(waitActive(*killed, "Angebote")["active"], "Angebote");
    // It shows MÜLLER's offer as the day will end with it.
    killed->ask("forms");
    const std::string supplier = std::string(c.stored).substr(0, std::string(c.stored).find('|'));
    ASSERT_NO_FATAL_FAILURE(standOn(*killed, supplier));
    EXPECT_EQ(killed->ask("text Angebote/Preis"), "9,99");
    if (c.writtenAgainUnderTheOthersWindow) {
        // A save goes only into the offer as the other station's window read it.
        focus(*other);
        other->ask("forms");
        EXPECT_EQ(retype(*other, "Angebote [geändert]", "Menge", "7000", "7.000"), "7.000");
        other->keyMovingFocus({"Tab"});
        const std::string met = save(*other);
        // The box says the offer was not saved: the window keeps the edit, saved nowhere, and the
        // user undoes it (or the window read the offer again), and then shows it as stored.
        EXPECT_NE(met, "");
        refusals.push_back(met);
        closeBox(*other);
        other->ask("forms");
        if (other->ask("text Angebote [geändert]/Menge") == "7.000")
            other->key({"alt+r"});
        EXPECT_EQ(waitActive(*other, "Angebote")["active"], "Angebote");
        other->ask("forms");
        EXPECT_EQ(other->askUntil("text Angebote/Liefname", supplier), supplier);
    }
    if (!c.otherEndsFirst)
        end(*other, "the other's end");
    end(*killed, "the killed one's end");
    // The next start of the day, on this machine.
    {
        auto next = station(kUpper);
        readBoxes(*next, "the next start");
        end(*next, "the next end");
    }
    EXPECT_EQ(offers(), c.stored);
    EXPECT_EQ(offerIndexes(), kIndexesSound);
    std::vector<std::string> told;
    for (const std::string& box : boxes)
        if (box.find("ein anderes Programm danach geändert") != std::string::npos) {
            told.push_back(box.substr(0, box.find(':')));
            expectAll(box, {": [Hinweis] ", "Dabei wurden in einem Satz Werte ersetzt", "Datei: ./data/ANGEBOT.DBF",
                            "Bitte prüfen Sie diese Sätze."});
            // Told as the program ends, the box does not say that it goes on with the table open;
            // told at a save or a window's open, it does.
            if (box.find(" end: ") != std::string::npos) {
                for (const char* untrue : {"Die Tabelle ist geöffnet", "Programm arbeitet weiter"})
                    EXPECT_EQ(box.find(untrue), std::string::npos) << box;
            } else {
                expectAll(box, {"Die Tabelle ist geöffnet, und das Programm arbeitet weiter."});
            }
        } else {
            // Nothing else but a start's word on indexes another program's key change left unfit.
            EXPECT_NE(box.find("[Indexdateien] "), std::string::npos) << box;
        }
    EXPECT_EQ(told, c.told) << ::testing::PrintToString(boxes);
    // The refusal says what the station can tell: the indexes were built again after another
    // program's key change (a write again of the lost save followed it), and never that records were
    // moved, which none was.
    for (const std::string& refused : refusals) {
        std::cout << "refused: " << refused << "\n";
        expectAll(refused,
                  {"wurden die Indexdateien der Tabelle neu aufgebaut, weil sie nicht mehr zu ihr passten",
                   "Ihre Änderung wurde nicht gesichert", "Fehlercode: 43"});
        for (const char* untrue : {"Sätze der Tabelle verschoben", "stehen nicht mehr unter den Nummern"})
            EXPECT_EQ(refused.find(untrue), std::string::npos) << refused;
    }
}

const char kSupplierAndPriceChanged[] =
    "$t->update_record_hash(0, 'LIEFNAME' => 'ANDERS', 'PREIS' => 9.99) or die $t->errstr; $t->close;";
const char kPriceChanged[] = "$t->update_record_hash(0, 'PREIS' => 9.99) or die $t->errstr; $t->close;";
const char kBeforeTheRecord[] = "MÜLLER|12.5|5000\nSTRAUSS|11.75|2000\n";
const char kAfterTheRecord[] = "ÖZKAN|12.5|5000\nSTRAUSS|11.75|2000\n";
const char kSaveWhole[] = "ÖZKAN|9.99|5000\nSTRAUSS|11.75|6000\n";
const char kOtherProgramsSupplier[] = "ANDERS|9.99|5000\nSTRAUSS|11.75|6000\n";

INSTANTIATE_TEST_SUITE_P(
    Offers, TwoMachinesTest,
    ::testing::Values(
        KilledStation{"OnMachineABeforeItsRecord", true, 1, false, kSupplierAndPriceChanged, kBeforeTheRecord, false,
                      false, kSaveWhole, {"the other's save"}},
        KilledStation{"OnMachineAAfterItsRecord", true, 2, false, kSupplierAndPriceChanged, kAfterTheRecord, false,
                      false, kSaveWhole, {"the other's save"}},
        KilledStation{"MachineAGoneAfterTheSave", true, 0, false, kSupplierAndPriceChanged, kAfterTheRecord, false,
                      true, kSaveWhole, {"the killed one's window"}},
        KilledStation{"MachineAGoneWithTheSavedSupplier", true, 0, true, kPriceChanged, kAfterTheRecord, false,
                      true, kSaveWhole, {}},
        KilledStation{"OnThisMachineAfterTheSave", false, 0, false, kSupplierAndPriceChanged, kAfterTheRecord, false,
                      false, kOtherProgramsSupplier, {}},
        KilledStation{"OnThisMachineAfterTheSaveMachineAEndsFirst", false, 0, false, kSupplierAndPriceChanged,
                      kAfterTheRecord, true, false, kSaveWhole, {"the other's end"}}),
    [](const ::testing::TestParamInfo<KilledStation>& info) { return std::string(info.param.name); });

}  // namespace
