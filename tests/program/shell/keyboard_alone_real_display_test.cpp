// The record search worked by keyboard alone at a real X server: Enter in the search field is the
// search's key. With nothing (or blanks only) typed it does nothing: the caret stays in the field,
// so that the key the user types next lands there, in the normal and in the incremental mode.
// With a key it searches: the rows found take the focus, or a box says what was not found (a key
// with a wildcard, a leading blank or more letters than the field is taken as typed) and gives the
// caret back to the field.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/program/shell/clerk_day_fixture.h"

namespace {

class KeyboardAloneTest : public ClerkDayTest {};

TEST_F(KeyboardAloneTest, EnterInTheSearchFieldSearchesAKeyAndLeavesAnEmptyOneWhereItIs) {
    struct Case {
        const char* mode;   // the SEEK setting
        const char* typed;  // before Enter
        const char* rows;   // the list's rows after Enter, "" when the search does not list
        const char* box;    // the box that says what was not found, "" for none
    } cases[] = {
        {"NORMAL", "", "", ""},
        {"NORMAL", "   ", "", ""},
        {"INCREMENTAL", "", "", ""},
        {"NORMAL", "Mä", "1|Mäder", ""},
        {"NORMAL", "M", "2|Mäder|Müller", ""},
        {"NORMAL", "M*", "", "Kurzname|M*|nicht gefunden!"},
        {"NORMAL", "M?der", "", "Kurzname|M?der|nicht gefunden!"},
        {"NORMAL", " M", "", "Kurzname| M|nicht gefunden!"},
        {"NORMAL", "Müllerstraße", "", "Kurzname|Müllerstraße|nicht gefunden!"},
    };
    {
        // The suppliers to search for: the search is offered once a record is shown.
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_TRUE(p.ready());
        EXPECT_EQ(p.ask("idle"), "idle");
        fileMenu(p, "l");
        for (const char* name : {"Müller", "Mäder"}) {
            ASSERT_EQ(waitActive(p, "Lieferanten [neu]")["active"], "Lieferanten [neu]");
            EXPECT_EQ(typeInto(p, "Lieferanten [neu]", "Liefname", name, name, "Lieferanten [neu geändert]"), name);
            p.key({"alt+s"});
            ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
            p.key({"alt+Insert"});
        }
        EXPECT_EQ(endFromTheMenu(p), 0);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " [" + c.typed + "]");
        std::ofstream(dir + "/VOROVOZ.INI", std::ios::binary)
            << "[DATA]\r\nDBF=./data\r\n[OPTIONS]\r\nCLOSE=OFF\r\nSEEK=" << c.mode << "\r\n";
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_TRUE(p.ready());
        EXPECT_EQ(p.ask("idle"), "idle");
        fileMenu(p, "l");
        ASSERT_EQ(waitActive(p, "Lieferanten")["active"], "Lieferanten");
        p.key({"alt+Up"});
        ASSERT_EQ(waitModal(p, "Suche")["modal"], "Suche");
        p.ask("forms");
        ASSERT_EQ(p.waitUntil([](const display_test::State& s) { return s["focus"] == "Suche/sleSeek"; })["focus"],
                  "Suche/sleSeek");
        if (*c.typed)
            p.type(c.typed);
        p.key({"Return"});
        if (*c.rows) {
            EXPECT_EQ(p.askUntil("rows Suche/ListBox", c.rows), c.rows);
            EXPECT_EQ(p.waitUntil([](const display_test::State& s) {
                          return s["focus"] == "Suche/ListBox";
                      })["focus"],
                      "Suche/ListBox");
        } else {
            if (*c.box) {
                ASSERT_EQ(waitModal(p, "Information")["modal"], "Information");
                EXPECT_EQ(p.ask("boxtext"), c.box);
                p.key({"Return"});
                ASSERT_EQ(waitModal(p, "Suche")["modal"], "Suche");
                // The key stays for the user to mend (the probe shows it without its leading blanks).
                p.key({"End"});
                p.type("Q");
                std::string kept = std::string(c.typed).substr(std::string(c.typed).find_first_not_of(' ')) + "Q";
                EXPECT_EQ(p.askUntil("text Suche/sleSeek", kept), kept);
            } else {
                // The next key goes where the caret is: into the field, not into the empty list.
                p.type("Q");
                EXPECT_EQ(p.askUntil("text Suche/sleSeek", "Q"), "Q");
            }
            display_test::State s = p.state();
            EXPECT_EQ(s["focus"], "Suche/sleSeek");
            EXPECT_EQ(s["modal"], "Suche");
        }
        p.key({"Escape"});
        ASSERT_EQ(p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); })["modal"], "");
        EXPECT_EQ(endFromTheMenu(p), 0);
    }
}

}  // namespace
