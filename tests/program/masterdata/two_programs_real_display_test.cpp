// Two copies of the real program on one data directory at one desk with a window manager (two
// stations), each driven by real input through xdotool as its own clerk does it; Perl's XBase reads
// the tables back.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/program/shell/clerk_day_fixture.h"
#include "tests/program/shell/xbase_files.h"

namespace {

using display_test::Desk;
using display_test::Program;

class TwoProgramsTest : public ClerkDayAtAManagedDeskTest {
protected:
    // A data directory that holds the suppliers ABEL and BAUER and the groups G1 and G2 with these
    // memberships; the indexes built by a start once the caller has written the rest.
    void suppliersInGroups(const std::vector<std::vector<std::string>>& members) {
        std::filesystem::remove_all(dir + "/data");
        std::filesystem::create_directory(dir + "/data");
        xbase::writeTable(dir + "/data/LIEF.DBF", xbase::kSupplierFields,
                          {{"ABEL", "Abel KG", "", "", "D", "", "Aachen"},
                           {"BAUER", "Bauer GmbH", "", "", "D", "", "Bonn"}});
        xbase::writeTable(dir + "/data/LIEFGRP1.DBF", {"CODE C 4", "BEN1 C 30", "BEN2 C 30"},
                          {{"G1", "Schrauben", ""}, {"G2", "Muttern", ""}});
        xbase::writeTable(dir + "/data/LIEFGRP2.DBF", {"CODE C 4", "LIEFNAME C 10"}, members);
    }
    // Suppliers ABEL and BAUER, groups G1 and G2, BAUER a member of G1; the indexes built by a start.
    void suppliersAndGroups() {
        ASSERT_NO_FATAL_FAILURE(suppliersInGroups({{"G1", "BAUER"}}));
        ASSERT_NO_FATAL_FAILURE(startAndEnd());
    }
    // Suppliers ABEL (of group G1) and BAUER (of G2); the requests 000001 to G1 and 000002 to G2; the
    // indexes built by a start.
    void requestsToGroups() {
        ASSERT_NO_FATAL_FAILURE(suppliersInGroups({{"G1", "ABEL"}, {"G2", "BAUER"}}));
        xbase::writeTable(
            dir + "/data/VOROVOZ.DBF", xbase::kRequestFields,
            {{"000001", "20261201", "", "P1", "20270101", "M-1", "Deckel", "", "", "100", "G1", ""},
             {"000002", "20261202", "", "P2", "20270102", "M-2", "Boden", "", "", "200", "G2", ""}});
        xbase::writeTable(dir + "/data/ANFRNR.DBF", {"ANFRNR N 6"}, {{"2"}});
        ASSERT_NO_FATAL_FAILURE(startAndEnd());
    }
    // Both copies up, side by side, each where the window manager shows it.
    static void sideBySide(Program& a, Program& b) {
        for (Program* p : {&a, &b}) {
            ASSERT_TRUE(p->ready());
            ASSERT_NE(p->ask("names"), "0");
            // Only a window the window manager frames stays where the program places it.
            std::string frame;
            p->waitUntil([&](const display_test::State&) {
                frame = p->ask("wmframe main");
                return frame.rfind("frame=", 0) == 0 && frame.rfind("frame=0 ", 0) != 0;
            });
            ASSERT_NE(frame.rfind("frame=0 ", 0), 0u) << frame;
        }
        ASSERT_EQ(a.ask("place 0 40 636 980"), "placed");
        ASSERT_EQ(b.ask("place 642 40 636 980"), "placed");
        // Until X shows both where their models stand, a click meant for one can land on the other.
        for (Program* p : {&a, &b})
            ASSERT_EQ(p->waitScreenMatches(), "same") << p->probeDirectory();
    }
    // A click on the copy's status bar makes it the one the window manager gives the keyboard.
    static void activate(Program& p) {
        display_test::ScreenRect bar = p.where("statusbar");
        ASSERT_TRUE(bar.valid());
        ASSERT_TRUE(p.waitInput("statusbar"));
        p.clickAt(bar.x + bar.width / 2, bar.y + bar.height / 2);
        ASSERT_NE(p.waitKeyboard(), "none");
    }
    // The supplier-group window opened from the menu, showing G1.
    static void openGroups(Program& p) {
        ASSERT_NO_FATAL_FAILURE(activate(p));
        fileMenu(p, "g");
        ASSERT_EQ(waitActive(p, "Lieferantengruppen")["active"], "Lieferantengruppen");
        p.ask("forms");
        ASSERT_EQ(p.askUntil("text Lieferantengruppen/Code", "G1"), "G1");
    }
    // The window of the file menu's letter opened in each copy, showing the value in the entry.
    static void openInBoth(Program& a, Program& b, const std::string& letter, const std::string& title,
                           const std::string& entry, const std::string& value) {
        for (Program* p : {&a, &b}) {
            ASSERT_NO_FATAL_FAILURE(activate(*p));
            fileMenu(*p, letter);
            ASSERT_EQ(waitActive(*p, title)["active"], title);
            p->ask("forms");
            ASSERT_EQ(p->askUntil("text " + title + "/" + entry, value), value);
        }
    }
    // The record shown deleted by the window's delete, answered "Ja".
    static void deleteShown(Program& p) {
        ASSERT_NO_FATAL_FAILURE(activate(p));
        p.key({"alt+Delete"});
        ASSERT_EQ(waitModal(p, "Löschen")["modal"], "Löschen");
        p.key({"Return"});
        EXPECT_EQ(p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); })["modal"], "");
    }
};

