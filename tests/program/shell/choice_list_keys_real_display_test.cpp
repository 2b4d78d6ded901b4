// The supplier choice of the group window worked by keys at a real X server: in the list of the
// suppliers left, Down moves to a row and marks it, Space keeps that row marked (it took the mark
// off again, and "Hinzufügen" then moved nothing), and once Space has taken a row the arrows only
// move, so that Space adds the next row to the choice or takes it off again.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/program/shell/clerk_day_fixture.h"
#include "tests/program/shell/xbase_files.h"

namespace {

class ChoiceListKeysTest : public ClerkDayTest {
protected:
    // Suppliers ABEL, BAUER, CARL and DORN, and the group G1 without members; the indexes built.
    void suppliersAndAnEmptyGroup() {
        std::filesystem::remove_all(dir + "/data");
        std::filesystem::create_directory(dir + "/data");
        xbase::writeTable(dir + "/data/LIEF.DBF", xbase::kSupplierFields,
                          {{"ABEL", "Abel KG", "", "", "D", "", "Aachen"},
                           {"BAUER", "Bauer GmbH", "", "", "D", "", "Bonn"},
                           {"CARL", "Carl AG", "", "", "D", "", "Celle"},
                           {"DORN", "Dorn OHG", "", "", "D", "", "Dresden"}});
        xbase::writeTable(dir + "/data/LIEFGRP1.DBF", {"CODE C 4", "BEN1 C 30", "BEN2 C 30"},
                          {{"G1", "Schrauben", ""}});
        xbase::writeTable(dir + "/data/LIEFGRP2.DBF", {"CODE C 4", "LIEFNAME C 10"}, {});
        startAndEnd();
    }
    // A list's rows by their suppliers' keys, after their count: "2|BAUER|CARL".
    static std::string keysOf(const std::string& rows) {
        std::string keys;
        for (std::size_t at = 0; at <= rows.size();) {
            std::size_t end = std::min(rows.find('|', at), rows.size());
            std::string row = rows.substr(at, end - at);
            keys += (keys.empty() ? "" : "|") + row.substr(0, row.find(' '));
            at = end + 1;
        }
        return keys;
    }
    static std::string listedKeys(display_test::Program& p, const std::string& list,
                                  const std::string& wanted) {
        return keysOf(p.askUntil("rows Lieferantenauswahl/" + list,
                                 [&](const std::string& rows) { return keysOf(rows) == wanted; }));
    }
};

TEST_F(ChoiceListKeysTest, SpaceKeepsTheRowDownMarkedAndAddsTheRowsItIsPressedOn) {
    struct Case {
        std::vector<std::string> keys;  // after a click on the first row, ABEL
        const char* chosen;             // the rows "Hinzufügen" moved into the group's list
    } cases[] = {
        {{"Down"}, "1|BAUER"},
        {{"Down", "space"}, "1|BAUER"},
        {{"Down", "space", "Down", "space"}, "2|BAUER|CARL"},
        {{"Down", "space", "Down", "space", "Down", "space", "space"}, "2|BAUER|CARL"},
    };
    for (const Case& c : cases) {
        std::string named;
        for (const std::string& k : c.keys)
            named += k + " ";
        SCOPED_TRACE(named);
        ASSERT_NO_FATAL_FAILURE(suppliersAndAnEmptyGroup());
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_TRUE(p.ready());
        EXPECT_EQ(p.ask("idle"), "idle");
        fileMenu(p, "g");
        ASSERT_EQ(waitActive(p, "Lieferantengruppen")["active"], "Lieferantengruppen");
        p.ask("forms");
        ASSERT_EQ(p.askUntil("text Lieferantengruppen/Code", "G1"), "G1");
        ASSERT_NO_FATAL_FAILURE(openSupplierChoice(p));
        ASSERT_EQ(listedKeys(p, "lbRest", "4|ABEL|BAUER|CARL|DORN"), "4|ABEL|BAUER|CARL|DORN");
        ASSERT_TRUE(p.click("Lieferantenauswahl/lbRest", 20, 8));  // the first: ABEL
        p.key(c.keys);
        // X hands the program the keys before the click that follows them.
        ASSERT_TRUE(p.click("Lieferantenauswahl/PBHinz", 10, 10));
        EXPECT_EQ(listedKeys(p, "lbWahl", c.chosen), c.chosen);
        ASSERT_TRUE(p.click("Lieferantenauswahl/PBCancel", 10, 10));
        ASSERT_EQ(waitActive(p, "Lieferantengruppen")["active"], "Lieferantengruppen");
        EXPECT_EQ(endFromTheMenu(p), 0);
    }
}

}  // namespace
