// The record search over a damaged page of the supplier index, at a real X server as a buyer meets
// it: the list the search shows is cut short at the damage, and the box says so; after the box the
// cursor is back in the field the key was typed in, and Return there, as the box asks, searches again
// over the index the window has built anew meanwhile and lists every supplier, the last ones read at
// the list's end (Ctrl+End) as the screen shows them.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/platform/db/damaged_leaf.h"
#include "tests/program/shell/clerk_day_fixture.h"
#include "tests/program/shell/xbase_files.h"

namespace {

const std::vector<std::string> kSupplierFields = {"LIEFNAME C 10", "NAME1 C 30", "NAME2 C 30", "STRASSE C 30",
                                                  "LKZ C 3",       "PLZ C 5",    "ORT C 20"};

class SearchOverDamageRealDisplayTest : public ClerkDayTest {
protected:
    static constexpr int kSuppliers = 600;

    static std::string supplier(int i) {
        char name[16];
        std::snprintf(name, sizeof name, "L%04d", i);
        return name;
    }
    // The focus on the search dialog's control, with nothing left to handle.
    static void waitFocus(display_test::Program& p, const std::string& control) {
        const std::string focus = "Suche/" + control;
        EXPECT_EQ(p.waitUntil([&](const display_test::State& s) { return s["focus"] == focus; })["focus"],
                  focus);
        p.ask("idle");
    }
    // What the list shows after Ctrl+End: how many rows it holds, and the short names of the rows
    // on the screen, "|" between.
    static std::string listEnd(display_test::Program& p) {
        p.key({"ctrl+End"});
        p.ask("idle");
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        return p.ask("rows Suche/ListBox");
    }
};

TEST_F(SearchOverDamageRealDisplayTest, ASearchCutShortByTheDamageSaysSoAndReturnFindsEverySupplier) {
    struct Case {
        const char* what;
        const char* key;
        // How the search is started: Return in the entry, or a click on the search button.
        bool byButton;
        // What the list holds when the box comes: the rows read before the damage.
        std::function<void(const std::string& rows)> cut;
        int found;  // the rows the search again lists
        std::string last;
    } cases[] = {
        {"rows read before the damage, searched by Return", "L0", false,
         [](const std::string& rows) {
             ASSERT_NE(rows, "none");
             EXPECT_GT(std::stoi(rows), 0) << rows;
             EXPECT_LT(std::stoi(rows), 460) << rows;
         },
         kSuppliers, supplier(kSuppliers)},
        {"the damage met before any row, searched by the button", "L046", true,
         [](const std::string& rows) { EXPECT_EQ(rows, "0"); }, 10, supplier(469)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir + "/data");
        std::filesystem::create_directory(dir + "/data");
        std::vector<std::vector<std::string>> rows;
        for (int i = 1; i <= kSuppliers; ++i)
            rows.push_back({supplier(i), "Firma " + supplier(i), "", "", "D", "", ""});
        xbase::writeTable(dir + "/data/LIEF.DBF", kSupplierFields, rows);
        ASSERT_NO_FATAL_FAILURE(startAndEnd());
        // While the program is ended.
        ASSERT_NO_FATAL_FAILURE(damageLeafSoughtFor(dir + "/data/LIEF1.NTX", supplier(460)));

        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_TRUE(p.ready());
        fileMenu(p, "l");
        ASSERT_EQ(p.askUntil("record", "Lieferanten"), "Lieferanten");
        p.ask("idle");
        p.key({"alt+Up"});
        ASSERT_EQ(waitModal(p, "Suche")["modal"], "Suche");
        p.ask("forms");
        waitFocus(p, "sleSeek");
        p.type(c.key);
        if (c.byButton) {
            EXPECT_EQ(p.askUntil("enabled Suche/PBSeek", "1"), "1");
            ASSERT_TRUE(p.click("Suche/PBSeek", 5, 5));
        } else {
            p.key({"Return"});
        }

        // The box names the index and says that the list is not whole.
        ASSERT_EQ(waitModal(p, "Fehler")["modal"], "Fehler");
        std::string box = askUntilHolding(p, "boxtext", "LIEF1.NTX");
        EXPECT_NE(
            box.find("Die Suche wurde abgebrochen: die Liste zeigt nur, was vor dem Fehler gefunden wurde, "
                     "und es kann weitere Sätze geben. Bitte suchen Sie noch einmal."),
            std::string::npos)
            << box;
        p.key({"Return"});
        ASSERT_EQ(waitModal(p, "Suche")["modal"], "Suche");
        // Back in the field the key was typed in, so that Return searches again, as the box asks.
        waitFocus(p, "sleSeek");
        c.cut(p.ask("rows Suche/ListBox"));

        // Return searches again over the index the window has built anew meanwhile: every
        // supplier the key begins, and no box.
        p.key({"Return"});
        waitFocus(p, "ListBox");
        EXPECT_EQ(p.state()["modal"], "Suche");
        std::string whole = listEnd(p);
        EXPECT_EQ(whole.substr(0, whole.find('|')), std::to_string(c.found)) << whole;
        EXPECT_EQ(whole.substr(whole.rfind('|') + 1), c.last) << whole;

        // The row under the cursor, the last one, is taken: the window shows it.
        p.key({"Return"});
        EXPECT_EQ(p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); })["modal"], "");
        p.ask("record");
        EXPECT_EQ(p.askUntil("text Liefname", c.last), c.last);
        fileMenu(p, "e");
        ASSERT_EQ(waitModal(p, "Beenden")["modal"], "Beenden");
        EXPECT_EQ(confirmUntilExit(p), 0);
    }
}

}  // namespace
