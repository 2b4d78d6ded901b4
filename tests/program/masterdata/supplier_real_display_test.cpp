// The supplier window in the real program on a real X server, driven by real input through
// xdotool: opened from the main menu, two suppliers typed by keyboard alone (umlauts and ß through
// the German layout) and saved, each found again through the search dialog typed at X: by its
// short name, by the supplier's name with an umlaut in the order chosen in the order box, and by
// full text; the records read back by python3-dbf, which nobody here wrote.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/literal.h"
#include "platform/sys/program_run.h"
#include "tests/program/program_under_x.h"

namespace {

class SupplierRealDisplayTest : public ProgramUnderX {
protected:
    std::string readSuppliers() {
        host::ProgramResult r = host::runProgram(
            {"/usr/bin/python3", "-c",
             "import dbf, sys\n"
             "t = dbf.Table(sys.argv[1], codepage='cp850')\n"
             "t.open(dbf.READ_ONLY)\n"
             "for r in t:\n"
             "    print('|'.join(str(r[f]).rstrip() for f in ('liefname', 'name1', 'strasse', 'lkz', "
             "'plz', 'ort')))\n",
             dir + "/data/LIEF.DBF"});
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        return r.output;
    }
    // Opens the supplier window of the running program from the main menu.
    static void openSupplierWindow(display_test::Program& p) {
        ASSERT_TRUE(p.ready());
        EXPECT_EQ(p.ask("idle"), "idle");
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        p.key({"F10"});
        ASSERT_EQ(p.askUntil("menus", "1 ~Datei"), "1 ~Datei");
        p.key({"l"});
    }
    // A new supplier by keyboard: Alt+Ins, the short name, Tab, the name, Alt+S.
    static void addSupplier(display_test::Program& p, const std::string& shortName, const std::string& name) {
        // An edited record takes no hot key: a save typed before must have reached the window.
        ASSERT_EQ(p.askUntil("record", "Lieferanten"), "Lieferanten");
        p.ask("idle");  // a focus move still queued would discard the key
        p.key({"alt+Insert"});
        ASSERT_EQ(p.askUntil("record", "Lieferanten [neu]"), "Lieferanten [neu]");
        p.type(shortName);
        p.keyMovingFocus({"Tab"});
        p.type(name);
        p.key({"alt+s"});
        EXPECT_EQ(p.askUntil("record", "Lieferanten"), "Lieferanten");
        EXPECT_EQ(p.ask("text Liefname"), shortName);
    }
    // Opens the search with the record window's hot key, once the window stands unedited.
    static void openSearch(display_test::Program& p) {
        ASSERT_EQ(p.askUntil("record", "Lieferanten"), "Lieferanten");
        p.ask("idle");
        p.key({"alt+Up"});
        display_test::State s =
            p.waitUntil([](const display_test::State& s) { return s["modal"] == "Suche"; });
        ASSERT_EQ(s["modal"], "Suche") << s.line;
        // The probe knows the dialog's controls by name only once it has named its forms.
        p.ask("forms");
        // Typing waits for the entry's focus: the move into it discards keys typed ahead.
        waitFocus(p, "sleSeek");
    }
    // Waits until the focus is on the dialog's control: a key is for the window that has the focus
    // as the program takes it in, so the key after one that moves the focus waits for the move.
    static void waitFocus(display_test::Program& p, const std::string& control) {
        const std::string focus = "Suche/" + control;
        display_test::State s =
            p.waitUntil([&](const display_test::State& s) { return s["focus"] == focus; });
        ASSERT_EQ(s["focus"], focus) << s.line;
    }
    // Clicks into the search entry and waits for its focus.
    static void clickIntoEntry(display_test::Program& p) {
        ASSERT_TRUE(p.click("sleSeek", 4, 4));
        waitFocus(p, "sleSeek");
    }
    // A search started: Return takes the first row found, once the search has put the focus on
    // the list.
    static void takeFirstRow(display_test::Program& p) {
        waitFocus(p, "ListBox");
        p.key({"Return"});
    }
    // The search ended and the window shows the supplier taken.
    static void expectShown(display_test::Program& p, const std::string& shortName) {
        display_test::State s = p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); });
        EXPECT_EQ(s["modal"], "") << s.line;
        EXPECT_EQ(p.askUntil("text Liefname", shortName), shortName);
    }
};