// Both copies show the group G1. B deletes it, with its memberships, before A's clerk presses
// "Bearbeiten" or while A's two lists are open; A's clerk then moves ABEL into the group's list and
// saves. Stored, the row G1|ABEL would outlive its group, and a group G1 made later would have ABEL
// as a member nobody chose for it: A's choice is refused with a box that says why, and nothing is
// stored; A's member list shows the group's rows as they are, none.
TEST_F(TwoProgramsTest, AChoiceOfMembersForAGroupTheOtherStationDeletedIsNotStored) {
    for (bool listsOpen : {false, true}) {
        SCOPED_TRACE(listsOpen ? "deleted while the lists are open" : "deleted before the lists open");
        ASSERT_NO_FATAL_FAILURE(suppliersAndGroups());
        Program a({VOROVOZ_PROBED}, {}, Desk::windowManager);
        Program b({VOROVOZ_PROBED}, {}, Desk::windowManager);
        ASSERT_NO_FATAL_FAILURE(sideBySide(a, b));
        ASSERT_NO_FATAL_FAILURE(openGroups(a));
        ASSERT_NO_FATAL_FAILURE(openGroups(b));
        if (!listsOpen) {
            ASSERT_NO_FATAL_FAILURE(deleteShown(b));
        }
        a.ask("forms");
        ASSERT_NO_FATAL_FAILURE(openSupplierChoice(a));
        ASSERT_TRUE(a.click("Lieferantenauswahl/lbRest", 20, 8));  // the first: ABEL
        ASSERT_TRUE(a.click("Lieferantenauswahl/PBHinz", 10, 10));
        // Left in the other list: BAUER where the lists were read after the delete, else none.
        const std::string left = listsOpen ? "0" : "1|BAUER";
        EXPECT_EQ(a.askUntil("rows Lieferantenauswahl/lbRest",
                             [&](const std::string& rows) { return rows.substr(0, left.size()) == left; })
                      .substr(0, left.size()),
                  left);
        if (listsOpen) {
            ASSERT_NO_FATAL_FAILURE(deleteShown(b));
        }
        ASSERT_EQ(readTable("LIEFGRP1.DBF", "CODE"), "G2\n");
        ASSERT_EQ(readTable("LIEFGRP2.DBF", "CODE LIEFNAME"), "");
        ASSERT_TRUE(a.click("Lieferantenauswahl/PBSave", 10, 10));
        const std::string told =
            a.askUntil("boxtext", [](const std::string& text) { return text != "none"; });
        EXPECT_NE(
            told.find("Die Lieferantengruppe \"G1\" wurde inzwischen an einer anderen Station gelöscht"),
            std::string::npos)
            << told;
        EXPECT_NE(told.find("Die Auswahl der Lieferanten wurde nicht gespeichert."), std::string::npos)
            << told;
        a.key({"Return"});
        EXPECT_EQ(a.waitUntil([](const display_test::State& s) { return s["modal"].empty(); })["modal"], "");
        EXPECT_EQ(a.askUntil("text Lieferantengruppen/mleLief", ""), "");
        EXPECT_EQ(readTable("LIEFGRP2.DBF", "CODE LIEFNAME"), "");
    }
}

