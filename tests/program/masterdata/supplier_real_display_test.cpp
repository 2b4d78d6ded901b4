// The supplier window in the real program on a real X server, driven by real input through
// xdotool: opened from the main menu, a supplier typed with umlauts and saved, a second one saved,
// the first found again through the search dialog, and the records read back by python3-dbf,
// which nobody here wrote.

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
             "    print('|'.join(str(r[f]).rstrip() for f in ('liefname', 'name1', 'lkz')))\n",
             dir + "/data/LIEF.DBF"});
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        return r.output;
    }
};

TEST_F(SupplierRealDisplayTest, ASupplierTypedInTheWindowIsStored) {
    {
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_TRUE(p.ready());
        EXPECT_EQ(p.ask("idle"), "idle");
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        // The window manager-less server may hand the keyboard over a moment after the window shows:
        // a key that arrived before is lost, so F10 is pressed again until the menu opens (bounded).
        std::string menus = "0";
        for (int attempt = 0; attempt < 3 && menus != "1 ~Datei"; ++attempt) {
            p.key({"F10"});
            menus = p.askUntil("menus", "1 ~Datei");
        }
        ASSERT_EQ(menus, "1 ~Datei");
        p.key({"l"});
        ASSERT_EQ(p.askUntil("record", "Lieferanten [neu]"), "Lieferanten [neu]");
        ASSERT_TRUE(p.click("Liefname", 4, 4));
        p.type("MUELLER");
        ASSERT_TRUE(p.click("Name1", 4, 4));
        p.type("Müller und Söhne");
        EXPECT_EQ(p.askUntil("record", "Lieferanten [neu geändert]"_cp), "Lieferanten [neu geändert]"_cp);
        ASSERT_TRUE(p.click("PBSave", 10, 10));
        EXPECT_EQ(p.askUntil("record", "Lieferanten"), "Lieferanten");
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        // A second supplier, then the first searched for by its short name.
        p.key({"alt+Insert"});  // with other suppliers stored, a new one gets the country "D"
        ASSERT_EQ(p.askUntil("record", "Lieferanten [neu]"), "Lieferanten [neu]");
        ASSERT_TRUE(p.click("Liefname", 4, 4));
        p.type("ABEL");
        ASSERT_TRUE(p.click("PBSave", 10, 10));
        EXPECT_EQ(p.askUntil("record", "Lieferanten"), "Lieferanten");
        EXPECT_EQ(p.ask("text Liefname"), "ABEL");
        p.key({"alt+Up"});
        display_test::State s =
            p.waitUntil([](const display_test::State& s) { return s["modal"] == "Suche"; });
        ASSERT_EQ(s["modal"], "Suche") << s.line;
        p.type("MUE");
        p.key({"Return"});  // searches and puts the focus on the first row found
        p.key({"Return"});  // takes the row
        EXPECT_EQ(p.askUntil("text Liefname", "MUELLER"), "MUELLER");
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
    }
    EXPECT_EQ(readSuppliers(), "MUELLER|Müller und Söhne|\nABEL||D\n");
}

}  // namespace
