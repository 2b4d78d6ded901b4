// The price comparison by request and by material number, printed and as text.

#include <algorithm>
#include <iterator>
#include <sstream>

#include "output_fixture.h"
#include "platform/core/text.h"
#include "platform/sys/program_run.h"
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

// Another program (Perl's XBase) appends offers without their index entries while the offer window
// has the table open, as an import from another tool does: the indexes the comparison walks lack
// them. Compared along the index alone, the imported offers, the cheapest among them, would be left
// out without a word: each offer of the key is compared, in the order of the short names, and an
// imported offer of another key is not.
TEST_F(PriceComparisonTest, OffersAnotherProgramAppendedWithoutTheirKeysAreCompared) {
    host::ProgramResult imported = host::runProgram(
        {"perl", "-MXBase", "-e",
         "my $t = XBase->new($ARGV[0]) or die XBase->errstr;"
         "for (['000042', '4711', 'CARO', 0.5], ['000042', '4711', 'AAAA', 3], ['000077', '9999', 'OMEGA', 1]) {"
         "  $t->set_record_hash($t->last_record + 1, ANFRNR => $_->[0], MATNR => $_->[1], LIEFNAME => $_->[2],"
         "    PREIS => $_->[3], MENGE_VGL => 12) or die $t->errstr; }"
         "$t->close;",
         dir + "/ANGEBOT.DBF"});
    ASSERT_EQ(imported.exitCode, 0) << imported.errors;
    struct Case {
        const char* name;
        bool byRequest;
        std::vector<std::string> suppliers;
    } cases[] = {
        {"by request", true, {"AAAA", "ALPHA", "BETA", "CARO"}},
        {"by material", false, {"AAAA", "ALPHA", "BETA", "CARO", "DELTA", "GAMMA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::db::select(offerArea);
        host::db::area().setOrder(1);
        ASSERT_TRUE(host::db::area().goTo(record));
        output::OutputChoice choice = byRequest(host::Value("12"));
        choice.byRequest = c.byRequest;
        choice.byMaterial = !c.byRequest;
        auto text = output::listText(choice, {});
        ASSERT_TRUE(text);
        std::vector<std::string> suppliers;
        for (const auto& line : crlfLines(*text))
            for (const char* name : {"AAAA ", "ALPHA", "BETA ", "CARO ", "DELTA", "GAMMA", "OMEGA", "ZETA "})
                if (line.starts_with(name))
                    suppliers.push_back(host::text::trimRight(name));
        EXPECT_EQ(suppliers, c.suppliers) << *text;
        EXPECT_EQ(host::db::area().recno(), record) << "the window's record";
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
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
    // The two costs follow the offer's date as words of their own: 250.00 × 12 / 100 = 30 without
    // the tool cost, 1,030 with it ("30 Tage" further on holds a 30 too).
    std::istringstream cells(row);
    std::vector<std::string> tokens{std::istream_iterator<std::string>(cells), {}};
    auto dated = std::find(tokens.begin(), tokens.end(), "02.03.2000");
    ASSERT_LT(std::distance(dated, tokens.end()), std::ptrdiff_t(tokens.size())) << row;
    ASSERT_GE(std::distance(dated, tokens.end()), 3) << row;
    EXPECT_EQ(dated[1], "30") << row;
    EXPECT_EQ(dated[2], "1,030") << row;
    EXPECT_LT(alpha, page.find("BETA"));
    EXPECT_THAT(page, Not(HasSubstr("ZETA")));
    EXPECT_EQ(host::db::selected(), offerArea);
    EXPECT_EQ(host::db::area().order(), 1);
    EXPECT_EQ(host::db::area().recno(), record);
    EXPECT_FALSE(host::db::area().notificationsSuspended());
}

// An offer's block (its row and the supplier's two name lines) is never split across pages, and none
// of its lines falls below the printable area: the page break asks for the room of the whole block.
// An offer whose supplier is unknown has no name lines, which puts a later block's start just
// above the bottom limit, where only the room test finds that the names would not fit.
TEST_F(PriceComparisonTest, AnOffersBlockStaysWholeOnThePrintableArea) {
    std::vector<Fields> offers{
        {{"ANFRNR", "000055"}, {"MATNR", "5555"}, {"LIEFNAME", "AAUNBEKANN"}, {"PREIS", 1}}};
    std::vector<Fields> suppliers;
    for (int n = 10; n < 26; ++n) {
        std::string name = "S" + std::to_string(n);
        offers.push_back({{"ANFRNR", "000055"}, {"MATNR", "5555"}, {"LIEFNAME", name}, {"PREIS", n}});
        suppliers.push_back({{"LIEFNAME", name}, {"NAME1", name + "-eins"}, {"NAME2", name + "-zwei"}});
    }
    add("ANGEBOT", offers);
    add("LIEF", suppliers);
    host::db::area().setOrder(2);
    ASSERT_TRUE(host::db::area().seek(host::Value("000055")));
    host::Printer printer("PDF");
    output::PrintRequest request;
    request.choice = byRequest(host::Value("1"));
    ASSERT_TRUE(output::runPrintJob(printer, request)) << (boxes.empty() ? "" : boxes[0]);
    ASSERT_EQ(pdfInfo("Pages"), "2");

    const std::array<int, 6> paper = host::paperSize(host::Paper::a4, host::Orientation::portrait);
    const double pageHeight = points(paper[1]), printableBottom = pageHeight - points(paper[3]);
    auto found = words();
    auto find = [&](const std::string& text) -> const Word* {
        for (const Word& w : found)
            if (w.text == text)
                return &w;
        return nullptr;
    };
    for (const Word& w : found)  // a descender may reach a little below the lowest base line
        EXPECT_LE(w.yMax, printableBottom + 2.5) << w.text << " on page " << w.page;
    int secondPage = 0;
    for (int n = 10; n < 26; ++n) {
        std::string name = "S" + std::to_string(n);
        SCOPED_TRACE(name);
        const Word* row = find(name);
        const Word* first = find(name + "-eins");
        const Word* second = find(name + "-zwei");
        ASSERT_TRUE(row && first && second);
        EXPECT_EQ(first->page, row->page);
        EXPECT_EQ(second->page, row->page);
        EXPECT_GT(first->yMin, row->yMin);
        EXPECT_GT(second->yMin, first->yMin);
        secondPage += row->page == 2;
    }
    EXPECT_GT(secondPage, 0);
}

}  // namespace
}  // namespace vorovoz::testing
