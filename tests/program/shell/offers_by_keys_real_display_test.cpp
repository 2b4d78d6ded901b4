// A buyer's request to a supplier group, the offers for it and their price comparison, by the
// keyboard alone at a real X server, on screens of 800 x 600, 1,024 x 768 and 1,280 x 1,024, with
// and without a task bar: Tab and Shift+Tab from field to field (each in sight as it takes the
// focus), the search buttons by Enter, the search's list by the arrows, Alt keys to save, to start
// a new offer and to copy a list, Escape to leave a list. The values shown after a Tab back, the
// price comparison beside each offer and the comparison copied as text are what the tables hold
// afterwards, read back by Perl's XBase. And what a buyer pastes into an offer: an amount with
// thousands' separators or blanks, one too large for its field, a date, a text too long or with a
// character the table cannot store: taken as shown, or refused whole with the tone; and the
// comparison quantity of the offer list, typed or pasted over the one it shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/text.h"
#include "tests/program/shell/clerk_day_fixture.h"
#include "tests/program/shell/record_window_view.h"
#include "tests/program/shell/xbase_files.h"

namespace {

using display_test::Desk;
using namespace record_window_view;

class OffersByKeysTest : public ClerkDayAtAManagedDeskTest {
protected:
    // Four suppliers, three of them in the group G1 (written in another order than their names'),
    // a clerk, and an earlier request 000001 for another material; the indexes built.
    void suppliersInAGroup() {
        std::filesystem::remove_all(dir + "/data");
        std::filesystem::create_directory(dir + "/data");
        xbase::writeTable(dir + "/data/LIEF.DBF", xbase::kSupplierFields,
                          {{"ABEL", "Abel KG", "", "", "D", "52062", "Aachen"},
                           {"BAUER", "Bauer GmbH", "", "", "D", "53111", "Bonn"},
                           {"CARL", "Carl AG", "", "", "D", "29221", "Celle"},
                           {"DORN", "Dorn OHG", "", "", "D", "01067", "Dresden"}});
        xbase::writeTable(dir + "/data/LIEFGRP1.DBF", {"CODE C 4", "BEN1 C 30", "BEN2 C 30"},
                          {{"G1", "Schrauben", ""}});
        xbase::writeTable(dir + "/data/LIEFGRP2.DBF", {"CODE C 4", "LIEFNAME C 10"},
                          {{"G1", "CARL"}, {"G1", "ABEL"}, {"G1", "BAUER"}});
        xbase::writeTable(dir + "/data/USER.DBF",
                          {"NAME C 20", "ANREDE C 4", "TELEFON C 20", "TELEFAX C 20", "EMAIL C 30"},
                          {{"MEIER", "Herr", "0711 4711", "", ""}});
        xbase::writeTable(
            dir + "/data/VOROVOZ.DBF", xbase::kRequestFields,
            {{"000001", "20261201", "MEIER", "", "20261220", "M-0815", "Welle", "", "", "200", "G1", ""}});
        startAndEnd();
    }

    static std::string focus(display_test::Program& p) { return p.state()["focus"]; }

    // Tab (or Shift+Tab) until the control of the record window in front has the focus; each
    // control the focus passes must be in sight in the window's form as it takes it.
    static void tabTo(display_test::Program& p, const std::string& control, const std::string& key = "Tab") {
        p.ask("forms");
        for (int tabs = 0; tabs < 30; ++tabs) {
            const std::string at = focus(p);
            const std::string title = at.substr(0, at.find('/'));
            EXPECT_TRUE(seen(p, title, at.substr(title.size() + 1))) << whereSeen(p, title, at.substr(title.size() + 1));
            if (at == title + "/" + control)
                return;
            p.keyMovingFocus({key});
        }
        ADD_FAILURE() << control << " never took the focus; it is at " << focus(p);
    }
    // Types into the control in front after tabbing to it.
    static void typeAt(display_test::Program& p, const std::string& control, const std::string& text) {
        ASSERT_NO_FATAL_FAILURE(tabTo(p, control));
        p.type(text);
    }
    // What the control of the window in front shows, once it shows the text expected.
    static std::string shows(display_test::Program& p, const std::string& control, const std::string& expected) {
        return p.askUntil("text " + p.state()["active"] + "/" + control, expected);
    }

