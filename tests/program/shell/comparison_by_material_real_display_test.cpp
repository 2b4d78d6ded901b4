// The price comparison by material number at the real program on a real X server: offers typed,
// changed and deleted in the offer window, the comparison copied as text in every sort order the
// window offers, and each of the offer table's index files compared with the table by Perl's XBase.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/program/shell/clerk_day_fixture.h"
#include "tests/program/shell/xbase_files.h"

namespace {

class ComparisonByMaterialTest : public ClerkDayTest {
protected:
    void SetUp() override {
        ClerkDayTest::SetUp();
        if (IsSkipped())
            return;
        std::vector<std::vector<std::string>> suppliers;
        for (const char* name : {"ALPHA", "BETA", "DELTA", "GAMMA", "OMEGA"})
            suppliers.push_back({name, std::string(name) + " GmbH", "", "", "D", "10115", "Berlin"});
        xbase::writeTable(
            dir + "/data/LIEF.DBF",
            {"LIEFNAME C 10", "NAME1 C 30", "NAME2 C 30", "STRASSE C 30", "LKZ C 3", "PLZ C 5", "ORT C 20"},
            suppliers);
    }

    // A new offer of a supplier for a material, typed and saved; the window stands on it afterwards.
    // The window on an empty table stands on a new record already.
    static void saveOffer(display_test::Program& p, const std::string& material,
                          const std::string& supplier) {
        SCOPED_TRACE(material + " " + supplier);
        if (p.state()["active"] != "Angebote [neu]")
            p.key({"alt+Insert"});
        ASSERT_EQ(waitActive(p, "Angebote [neu]")["active"], "Angebote [neu]");
        EXPECT_EQ(typeInto(p, "Angebote [neu]", "Matnr", material, {}, "Angebote [neu geändert]"), material);
        EXPECT_EQ(typeInto(p, "Angebote [neu geändert]", "Liefname", supplier), supplier);
        EXPECT_EQ(typeInto(p, "Angebote [neu geändert]", "Menge_vgl", "1000", "1.000"), "1.000");
        EXPECT_EQ(typeInto(p, "Angebote [neu geändert]", "Datum", "141226", "14.12.26"), "14.12.26");
        EXPECT_EQ(typeInto(p, "Angebote [neu geändert]", "Preis", "10", "10,00"), "10,00");
        p.keyMovingFocus({"Tab"});
        p.key({"alt+s"});
        ASSERT_EQ(waitActive(p, "Angebote")["active"], "Angebote") << p.ask("status") << p.state().line;
    }

    // The suppliers of the comparison by material of the offer the window shows, copied as text,
    // in the order listed.
    static std::vector<std::string> comparedSuppliers(display_test::Program& p) {
        p.key({"F4"});
        EXPECT_EQ(waitModal(p, "Angebote")["modal"], "Angebote");
        p.key({"alt+a"});
        std::string copied = askUntilHolding(p, "clipboard", "Vergleichsmenge");
        EXPECT_TRUE(leaveListDialog(p));
        // Each offer's row is followed by its supplier's name line.
        std::vector<std::pair<std::size_t, std::string>> found;
        for (const char* name : {"ALPHA", "BETA", "DELTA", "GAMMA", "OMEGA"}) {
            std::string line = std::string("|") + name + " GmbH";
            for (std::size_t at = copied.find(line); at != std::string::npos; at = copied.find(line, at + 1))
                found.emplace_back(at, name);
        }
        std::sort(found.begin(), found.end());
        std::vector<std::string> suppliers;
        for (const auto& f : found)
            suppliers.push_back(f.second);
        // Cleared, so that the next copy is seen as new.
        p.ask("clearclipboard");
        return suppliers;
    }
};

TEST_F(ComparisonByMaterialTest, EveryOfferOfTheMaterialIsComparedInEverySortOrderAndTheIndexesStaySound) {
    {
        display_test::Program p({VOROVOZ_PROBED});
        ASSERT_TRUE(p.ready());
        EXPECT_EQ(p.ask("idle"), "idle");
        fileMenu(p, "b");
        ASSERT_EQ(waitActive(p, "Angebote [neu]")["active"], "Angebote [neu]");
        saveOffer(p, "M-4711", "ALPHA");
        saveOffer(p, "M-0815", "DELTA");
        saveOffer(p, "M-4711", "BETA");
        saveOffer(p, "M-4711", "GAMMA");

        // The window shows the last offer saved; the sort command steps through its five orders,
        // each of which the comparison must leave to its own.
        const std::vector<std::string> all{"ALPHA", "BETA", "GAMMA"};
        for (int order = 1; order <= 5; ++order) {
            SCOPED_TRACE("order " + std::to_string(order));
            EXPECT_EQ(p.askUntil("text Angebote/Matnr", "M-4711"), "M-4711");
            EXPECT_EQ(comparedSuppliers(p), all);
            p.key({"alt+Right"});
        }

        // Changed: the offer shown goes to another supplier.
        ASSERT_EQ(p.askUntil("text Angebote/Liefname", "GAMMA"), "GAMMA");
        p.ask("forms");
        ASSERT_TRUE(p.click("Angebote/Liefname", 4, 4));
        p.key({"End"});
        p.key(std::vector<std::string>(10, "BackSpace"));
        p.type("OMEGA");
        EXPECT_EQ(p.askUntil("text Angebote [geändert]/Liefname", "OMEGA"), "OMEGA");
        p.keyMovingFocus({"Tab"});
        p.key({"alt+s"});
        ASSERT_EQ(waitActive(p, "Angebote")["active"], "Angebote");
        EXPECT_EQ(comparedSuppliers(p), (std::vector<std::string>{"ALPHA", "BETA", "OMEGA"}));

        // Deleted: the offer shown; the comparison follows the offer the window moves to.
        p.key({"alt+Delete"});
        ASSERT_EQ(waitModal(p, "Löschen")["modal"], "Löschen");
        p.key({"Return"});
        ASSERT_EQ(p.waitUntil([](const display_test::State& s) { return s["modal"].empty(); })["modal"], "");
        std::string material = p.ask("text Angebote/Matnr");
        const std::vector<std::string> left = material == "M-0815"
                                                  ? std::vector<std::string>{"DELTA"}
                                                  : std::vector<std::string>{"ALPHA", "BETA"};
        EXPECT_EQ(comparedSuppliers(p), left) << material;

        fileMenu(p, "e");
        ASSERT_EQ(waitModal(p, "Beenden")["modal"], "Beenden");
        EXPECT_EQ(confirmUntilExit(p), 0);
    }
    EXPECT_EQ(readTable("ANGEBOT.DBF", "MATNR LIEFNAME"), "M-4711|ALPHA\nM-0815|DELTA\nM-4711|BETA\n");
    const std::string table = dir + "/data/ANGEBOT.DBF";
    const std::vector<std::pair<std::string, std::vector<std::string>>> indexes{
        {"ANGEBOT1.NTX", {"MATNR", "ANFRNR"}},
        {"ANGEBOT2.NTX", {"ANFRNR", "LIEFNAME"}},
        {"ANGEBOT3.NTX", {"LIEFNAME", "ANFRNR"}},
        {"ANGEBOT5.NTX", {"BEM"}},
        {"ANGEBOT6.NTX", {"MATNR", "LIEFNAME"}}};
    for (const auto& [file, fields] : indexes)
        EXPECT_EQ(xbase::indexAgreement(table, dir + "/data/" + file, fields), "sound") << file;
}

}  // namespace
