// The offer window on real tables: the prefill of a new offer, the material taken from a request,
// the supplier check, the price comparison as typed and as stored, and duplication.

#include "program/requests/offer_window.h"

#include "program/services/action_registry.h"
#include "tests/program/requests/requests_fixture.h"

namespace {

using vorovoz::ANGEBOT;
using namespace requests_test;

class OfferWindowTest : public RecordWindowTest {
protected:
    void SetUp() override {
        addRecord("VOROVOZ.DBF", {{"ANFRNR", "000001"},
                                  {"MATNR", "M-1"},
                                  {"BEN", "Welle"},
                                  {"MENGE_VGL", 200},
                                  {"DATUM", host::makeDate(2024, 2, 1)}});
        addRecord("LIEF.DBF", {{"LIEFNAME", "ACME"}});
    }
    std::shared_ptr<ANGEBOT> open() {
        vorovoz::runAction("ANGEBOTDLG");
        host::test::settle();
        auto w = frontWindow<ANGEBOT>();
        EXPECT_TRUE(w);
        return w;
    }
    void addOffer(const std::string& anfrnr, const std::string& matnr, double price, int quantity,
                  double tool) {
        addRecord("ANGEBOT.DBF", {{"ANFRNR", anfrnr},
                                  {"MATNR", matnr},
                                  {"LIEFNAME", "ACME"},
                                  {"DATUM", host::makeDate(2024, 2, 2)},
                                  {"PREIS", host::Number{price, 2}},
                                  {"MENGE_VGL", quantity},
                                  {"WKZKOST", host::Number{tool, 2}}});
    }
    static std::string caption(ANGEBOT& w, const char* name) {
        return host::text::trimLeft(w.label(name)->caption().text());
    }
    static std::string shown(ANGEBOT& w, const char* name) {
        return host::text::trimRight(w.sle(name)->text());
    }
    static void validate(ANGEBOT& w, const char* name) { w.sle(name)->Validate(true); }
};

TEST_F(OfferWindowTest, ANewOfferIsPrefilledAndTakesItsMaterialFromTheRequest) {
    addOffer("", "OLD", 1, 1, 0);
    auto w = open();
    ASSERT_EQ(w->GetChangeState(), 0);
    EXPECT_EQ(w->title(), "Angebote");
    std::dynamic_pointer_cast<vkMenu>(w->Menu())->Activate(1005);
    host::test::settle();
    EXPECT_EQ(w->GetChangeState(), 3);
    EXPECT_EQ(w->title(), "Angebote [neu]");
    EXPECT_EQ(shown(*w, "Datum"), "01.03.24");
    EXPECT_EQ(shown(*w, "Bedzahl"), "unsere");
    EXPECT_EQ(shown(*w, "Bedlief"), "unsere");
    EXPECT_EQ(caption(*w, "sKost1"), "");
    EXPECT_TRUE(w->sle("Matnr")->editable());

    // A number typed short is not found: request numbers have six digits.
    type(w->sle("Anfrnr"), "1");
    EXPECT_FALSE(w->PostValid(w->control("Anfrnr")));
    EXPECT_EQ(statusMessage(), "Vorovoz nicht vorhanden!");
    w->sle("Anfrnr")->SetData("000001");
    EXPECT_TRUE(w->PostValid(w->control("Anfrnr")));
    EXPECT_EQ(shown(*w, "Matnr"), "M-1");
    EXPECT_EQ(shown(*w, "Ben"), "Welle");
    EXPECT_EQ(w->sle("Menge_vgl")->GetValue().number(), 200);
    EXPECT_FALSE(w->sle("Matnr")->editable());
    EXPECT_FALSE(w->sle("Ben")->editable());
    EXPECT_EQ(host::db::selected(), w->dbSelect());

    type(w->sle("Liefname"), "NOBODY");
    EXPECT_FALSE(w->PostValid(w->control("Liefname")));
    EXPECT_EQ(statusMessage(), "Lieferant nicht vorhanden!");
    w->sle("Liefname")->SetData("ACME");
    w->sle("Preis")->SetData(host::Number{2.5, 2});
    w->sle("Wkzkost")->SetData(host::Number{100, 2});
    validate(*w, "Preis");
    // 2,50 per 100 pieces for 200 pieces, plus 100,00 tool cost.
    EXPECT_EQ(caption(*w, "sKost1"), "5");
    EXPECT_EQ(caption(*w, "sKost2"), "105");

    w->button("PBSave")->Activate().block()();
    host::test::settle();
    EXPECT_EQ(w->GetChangeState(), 0);
    EXPECT_EQ(records("ANGEBOT.DBF", {"ANFRNR", "MATNR", "BEN", "MENGE_VGL", "LIEFNAME", "BEDZAHL", "DATUM"})
                  .back(),
              "ANFRNR=000001 MATNR=M-1 BEN=Welle MENGE_VGL=200 LIEFNAME=ACME BEDZAHL=unsere DATUM=20240301");
}

TEST_F(OfferWindowTest, ThePriceComparisonFollowsTheStoredRecordOnEveryMove) {
    addOffer("000001", "M-1", 0.49, 100, 0);
    addOffer("", "FREE", 1234.5, 1000, 50);
    auto w = open();
    struct Case {
        const char* cost;
        const char* withTool;
        bool editable;
    } cases[] = {{"12.345", "12.395", true}, {"0", "0", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(caption(*w, "sKost1"), c.cost);
        EXPECT_EQ(caption(*w, "sKost2"), c.withTool);
        EXPECT_EQ(w->sle("Matnr")->editable(), c.editable);
        key(327714);  // Alt+PgDn
    }
}

// An amount typed and left, then undone in its entry with Ctrl+Z or Ctrl+U: the costs follow the
// amount shown again at once. The entry, unchanged after the undo, is not validated at a save, so
// the costs of the amount undone would stay beside the amount stored.
TEST_F(OfferWindowTest, TheCostsFollowAnAmountUndoneInItsEntry) {
    addOffer("000001", "M-1", 2.5, 200, 100);
    auto w = open();
    ASSERT_EQ(caption(*w, "sKost2"), "105");
    struct Case {
        const char* entry;
        const char* typed;
        int undo;
        const char* typedCost;
        const char* typedWithTool;
    } cases[] = {
        {"Preis", "10", 26, "20", "120"},
        {"Wkzkost", "300", 21, "5", "305"},
        {"Menge_vgl", "400", 26, "10", "110"},
    };
    for (const Case& c : cases) {
        type(w->sle(c.entry), c.typed);
        validate(*w, c.entry);
        EXPECT_EQ(caption(*w, "sKost1"), c.typedCost) << c.entry;
        EXPECT_EQ(caption(*w, "sKost2"), c.typedWithTool) << c.entry;
        key(c.undo);
        EXPECT_FALSE(w->sle(c.entry)->Changed()) << c.entry;
        EXPECT_EQ(caption(*w, "sKost1"), "5") << c.entry;
        EXPECT_EQ(caption(*w, "sKost2"), "105") << c.entry;
    }
}

TEST_F(OfferWindowTest, DuplicatingCopiesAllFourteenValuesAndKeepsTheMaterialLocked) {
    addOffer("000001", "M-1", 2.5, 200, 100);
    auto w = open();
    std::dynamic_pointer_cast<vkMenu>(w->Menu())->Activate(1006);
    host::test::settle();
    EXPECT_EQ(w->GetChangeState(), 3);
    EXPECT_TRUE(w->aDuplicate.array()->empty());
    EXPECT_EQ(shown(*w, "Anfrnr"), "000001");
    EXPECT_EQ(shown(*w, "Liefname"), "ACME");
    EXPECT_FALSE(w->sle("Matnr")->editable());
    type(w->sle("Bem"), "Kopie");
    w->button("PBSave")->Activate().block()();
    host::test::settle();
    EXPECT_EQ(records("ANGEBOT.DBF", {"ANFRNR", "MATNR", "LIEFNAME", "PREIS", "BEM"}),
              (std::vector<std::string>{"ANFRNR=000001 MATNR=M-1 LIEFNAME=ACME PREIS=2 BEM=",
                                        "ANFRNR=000001 MATNR=M-1 LIEFNAME=ACME PREIS=2 BEM=Kopie"}));
}

TEST_F(OfferWindowTest, ClosingClosesBothLookupAreas) {
    auto w = open();
    int request = w->nAF, supplier = w->nLI, own = w->dbSelect();
    ASSERT_TRUE(host::db::used(request));
    ASSERT_TRUE(host::db::used(supplier));
    w->EndDialog();
    host::test::settle();
    EXPECT_FALSE(host::db::used(request));
    EXPECT_FALSE(host::db::used(supplier));
    EXPECT_FALSE(host::db::used(own));
}

TEST_F(OfferWindowTest, AnEmptyTableOpensForANewOfferWithoutDefaults) {
    auto w = open();
    EXPECT_EQ(w->GetChangeState(), 3);
    EXPECT_EQ(w->title(), "Angebote [neu]");
    EXPECT_EQ(shown(*w, "Bedzahl"), "");
    EXPECT_EQ(shown(*w, "Datum").find_first_not_of(" ."), std::string::npos);
}

// A new offer on an empty table gets no defaults, and shows no price comparison, as a new offer
// with them does, until its amounts are typed: the form's placeholders "Kost1" and "Kost2" stood
// there.
TEST_F(OfferWindowTest, ANewOfferOnAnEmptyTableShowsNoPriceComparisonUntilItsAmountsAreTyped) {
    auto w = open();
    ASSERT_EQ(w->GetChangeState(), 3);
    EXPECT_EQ(caption(*w, "sKost1"), "");
    EXPECT_EQ(caption(*w, "sKost2"), "");
    type(w->sle("Preis"), "250");
    type(w->sle("Menge_vgl"), "200");
    validate(*w, "Menge_vgl");
    EXPECT_EQ(caption(*w, "sKost1"), "500");
    EXPECT_EQ(caption(*w, "sKost2"), "500");
}

// The request number takes the request's comparison quantity only when none is typed; cleared, it
// unlocks material and designation and leaves their values.
TEST_F(OfferWindowTest, ARequestNumberFillsTheQuantityOnlyWhenNoneIsTypedAndClearedUnlocks) {
    addOffer("", "OLD", 1, 1, 0);
    auto w = open();
    key(327725);  // Alt+Ins
    w->sle("Menge_vgl")->SetData(50);
    w->sle("Anfrnr")->SetData("000001");
    EXPECT_TRUE(w->PostValid(w->control("Anfrnr")));
    EXPECT_EQ(shown(*w, "Matnr"), "M-1");
    EXPECT_EQ(w->sle("Menge_vgl")->GetValue().number(), 50);
    EXPECT_FALSE(w->sle("Ben")->editable());
    w->sle("Anfrnr")->SetData("");
    EXPECT_TRUE(w->PostValid(w->control("Anfrnr")));
    EXPECT_TRUE(w->sle("Matnr")->editable());
    EXPECT_TRUE(w->sle("Ben")->editable());
    EXPECT_EQ(shown(*w, "Matnr"), "M-1");
}

// An offer without a request duplicates with material and designation editable; the next new
// offer gets the defaults again; an undo of the edited new offer leaves it empty, not prefilled.
TEST_F(OfferWindowTest, DuplicateNewAndUndoFillTheNewOfferAsTheirCommandSays) {
    addOffer("", "FREE", 1, 10, 0);
    auto w = open();
    std::dynamic_pointer_cast<vkMenu>(w->Menu())->Activate(1006);
    host::test::settle();
    EXPECT_EQ(shown(*w, "Matnr"), "FREE");
    EXPECT_TRUE(w->sle("Matnr")->editable());
    EXPECT_EQ(shown(*w, "Bedzahl"), "");
    w->UndoAll();
    host::test::settle();
    ASSERT_EQ(w->GetChangeState(), 0);
    std::dynamic_pointer_cast<vkMenu>(w->Menu())->Activate(1005);
    host::test::settle();
    EXPECT_EQ(shown(*w, "Bedzahl"), "unsere");
    EXPECT_EQ(shown(*w, "Matnr"), "");
    type(w->sle("Matnr"), "X");
    ASSERT_EQ(w->GetChangeState(), 4);
    w->UndoAll();
    host::test::settle();
    EXPECT_EQ(w->GetChangeState(), 3);
    EXPECT_EQ(w->title(), "Angebote [neu]");
    EXPECT_EQ(shown(*w, "Matnr"), "");
    EXPECT_EQ(shown(*w, "Bedzahl"), "");
}

TEST_F(OfferWindowTest, AWindowKeptOpenByTheCloseQuestionKeepsAllThreeAreas) {
    writeIni({"[OPTIONS]", "CLOSE=ON"});
    auto w = open();
    answers = {2};  // No
    w->EndDialog();
    host::test::settle();
    EXPECT_EQ(w->status(), 1);
    for (int area : {w->nAF, w->nLI, w->dbSelect()})
        EXPECT_TRUE(host::db::used(area)) << area;
}

}  // namespace
