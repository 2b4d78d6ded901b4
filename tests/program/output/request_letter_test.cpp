// The request letter to every supplier of a request's group, printed to PDF and as text.

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "output_fixture.h"
#include "platform/print/printer.h"
#include "platform/sys/program_run.h"
#include "program/output/list_bodies.h"
#include "program/output/output_values.h"
#include "program/output/print_job.h"
#include "program/output/text_output.h"
#include "tests/program/shell/xbase_files.h"

namespace vorovoz::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class RequestLetterTest : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        add("USER", {{{"NAME", "Krause"},
                      {"TELEFON", "0711 4711"},
                      {"TELEFAX", "0711 4712"},
                      {"EMAIL", "krause@corvane.example"}}});
        add("LIEF", {{{"LIEFNAME", "GAMMA"},
                      {"NAME1", "Gamma Gießerei"_cp},
                      {"NAME2", "Werk Süd"_cp},
                      {"STRASSE", "Hüttenweg 3"_cp},
                      {"LKZ", "D"},
                      {"PLZ", "70173"},
                      {"ORT", "Stuttgart"}},
                     {{"LIEFNAME", "ALPHA"},
                      {"NAME1", "Alpha Stanztechnik"},
                      {"STRASSE", "Am Ring 1"},
                      {"LKZ", "A"},
                      {"PLZ", "1010"},
                      {"ORT", "Wien"}},
                     {{"LIEFNAME", "BETA"},
                      {"NAME1", "Beta Federn"},
                      {"STRASSE", "Postweg 9"},
                      {"LKZ", "CH"},
                      {"PLZ", "8001"},
                      {"ORT", "Zürich"_cp}}});
        // Three members, one more whose supplier is gone, and a member of another group.
        add("LIEFGRP2", {{{"CODE", "G1"}, {"LIEFNAME", "GAMMA"}},
                         {{"CODE", "G1"}, {"LIEFNAME", "BETA"}},
                         {{"CODE", "G1"}, {"LIEFNAME", "WEG"}},
                         {{"CODE", "G1"}, {"LIEFNAME", "ALPHA"}},
                         {{"CODE", "G2"}, {"LIEFNAME", "ALPHA"}}});
        add("VOROVOZ", {{{"ANFRNR", "000042"},
                         {"DATUM", date(2000, 3, 1)},
                         {"NAME", "Krause"},
                         {"PROJEKT", "P-17"},
                         {"TERMIN", date(2000, 4, 15)},
                         {"MATNR", "4711-0815"},
                         {"BEN", "Kontaktfeder"},
                         {"ZEICHNUNG", "C"},
                         {"SERIE", "KW 32/2000"},
                         {"MENGE_VGL", 1234567},
                         {"CODE", "G1"},
                         // The last line lacks its line end: it must not be lost.
                         {"BEM", "Erste Zeile\r\n\r\nDritte Zeile ohne Ende"}},
                        {{"ANFRNR", "000043"}, {"NAME", "Niemand"}, {"CODE", "G9"}}});
        requestArea = openTable("VOROVOZ");
        host::db::area().goTop();
    }

    bool print() {
        host::Printer printer("PDF");
        output::PrintRequest request;
        request.choice.className = "AFLISTE";
        request.choice.supplierLetter = true;
        return output::runPrintJob(printer, request);
    }

    int requestArea = 0;
};

TEST_F(RequestLetterTest, EachSupplierOfTheGroupGetsOnePageInTheOrderOfTheirShortNames) {
    ASSERT_TRUE(print()) << (boxes.empty() ? "" : boxes[0]);
    EXPECT_EQ(pdfInfo("Pages"), "3");  // no blank page after the last supplier
    EXPECT_THAT(pdfInfo("Page size"), HasSubstr("(A4)"));
    EXPECT_THAT(pageText(1), HasSubstr("Alpha Stanztechnik"));
    EXPECT_THAT(pageText(2), HasSubstr("Beta Federn"));
    EXPECT_THAT(pageText(3), HasSubstr("Gamma Gießerei"));
    EXPECT_THAT(pageText(3), HasSubstr("Werk Süd"));
    EXPECT_THAT(pageText(), Not(HasSubstr("QUORVANT")));  // the letter has its own letterhead
}

