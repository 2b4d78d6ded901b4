#pragma once
// Two stations of the program on one data directory at the display tests' X server, as a buyer
// drives each: the offer window at a supplier's offer, a field retyped by the keyboard, a save and
// the box it meets, the price comparison copied; what the files hold read back by Perl's XBase.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/program/shell/clerk_day_fixture.h"
#include "tests/program/shell/xbase_files.h"

// The fields of the program's offer table (ANGEBOT.DBF), for xbase::writeTable.
inline const std::vector<std::string> kOfferFields = {
    "ANFRNR C 6", "MATNR C 10",  "BEN C 40",     "MENGE_VGL N 10", "LIEFNAME C 10", "DATUM D 8",   "PREIS N 9 2",
    "MENGE N 10", "WKZKOST N 10 2", "WKZFACH N 3", "BEDZAHL C 10", "BEDLIEF C 10", "TERMIN D 8", "BEM C 40"};

// The two offers laid before a day that starts with them: MÜLLER's is the first record, STRAUSS's the
// second.
inline const std::vector<std::vector<std::string>> kTwoOffers = {
    {"000001", "M-4711", "Gehäusedeckel groß", "1000", "MÜLLER", "20261214", "12.50", "5000", "1500", "1", "", "",
     "", ""},
    {"000001", "M-4711", "Gehäusedeckel groß", "1000", "STRAUSS", "20261214", "11.75", "2000", "2500", "2", "", "",
     "", ""}};

// The resource text of the box of a record another user changed since the window read it.
inline constexpr char kChangedMeanwhile[] = "Satzinhalt wurde zwischenzeitlich geändert!";

class BuyingDayTest : public ClerkDayTest {
protected:
    std::string data = dir + "/data";

    // Three suppliers, all members of the group SÜD, and request 000001 to the group; offers as given.
    // The start that builds every index follows.
    void layTheDay(const std::vector<std::vector<std::string>>& offers) {
        xbase::writeTable(data + "/LIEF.DBF", xbase::kSupplierFields,
                          {{"MÜLLER", "Müller & Söhne GmbH", "", "Hauptstraße 5", "D", "80331", "München"},
                           {"STRAUSS", "Strauß Maschinenbau", "", "Bahnhofstraße 1", "D", "01067", "Dresden"},
                           {"ÖZKAN", "Özkan Präzisionsteile", "", "Weißdornweg 12", "D", "50667", "Köln"}});
        xbase::writeTable(data + "/LIEFGRP1.DBF", {"CODE C 4", "BEN1 C 30", "BEN2 C 30"},
                          {{"SÜD", "Zulieferer Süd", ""}});
        xbase::writeTable(data + "/LIEFGRP2.DBF", {"CODE C 4", "LIEFNAME C 10"},
                          {{"SÜD", "MÜLLER"}, {"SÜD", "STRAUSS"}, {"SÜD", "ÖZKAN"}});
        xbase::writeTable(data + "/VOROVOZ.DBF", xbase::kRequestFields,
                          {{"000001", "20261212", "", "", "20270108", "M-4711", "Gehäusedeckel groß", "", "", "1000",
                            "SÜD", "Bitte Prüfzeugnis beifügen."}});
        xbase::writeTable(data + "/ANGEBOT.DBF", kOfferFields, offers);
        ASSERT_NO_FATAL_FAILURE(startAndEnd());
    }

    // A station with its main window at a place of the screen (one above the other), up once it has
    // the keyboard (a window shown takes it, and one that took it later would take it from the other
    // station again) and the X server shows it where its model stands (a click meant for the other
    // station could land on it before), or its start shows a box, which is closed by its keys.
    // The environment given ("NAME=value") is added to the station's own.
    static std::unique_ptr<display_test::Program> station(const char* place,
                                                          std::vector<std::string> environment = {}) {
        auto p = std::make_unique<display_test::Program>(std::vector<std::string>{VOROVOZ_PROBED},
                                                         std::move(environment));
        EXPECT_TRUE(p->ready());
        EXPECT_EQ(p->ask(std::string("place ") + place), "placed");
        p->ask("names");
        EXPECT_NE(p->waitKeyboard(), "none");
        const display_test::State s = p->waitUntil(
            [&](const display_test::State& s) { return !s["modal"].empty() || p->ask("compare") == "same"; });
        EXPECT_TRUE(!s["modal"].empty() || p->ask("compare") == "same") << p->probeDirectory();
        return p;
    }
    static constexpr char kLower[] = "0 0 1280 500";
    static constexpr char kUpper[] = "0 524 1280 500";

    // The keyboard goes to the station last clicked.
    static void focus(display_test::Program& p) {
        ASSERT_TRUE(p.click("statusbar", 20, 5));
        ASSERT_NE(p.waitKeyboard(), "none");
        p.ask("idle");
    }