// A's clerk opens the member choice of G1 and moves ABEL into the group's list; meanwhile B's clerk
// deletes the supplier ABEL ("Ja"), or deletes it and enters a new ABEL. A's clerk then saves.
// Stored, the row G1|ABEL would make a supplier ABEL, the new one or one entered later, a member of
// G1 that nobody chose: A stores no row for ABEL, a box names it and says that the rest of the
// choice was stored, and A's member list shows BAUER alone.
TEST_F(TwoProgramsTest, AChoiceOfASupplierTheOtherStationDeletedStoresNoRowForIt) {
    for (bool enteredAgain : {false, true}) {
        SCOPED_TRACE(enteredAgain ? "deleted and entered again" : "deleted");
        ASSERT_NO_FATAL_FAILURE(suppliersAndGroups());
        Program a({VOROVOZ_PROBED}, {}, Desk::windowManager);
        Program b({VOROVOZ_PROBED}, {}, Desk::windowManager);
        ASSERT_NO_FATAL_FAILURE(sideBySide(a, b));
        ASSERT_NO_FATAL_FAILURE(openGroups(a));
        ASSERT_NO_FATAL_FAILURE(activate(b));
        fileMenu(b, "l");
        ASSERT_EQ(waitActive(b, "Lieferanten")["active"], "Lieferanten");
        b.ask("forms");
        ASSERT_EQ(b.askUntil("text Lieferanten/Liefname", "ABEL"), "ABEL");

        a.ask("forms");
        ASSERT_NO_FATAL_FAILURE(openSupplierChoice(a));
        ASSERT_TRUE(a.click("Lieferantenauswahl/lbRest", 20, 8));  // the only one: ABEL
        ASSERT_TRUE(a.click("Lieferantenauswahl/PBHinz", 10, 10));
        EXPECT_EQ(a.askUntil("rows Lieferantenauswahl/lbRest",
                             [](const std::string& rows) { return rows.substr(0, 1) == "0"; })
                      .substr(0, 1),
                  "0");

        ASSERT_NO_FATAL_FAILURE(deleteShown(b));
        if (enteredAgain) {
            b.ask("idle");
            b.key({"alt+Insert"});
            ASSERT_EQ(waitActive(b, "Lieferanten [neu]")["active"], "Lieferanten [neu]");
            EXPECT_EQ(typeInto(b, "Lieferanten [neu]", "Liefname", "ABEL", {}, "Lieferanten [neu geändert]"),
                      "ABEL");
            b.keyMovingFocus({"Tab"});
            b.type("Neu");
            EXPECT_EQ(b.askUntil("text Lieferanten [neu geändert]/Name1", "Neu"), "Neu");
            b.key({"alt+s"});
            ASSERT_EQ(waitActive(b, "Lieferanten")["active"], "Lieferanten");
        }
        ASSERT_EQ(readTable("LIEF.DBF", "LIEFNAME NAME1"),
                  enteredAgain ? "BAUER|Bauer GmbH\nABEL|Neu\n" : "BAUER|Bauer GmbH\n");

        ASSERT_TRUE(a.click("Lieferantenauswahl/PBSave", 10, 10));
        const std::string told =
            a.askUntil("boxtext", [](const std::string& text) { return text != "none"; });
        EXPECT_NE(told.find("gerade sperrt: ABEL."), std::string::npos) << told;
        EXPECT_NE(told.find("Die übrige Auswahl wurde gespeichert."), std::string::npos) << told;
        a.key({"Return"});
        EXPECT_EQ(a.waitUntil([](const display_test::State& s) { return s["modal"].empty(); })["modal"], "");
        EXPECT_EQ(readTable("LIEFGRP2.DBF", "CODE LIEFNAME"), "G1|BAUER\n");
        const std::string listed = a.askUntil("text Lieferantengruppen/mleLief", [](const std::string& text) {
            return text.find("ABEL") == std::string::npos && text.find("BAUER") != std::string::npos;
        });
        EXPECT_EQ(listed.substr(0, 5), "BAUER") << listed;
        EXPECT_EQ(listed.find("ABEL"), std::string::npos) << listed;
    }
}