TEST_F(SupplierRealDisplayTest, SuppliersTypedByKeyboardAreStoredAndFoundThroughTheSearch) {
    {
        display_test::Program p({VOROVOZ_PROBED});
        openSupplierWindow(p);
        // The first supplier of an empty table: the focus starts in the short name, Tab walks the
        // fields in the form's order, Alt+S saves.
        ASSERT_EQ(p.askUntil("record", "Lieferanten [neu]"), "Lieferanten [neu]");
        p.type("MUELLER");
        p.keyMovingFocus({"Tab"});
        p.type("Müller und Söhne");
        p.keyMovingFocus({"Tab", "Tab"});
        p.type("Große Straße 5");
        p.keyMovingFocus({"Tab", "Tab"});
        p.type("53111");
        p.keyMovingFocus({"Tab"});
        p.type("Bonn");
        EXPECT_EQ(p.askUntil("record", "Lieferanten [neu geändert]"_cp), "Lieferanten [neu geändert]"_cp);
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        // While the record is edited the window's hot keys do nothing: the search does not open,
        // and the save that follows it in the keyboard's queue finds no modal dialog in its way.
        p.key({"alt+Up", "alt+s"});
        EXPECT_EQ(p.askUntil("record", "Lieferanten"), "Lieferanten");
        EXPECT_EQ(p.state()["modal"], "");
        // A second supplier: with other suppliers stored, a new one gets the country "D".
        addSupplier(p, "ABEL", "Abel");

        // By short name: Enter searches and puts the focus on the first row, Enter takes it.
        openSearch(p);
        p.type("MUE");
        p.key({"Return"});
        takeFirstRow(p);
        expectShown(p, "MUELLER");
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();

        // By the supplier's name, an umlaut in the key: the order box is chosen by its label's
        // letter, the search started by the search button's.
        openSearch(p);
        p.key({"alt+t"});
        waitFocus(p, "ComboBox");
        p.key({"Down"});
        ASSERT_NE(p.ask("forms").find("Suche"), std::string::npos);  // names its controls
        clickIntoEntry(p);
        p.type("Mü");
        p.key({"alt+s"});
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        takeFirstRow(p);
        expectShown(p, "MUELLER");

        // By full text, back from the first supplier to the second.
        p.key({"alt+End"});
        openSearch(p);
        ASSERT_NE(p.ask("forms").find("Suche"), std::string::npos);  // names its controls
        ASSERT_TRUE(p.click("volltext", 4, 4));
        clickIntoEntry(p);
        p.type("BE");
        p.key({"alt+s"});
        takeFirstRow(p);
        expectShown(p, "ABEL");
    }
    EXPECT_EQ(readSuppliers(), "MUELLER|Müller und Söhne|Große Straße 5||53111|Bonn\nABEL|Abel||D||\n");
}

TEST_F(SupplierRealDisplayTest, TheIncrementalSearchFollowsTheKeysTypedAtX) {
    std::ofstream(dir + "/VOROVOZ.INI", std::ios::binary)
        << "[DATA]\r\nDBF=./data\r\n[OPTIONS]\r\nCLOSE=OFF\r\nSEEK=INCREMENTAL\r\n";
    display_test::Program p({VOROVOZ_PROBED});
    openSupplierWindow(p);
    ASSERT_EQ(p.askUntil("record", "Lieferanten [neu]"), "Lieferanten [neu]");
    p.type("MUELLER");
    p.key({"alt+s"});
    addSupplier(p, "MAIER", "Maier");
    addSupplier(p, "ABEL", "Abel");
    // Each key searches at once: "M" lists MAIER and MUELLER, "MU" MUELLER alone; the focus stays
    // in the entry, and no row is marked until the user marks one.
    openSearch(p);
    p.type("M");
    EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
    p.type("U");
    EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
    ASSERT_NE(p.ask("forms").find("Suche"), std::string::npos);  // names its controls
    // The U typed at X may still be on its way when the screen matched after the M.
    EXPECT_EQ(p.askUntil("text sleSeek", "MU"), "MU");
    // Tab passes the disabled OK to the list; Down marks its one row (MAIER's would be the first
    // of two), Enter takes it.
    p.keyMovingFocus({"Tab"});
    p.key({"Down", "Return"});
    expectShown(p, "MUELLER");
    EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
}

}  // namespace