    // The offer window opened from the file menu, standing on the offer of the supplier given (the
    // first offer, then the next ones in the window's order).
    static void offerWindowOn(display_test::Program& p, const std::string& supplier) {
        focus(p);
        fileMenu(p, "b");
        ASSERT_EQ(waitActive(p, "Angebote")["active"], "Angebote");
        p.ask("forms");
        standOn(p, supplier);
    }
    // The offer window in front moved to the offer of the supplier given.
    static void standOn(display_test::Program& p, const std::string& supplier) {
        standOnRecord(p, "Angebote/Liefname", supplier);
    }
    // The record window in front moved from its first record on until field ("window/control")
    // shows value.
    static void standOnRecord(display_test::Program& p, const std::string& field, const std::string& value) {
        p.key({"alt+Home"});
        for (int moves = 0; moves < 3 && p.ask("text " + field) != value; ++moves) {
            const std::string before = p.ask("text " + field);
            p.key({"alt+Next"});
            p.askUntil("text " + field, [&](const std::string& shown) { return shown != before; });
        }
        ASSERT_EQ(p.ask("text " + field), value);
    }
    // Ends the station from its file menu, answering each box; the words of every box but the
    // question go to boxes.
    static void endKeepingBoxes(display_test::Program& p, const std::string& when, std::vector<std::string>& boxes) {
        focus(p);
        fileMenu(p, "e");
        for (int shown = 0; shown < 6; ++shown) {
            const display_test::State s = p.waitUntil(
                [](const display_test::State& s) { return s.line.empty() || !s["modal"].empty(); });
            if (s.line.empty())
                break;
            if (s["modal"] != "Beenden")
                boxes.push_back(when + ": [" + s["modal"] + "] " + p.ask("boxtext"));
            p.key({"Return"});
            p.waitUntil([&](const display_test::State& now) { return now.line.empty() || now["modal"] != s["modal"]; });
        }
        EXPECT_EQ(p.waitExit(), 0) << when;
    }

    // Tab until the control of the form in front has the focus: the keyboard alone, as the window
    // may stand partly outside a station's main window.
    static void tabTo(display_test::Program& p, const std::string& control) {
        auto there = [&](const display_test::State& s) { return s["focus"].ends_with("/" + control); };
        for (int tabs = 0; tabs < 40 && !there(p.state()); ++tabs)
            p.keyMovingFocus({"Tab"});
        ASSERT_TRUE(there(p.state())) << p.state().line;
    }
    // The control's text replaced by what is typed; answers what it shows then, in the window as
    // titled after the typing.
    static std::string retype(display_test::Program& p, const std::string& formAfter, const std::string& control,
                              const std::string& text, const std::string& expected) {
        tabTo(p, control);
        p.key({"Home", "shift+End"});
        p.type(text);
        return p.askUntil("text " + formAfter + "/" + control, expected);
    }

    // A new offer for request 000001 typed into the window standing on a new record, not yet saved.
    static void typeNewOffer(display_test::Program& p, const std::string& supplier, const std::string& price,
                             const std::string& priceShown, const std::string& quantity,
                             const std::string& quantityShown) {
        SCOPED_TRACE(supplier);
        const std::string form = "Angebote [neu geändert]";
        ASSERT_NO_FATAL_FAILURE(tabTo(p, "Anfrnr"));
        p.type("000001");
        p.keyMovingFocus({"Tab"});
        EXPECT_EQ(p.askUntil("text " + form + "/Matnr", "M-4711"), "M-4711");
        EXPECT_EQ(p.askUntil("text " + form + "/Menge_vgl", "1.000"), "1.000");
        EXPECT_EQ(retype(p, form, "Liefname", supplier, supplier), supplier);
        EXPECT_EQ(retype(p, form, "Datum", "141226", "14.12.26"), "14.12.26");
        EXPECT_EQ(retype(p, form, "Preis", price, priceShown), priceShown);
        EXPECT_EQ(retype(p, form, "Menge", quantity, quantityShown), quantityShown);
        p.keyMovingFocus({"Tab"});
    }