    // Saves the record in front with Alt+S and waits until the window shows it saved.
    static void save(display_test::Program& p, const std::string& title) {
        p.key({"alt+s"});
        ASSERT_EQ(waitActive(p, title)["active"], title) << p.ask("message");
    }

    // The list of the record window in front (F4), its text copied with Alt+A ("Ablage") and the
    // dialog left with Escape; answers the text copied.
    static std::string copiedList(display_test::Program& p, const std::string& title, const std::string& holding) {
        p.ask("clearclipboard");
        p.key({"F4"});
        EXPECT_EQ(waitModal(p, title)["modal"], title);
        p.key({"alt+a"});
        std::string copied = askUntilHolding(p, "clipboard", holding);
        p.ask("forms");
        EXPECT_EQ(p.askUntil("enabled " + title + "/PBCancel", "1"), "1");
        p.key({"Escape"});
        EXPECT_EQ(p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); })["modal"], "");
        return copied;
    }

    // The lines of a text that hold one of the words, in their order, each without its blanks.
    static std::vector<std::string> linesWith(const std::string& text, const std::vector<std::string>& words) {
        std::vector<std::string> found;
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = std::min(text.find('|', at), text.size());
            std::string line = text.substr(at, end - at);
            for (const std::string& w : words)
                if (line.rfind(w, 0) == 0) {
                    std::string squeezed;
                    for (char c : line)
                        if (c != ' ' || (!squeezed.empty() && squeezed.back() != ' '))
                            squeezed += c;
                    found.push_back(host::text::trimRight(squeezed));
                }
            at = end + 1;
        }
        return found;
    }

    // An offer for request 000002 typed into the new offer in front and saved: the supplier, the
    // price, the tool cost; the price comparison beside it, once the tool cost is left by Tab, and
    // after the save.
    static void typeOffer(display_test::Program& p, const std::string& supplier, const std::string& price,
                          const std::string& toolCost, const std::string& cost, const std::string& withTool) {
        SCOPED_TRACE(supplier);
        ASSERT_EQ(waitActive(p, "Angebote [neu]")["active"], "Angebote [neu]");
        EXPECT_EQ(p.ask("text Angebote [neu]/sKost1"), "");
        EXPECT_EQ(p.ask("text Angebote [neu]/sKost2"), "");
        ASSERT_NO_FATAL_FAILURE(typeAt(p, "Anfrnr", "000002"));
        ASSERT_NO_FATAL_FAILURE(tabTo(p, "Menge_vgl"));
        EXPECT_EQ(shows(p, "Matnr", "M-4711"), "M-4711");
        EXPECT_EQ(shows(p, "Menge_vgl", "1.000"), "1.000");
        ASSERT_NO_FATAL_FAILURE(typeAt(p, "Liefname", supplier));
        ASSERT_NO_FATAL_FAILURE(typeAt(p, "Preis", price));
        ASSERT_NO_FATAL_FAILURE(typeAt(p, "Wkzkost", toolCost));
        ASSERT_NO_FATAL_FAILURE(tabTo(p, "Wkzfach"));
        EXPECT_EQ(shows(p, "sKost1", cost), cost);
        EXPECT_EQ(shows(p, "sKost2", withTool), withTool);
        ASSERT_NO_FATAL_FAILURE(save(p, "Angebote"));
        EXPECT_EQ(p.ask("text Angebote/sKost1"), cost);
        EXPECT_EQ(p.ask("text Angebote/sKost2"), withTool);
    }
};

