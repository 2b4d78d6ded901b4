// A buying clerk's day with the real program on a real X server, every step by real input through
// xdotool: suppliers, a supplier group and its members, a user, a request to the group, an offer
// per supplier, the price comparison and the request letter printed to PDF (read back with
// pdftotext) and copied as text, a supplier searched by name, a member supplier deleted with its
// memberships, the settings changed, the end with its question, and a second start that finds
// everything again. What X shows is compared with the window model's render where it matters; the
// tables are read back by Perl's XBase, which nobody here wrote.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/program/indexes_hold_their_tables.h"
#include "tests/program/shell/clerk_day_fixture.h"

namespace {

using WorkingDayTest = ClerkDayTest;

TEST_F(WorkingDayTest, AClerksDayIsStoredPrintedAndStillThereAfterTheNextStart) {
    {
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_TRUE(p.ready());
        EXPECT_EQ(p.ask("idle"), "idle");

        // Three suppliers, with umlauts and ß in their keys and names.
        fileMenu(p, "l");
        ASSERT_EQ(waitActive(p, "Lieferanten [neu]")["active"], "Lieferanten [neu]");
        struct Supplier {
            const char *key, *name1, *street, *zip, *town;
        };
        const Supplier suppliers[] = {
            {"MÜLLER", "Müller & Söhne GmbH", "Hauptstraße 5", "80331", "München"},
            {"STRAUSS", "Strauß Maschinenbau", "Bahnhofstraße 1", "01067", "Dresden"},
            {"ÖZKAN", "Özkan Präzisionsteile", "Weißdornweg 12", "50667", "Köln"},
        };
        for (const Supplier& s : suppliers) {
            SCOPED_TRACE(s.key);
            EXPECT_EQ(typeInto(p, "Lieferanten [neu]", "Liefname", s.key, {}, "Lieferanten [neu geändert]"),
                      s.key);
            p.keyMovingFocus({"Tab"});
            p.type(s.name1);
            EXPECT_EQ(p.askUntil("text Lieferanten [neu geändert]/Name1", s.name1), s.name1);
            p.keyMovingFocus({"Tab", "Tab"});
            p.type(s.street);
            p.keyMovingFocus({"Tab", "Tab"});  // the country: "D" for every supplier but the first
            p.type(s.zip);
            p.keyMovingFocus({"Tab"});
            p.type(s.town);
            EXPECT_EQ(p.askUntil("text Lieferanten [neu geändert]/Ort", s.town), s.town);
            p.key({"alt+s"});
            ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
            if (&s != &suppliers[2]) {
                p.key({"alt+Insert"});
                ASSERT_EQ(waitActive(p, "Lieferanten [neu]")["active"], "Lieferanten [neu]");
            }
        }
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        closeWindow(p, "Lieferanten");

        // A supplier group; its members chosen in the two lists: MÜLLER, then STRAUSS.
        fileMenu(p, "g");
        ASSERT_EQ(waitActive(p, "Lieferantengruppen [neu]")["active"], "Lieferantengruppen [neu]");
        EXPECT_EQ(
            typeInto(p, "Lieferantengruppen [neu]", "Code", "SÜD", {}, "Lieferantengruppen [neu geändert]"),
            "SÜD");
        p.keyMovingFocus({"Tab"});
        p.type("Zulieferer Süd");
        p.key({"alt+s"});
        ASSERT_EQ(waitActive(p, "Lieferantengruppen")["active"], "Lieferantengruppen");
        p.ask("forms");
        ASSERT_NO_FATAL_FAILURE(openSupplierChoice(p));
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        ASSERT_TRUE(p.click("Lieferantenauswahl/lbRest", 20, 8));  // the first: MÜLLER
        ASSERT_TRUE(p.click("Lieferantenauswahl/PBHinz", 10, 10));
        // The list keeps one row marked, the first one left: ÖZKAN; the next one is STRAUSS.
        ASSERT_TRUE(p.click("Lieferantenauswahl/lbRest", 20, 8));
        p.key({"Down"});
        ASSERT_TRUE(p.click("Lieferantenauswahl/PBHinz", 10, 10));
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        ASSERT_TRUE(p.click("Lieferantenauswahl/PBSave", 10, 10));
        ASSERT_EQ(waitActive(p, "Lieferantengruppen")["active"], "Lieferantengruppen");
        std::string members = askUntilHolding(p, "text Lieferantengruppen/mleLief", "|STRAUSS");
        EXPECT_EQ(members.substr(0, 7), "MÜLLER") << members;
        EXPECT_NE(members.find("|STRAUSS"), std::string::npos) << members;
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        // The window keeps the lock of the membership it wrote last until its areas close.
        closeWindow(p, "Lieferantengruppen");

        // The clerk.
        fileMenu(p, "u");
        ASSERT_EQ(waitActive(p, "User [neu]")["active"], "User [neu]");
        EXPECT_EQ(typeInto(p, "User [neu]", "Name", "Groß", {}, "User [neu geändert]"), "Groß");
        p.keyMovingFocus({"Tab", "Tab"});
        p.type("089 12345");
        p.key({"alt+s"});
        ASSERT_EQ(waitActive(p, "User")["active"], "User");

        // A request for quotation to the group.
        fileMenu(p, "v");
        ASSERT_EQ(waitActive(p, "Vorovozn [neu]")["active"], "Vorovozn [neu]");
        EXPECT_EQ(typeInto(p, "Vorovozn [neu]", "Datum", "121226", "12.12.26", "Vorovozn [neu geändert]"),
                  "12.12.26");
        EXPECT_EQ(typeInto(p, "Vorovozn [neu geändert]", "Termin", "080127", "08.01.27"), "08.01.27");
        EXPECT_EQ(typeInto(p, "Vorovozn [neu geändert]", "Matnr", "M-4711"), "M-4711");
        p.keyMovingFocus({"Tab"});
        p.type("Gehäusedeckel groß");
        EXPECT_EQ(typeInto(p, "Vorovozn [neu geändert]", "Menge_vgl", "1000", "1.000"), "1.000");
        EXPECT_EQ(typeInto(p, "Vorovozn [neu geändert]", "Code", "SÜD"), "SÜD");
        p.keyMovingFocus({"Tab"});  // the group is looked up when the entry is left
        typeInto(p, "Vorovozn [neu geändert]", "mleBem", "Bitte Prüfzeugnis beifügen.");
        p.key({"alt+s"});
        ASSERT_EQ(waitActive(p, "Vorovozn")["active"], "Vorovozn");
        EXPECT_EQ(p.askUntil("text Vorovozn/Anfrnr", "000001"), "000001");
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();

        // An offer per supplier, the request's material taken over by its number.
        fileMenu(p, "b");
        ASSERT_EQ(waitActive(p, "Angebote [neu]")["active"], "Angebote [neu]");
        struct Offer {
            const char *supplier, *price, *priceShown, *quantity, *quantityShown, *toolCost, *toolCostShown;
        };
        const Offer offers[] = {{"MÜLLER", "12,50", "12,50", "5000", "5.000", "1500", "1.500,00"},
                                {"STRAUSS", "11,75", "11,75", "2000", "2.000", "2500", "2.500,00"},
                                {"ÖZKAN", "13", "13,00", "1000", "1.000", "0", "0,00"}};
        for (const Offer& o : offers) {
            SCOPED_TRACE(o.supplier);
            typeInto(p, "Angebote [neu]", "Anfrnr", "000001", {}, "Angebote [neu geändert]");
            p.keyMovingFocus({"Tab"});
            EXPECT_EQ(p.askUntil("text Angebote [neu geändert]/Matnr", "M-4711"), "M-4711");
            EXPECT_EQ(p.askUntil("text Angebote [neu geändert]/Menge_vgl", "1.000"), "1.000");
            EXPECT_EQ(typeInto(p, "Angebote [neu geändert]", "Liefname", o.supplier), o.supplier);
            typeInto(p, "Angebote [neu geändert]", "Datum", "141226", "14.12.26");
            typeInto(p, "Angebote [neu geändert]", "Preis", o.price, o.priceShown);
            typeInto(p, "Angebote [neu geändert]", "Menge", o.quantity, o.quantityShown);
            typeInto(p, "Angebote [neu geändert]", "Wkzkost", o.toolCost, o.toolCostShown);
            p.keyMovingFocus({"Tab"});
            p.key({"alt+s"});
            ASSERT_EQ(waitActive(p, "Angebote")["active"], "Angebote");
            if (&o != &offers[2]) {
                p.key({"alt+Insert"});
                ASSERT_EQ(waitActive(p, "Angebote [neu]")["active"], "Angebote [neu]");
            }
        }
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();

        // The price comparison of the request, printed on the default printer: a PDF file.
        p.key({"F4"});
        ASSERT_EQ(waitModal(p, "Angebote")["modal"], "Angebote");
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        p.key({"alt+d"});
        waitPrinted(p);
        ASSERT_TRUE(leaveListDialog(p));
        std::string comparison = pdfText();
        for (const char* expected : {"Preisvergleich", "M-4711", "MÜLLER", "STRAUSS", "ÖZKAN"})
            EXPECT_NE(comparison.find(expected), std::string::npos) << expected << "\n" << comparison;

        // The request letter to the group's suppliers, printed and copied as text.
        fileMenu(p, "v");
        ASSERT_EQ(waitActive(p, "Vorovozn")["active"], "Vorovozn");
        p.key({"F4"});
        ASSERT_EQ(waitModal(p, "Vorovozn")["modal"], "Vorovozn");
        p.key({"alt+d"});
        waitPrinted(p);
        std::string letter = pdfText();
        for (const char* expected : {"Müller & Söhne GmbH", "Strauß Maschinenbau", "M-4711",
                                     "Gehäusedeckel groß", "Bitte Prüfzeugnis beifügen."})
            EXPECT_NE(letter.find(expected), std::string::npos) << expected << "\n" << letter;
        EXPECT_EQ(letter.find("Özkan"), std::string::npos) << "not in the group";
        p.key({"alt+a"});
        std::string copied = askUntilHolding(p, "clipboard", "M-4711");
        EXPECT_NE(copied.find("Strauß Maschinenbau"), std::string::npos) << copied;
        EXPECT_NE(copied.find("Gehäusedeckel groß"), std::string::npos) << copied;
        ASSERT_TRUE(leaveListDialog(p));

        // A supplier searched by name, then one that is a member of the group deleted.
        fileMenu(p, "l");
        ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
        p.key({"alt+Up"});
        ASSERT_EQ(waitModal(p, "Suche")["modal"], "Suche");
        p.ask("forms");
        p.type("STR");
        p.key({"Return"});  // searches, marks the first row found and takes the focus from the entry
        auto rowFound = [](const display_test::State& s) {
            return s["focus"] == "Suche/ListBox" || s["focus"] == "Suche/PBOK";
        };
        ASSERT_TRUE(rowFound(p.waitUntil(rowFound)));
        p.key({"Return"});  // takes the row
        ASSERT_EQ(p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); })["modal"], "");
        EXPECT_EQ(p.askUntil("text Lieferanten/Liefname", "STRAUSS"), "STRAUSS");
        p.key({"alt+Delete"});
        ASSERT_EQ(waitModal(p, "Löschen")["modal"], "Löschen");
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        p.key({"Return"});  // yes
        ASSERT_EQ(p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); })["modal"], "");

        // The settings: the program opens maximised from now on; the letter's header text.
        fileMenu(p, "o");
        ASSERT_EQ(waitModal(p, "Systemeinstellungen")["modal"], "Systemeinstellungen");
        p.ask("forms");
        ASSERT_TRUE(p.click("Systemeinstellungen/maxstart", 6, 12));
        ASSERT_EQ(waitModal(p, "Systemeinstellungen [geändert]")["modal"], "Systemeinstellungen [geändert]");
        EXPECT_EQ(typeInto(p, "Systemeinstellungen [geändert]", "SLEBem", "Einkauf Süd"), "Einkauf Süd");
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        p.key({"alt+s"});
        ASSERT_EQ(p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); })["modal"], "");

        // The end, with its question.
        fileMenu(p, "e");
        ASSERT_EQ(waitModal(p, "Beenden")["modal"], "Beenden");
        EXPECT_EQ(confirmUntilExit(p), 0);
    }

    // What the tables hold, read by an independent reader: the deleted supplier's membership went
    // with it.
    EXPECT_EQ(readTable("LIEF.DBF", "LIEFNAME NAME1 STRASSE LKZ PLZ ORT"),
              "MÜLLER|Müller & Söhne GmbH|Hauptstraße 5||80331|München\n"
              "ÖZKAN|Özkan Präzisionsteile|Weißdornweg 12|D|50667|Köln\n");
    EXPECT_EQ(readTable("LIEFGRP1.DBF", "CODE BEN1"), "SÜD|Zulieferer Süd\n");
    EXPECT_EQ(readTable("LIEFGRP2.DBF", "CODE LIEFNAME"), "SÜD|MÜLLER\n");
    EXPECT_EQ(readTable("USER.DBF", "NAME TELEFON"), "Groß|089 12345\n");
    // XBase gives numbers as numbers, text without its trailing blanks and line end; an amount
    // left at zero in a new offer stays unwritten, and so does the clerk nobody chose (the list
    // shows its first clerk for the empty field).
    EXPECT_EQ(readTable("VOROVOZ.DBF", "ANFRNR NAME MATNR BEN MENGE_VGL CODE BEM"),
              "000001||M-4711|Gehäusedeckel groß|1000|SÜD|Bitte Prüfzeugnis beifügen.\n");
    EXPECT_EQ(readTable("ANGEBOT.DBF", "ANFRNR MATNR LIEFNAME DATUM PREIS MENGE WKZKOST"),
              "000001|M-4711|MÜLLER|20261214|12.5|5000|1500\n"
              "000001|M-4711|STRAUSS|20261214|11.75|2000|2500\n"
              "000001|M-4711|ÖZKAN|20261214|13|1000|\n");
    std::ifstream ini(dir + "/VOROVOZ.INI", std::ios::binary);
    std::string settings((std::istreambuf_iterator<char>(ini)), {});
    EXPECT_NE(settings.find("MAXIMALSTART=ON"), std::string::npos) << settings;

    // The next start finds everything again, maximised as set.
    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    EXPECT_EQ(p.ask("idle"), "idle");
    p.ask("names");
    display_test::ScreenRect main;
    // Until the server shows it: a count of questions is soon used up on a loaded machine.
    p.waitUntil([&](const display_test::State&) { return (main = p.where("main")).valid(); });
    EXPECT_EQ(std::vector<int>({main.width, main.height}), std::vector<int>({1280, 1024}));
    fileMenu(p, "l");
    ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
    p.ask("forms");
    EXPECT_EQ(p.askUntil("text Lieferanten/Liefname", "MÜLLER"), "MÜLLER");
    EXPECT_EQ(p.askUntil("text Lieferanten/Name1", "Müller & Söhne GmbH"), "Müller & Söhne GmbH");
    EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
    fileMenu(p, "e");
    ASSERT_EQ(waitModal(p, "Beenden")["modal"], "Beenden");
    EXPECT_EQ(confirmUntilExit(p), 0);
    // Every window that wrote a table had all of its indexes: none of them lacks a unit.
    EXPECT_EQ(indexesNotHoldingTheirTables(dir + "/data"), "");
}

}  // namespace
