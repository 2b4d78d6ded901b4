// The drop-down lists of the program's forms at a real X server, driven through xdotool: for a
// field that is empty, what the box shows and what the table holds after a save agree. The box
// shows no row for it, where it showed the list's first row, which the save did not store; a
// request then named a clerk on the screen whom its letter did not name. What X shows is compared
// with the window model's render, and the tables are read back by Perl's XBase.

#include <gtest/gtest.h>

#include <functional>

#include "tests/program/shell/clerk_day_fixture.h"
#include "tests/program/shell/xbase_files.h"

namespace {

// The program at a desk with a window manager, as a buyer has it.
class DropDownListsTest : public ClerkDayTest {
protected:
    void SetUp() override {
        ClerkDayTest::SetUp();
        if (auto missing = display_test::missingTools(display_test::Desk::windowManager); !missing.empty())
            GTEST_SKIP() << "missing: " << missing;
    }
};

// One case per drop-down list bound to a field: the clerk of a new request on an empty table, the
// same request read again after its save, and a user whose salutation another program left empty.
// Each is edited elsewhere and saved; the box shows the empty field before and after, and the
// field stays empty.
TEST_F(DropDownListsTest, AnEmptyFieldShowsNoRowAndStaysEmptyAfterASave) {
    xbase::writeTable(dir + "/data/USER.DBF",
                      {"NAME C 20", "ANREDE C 4", "TELEFON C 20", "TELEFAX C 20", "EMAIL C 30"},
                      {{"ABEL", "", "", "", ""}, {"Jürgen Weiß", "Herr", "0711 4711", "", ""}});
    struct Case {
        const char* what;
        const char* menuKey;  // the file menu's item
        const char* title;    // the window as it opens
        const char* edited;   // the window once edited
        const char* saved;    // the window after the save
        const char* box;      // the drop-down list
        std::function<void(display_test::Program&)> edit;
    };
    const Case cases[] = {
        {"the clerk of a new request", "v", "Vorovozn [neu]", "Vorovozn [neu geändert]", "Vorovozn", "cbName",
         [](display_test::Program& p) {
             typeInto(p, "Vorovozn [neu]", "Datum", "121226", "12.12.26", "Vorovozn [neu geändert]");
             typeInto(p, "Vorovozn [neu geändert]", "Termin", "080127", "08.01.27");
             typeInto(p, "Vorovozn [neu geändert]", "Matnr", "M-4711");
             typeInto(p, "Vorovozn [neu geändert]", "Menge_vgl", "1000", "1.000");
         }},
        {"the clerk of a request read", "v", "Vorovozn", "Vorovozn [geändert]", "Vorovozn", "cbName",
         [](display_test::Program& p) {
             typeInto(p, "Vorovozn", "Projekt", "P1", {}, "Vorovozn [geändert]");
         }},
        {"the salutation of a user read", "u", "User", "User [geändert]", "User", "cbAnrede",
         [](display_test::Program& p) { typeInto(p, "User", "Telefax", "0711 12", {}, "User [geändert]"); }},
    };
    {
        display_test::Program p({VOROVOZ_PROBED}, {}, display_test::Desk::windowManager);
        ASSERT_TRUE(p.ready());
        EXPECT_EQ(p.ask("idle"), "idle");
        for (const Case& c : cases) {
            fileMenu(p, c.menuKey);
            ASSERT_EQ(waitActive(p, c.title)["active"], c.title) << c.what;
            p.ask("forms");
            EXPECT_EQ(p.ask(std::string("text ") + c.title + "/" + c.box), "") << c.what;
            EXPECT_EQ(p.waitScreenMatches(), "same") << c.what << " " << p.probeDirectory();
            c.edit(p);
            p.keyMovingFocus({"Tab"});
            p.key({"alt+s"});
            ASSERT_EQ(waitActive(p, c.saved)["active"], c.saved) << c.what;
            p.ask("forms");
            EXPECT_EQ(p.ask(std::string("text ") + c.saved + "/" + c.box), "") << c.what;
            EXPECT_EQ(p.waitScreenMatches(), "same") << c.what << " " << p.probeDirectory();
            closeWindow(p, c.saved);
        }
    }
    EXPECT_EQ(readTable("VOROVOZ.DBF", "ANFRNR MATNR PROJEKT NAME"), "000001|M-4711|P1|\n");
    EXPECT_EQ(readTable("USER.DBF", "NAME ANREDE TELEFAX"), "ABEL||0711 12\nJürgen Weiß|Herr|\n");
}

}  // namespace