    // Saves the window in front with its key; answers the box that came ("[title] text") or "" when
    // the window took the save (its title without a mark of change).
    static std::string save(display_test::Program& p) {
        focus(p);
        p.key({"alt+s"});
        display_test::State s = p.waitUntil([](const display_test::State& s) {
            return !s["modal"].empty() || s["active"] == "Angebote";
        });
        // A box the engine has to tell comes once the save's call has ended.
        if (s["modal"].empty()) {
            p.ask("idle");
            s = p.state();
        }
        if (s["modal"].empty())
            return "";
        return "[" + s["modal"] + "] " + askUntilHolding(p, "boxtext", "");
    }
    static void closeBox(display_test::Program& p) {
        p.key({"Return"});
        p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); });
    }

    // The offer rows of the price comparison of the request the offer window stands on, copied as
    // text: supplier and price per 100, one line each, in the comparison's order. Where the offer
    // the window shows was changed since it read it, the copy first shows the box of a record
    // changed meanwhile and reads the offer again: then "[Access]" is the first line, and the copy
    // is asked for again. Where the table's indexes were built again since, the box is the error
    // box of records that may have moved, "[Fehler 43]".
    static std::string comparedPrices(display_test::Program& p) {
        focus(p);
        p.ask("clearclipboard");
        p.key({"F4"});
        EXPECT_EQ(waitModal(p, "Angebote")["modal"], "Angebote");
        p.key({"alt+a"});
        std::string rows;
        std::string copied;
        p.waitUntil([&](const display_test::State& s) {
            if (s["modal"] != "Angebote")
                return true;
            copied = p.ask("clipboard");
            return copied.find("Vergleichsmenge") != std::string::npos;
        });
        if (const std::string box = p.state()["modal"]; box != "Angebote") {
            const std::string text = p.ask("boxtext");
            const std::size_t code = text.find("Fehlercode: ");
            rows += "[" + box + (code == std::string::npos ? "" : " " + text.substr(code + 12, 2)) + "]\n";
            // The comparison only reads the offer: its box tells of no change of the user's not saved.
            if (code != std::string::npos && text.substr(code + 12, 2) == "43") {
                EXPECT_NE(text.find("Es wurde nichts ausgegeben, und in die Tabelle wurde nichts geschrieben."),
                          std::string::npos)
                    << text;
                EXPECT_EQ(text.find("Ihre Änderung"), std::string::npos) << text;
            }
            p.key({"Return"});
            EXPECT_EQ(waitModal(p, "Angebote")["modal"], "Angebote");
            p.key({"alt+a"});
            copied = askUntilHolding(p, "clipboard", "Vergleichsmenge");
        }
        EXPECT_NE(copied.find("Vergleichsmenge"), std::string::npos) << copied << "\n" << p.state().line;
        EXPECT_TRUE(leaveListDialog(p));
        std::istringstream lines(copied);
        for (std::string line; std::getline(lines, line, '|');) {
            std::istringstream words(line);
            std::string supplier, price;
            words >> supplier >> price;
            if (supplier == "MÜLLER" || supplier == "STRAUSS" || supplier == "ÖZKAN")
                rows += supplier + " " + price + "\n";
        }
        return rows;
    }

    // Perl's XBase writes the offer table as such a tool does, without the program's indexes.
    void perl(const std::string& script) {
        host::ProgramResult r = host::runProgram(
            {"perl", "-e", "use strict; use XBase; my $t = XBase->new($ARGV[0]) or die XBase->errstr; " + script,
             data + "/ANGEBOT.DBF"});
        ASSERT_EQ(r.exitCode, 0) << r.errors;
    }

    // Supplier, price and quantity of every offer not deleted, as Perl's XBase reads them.
    std::string offers() { return readTable("ANGEBOT.DBF", "LIEFNAME PREIS MENGE"); }

    // The reader's faults less those of order: the engine files keys by the German collation (Ö
    // beside O), the reader compares bytes (Ö after every capital).
    static std::string withoutOrder(const std::string& agreement) {
        std::string kept;
        std::istringstream faults(agreement);
        for (std::string fault; std::getline(faults, fault, ';');) {
            if (fault.starts_with(" "))
                fault.erase(0, 1);
            if (fault.find("' after '") == std::string::npos)
                kept += (kept.empty() ? "" : "; ") + fault;
        }
        return kept.empty() ? "sound" : kept;
    }
    // Each offer index compared with the table by Perl's XBase.
    std::string offerIndexes() {
        std::string out;
        for (const auto& [index, fields] : std::vector<std::pair<std::string, std::vector<std::string>>>{
                 {"ANGEBOT1.NTX", {"MATNR", "ANFRNR"}},
                 {"ANGEBOT2.NTX", {"ANFRNR", "LIEFNAME"}},
                 {"ANGEBOT3.NTX", {"LIEFNAME", "ANFRNR"}},
                 {"ANGEBOT5.NTX", {"BEM"}},
                 {"ANGEBOT6.NTX", {"MATNR", "LIEFNAME"}}})
            out += index + ": " + withoutOrder(xbase::indexAgreement(data + "/ANGEBOT.DBF", data + "/" + index, fields)) +
                   "\n";
        return out;
    }
    static constexpr char kIndexesSound[] =
        "ANGEBOT1.NTX: sound\nANGEBOT2.NTX: sound\nANGEBOT3.NTX: sound\nANGEBOT5.NTX: sound\nANGEBOT6.NTX: sound\n";

    static void expectAll(const std::string& text, const std::vector<std::string>& parts) {
        for (const std::string& part : parts)
            EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    }
    static void endStation(display_test::Program& p) {
        focus(p);
        EXPECT_EQ(endFromTheMenu(p), 0);
    }
};