TEST_F(OffersByKeysTest, ARequestToAGroupItsOffersAndTheirComparisonByKeysAloneOnEveryScreen) {
    struct Screen {
        const char* what;
        Desk desk;
    } screens[] = {
        {"800 x 600", Desk::small},
        {"800 x 600 with a task bar", Desk::smallWithPanel},
        {"1,024 x 768", Desk::medium},
        {"1,024 x 768 with a task bar", Desk::mediumWithPanel},
        {"1,280 x 1,024", Desk::windowManager},
        {"1,280 x 1,024 with a task bar", Desk::panel},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.what);
        ASSERT_NO_FATAL_FAILURE(suppliersInAGroup());
        if (screen.desk == Desk::panel) {
            ASSERT_TRUE(display_test::layBottomPanel(Desk::panel));
        }
        {
            display_test::Program p({VOROVOZ_PROBED}, {}, screen.desk);
            ASSERT_TRUE(p.ready());
            EXPECT_EQ(p.ask("idle"), "idle");

            // The request: a new one after the earlier, its fields one Tab after another, the
            // clerk chosen in his list by Down, the group's name shown once its code is left.
            fileMenu(p, "v");
            ASSERT_EQ(waitActive(p, "Vorovozn")["active"], "Vorovozn");
            p.key({"alt+Insert"});
            ASSERT_EQ(waitActive(p, "Vorovozn [neu]")["active"], "Vorovozn [neu]");
            ASSERT_NO_FATAL_FAILURE(tabTo(p, "Datum"));
            p.type("121226");
            ASSERT_EQ(waitActive(p, "Vorovozn [neu geändert]")["active"], "Vorovozn [neu geändert]");
            ASSERT_NO_FATAL_FAILURE(tabTo(p, "cbName"));
            p.key({"Down"});
            EXPECT_EQ(shows(p, "cbName", "MEIER"), "MEIER");
            ASSERT_NO_FATAL_FAILURE(typeAt(p, "Projekt", "P-7"));
            ASSERT_NO_FATAL_FAILURE(typeAt(p, "Termin", "080127"));
            ASSERT_NO_FATAL_FAILURE(typeAt(p, "Matnr", "M-4711"));
            ASSERT_NO_FATAL_FAILURE(typeAt(p, "Ben", "Deckel"));
            ASSERT_NO_FATAL_FAILURE(typeAt(p, "Menge_vgl", "1000"));
            ASSERT_NO_FATAL_FAILURE(typeAt(p, "Code", "G1"));
            ASSERT_NO_FATAL_FAILURE(tabTo(p, "pbLiefgrp"));
            EXPECT_EQ(shows(p, "LiefGrpBen", "Schrauben"), "Schrauben");
            // Back by Shift+Tab: what was typed stands as the fields show it.
            ASSERT_NO_FATAL_FAILURE(tabTo(p, "Menge_vgl", "shift+Tab"));
            EXPECT_EQ(shows(p, "Menge_vgl", "1.000"), "1.000");
            ASSERT_NO_FATAL_FAILURE(tabTo(p, "Termin", "shift+Tab"));
            EXPECT_EQ(shows(p, "Termin", "08.01.27"), "08.01.27");
            ASSERT_NO_FATAL_FAILURE(save(p, "Vorovozn"));
            EXPECT_EQ(shows(p, "Anfrnr", "000002"), "000002");

            // The letters to the group: one to each member, in the order of their names.
            const std::string letters = copiedList(p, "Vorovozn", "Carl AG");
            EXPECT_EQ(linesWith(letters, {"Abel", "Bauer", "Carl", "Dorn"}),
                      (std::vector<std::string>{"Abel KG", "Bauer GmbH", "Carl AG"}));
            closeWindow(p, "Vorovozn");

            // The first offer: its request chosen with the search button by Enter, the request in
            // the search's list by Down and Enter.
            fileMenu(p, "b");
            ASSERT_EQ(waitActive(p, "Angebote [neu]")["active"], "Angebote [neu]");
            p.ask("forms");
            EXPECT_EQ(p.ask("text Angebote [neu]/sKost1"), "");
            EXPECT_EQ(p.ask("text Angebote [neu]/sKost2"), "");
            ASSERT_NO_FATAL_FAILURE(tabTo(p, "pbAnfrnr"));
            p.key({"Return"});
            ASSERT_EQ(waitModal(p, "Suche")["modal"], "Suche");
            p.ask("forms");
            ASSERT_EQ(p.waitUntil([](const display_test::State& s) { return s["focus"] == "Suche/sleSeek"; })["focus"],
                      "Suche/sleSeek");
            p.type("0");
            p.key({"Return"});
            EXPECT_EQ(p.askUntil("rows Suche/ListBox", "2|000001|000002"), "2|000001|000002");
            ASSERT_EQ(p.waitUntil([](const display_test::State& s) { return s["focus"] == "Suche/ListBox"; })["focus"],
                      "Suche/ListBox");
            p.key({"Down"});
            p.key({"Return"});
            ASSERT_EQ(p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); })["modal"], "");
            const std::string offer = "Angebote [neu geändert]";
            ASSERT_EQ(waitActive(p, offer)["active"], offer);
            EXPECT_EQ(shows(p, "Anfrnr", "000002"), "000002");
            EXPECT_EQ(shows(p, "Matnr", "M-4711"), "M-4711");
            EXPECT_EQ(shows(p, "Menge_vgl", "1.000"), "1.000");
            ASSERT_NO_FATAL_FAILURE(typeAt(p, "Liefname", "BAUER"));
            ASSERT_NO_FATAL_FAILURE(typeAt(p, "Datum", "141226"));
            ASSERT_NO_FATAL_FAILURE(typeAt(p, "Preis", "2,50"));
            ASSERT_NO_FATAL_FAILURE(typeAt(p, "Menge", "5000"));
            ASSERT_NO_FATAL_FAILURE(typeAt(p, "Wkzkost", "100"));
            ASSERT_NO_FATAL_FAILURE(tabTo(p, "Wkzfach"));
            EXPECT_EQ(shows(p, "sKost1", "25"), "25");
            EXPECT_EQ(shows(p, "sKost2", "125"), "125");
            ASSERT_NO_FATAL_FAILURE(tabTo(p, "Preis", "shift+Tab"));
            EXPECT_EQ(shows(p, "Preis", "2,50"), "2,50");
            EXPECT_EQ(shows(p, "Menge", "5.000"), "5.000");
            EXPECT_EQ(shows(p, "Wkzkost", "100,00"), "100,00");
            EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
            ASSERT_NO_FATAL_FAILURE(save(p, "Angebote"));
            EXPECT_EQ(p.ask("text Angebote/sKost2"), "125");

            // Two more by Alt+Ins, the request number typed; an amount of 19,90 shows rounded.
            p.key({"alt+Insert"});
            ASSERT_NO_FATAL_FAILURE(typeOffer(p, "CARL", "1,99", "500", "20", "520"));
            p.key({"alt+Insert"});
            ASSERT_NO_FATAL_FAILURE(typeOffer(p, "ABEL", "3", "0", "30", "30"));

            // The comparison of the request: every offer, in the order of the suppliers' names,
            // with the two costs of each; its head names the offer shown, dated today by default.
            const std::string today = p.ask("text Angebote/Datum");
            const std::string compared = copiedList(p, "Angebote", "Vergleichsmenge");
            EXPECT_EQ(linesWith(compared, {"Vorovoznummer", "Vergleichsmenge", "ABEL", "BAUER", "CARL"}),
                      (std::vector<std::string>{"Vorovoznummer: 000002 vom: " + today, "Vergleichsmenge: 1,000",
                                                "ABEL 3.00 0.00 0 fach 0 " + today + " 30 30 unsere unsere",
                                                "BAUER 2.50 100.00 0 fach 5,000 14.12.26 25 125",
                                                "CARL 1.99 500.00 0 fach 0 " + today + " 20 520 unsere unsere"}))
                << compared;
            EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
            EXPECT_EQ(endFromTheMenu(p), 0);
        }
        EXPECT_EQ(readTable("VOROVOZ.DBF", "ANFRNR DATUM NAME PROJEKT TERMIN MATNR BEN MENGE_VGL CODE"),
                  "000001|20261201|MEIER||20261220|M-0815|Welle|200|G1\n"
                  "000002|20261212|MEIER|P-7|20270108|M-4711|Deckel|1000|G1\n");
        // Amounts a new offer leaves untouched stay blank in the table, as dBASE keeps them (0).
        EXPECT_EQ(readTable("ANGEBOT.DBF", "ANFRNR MATNR BEN MENGE_VGL LIEFNAME PREIS MENGE WKZKOST"),
                  "000002|M-4711|Deckel|1000|BAUER|2.5|5000|100\n"
                  "000002|M-4711|Deckel|1000|CARL|1.99||500\n"
                  "000002|M-4711|Deckel|1000|ABEL|3||\n");
    }
}