TEST_F(RequestLetterTest, ThePageHoldsTheBilingualTextsAndTheValuesWhereTheyBelong) {
    ASSERT_TRUE(print());
    std::string page = pageText(2);
    for (const char* text : {"Corvane Schalter und Sensoren GmbH",
                             "Firma / Company",
                             "Bearbeiter / Contact:",
                             "Krause",
                             "Durchwahl / Extension:",
                             "0711 4711",
                             "krause@corvane.example",
                             "Datum / Date:",
                             "01.03.2000",
                             "Projekt / Project:",
                             "P-17",
                             "Request for quotation no.:",
                             "000042",
                             "15.04.2000",
                             "GEMÄSS BEILIEGENDER SPEZIFIKATION BZW. ZEICHNUNG",
                             "ACCORDING TO ATTACHED SPECIFICATION / DRAWING",
                             "Kontaktfeder",
                             "4711-0815",
                             "1,234,567",
                             "Maßgebend für die Auftragserteilung",
                             "still fulfils our technical requirement, please let us know.",
                             "Package (proposal):",
                             "CH -8001        Zürich"})
        EXPECT_THAT(page, HasSubstr(text)) << text;
    // The remark: first line, an empty line, and the last line although it has no line end.
    auto first = page.find("Erste Zeile");
    auto third = page.find("Dritte Zeile ohne Ende");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(third, std::string::npos);
    EXPECT_LT(first, third);
    // Label and value share one line of the page.
    auto line = [&](const std::string& label) {
        auto at = page.find(label);
        return page.substr(at, page.find('\n', at) - at);
    };
    EXPECT_THAT(line("Bearbeiter / Contact:"), HasSubstr("Krause"));
    EXPECT_THAT(line("Jahresbedarf / pcs per year:"), HasSubstr("1,234,567"));
    // The request's record is not moved and its area is selected again.
    EXPECT_EQ(host::db::selected(), requestArea);
    EXPECT_EQ(output::fieldText("ANFRNR"), "000042");
    EXPECT_EQ(host::db::area(requestArea + 1).used(), false);
}

