// The price comparison by request and by material number, printed and as text.

#include "output_fixture.h"
#include "program/output/output_values.h"
#include "program/output/print_job.h"
#include "program/output/text_output.h"

namespace vorovoz::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class PriceComparisonTest : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        add("LIEF", {{{"LIEFNAME", "ALPHA"}, {"NAME1", "Alpha Stanztechnik"}, {"NAME2", "Zweigwerk Nord"}},
                     {{"LIEFNAME", "BETA"}, {"NAME1", "Beta Federn"}}});
        auto offer = [](const char* request, const char* material, const char* supplier, double price,
                        double tool, int fold) {
            return Fields{{"ANFRNR", request},      {"MATNR", material},         {"BEN", "Kontaktfeder"},
                          {"LIEFNAME", supplier},   {"DATUM", date(2000, 3, 2)}, {"PREIS", price},
                          {"MENGE", 5000},          {"WKZKOST", tool},           {"WKZFACH", fold},
                          {"BEDLIEF", "frei Haus"}, {"BEDZAHL", "30 Tage"},      {"BEM", "Muster in KW 14"},
                          {"MENGE_VGL", 12}};
        };
        add("ANGEBOT", {offer("000042", "4711", "BETA", 12.35, 0.60, 2),
                        offer("000042", "4711", "ALPHA", 250.00, 1000.00, 4),
                        offer("000099", "4711", "GAMMA", 1.00, 0, 1), offer("", "4711", "DELTA", 2.00, 0, 1),
                        offer("000077", "9999", "ZETA", 999999.99, 0, 1)});
        offerArea = openTable("ANGEBOT");
        host::db::area().goTop();  // order 1 (MATNR + ANFRNR): the offer 000042 of material 4711 by ALPHA
        while (output::fieldText("LIEFNAME") != "ALPHA     ")
            host::db::area().skip(1);
        record = host::db::area().recno();
    }

    output::OutputChoice byRequest(host::Value quantity) {
        output::OutputChoice c;
        c.className = "AGLISTE";
        c.byRequest = true;
        c.quantity = std::move(quantity);
        return c;
    }

    int offerArea = 0;
    uint32_t record = 0;
};

TEST_F(PriceComparisonTest, TheTextListsTheRequestsOffersByShortNameWithBothCosts) {
    auto text = output::listText(byRequest(host::Value("12")), {});
    ASSERT_TRUE(text);
    auto lines = crlfLines(host::cp850::toUtf8(*text));
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[4], "PREISVERGLEICH");
    EXPECT_EQ(lines[6], "Vorovoznummer:   000042 vom: 02.03.2000");
    EXPECT_EQ(lines[7], "Materialnummer:  4711       Kontaktfeder                            ");
    EXPECT_EQ(lines[8], "Vergleichsmenge: 12");
    EXPECT_EQ(lines[10].substr(0, 9), "Lieferant");
    // ALPHA before BETA whatever their costs; 250.00 × 12 / 100 = 30, plus 1,000.00 tool cost.
    EXPECT_EQ(lines[13], "ALPHA     " + std::string(21, ' ') +
                             "    250.00     1,000.00    4 fach         5,000 "
                             "02.03.2000          30       1,030 frei Haus   "
                             "30 Tage     Muster in KW 14                         ");
    EXPECT_EQ(lines[14], "Alpha Stanztechnik            ");
    EXPECT_EQ(lines[15], "Zweigwerk Nord                ");
    EXPECT_EQ(lines[16], "");
    // 12.35 × 12 / 100 = 1.482 → 1; with 0.60 tool cost 2.082 → 2.
    EXPECT_THAT(lines[17], HasSubstr("    2 fach "));
    EXPECT_EQ(lines[17].substr(90, 23), "          1           2");
    EXPECT_THAT(*text, Not(HasSubstr("GAMMA")));
    EXPECT_THAT(*text, Not(HasSubstr("DELTA")));
}

TEST_F(PriceComparisonTest, ByMaterialEveryRequestAndOffersWithoutOneAppear) {
    output::OutputChoice c;
    c.className = "AGLISTE";
    c.byMaterial = true;
    c.quantity = host::Value(1000.0);  // a number, as the entry field gives it back
    auto text = output::listText(c, {});
    ASSERT_TRUE(text);
    EXPECT_THAT(*text, Not(HasSubstr("Vorovoznummer:")));
    EXPECT_THAT(*text, HasSubstr("Vergleichsmenge: 1,000\r\n"));
    std::vector<std::string> order;
    for (const auto& l : crlfLines(*text))
        for (const char* s : {"ALPHA", "BETA ", "DELTA", "GAMMA", "ZETA "})
            if (l.starts_with(s))
                order.push_back(s);
    EXPECT_EQ(order, (std::vector<std::string>{"ALPHA", "BETA ", "DELTA", "GAMMA"}));
}

TEST_F(PriceComparisonTest, ACostTooLargeForItsColumnShowsAsAsterisks) {
    host::db::area().setOrder(1);
    host::db::area().goBottom();  // ZETA: 999,999.99 per 100
    output::OutputChoice c;
    c.className = "AGLISTE";
    c.byMaterial = true;
    c.quantity = host::Value("9.999.999.999");
    auto text = output::listText(c, {});
    ASSERT_TRUE(text);
    EXPECT_THAT(*text, HasSubstr("Vergleichsmenge: 9,999,999,999\r\n"));
    EXPECT_THAT(*text, HasSubstr(" *********** *********** "));
}

TEST_F(PriceComparisonTest, ThePrintedComparisonHasItsHeaderRowsAndNamesAndTheAreaIsPutBack) {
    host::Printer printer("PDF");
    output::PrintRequest request;
    request.choice = byRequest(host::Value("12"));
    ASSERT_TRUE(output::runPrintJob(printer, request)) << (boxes.empty() ? "" : boxes[0]);
    std::string page = pageText(1);
    for (const char* text :
         {"QUORVANT V. 1.1", "Datum: 24.03.2000", "Vorovoznummer:   000042 vom: 02.03.2000",
          "Vergleichsmenge: 12", "Seite:", "Preisvergleich", "ohne/mit Werkzeugkosten", "Alpha Stanztechnik",
          "Zweigwerk Nord", "Beta Federn", "Muster in KW 14"})
        EXPECT_THAT(page, HasSubstr(text)) << text;
    auto alpha = page.find("ALPHA");
    ASSERT_NE(alpha, std::string::npos);
    std::string row = page.substr(alpha, page.find('\n', alpha) - alpha);
    EXPECT_THAT(row, HasSubstr("30"));
    EXPECT_THAT(row, HasSubstr("1,030"));
    EXPECT_LT(alpha, page.find("BETA"));
    EXPECT_THAT(page, Not(HasSubstr("ZETA")));
    EXPECT_EQ(host::db::selected(), offerArea);
    EXPECT_EQ(host::db::area().order(), 1);
    EXPECT_EQ(host::db::area().recno(), record);
    EXPECT_FALSE(host::db::area().notificationsSuspended());
}

}  // namespace
}  // namespace vorovoz::testing