// Both copies show the supplier ABEL; A's clerk edits its second name line while B's deletes it. A's
// save is refused with the box of a record changed meanwhile, and the window reads the record again:
// it still shows ABEL, now a deleted record. Edited and saved again, the save must not go into it:
// the edit would vanish with the deleted record while the window took it as saved. Each save is
// refused with the box, and nothing is written into ABEL; the next supplier, BAUER, takes the save.
TEST_F(TwoProgramsTest, AnEditOfASupplierTheOtherStationDeletedIsNeverTakenAsSaved) {
    ASSERT_NO_FATAL_FAILURE(suppliersAndGroups());
    Program a({VOROVOZ_PROBED}, {}, Desk::windowManager);
    Program b({VOROVOZ_PROBED}, {}, Desk::windowManager);
    ASSERT_NO_FATAL_FAILURE(sideBySide(a, b));
    for (Program* p : {&a, &b}) {
        ASSERT_NO_FATAL_FAILURE(activate(*p));
        fileMenu(*p, "l");
        ASSERT_EQ(waitActive(*p, "Lieferanten")["active"], "Lieferanten");
        p->ask("forms");
        ASSERT_EQ(p->askUntil("text Lieferanten/Liefname", "ABEL"), "ABEL");
    }
    ASSERT_NO_FATAL_FAILURE(activate(a));
    EXPECT_EQ(typeInto(a, "Lieferanten", "Name2", "Erste", {}, "Lieferanten [geändert]"), "Erste");
    ASSERT_NO_FATAL_FAILURE(deleteShown(b));
    ASSERT_EQ(readTable("LIEF.DBF", "LIEFNAME"), "BAUER\n");

    ASSERT_NO_FATAL_FAILURE(activate(a));
    for (const char* edit : {"", "Zweite"}) {
        SCOPED_TRACE(*edit ? "the save after the record was read again" : "the first save");
        if (*edit) {
            EXPECT_EQ(typeInto(a, "Lieferanten", "Name2", edit, {}, "Lieferanten [geändert]"), edit);
        }
        a.key({"alt+s"});
        const bool told = waitModal(a, "Access")["modal"] == "Access";
        EXPECT_TRUE(told) << "the save was taken";
        if (told) {
            EXPECT_EQ(a.ask("boxtext"),
                      "Satzinhalt wurde zwischenzeitlich geändert!|Satz wird neu eingelesen");
            a.key({"Return"});
            EXPECT_EQ(a.waitUntil([](const display_test::State& s) { return s["modal"].empty(); })["modal"],
                      "");
        }
        EXPECT_EQ(waitActive(a, "Lieferanten")["active"], "Lieferanten");
        EXPECT_EQ(a.askUntil("text Lieferanten/Name2", ""), "");
        EXPECT_EQ(xbase::records(dir + "/data/LIEF.DBF", {"LIEFNAME", "NAME2"}),
                  (std::vector<std::string>{"*ABEL|", "BAUER|"}));
    }
    // The window moves on to BAUER, and the next save lands there.
    a.key({"alt+Next"});
    EXPECT_EQ(a.askUntil("text Lieferanten/Liefname", "BAUER"), "BAUER");
    EXPECT_EQ(typeInto(a, "Lieferanten", "Name2", "Dritte", {}, "Lieferanten [geändert]"), "Dritte");
    a.key({"alt+s"});
    EXPECT_EQ(waitActive(a, "Lieferanten")["active"], "Lieferanten");
    EXPECT_EQ(xbase::records(dir + "/data/LIEF.DBF", {"LIEFNAME", "NAME2"}),
              (std::vector<std::string>{"*ABEL|", "BAUER|Dritte"}));
}

