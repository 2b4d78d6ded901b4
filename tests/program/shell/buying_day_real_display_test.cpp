// A buying day at two stations on one data directory, with the real program on a real X server and
// real input through xdotool: offers for a request to a supplier group entered at both stations at
// once, the same offer saved at both, the price comparison copied while the other station edits and
// after it saved; Perl's XBase (which nobody here wrote) changing an offer's price, deleting an offer
// and packing the offer table under both stations' open windows; a station killed in the middle of a
// save, another program's edit after it, the other station's save and the killed station started
// again, with the comparison and the request letters printed (read back by pdftotext). What the
// stations show is asked of them at each step, what the files hold is read by Perl's XBase.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/program/shell/buying_day_fixture.h"

namespace {

// At a desk without a window manager the station clicked takes the keyboard from the other one even
// where it has not yet seen the other take it: the lower station is stopped while the upper one comes
// up with the keyboard, and the click at its status bar comes to it together with the news that the
// keyboard went. The upper station loses the keyboard, and the key typed next opens the lower
// station's menu, not the upper one's.
TEST_F(BuyingDayTest, AStationClickedTakesTheKeyboardItHadNotSeenGo) {
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    auto lower = station(kLower);
    const display_test::ScreenRect bar = lower->where("statusbar");
    ASSERT_TRUE(bar.valid());
    siginfo_t stopped{};
    ASSERT_EQ(::kill(lower->pid(), SIGSTOP), 0);
    ASSERT_EQ(::waitid(P_PID, id_t(lower->pid()), &stopped, WSTOPPED | WNOWAIT), 0);
    auto upper = station(kUpper);
    upper->clickAt(bar.x + 20, bar.y + 5);
    // A request of another client ends once the X server has written out the click's events.
    upper->moveTo(bar.x + 20, bar.y + 5);
    ASSERT_EQ(::kill(lower->pid(), SIGCONT), 0);
    EXPECT_EQ(upper->askUntil("keyboard", "none"), "none");
    lower->key({"F10"});
    EXPECT_EQ(lower->askUntil("menus", "1 ~Datei"), "1 ~Datei");
    EXPECT_EQ(upper->ask("menus"), "0");
    lower->key({"Escape"});
    EXPECT_EQ(lower->askUntil("menus", "0"), "0");
    endStation(*lower);
    endStation(*upper);
}

// Both stations type an offer for request 000001 at once and save one after the other: both offers
// are stored, each once along every index. The lower station types a new price of MÜLLER's offer:
// the upper one's comparison still lists the stored price; saved, it lists the new one. Then both
// stand on MÜLLER's offer and the lower station saves another price: the upper one's save of a
// quantity typed over the offer as it read it before is refused with the box of a record changed
// meanwhile, writes nothing, and has the offer read again; typed again, it is saved beside the lower
// station's price. The lower station's comparison then reads its offer again before it lists.
TEST_F(BuyingDayTest, OffersEnteredAtTwoStationsAtOnceAndOneOfferSavedAtBoth) {
    ASSERT_NO_FATAL_FAILURE(layTheDay({}));
    auto lower = station(kLower);
    auto upper = station(kUpper);
    struct Entered {
        display_test::Program* station;
        const char *supplier, *price, *priceShown, *quantity, *quantityShown;
    };
    for (const Entered& e : {Entered{lower.get(), "MÜLLER", "12,50", "12,50", "5000", "5.000"},
                             Entered{upper.get(), "STRAUSS", "11,75", "11,75", "2000", "2.000"}}) {
        display_test::Program& p = *e.station;
        focus(p);
        fileMenu(p, "b");
        ASSERT_EQ(waitActive(p, "Angebote [neu]")["active"], "Angebote [neu]");
        p.ask("forms");
        ASSERT_NO_FATAL_FAILURE(typeNewOffer(p, e.supplier, e.price, e.priceShown, e.quantity, e.quantityShown));
    }
    EXPECT_EQ(save(*lower), "");
    EXPECT_EQ(save(*upper), "");
    EXPECT_EQ(offers(), "MÜLLER|12.5|5000\nSTRAUSS|11.75|2000\n");
    EXPECT_EQ(offerIndexes(), kIndexesSound);

    // The lower station types a price and has not saved it yet: the upper station's comparison
    // (its window on STRAUSS's offer) lists the stored one; saved, the new one.
    lower->ask("forms");
    ASSERT_EQ(lower->ask("text Angebote/Liefname"), "MÜLLER");
    focus(*lower);
    EXPECT_EQ(retype(*lower, "Angebote [geändert]", "Preis", "14", "14,00"), "14,00");
    lower->keyMovingFocus({"Tab"});
    EXPECT_EQ(comparedPrices(*upper), "MÜLLER 12.50\nSTRAUSS 11.75\n");
    EXPECT_EQ(save(*lower), "");
    EXPECT_EQ(comparedPrices(*upper), "MÜLLER 14.00\nSTRAUSS 11.75\n");

    // Both on MÜLLER's offer; the lower station saves a price, the upper one then a quantity typed
    // over the offer as it read it before: refused, nothing written, the offer read again.
    focus(*upper);
    upper->key({"alt+Home"});
    upper->ask("forms");
    ASSERT_EQ(upper->askUntil("text Angebote/Liefname", "MÜLLER"), "MÜLLER");
    EXPECT_EQ(upper->askUntil("text Angebote/Preis", "14,00"), "14,00");
    focus(*lower);
    EXPECT_EQ(retype(*lower, "Angebote [geändert]", "Preis", "15", "15,00"), "15,00");
    lower->keyMovingFocus({"Tab"});
    EXPECT_EQ(save(*lower), "");
    focus(*upper);
    EXPECT_EQ(retype(*upper, "Angebote [geändert]", "Menge", "3000", "3.000"), "3.000");
    upper->keyMovingFocus({"Tab"});
    const std::string told = save(*upper);
    EXPECT_EQ(told.rfind("[Access] ", 0), 0u) << told;
    expectAll(told, {kChangedMeanwhile});
    closeBox(*upper);
    EXPECT_EQ(offers(), "MÜLLER|15|5000\nSTRAUSS|11.75|2000\n");
    upper->ask("forms");
    EXPECT_EQ(upper->askUntil("text Angebote/Preis", "15,00"), "15,00");
    EXPECT_EQ(upper->askUntil("text Angebote/Menge", "5.000"), "5.000");
    // The window's own comparison is of the offer read again: 1.000 pieces at 15,00 per 100, no
    // tool costs.
    EXPECT_EQ(upper->ask("text Angebote/sKost1"), "150");
    EXPECT_EQ(upper->ask("text Angebote/sKost2"), "150");
    // Typed again over the offer as stored, the quantity is saved beside the lower station's price.
    EXPECT_EQ(retype(*upper, "Angebote [geändert]", "Menge", "3000", "3.000"), "3.000");
    upper->keyMovingFocus({"Tab"});
    EXPECT_EQ(save(*upper), "");
    EXPECT_EQ(offers(), "MÜLLER|15|3000\nSTRAUSS|11.75|2000\n");
    EXPECT_EQ(offerIndexes(), kIndexesSound);
    // The lower station's comparison, its window on the offer as it saved it, reads the offer again
    // first.
    EXPECT_EQ(comparedPrices(*lower), "[Access]\nMÜLLER 15.00\nSTRAUSS 11.75\n");
    endStation(*lower);
    endStation(*upper);
}

// What another program does to the offer table while the lower station stands on MÜLLER's offer
// (the first record) and the upper one on STRAUSS's (the second), and what each station's saves of a
// quantity typed then meet: saved again after each box, until the save is taken or a box says there
// is nothing left to save into. Each box as "[title] " and a part of its text; then what the table
// holds and what the upper station's comparison lists.
struct AnotherProgramsWrite {
    const char* name;
    const char* script;
    std::vector<std::string> lowerBoxes;
    std::vector<std::string> upperBoxes;
    std::string stored;
    std::string compared;
};

// A failing case names itself in the run's output instead of its bytes.
void PrintTo(const AnotherProgramsWrite& write, std::ostream* out) { *out << write.name; }

class AnotherProgramUnderBothStationsTest : public BuyingDayTest,
                                            public ::testing::WithParamInterface<AnotherProgramsWrite> {};

TEST_P(AnotherProgramUnderBothStationsTest, EachSaveLandsOnlyInTheOfferItRead) {
    const AnotherProgramsWrite& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(layTheDay(kTwoOffers));
    auto lower = station(kLower);
    auto upper = station(kUpper);
    ASSERT_NO_FATAL_FAILURE(offerWindowOn(*lower, "MÜLLER"));
    ASSERT_NO_FATAL_FAILURE(offerWindowOn(*upper, "STRAUSS"));
    ASSERT_NO_FATAL_FAILURE(perl(c.script));

    struct Saved {
        display_test::Program* station;
        const char* quantity;
        const char* shown;
        const std::vector<std::string>& boxes;
    };
    for (const Saved& s : {Saved{lower.get(), "4000", "4.000", c.lowerBoxes},
                           Saved{upper.get(), "6000", "6.000", c.upperBoxes}}) {
        SCOPED_TRACE(s.quantity);
        display_test::Program& p = *s.station;
        focus(p);
        p.ask("forms");
        EXPECT_EQ(retype(p, "Angebote [geändert]", "Menge", s.quantity, s.shown), s.shown);
        p.keyMovingFocus({"Tab"});
        // The boxes met, each saved again while the window still holds the typed quantity, until a
        // box comes again: the window keeps the edit and saves it nowhere, and the user undoes it.
        std::vector<std::string> met;
        for (int saves = 0; saves < 4; ++saves) {
            const std::string told = save(p);
            if (told.empty())
                break;
            const bool again = !met.empty() && met.back() == told;
            if (!again)
                met.push_back(told);
            closeBox(p);
            p.ask("idle");
            p.ask("forms");
            if (again) {
                EXPECT_EQ(p.ask("text Angebote [geändert]/Menge"), s.shown) << "the edit kept";
                p.key({"alt+r"});
                EXPECT_EQ(waitActive(p, "Angebote")["active"], "Angebote");
                break;
            }
            if (p.ask("text Angebote [geändert]/Menge") != s.shown)
                break;
        }
        ASSERT_EQ(met.size(), s.boxes.size()) << ::testing::PrintToString(met);
        for (std::size_t i = 0; i < met.size(); ++i) {
            const std::string title = s.boxes[i].substr(0, s.boxes[i].find(']') + 2);
            EXPECT_EQ(met[i].rfind(title, 0), 0u) << met[i];
            expectAll(met[i], {s.boxes[i].substr(title.size())});
        }
    }
    EXPECT_EQ(offers(), c.stored);
    EXPECT_EQ(comparedPrices(*upper), c.compared);
    endStation(*lower);
    endStation(*upper);
    EXPECT_EQ(offers(), c.stored);
    // The next start builds what the other program left unfit, if anything.
    {
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_TRUE(p.ready());
        p.ask("idle");
        if (const std::string box = p.state()["modal"]; !box.empty()) {
            expectAll(p.ask("boxtext"), {"ANGEBOT"});
            closeBox(p);
        }
        EXPECT_EQ(endFromTheMenu(p), 0);
    }
    EXPECT_EQ(offerIndexes(), kIndexesSound);
}

const std::string kChangedBox = std::string("[Access] ") + kChangedMeanwhile;
const std::string kNotAsReadBox = "[Fehler] Der Datensatz, den Sie ändern, steht nicht mehr so in ANGEBOT.DBF, wie "
                                  "Sie ihn gelesen haben: ein anderes Programm hat die Tabelle ersetzt oder geändert."
                                  "|Ihre Änderungen bleiben im Fenster stehen, werden aber nicht gesichert";
const std::string kReplacedBox = "[Fehler] ein anderes Programm hat sie während der Arbeit ersetzt oder in sie "
                                 "geschrieben.";

INSTANTIATE_TEST_SUITE_P(
    Offers, AnotherProgramUnderBothStationsTest,
    ::testing::Values(
        AnotherProgramsWrite{"PriceChangedInPlace",
                             "$t->update_record_hash(0, 'PREIS' => 9.99) or die $t->errstr; $t->close;",
                             {kChangedBox},
                             {},
                             "MÜLLER|9.99|5000\nSTRAUSS|11.75|6000\n",
                             "MÜLLER 9.99\nSTRAUSS 11.75\n"},
        AnotherProgramsWrite{"OfferDeleted", "$t->delete_record(0) or die $t->errstr; $t->close;", {kChangedBox},
                             {}, "STRAUSS|11.75|6000\n", "STRAUSS 11.75\n"},
        AnotherProgramsWrite{"OfferDeletedAndTablePacked",
                             R"PERL(
$t->delete_record(0) or die $t->errstr;
my (undef, @second) = $t->get_record(1);
$t->set_record(0, @second) or die $t->errstr;
$t->update_last_record(0);
my $end = $t->{'header_len'} + $t->{'record_len'};
$t->write_to($end, "\x1a");
$t->close;
truncate($ARGV[0], $end + 1) or die "truncate: $!";
)PERL",
                             {kReplacedBox, kNotAsReadBox},
                             {kReplacedBox},
                             "STRAUSS|11.75|6000\n",
                             "STRAUSS 11.75\n"}),
    [](const ::testing::TestParamInfo<AnotherProgramsWrite>& info) { return std::string(info.param.name); });