// A part name of the field's whole 40 characters stays in its column, left of the right column's
// labels, and whole; a short one keeps the values' size.
TEST_F(RequestLetterTest, APartNameOfFortyCharactersStaysInItsColumnWhole) {
    struct Case {
        const char* name;
        bool full;  // set in the values' own size
    } cases[] = {
        {"PA6 GF30, schwarz, Kontaktfeder Typ 4711", false},
        {"Kontaktfeder", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(std::string(c.name).size() <= 40, true);
        auto& request = host::db::area(requestArea);
        ASSERT_TRUE(request.lockRecord());
        ASSERT_TRUE(request.fieldPut("BEN", host::Value(std::string(c.name))));
        ASSERT_TRUE(request.commit());
        request.unlockAll();
        std::filesystem::remove(pdf());
        ASSERT_TRUE(print());
        std::vector<Word> page;
        for (const Word& w : words())
            if (w.page == 1)
                page.push_back(w);
        auto column =
            std::find_if(page.begin(), page.end(), [](const Word& w) { return w.text == "Teilepreis"; });
        ASSERT_NE(column, page.end());
        // "Bezeichnung / Part name:": its last word ends the label.
        auto label = std::find_if(page.begin(), page.end(), [](const Word& w) { return w.text == "name:"; });
        ASSERT_NE(label, page.end());
        // The words of the part name's line: right of its label, on the label's line.
        std::string shown;
        double height = 0;
        for (const Word& w : page)
            if (w.xMin > label->xMax && std::abs(w.yMax - label->yMax) < 3) {
                shown += (shown.empty() ? "" : " ") + w.text;
                EXPECT_LT(w.xMax, column->xMin) << w.text << " runs into the right column";
                height = std::max(height, w.yMax - w.yMin);
            }
        EXPECT_EQ(shown, c.name);
        auto number =
            std::find_if(page.begin(), page.end(), [](const Word& w) { return w.text == "4711-0815"; });
        ASSERT_NE(number, page.end());
        if (c.full) {
            EXPECT_NEAR(height, number->yMax - number->yMin, 0.5);
        }
    }
}

// The request window keeps a remark to seven lines, which end above the terms ("Maßgebend ...").
// Another program (an import) stores as many as the field holds: the eighth line and those after it
// ran into the terms and the notes below them. Every line is printed once, in its order, above the
// terms and over no other text; seven lines keep their places.
TEST_F(RequestLetterTest, ARemarkOfMoreLinesThanTheWindowKeepsEndsAboveTheTerms) {
    for (int lines : {7, 12}) {
        SCOPED_TRACE(lines);
        std::string remark;
        for (int n = 1; n <= lines; ++n)
            remark += "Zeile" + std::string(n < 10 ? "0" : "") + std::to_string(n) + " der Bemerkung\r\n";
        auto& request = host::db::area(requestArea);
        ASSERT_TRUE(request.lockRecord());
        ASSERT_TRUE(request.fieldPut("BEM", host::Value(remark)));
        ASSERT_TRUE(request.commit());
        request.unlockAll();
        ASSERT_TRUE(print());
        std::vector<Word> page;
        for (const Word& w : words())
            if (w.page == 1)
                page.push_back(w);
        auto terms =
            std::find_if(page.begin(), page.end(), [](const Word& w) { return w.text == "Maßgebend"; });
        ASSERT_NE(terms, page.end());
        double previous = 0;
        for (int n = 1; n <= lines; ++n) {
            const std::string text = "Zeile" + std::string(n < 10 ? "0" : "") + std::to_string(n);
            auto line = std::find_if(page.begin(), page.end(), [&](const Word& w) { return w.text == text; });
            ASSERT_NE(line, page.end()) << text;
            EXPECT_EQ(std::count_if(page.begin(), page.end(), [&](const Word& w) { return w.text == text; }),
                      1);
            EXPECT_GT(line->yMin, previous) << text;
            EXPECT_LT(line->yMax, terms->yMin) << text << " runs into the terms";
            if (lines == 7 && n > 1) {  // a line's step of 5 mm
                EXPECT_NEAR(line->yMin - previous, points(50), 0.5) << text;
            }
            previous = line->yMin;
            for (const Word& w : page) {
                bool sameLine = w.yMin < line->yMax - 1 && line->yMin < w.yMax - 1;
                EXPECT_FALSE(&w != &*line && sameLine && w.xMin < line->xMax && line->xMin < w.xMax)
                    << text << " and " << w.text << " are printed over each other";
            }
        }
    }
}

TEST_F(RequestLetterTest, AGroupWithoutSuppliersPrintsNothingAndSaysSo) {
    host::db::area().skip(1);  // 000043, group G9
    ASSERT_FALSE(print());
    EXPECT_FALSE(std::filesystem::exists(pdf()));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_THAT(boxes[0], HasSubstr("keine Lieferanten zugeordnet"));
    EXPECT_EQ(output::fieldText("ANFRNR"), "000043");
}

// An older LIEF1.NTX put back while no station had the suppliers open: the letter's lookup of the
// suppliers, the first to open the table, finds it unfit and builds it again, as a window of the
// table does, instead of refusing the letter until a window is opened. Printed once, with every
// supplier; the letter tried again needs no build.
TEST_F(RequestLetterTest, ALookupIndexFoundUnfitIsBuiltAndTheLetterPrinted) {
    const std::string lief1 = dir + "/LIEF1.NTX";
    std::ifstream in(lief1, std::ios::binary);
    const std::string older((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    add("LIEF", {{{"LIEFNAME", "DELTA"}, {"NAME1", "Delta Draht"}}});
    std::ofstream(lief1, std::ios::binary | std::ios::trunc) << older;

    ASSERT_TRUE(print()) << (boxes.empty() ? "" : boxes[0]) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(pdfInfo("Pages"), "3");
    for (const char* name : {"Alpha Stanztechnik", "Beta Federn", "Gamma Gießerei"})
        EXPECT_THAT(pageText(), HasSubstr(name));
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_TRUE(errors.empty()) << errors[0];
    EXPECT_FALSE(std::filesystem::exists(dir + "/LIEF.DBF-stale"));

    struct stat built {};
    ASSERT_EQ(::stat(lief1.c_str(), &built), 0);
    ASSERT_TRUE(print());
    struct stat after {};
    ASSERT_EQ(::stat(lief1.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, built.st_ino) << "built once";
    int suppliers = openTable("LIEF");
    EXPECT_EQ(host::db::area(suppliers).checkOrders(), "");
    host::db::close(suppliers);
}

TEST_F(RequestLetterTest, OnLetterPaperTheWholeLetterStaysOnThePage) {
    host::Printer printer("PDF");
    printer.setSettings({host::Paper::letter, host::Orientation::portrait, ""});
    output::PrintRequest request;
    request.choice.className = "AFLISTE";
    request.choice.supplierLetter = true;
    ASSERT_TRUE(output::runPrintJob(printer, request));
    EXPECT_THAT(pdfInfo("Page size"), HasSubstr("612 x 792"));
    EXPECT_THAT(pageText(1), HasSubstr("Package (proposal):"));
    EXPECT_THAT(pageText(1), HasSubstr("still fulfils our technical requirement"));
}

TEST_F(RequestLetterTest, TheTextHasEveryAddressThenOneLetterBody) {
    output::OutputChoice choice;
    choice.className = "AFLISTE";
    choice.supplierLetter = true;
    auto text = output::listText(choice, {});
    ASSERT_TRUE(text);
    auto lines = crlfLines(host::cp850::toUtf8(*text));
    ASSERT_GE(lines.size(), 30u);
    std::vector<std::string> head(lines.begin(), lines.begin() + 18);
    EXPECT_THAT(
        head, ::testing::ElementsAre(
                  "QUORVANT V. 1.1", "", "Datum: 24.03.2000  ", "", "Vorovoz an Lieferanten", "",
                  std::string(85, '_'), "Alpha Stanztechnik            ", std::string(30, ' '),
                  "Am Ring 1                     ", "A  -1010  Wien                ", std::string(85, '_'),
                  "Beta Federn                   ", std::string(30, ' '), "Postweg 9                     ",
                  "CH -8001  Zürich              ", std::string(85, '_'), "Gamma Gießerei                "));
    std::string all = host::cp850::toUtf8(*text);
    EXPECT_THAT(all, HasSubstr(std::string(85, '=') + "\r\nBearbeiter / Contact:  Krause              \r\n"));
    EXPECT_THAT(all, HasSubstr("Jahresbedarf / pcs per year: 1,234,567\r\n"));
    EXPECT_THAT(all, HasSubstr("Bemerkung / Comment:\r\nErste Zeile\r\nDritte Zeile ohne Ende\r\n\r\n"));
    EXPECT_THAT(all,
                HasSubstr("Gewicht pro Stück / Weight per pc:                      _______________\r\n"));
    EXPECT_THAT(all, ::testing::EndsWith(
                         "Verpackung (Vorschlag) / Package (proposal):            _______________\r\n"));
}

// Another program (Perl's XBase, an import) appends the supplier DELTA and its row of G1 without
// their index entries while the supplier and group windows hold the tables. The letter goes to
// DELTA too, in the order of the short names, printed and as text.
TEST_F(RequestLetterTest, ASupplierAnotherProgramAppendedWithoutItsKeysGetsTheLetterToo) {
    openTable("LIEF");
    openTable("LIEFGRP2");
    auto append = [&](const std::string& table, const std::string& record) {
        xbase::appendWithoutKeys(dir + "/" + table, record);
    };
    ASSERT_NO_FATAL_FAILURE(append("LIEF.DBF", "LIEFNAME => 'DELTA', NAME1 => 'Delta Drahtwerk'"));
    ASSERT_NO_FATAL_FAILURE(append("LIEFGRP2.DBF", "CODE => 'G1', LIEFNAME => 'DELTA'"));
    host::db::select(requestArea);
    ASSERT_TRUE(print()) << (boxes.empty() ? "" : boxes[0]);
    EXPECT_EQ(pdfInfo("Pages"), "4");
    EXPECT_THAT(pageText(3), HasSubstr("Delta Drahtwerk"));
    host::db::select(requestArea);
    output::OutputChoice choice;
    choice.className = "AFLISTE";
    choice.supplierLetter = true;
    auto text = output::listText(choice, {});
    ASSERT_TRUE(text);
    const std::string all = host::cp850::toUtf8(*text);
    const std::size_t beta = all.find("Beta Federn"), delta = all.find("Delta Drahtwerk"),
                      gamma = all.find("Gamma Gie");
    EXPECT_NE(delta, std::string::npos);
    EXPECT_LT(beta, delta);
    EXPECT_LT(delta, gamma);
}

TEST_F(RequestLetterTest, TheTextOfAGroupWithoutMembersSaysSo) {
    host::db::area().skip(1);
    output::OutputChoice choice;
    choice.className = "AFLISTE";
    choice.supplierLetter = true;
    auto text = output::listText(choice, {});
    ASSERT_TRUE(text);
    EXPECT_THAT(*text, HasSubstr("Vorovoz an Lieferanten\r\n\r\n" + std::string(85, '_') +
                                 "\r\nkeine Lieferanten zugeordnet\r\n" + std::string(85, '=') + "\r\n"));
}

}  // namespace
}  // namespace vorovoz::testing