// Both copies show the supplier ABEL, or the group G1. B's clerk deletes it and enters a new one of
// the same key, which B makes a member: ABEL of G1, or the new G1's member ABEL. A's clerk then
// deletes what A shows, the record B deleted. It is gone already, with its rows: A's delete takes
// none of the rows of the key, which belong to B's new record now.
TEST_F(TwoProgramsTest, ADeleteOfARecordTheOtherStationDeletedTakesNoRowsOfTheRecordMadeAgainUnderItsKey) {
    struct Case {
        const char* name;
        const char* menu;
        const char* title;
        const char* keyEntry;
        const char* key;
        const char* nameEntry;
        std::vector<std::string> suppliers, groups, members;
    };
    const Case cases[] = {
        {"supplier",
         "l",
         "Lieferanten",
         "Liefname",
         "ABEL",
         "Name1",
         {"*ABEL|Abel KG", "BAUER|Bauer GmbH", "ABEL|Neu"},
         {"G1", "G2"},
         {"G1|BAUER", "G1|ABEL"}},
        {"group",
         "g",
         "Lieferantengruppen",
         "Code",
         "G1",
         "Ben1",
         {"ABEL|Abel KG", "BAUER|Bauer GmbH"},
         {"*G1", "G2", "G1"},
         {"*G1|BAUER", "G1|ABEL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(suppliersAndGroups());
        Program a({VOROVOZ_PROBED}, {}, Desk::windowManager);
        Program b({VOROVOZ_PROBED}, {}, Desk::windowManager);
        ASSERT_NO_FATAL_FAILURE(sideBySide(a, b));
        const std::string title = c.title, key = std::string(title) + "/" + c.keyEntry;
        for (Program* p : {&a, &b}) {
            ASSERT_NO_FATAL_FAILURE(activate(*p));
            fileMenu(*p, c.menu);
            ASSERT_EQ(waitActive(*p, title)["active"], title);
            p->ask("forms");
            ASSERT_EQ(p->askUntil("text " + key, c.key), c.key);
        }
        ASSERT_NO_FATAL_FAILURE(deleteShown(b));
        b.ask("idle");
        b.key({"alt+Insert"});
        ASSERT_EQ(waitActive(b, title + " [neu]")["active"], title + " [neu]");
        EXPECT_EQ(typeInto(b, title + " [neu]", c.keyEntry, c.key, {}, title + " [neu geändert]"), c.key);
        b.keyMovingFocus({"Tab"});
        b.type("Neu");
        EXPECT_EQ(b.askUntil("text " + title + " [neu geändert]/" + c.nameEntry, "Neu"), "Neu");
        b.key({"alt+s"});
        ASSERT_EQ(waitActive(b, title)["active"], title);
        if (std::string(c.menu) == "l") {
            fileMenu(b, "g");
            ASSERT_EQ(waitActive(b, "Lieferantengruppen")["active"], "Lieferantengruppen");
        }
        b.ask("forms");
        ASSERT_EQ(b.askUntil("text Lieferantengruppen/Code", "G1"), "G1");
        ASSERT_NO_FATAL_FAILURE(openSupplierChoice(b));
        ASSERT_EQ(b.askUntil("rows Lieferantenauswahl/lbRest",
                             [](const std::string& rows) { return rows.find("|ABEL ") != std::string::npos; })
                      .find("|ABEL "),
                  1u);
        ASSERT_TRUE(b.click("Lieferantenauswahl/lbRest", 20, 8));  // the first: ABEL
        ASSERT_TRUE(b.click("Lieferantenauswahl/PBHinz", 10, 10));
        ASSERT_TRUE(b.click("Lieferantenauswahl/PBSave", 10, 10));
        EXPECT_EQ(b.waitUntil([](const display_test::State& s) { return s["modal"].empty(); })["modal"], "");
        ASSERT_EQ(readTable("LIEFGRP2.DBF", "CODE LIEFNAME"),
                  std::string(c.menu) == "l" ? "G1|BAUER\nG1|ABEL\n" : "G1|ABEL\n");

        ASSERT_NO_FATAL_FAILURE(deleteShown(a));
        EXPECT_EQ(xbase::records(dir + "/data/LIEF.DBF", {"LIEFNAME", "NAME1"}), c.suppliers);
        EXPECT_EQ(xbase::records(dir + "/data/LIEFGRP1.DBF", {"CODE"}), c.groups);
        EXPECT_EQ(xbase::records(dir + "/data/LIEFGRP2.DBF", {"CODE", "LIEFNAME"}), c.members);
    }
}

// Both copies show the request 000001, addressed to the group G1 (the supplier ABEL). B's clerk
// deletes it, or addresses it to G2 (BAUER) and saves. A's window still shows it as it read it, and
// A's clerk prints its letters ("aktuelle Vorovoz an Lieferanten"). Printed from what A read, a letter
// would go to ABEL for a request nobody has any more, or for one addressed to G2 now, reported as
// printed: A's print says instead that the request was changed meanwhile and reads it again, and
// nothing is printed. Printed again, the deleted request gives the same box again; the one
// addressed to G2 goes to BAUER alone, as it is stored.
TEST_F(TwoProgramsTest, ARequestsLettersGoOutOnlyAsTheRequestIsStoredAfterTheOtherStationsChange) {
    struct Case {
        const char* name;
        bool deleted;
        const char* codeShown;  // in A's window once it read the request again
    };
    const Case cases[] = {{"deleted", true, "G1"}, {"addressed to another group", false, "G2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(requestsToGroups());
        Program a({VOROVOZ_PROBED}, {}, Desk::windowManager);
        Program b({VOROVOZ_PROBED}, {}, Desk::windowManager);
        ASSERT_NO_FATAL_FAILURE(sideBySide(a, b));
        ASSERT_NO_FATAL_FAILURE(openInBoth(a, b, "v", "Vorovozn", "Anfrnr", "000001"));
        for (Program* p : {&a, &b})
            ASSERT_EQ(p->askUntil("text Vorovozn/Code", "G1"), "G1");
        if (c.deleted) {
            ASSERT_NO_FATAL_FAILURE(deleteShown(b));
        } else {
            ASSERT_NO_FATAL_FAILURE(activate(b));
            clickInto(b, "Vorovozn/Code");
            b.key({"End", "BackSpace", "BackSpace", "BackSpace", "BackSpace"});
            b.type("G2");
            EXPECT_EQ(b.askUntil("text Vorovozn [geändert]/Code", "G2"), "G2");
            b.keyMovingFocus({"Tab"});
            b.key({"alt+s"});
            ASSERT_EQ(waitActive(b, "Vorovozn")["active"], "Vorovozn");
        }
        ASSERT_EQ(readTable("VOROVOZ.DBF", "ANFRNR CODE"), c.deleted ? "000002|G2\n" : "000001|G2\n000002|G2\n");

        ASSERT_NO_FATAL_FAILURE(activate(a));
        a.key({"F4"});
        ASSERT_EQ(waitModal(a, "Vorovozn")["modal"], "Vorovozn");
        bool told = true;
        for (int attempt = 1; attempt <= 2 && told; ++attempt) {
            SCOPED_TRACE(attempt);
            a.ask("forms");
            EXPECT_EQ(a.askUntil("enabled Vorovozn/PBDrucken", "1"), "1");
            a.key({"alt+d"});
            if (attempt == 2 && !c.deleted)
                break;
            told = a.waitUntil([&](const display_test::State& s) {
                        return s["modal"] == "Access" || !printedFiles().empty();
                    })["modal"] == "Access";
            if (!told) {
                ADD_FAILURE() << "printed without a word:\n" << pdfText();
                break;
            }
            EXPECT_EQ(a.ask("boxtext"), "Satzinhalt wurde zwischenzeitlich geändert!|Satz wird neu eingelesen");
            a.key({"Return"});
            EXPECT_EQ(waitModal(a, "Vorovozn")["modal"], "Vorovozn");
            EXPECT_EQ(a.askUntil("text Vorovozn/Code", c.codeShown), c.codeShown);
            EXPECT_TRUE(printedFiles().empty());
        }
        if (told && !c.deleted) {
            waitPrinted(a);
            const std::string letter = pdfText();
            EXPECT_NE(letter.find("Bauer GmbH"), std::string::npos) << letter;
            EXPECT_EQ(letter.find("Abel KG"), std::string::npos) << letter;
        }
        ASSERT_TRUE(leaveListDialog(a));
        EXPECT_TRUE(printedFiles().empty());
    }
}

}  // namespace