// The lower station changes the supplier of MÜLLER's offer to ÖZKAN and is killed in the middle of
// the save: after the table's mark of a unit in progress, before its record is written or after it.
// Then another program changes that offer (the price alone, or the supplier and the price). The next
// save of a quantity of STRAUSS's offer at the upper station, or the killed one's start again while
// the upper one works, completes the killed change: the supplier stands as the killed station
// confirmed it, each field whole, and that station's box says so where that replaced the other
// program's supplier, once; the other program's price stays. Where the killed station's start found
// the indexes of the supplier unfit (killed before its record, the other program's supplier in the
// table and the killed station's nowhere), the window's open builds them with the change completed
// first, and opens. The killed station started again shows the offer as stored, and prints the
// comparison and the request letter.
struct KilledSave {
    const char* name;
    int tableWrites;  // of the save's writes to the table, those before the kill
    const char* afterTheKill;
    const char* script;
    bool told;
    bool byTheKilledStation;  // the killed station is started again before the next save, and saves it
    bool indexesToldFirst;    // its start tells of indexes unfit before it completes the change
};

void PrintTo(const KilledSave& save, std::ostream* out) { *out << save.name; }

class KilledInTheMiddleOfASaveTest : public BuyingDayTest, public ::testing::WithParamInterface<KilledSave> {};