// What another program's text put on the clipboard does, pasted into a new offer with Ctrl+V after
// a Tab into its field: shown as the field shows it after a Tab out and back, or refused whole with
// the tone, the field as it was. An amount pasted took what fitted of it and joined the old one's
// digits, always with the tone: 12.345.678.901 pieces came in as 1.234.567.890, a price too large
// for its field as stars, and "7,20" over a marked price as 720,00.
TEST_F(OffersByKeysTest, APasteIntoAnOfferIsTakenAsShownOrRefusedWholeWithTheTone) {
    struct Paste {
        const char* field;
        std::vector<std::string> keys;  // before the paste, after the Tab into the field
        const char* copied;
        const char* shown;  // after a Tab out and back
        int refused;        // tones
    } pastes[] = {
        {"Liefname", {}, "ABEL", "ABEL", 0},
        {"Preis", {}, " 12,50 ", "12,50", 0},
        {"Preis", {}, "1.234.567,00", "12,50", 1},
        {"Preis", {}, "12.50", "12,50", 1},
        {"Preis", {"shift+End"}, "7,20", "7,20", 0},
        {"Menge", {}, "10.000", "10.000", 0},
        {"Menge", {}, "12.345.678.901", "10.000", 1},
        {"Menge_vgl", {}, "1 000", "200", 1},
        {"Menge_vgl", {}, "1.000", "1.000", 0},
        {"Wkzkost", {}, "1.500", "1.500,00", 0},
        {"Wkzfach", {}, "4", "4", 0},
        {"Datum", {}, "14.12.2026", "14.12.26", 0},
        {"Termin", {}, "2027-01-15", ".  .", 1},
        {"Bedzahl", {}, "30 Tage netto ohne Abzug", "30 Tage ne", 1},
        {"Bem", {}, "Preis 5 € netto", "", 1},
        {"Bem", {}, "Lieferung frei Haus", "Lieferung frei Haus", 0},
    };
    ASSERT_NO_FATAL_FAILURE(suppliersInAGroup());
    {
        display_test::Program p({VOROVOZ_PROBED}, {}, Desk::windowManager);
        ASSERT_TRUE(p.ready());
        EXPECT_EQ(p.ask("idle"), "idle");
        fileMenu(p, "b");
        ASSERT_EQ(waitActive(p, "Angebote [neu]")["active"], "Angebote [neu]");
        ASSERT_NO_FATAL_FAILURE(typeAt(p, "Anfrnr", "000001"));
        ASSERT_NO_FATAL_FAILURE(tabTo(p, "Menge_vgl"));
        EXPECT_EQ(shows(p, "Menge_vgl", "200"), "200");
        const std::string offer = "Angebote [neu geändert]";
        for (const Paste& c : pastes) {
            SCOPED_TRACE(std::string(c.field) + " [" + c.copied + "]");
            ASSERT_NO_FATAL_FAILURE(tabTo(p, c.field));
            if (!c.keys.empty())
                p.key(c.keys);
            const int before = std::stoi("0" + p.ask("tones"));
            EXPECT_EQ(p.ask(std::string("setclipboard ") + c.copied), "set");
            p.key({"ctrl+v"});
            p.keyMovingFocus({"Tab"});
            p.keyMovingFocus({"shift+Tab"});
            EXPECT_EQ(focus(p), offer + "/" + c.field);
            EXPECT_EQ(p.askUntil("text " + offer + "/" + c.field, c.shown), c.shown);
            EXPECT_EQ(std::stoi("0" + p.ask("tones")), before + c.refused);
        }
        // 7,20 per 100 pieces of 1.000, and 1.500,00 for the tool.
        EXPECT_EQ(p.ask("text " + offer + "/sKost1"), "72");
        EXPECT_EQ(p.ask("text " + offer + "/sKost2"), "1.572");
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        ASSERT_NO_FATAL_FAILURE(save(p, "Angebote"));
        EXPECT_EQ(p.ask("text Angebote/sKost2"), "1.572");
        EXPECT_EQ(endFromTheMenu(p), 0);
    }
    EXPECT_EQ(readTable("ANGEBOT.DBF",
                        "ANFRNR MATNR MENGE_VGL LIEFNAME DATUM PREIS MENGE WKZKOST WKZFACH BEDZAHL TERMIN BEM"),
              "000001|M-0815|1000|ABEL|20261214|7.2|10000|1500|4|30 Tage ne||Lieferung frei Haus\n");
}