TEST_P(KilledInTheMiddleOfASaveTest, AnotherProgramsLaterEditStaysAndTheDayGoesOn) {
    const KilledSave& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(layTheDay(kTwoOffers));
    auto lower = station(kLower);
    auto upper = station(kUpper);
    ASSERT_NO_FATAL_FAILURE(offerWindowOn(*lower, "MÜLLER"));
    ASSERT_NO_FATAL_FAILURE(offerWindowOn(*upper, "STRAUSS"));

    focus(*lower);
    lower->ask("forms");
    EXPECT_EQ(retype(*lower, "Angebote [geändert]", "Liefname", "ÖZKAN", "ÖZKAN"), "ÖZKAN");
    lower->keyMovingFocus({"Tab"});
    ASSERT_EQ(lower->ask("killat .DBF " + std::to_string(c.tableWrites) + " .NTX"), "armed");
    lower->key({"alt+s"});
    EXPECT_EQ(lower->waitExit(), -1) << "killed";
    lower.reset();
    EXPECT_EQ(offers(), c.afterTheKill);
    ASSERT_NO_FATAL_FAILURE(perl(c.script));

    // Started again (before the save that completes the change, or after it): the boxes of its
    // start, each as "[title] text".
    auto startAgain = [&] {
        lower = station(kLower);
        std::vector<std::string> boxes;
        EXPECT_EQ(lower->ask("idle"), "idle");
        while (!lower->state()["modal"].empty() && boxes.size() < 3) {
            boxes.push_back("[" + lower->state()["modal"] + "] " + lower->ask("boxtext"));
            // Behind the box the status bar's progress item shows what its model draws: the row of
            // a start still at work, its white trough, not an empty face, also right after a paint
            // of the field (the item runs where the box comes from the start's look at the tables).
            // (The message's smoothed edges beyond the trough, drawn again at each step, may differ
            // by a few pixels from the one drawing of the model; an empty face differs by the row.)
            const std::string progress = lower->ask("progress");
            EXPECT_LT(std::stol(lower->ask("shows progressbar")), 100) << progress;
            if (progress.starts_with("running")) {
                EXPECT_GT(std::stol(lower->ask("whiteafterpaint progressbar")), 1000) << progress;
            }
            closeBox(*lower);
            lower->ask("idle");
        }
        return boxes;
    };
    const std::vector<std::string> toldOnce = {
        "Dabei wurden in einem Satz Werte ersetzt, die ein anderes Programm danach geändert hatte",
        "Datei: ./data/ANGEBOT.DBF"};
    if (c.byTheKilledStation) {
        // Its start completes the change and tells it; where the start's look at the indexes came
        // first (they do not fit the table the other program changed a key of), the window's open
        // completes it, builds them after it and opens.
        const std::vector<std::string> boxes = startAgain();
        ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
        if (c.indexesToldFirst) {
            expectAll(boxes.front(), {"[Indexdateien] ", "Die Indexdatei ANGEBOT2.NTX stimmt nicht mit ANGEBOT.DBF überein.",
                                      "ANGEBOT3.NTX", "ANGEBOT6.NTX"});
            focus(*lower);
            fileMenu(*lower, "b");
            ASSERT_EQ(waitModal(*lower, "Hinweis")["modal"], "Hinweis");
            expectAll(lower->ask("boxtext"), toldOnce);
            closeBox(*lower);
            ASSERT_EQ(waitActive(*lower, "Angebote")["active"], "Angebote");
            lower->ask("forms");
            ASSERT_NO_FATAL_FAILURE(standOn(*lower, "STRAUSS"));
        } else {
            EXPECT_EQ(boxes.front().rfind("[Hinweis] ", 0), 0u) << boxes.front();
            expectAll(boxes.front(), toldOnce);
            ASSERT_NO_FATAL_FAILURE(offerWindowOn(*lower, "STRAUSS"));
        }
    }
    display_test::Program& saving = c.byTheKilledStation ? *lower : *upper;
    focus(saving);
    saving.ask("forms");
    EXPECT_EQ(retype(saving, "Angebote [geändert]", "Menge", "6000", "6.000"), "6.000");
    saving.keyMovingFocus({"Tab"});
    std::string told = save(saving);
    if (c.told && !c.byTheKilledStation) {
        if (told.empty() && waitModal(saving, "Hinweis")["modal"] == "Hinweis")
            told = "[Hinweis] " + saving.ask("boxtext");
        EXPECT_EQ(told.rfind("[Hinweis] ", 0), 0u) << told;
        expectAll(told, toldOnce);
        closeBox(saving);
        EXPECT_EQ(waitActive(saving, "Angebote")["active"], "Angebote");
    } else {
        EXPECT_EQ(told, "");
    }
    EXPECT_EQ(offers(), "ÖZKAN|9.99|5000\nSTRAUSS|11.75|6000\n");
    EXPECT_EQ(offerIndexes(), kIndexesSound);
    // The upper station's window read STRAUSS's offer before the station started again saved it
    // (and built the indexes again, where its start found them unfit): it reads the offer again.
    EXPECT_EQ(comparedPrices(*upper), std::string(c.indexesToldFirst     ? "[Fehler 43]\n"
                                                  : c.byTheKilledStation ? "[Access]\n"
                                                                         : "") +
                                          "ÖZKAN 9.99\nSTRAUSS 11.75\n");
    upper->ask("forms");
    EXPECT_EQ(upper->askUntil("text Angebote/Liefname", "STRAUSS"), "STRAUSS");
    EXPECT_EQ(upper->askUntil("text Angebote/Menge", "6.000"), "6.000");

    // The offer as stored, the comparison and the letter printed by the station started again.
    if (c.byTheKilledStation) {
        focus(*lower);
        ASSERT_NO_FATAL_FAILURE(standOn(*lower, "ÖZKAN"));
    } else {
        EXPECT_EQ(startAgain(), std::vector<std::string>{});
        ASSERT_NO_FATAL_FAILURE(offerWindowOn(*lower, "ÖZKAN"));
    }
    EXPECT_EQ(lower->ask("text Angebote/Preis"), "9,99");
    focus(*lower);
    lower->key({"F4"});
    ASSERT_EQ(waitModal(*lower, "Angebote")["modal"], "Angebote");
    lower->key({"alt+d"});
    waitPrinted(*lower);
    ASSERT_TRUE(leaveListDialog(*lower));
    const std::string comparison = pdfText();
    expectAll(comparison, {"Preisvergleich", "M-4711", "ÖZKAN", "9.99", "STRAUSS", "11.75"});
    EXPECT_EQ(comparison.find("MÜLLER "), std::string::npos) << comparison;
    fileMenu(*lower, "v");
    ASSERT_EQ(waitActive(*lower, "Vorovozn")["active"], "Vorovozn");
    lower->key({"F4"});
    ASSERT_EQ(waitModal(*lower, "Vorovozn")["modal"], "Vorovozn");
    lower->key({"alt+d"});
    waitPrinted(*lower);
    ASSERT_TRUE(leaveListDialog(*lower));
    expectAll(pdfText(), {"Müller & Söhne GmbH", "Strauß Maschinenbau", "Özkan Präzisionsteile", "M-4711",
                          "Gehäusedeckel groß", "Bitte Prüfzeugnis beifügen."});
    endStation(*lower);
    endStation(*upper);
    EXPECT_EQ(offers(), "ÖZKAN|9.99|5000\nSTRAUSS|11.75|6000\n");
    EXPECT_EQ(offerIndexes(), kIndexesSound);
}

const char kPriceChanged[] = "$t->update_record_hash(0, 'PREIS' => 9.99) or die $t->errstr; $t->close;";
const char kSupplierAndPriceChanged[] =
    "$t->update_record_hash(0, 'LIEFNAME' => 'ANDERS', 'PREIS' => 9.99) or die $t->errstr; $t->close;";
const char kBeforeTheRecord[] = "MÜLLER|12.5|5000\nSTRAUSS|11.75|2000\n";
const char kAfterTheRecord[] = "ÖZKAN|12.5|5000\nSTRAUSS|11.75|2000\n";

INSTANTIATE_TEST_SUITE_P(
    Offers, KilledInTheMiddleOfASaveTest,
    ::testing::Values(KilledSave{"BeforeItsRecordPriceChangedAfter", 1, kBeforeTheRecord, kPriceChanged, false, false, false},
                      KilledSave{"BeforeItsRecordSupplierChangedAfter", 1, kBeforeTheRecord,
                                 kSupplierAndPriceChanged, true, false, false},
                      KilledSave{"AfterItsRecordPriceChangedAfter", 2, kAfterTheRecord, kPriceChanged, false, false, false},
                      KilledSave{"AfterItsRecordSupplierChangedAfter", 2, kAfterTheRecord,
                                 kSupplierAndPriceChanged, true, false, false},
                      KilledSave{"AfterItsRecordSupplierChangedAfterCompletedWhenStartedAgain", 2, kAfterTheRecord,
                                 kSupplierAndPriceChanged, true, true, false},
                      KilledSave{"BeforeItsRecordSupplierChangedAfterCompletedWhenStartedAgain", 1, kBeforeTheRecord,
                                 kSupplierAndPriceChanged, true, true, true}),
    [](const ::testing::TestParamInfo<KilledSave>& info) { return std::string(info.param.name); });

}  // namespace