// The comparison quantity of the offer list, typed or pasted after a Tab into it: the quantity
// typed or pasted is the one compared, an amount too large for the field is refused with the tone.
// The field showed the offer's quantity as a text, and the digits typed went in front of it:
// 4000 typed over 1000 stood as "4000  1000", 250000 as "2500001000" and compared 2.500.001.000
// pieces; "8.000" pasted, as "8.0001000".
TEST_F(OffersByKeysTest, TheComparisonQuantityTypedOrPastedIsTheOneCompared) {
    struct Case {
        const char* typed;   // else pasted
        const char* copied;
        const char* quantity;  // in the comparison copied
        const char* costs;     // of the one offer, without and with its tool cost
        int refused;
    } cases[] = {
        {"4000", "", "4,000", "100 200", 0},
        {"250000", "", "250,000", "6,250 6,350", 0},
        {"", "8.000", "8,000", "200 300", 0},
        {"", " 600 ", "600", "15 115", 0},
        {"", "12.345.678.901", "1,000", "25 125", 1},
    };
    ASSERT_NO_FATAL_FAILURE(suppliersInAGroup());
    xbase::writeTable(dir + "/data/ANGEBOT.DBF",
                      {"ANFRNR C 6", "MATNR C 10", "BEN C 40", "MENGE_VGL N 10", "LIEFNAME C 10", "DATUM D 8",
                       "PREIS N 9 2", "MENGE N 10", "WKZKOST N 10 2", "WKZFACH N 3", "BEDZAHL C 10",
                       "BEDLIEF C 10", "TERMIN D 8", "BEM C 40"},
                      {{"000001", "M-0815", "Welle", "1000", "BAUER", "20261214", "2.50", "5000", "100.00", "1", "", "",
                        "", ""}});
    // Its indexes made anew at the start.
    for (int i = 1; i <= 6; ++i)
        std::filesystem::remove(dir + "/data/ANGEBOT" + std::to_string(i) + ".NTX");
    ASSERT_NO_FATAL_FAILURE(startAndEnd());
    display_test::Program p({VOROVOZ_PROBED}, {}, Desk::windowManager);
    ASSERT_TRUE(p.ready());
    EXPECT_EQ(p.ask("idle"), "idle");
    fileMenu(p, "b");
    ASSERT_EQ(waitActive(p, "Angebote")["active"], "Angebote");
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.typed ? std::string("typed ") + c.typed : std::string("pasted [") + c.copied + "]");
        p.ask("clearclipboard");
        p.key({"F4"});
        ASSERT_EQ(waitModal(p, "Angebote")["modal"], "Angebote");
        p.ask("forms");
        for (int tabs = 0; tabs < 10 && focus(p) != "Angebote/sleMenge_vgl"; ++tabs)
            p.keyMovingFocus({"Tab"});
        ASSERT_EQ(focus(p), "Angebote/sleMenge_vgl");
        const int before = std::stoi("0" + p.ask("tones"));
        if (*c.typed) {
            p.type(c.typed);
        } else {
            EXPECT_EQ(p.ask(std::string("setclipboard ") + c.copied), "set");
            p.key({"ctrl+v"});
        }
        p.key({"alt+a"});
        const std::string copied = askUntilHolding(p, "clipboard", "Vergleichsmenge");
        EXPECT_EQ(linesWith(copied, {"Vergleichsmenge", "BAUER"}),
                  (std::vector<std::string>{std::string("Vergleichsmenge: ") + c.quantity,
                                            std::string("BAUER 2.50 100.00 1 fach 5,000 14.12.26 ") + c.costs}))
            << copied;
        EXPECT_EQ(std::stoi("0" + p.ask("tones")), before + c.refused);
        EXPECT_EQ(p.askUntil("enabled Angebote/PBCancel", "1"), "1");
        p.key({"Escape"});
        ASSERT_EQ(p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); })["modal"], "");
    }
    EXPECT_EQ(endFromTheMenu(p), 0);
}

}  // namespace
