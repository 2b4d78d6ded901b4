// The outputs read back with the data a buying department has: fields full to their width, empty
// fields, umlauts and "ß" in tables of other code pages, remarks of long words, lists over many
// pages, groups of many suppliers and offers at the largest and smallest prices. Printed to PDF and
// read back with pdftotext, and as text: every value whole, once, in its place.

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>

#include "output_fixture.h"
#include "platform/core/text.h"
#include "program/output/output_values.h"
#include "program/output/print_job.h"
#include "program/output/text_output.h"
#include "tests/program/shell/xbase_files.h"

namespace vorovoz::testing {
namespace {

using ::testing::HasSubstr;

class UnusualDataTest : public OutputTest {
protected:
    bool printLetter() {
        host::Printer printer("PDF");
        output::PrintRequest request;
        request.choice.className = "AFLISTE";
        request.choice.supplierLetter = true;
        return output::runPrintJob(printer, request);
    }
    bool printList(const output::OutputChoice& choice) {
        host::Printer printer("PDF");
        output::PrintRequest request;
        request.choice = choice;
        return output::runPrintJob(printer, request);
    }
    bool printSheet(const std::string& className, const std::string& title) {
        host::Printer printer("PDF");
        output::PrintRequest request;
        request.list = false;
        request.choice.className = className;
        request.choice.title = title;
        return output::runPrintJob(printer, request);
    }
    std::string text(const output::OutputChoice& choice) {
        auto t = output::listText(choice, {});
        EXPECT_TRUE(t);
        return host::cp850::toUtf8(t.value_or(""));
    }
    static output::OutputChoice letterChoice() {
        output::OutputChoice c;
        c.className = "AFLISTE";
        c.supplierLetter = true;
        return c;
    }
    // The words of a page in reading order: top to bottom, left to right on a line.
    std::vector<Word> pageWords(int page) {
        std::vector<Word> out;
        for (const Word& w : words())
            if (w.page == page)
                out.push_back(w);
        return out;
    }
    const Word* find(const std::vector<Word>& found, const std::string& text) {
        auto at = std::find_if(found.begin(), found.end(), [&](const Word& w) { return w.text == text; });
        return at == found.end() ? nullptr : &*at;
    }
    // Pairs of words of one page printed over each other.
    static std::vector<std::string> overprinted(const std::vector<Word>& found) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < found.size(); ++i)
            for (std::size_t j = i + 1; j < found.size(); ++j) {
                const Word &u = found[i], &v = found[j];
                bool sameLine = u.page == v.page && u.yMin < v.yMax - 1 && v.yMin < u.yMax - 1;
                if (sameLine && u.xMin < v.xMax - 0.3 && v.xMin < u.xMax - 0.3)
                    out.push_back(u.text + " | " + v.text);
            }
        return out;
    }
    const std::array<int, 6> paper = host::paperSize(host::Paper::a4, host::Orientation::portrait);
};

// A remark of 294 characters another program stored without a line end, one word or words with
// blanks: set smaller until it fitted on one line, it came out 1.6 points high on the letter and
// 2.6 on the request sheet, whole to pdftotext but not to be read. It is printed in lines the
// remark's room holds, in a size to be read, every character once and in its order, in its room.
TEST_F(UnusualDataTest, ARemarkOfLongWordsIsPrintedWholeInASizeToBeRead) {
    add("LIEF", {{{"LIEFNAME", "ALPHA"}, {"NAME1", "Alpha Stanztechnik"}}});
    add("LIEFGRP2", {{{"CODE", "G1"}, {"LIEFNAME", "ALPHA"}}});
    std::string oneWord, words;
    for (int i = 0; oneWord.size() < 294; ++i)
        oneWord += "Wort" + std::to_string(i % 10) + (i % 7 == 6 ? "Maß"_cp : "");
    oneWord.resize(294);
    for (int i = 0; words.size() < 294; ++i)
        words += "Bemerkungswort" + std::to_string(i) + " ";
    words.resize(294);
    struct Remark {
        const char* what;
        std::string remark;
    };
    const Remark remarks[] = {
        {"one word", oneWord},
        {"words", words},
        {"a long word among lines", "Erste Zeile\r\n" + oneWord.substr(0, 200) + "\r\nLetzte Zeile\r\n"}};
    add("VOROVOZ", {{{"ANFRNR", "000001"}, {"CODE", "G1"}}});
    const int area = openTable("VOROVOZ");
    for (const Remark& r : remarks) {
        SCOPED_TRACE(r.what);
        auto& a = host::db::area(area);
        ASSERT_TRUE(a.goTop() && a.lockRecord() && a.fieldPut("BEM", host::Value(r.remark)) && a.commit());
        a.unlockAll();
        std::string wanted;
        for (char c : host::cp850::toUtf8(r.remark))
            if (c != ' ' && c != '\r' && c != '\n')
                wanted += c;
        for (bool letter : {true, false}) {
            SCOPED_TRACE(letter ? "letter" : "sheet");
            std::filesystem::remove(pdf());
            ASSERT_TRUE(letter ? printLetter() : printSheet("VOROVOZ", "Vorovozn"));
            const std::vector<Word> page = pageWords(1);
            const Word* label = find(page, letter ? "Comment:" : "Bemerkung:");
            const Word* below = letter ? find(page, "Maßgebend") : nullptr;
            ASSERT_TRUE(label && (below || !letter));
            // The remark's room: the left column of the letter up to its right column, the sheet's
            // value column up to the printable edge.
            const double left = letter ? points(paper[2] + 70) : points(550);
            const double right = letter ? points(paper[2] + 70 + 900) : points(paper[4]);
            std::string shown;
            double smallest = 1e9;
            for (const Word& w : page)
                // The sheet's first remark line stands on the label's line, the letter's below it.
                if (w.yMin > label->yMin + (letter ? 1 : -1) && (!below || w.yMax < below->yMin) &&
                    w.xMin >= left - 0.5 && w.xMin < right) {
                    shown += w.text;
                    smallest = std::min(smallest, w.yMax - w.yMin);
                    EXPECT_LE(w.xMax, right + 0.01) << w.text << " runs out of the remark's room";
                    EXPECT_LE(w.yMax, points(paper[1] - paper[3])) << w.text << " below the printable area";
                }
            EXPECT_EQ(shown, wanted);
            // Words with blanks between them are broken at a blank, each word whole on its line.
            if (r.remark == words) {
                for (int i = 0; i < 15; ++i)
                    EXPECT_TRUE(find(page, "Bemerkungswort" + std::to_string(i))) << i;
            }
            // Readable: at least seven tenths of the values' own size (10 points on the letter,
            // 12 on the sheet; pdftotext gives a word's height as about its size).
            EXPECT_GE(smallest, 0.7 * (letter ? 10 : 12)) << "the remark is printed too small to be read";
            EXPECT_THAT(overprinted(page), ::testing::IsEmpty());
        }
    }
}

// A remark another program (a tool of another system, an import) stored with line feeds alone as
// its line ends: the line feeds were taken out and the lines printed as one, the last word of each
// glued to the first of the next ("ZeileZweite"), on the letter, the request sheet and in the
// letter's text alike. Each line stands on a line of its own, whole, as with the window's CR LF.
TEST_F(UnusualDataTest, ARemarkWithLineFeedsAloneKeepsItsLines) {
    add("LIEF", {{{"LIEFNAME", "ALPHA"}, {"NAME1", "Alpha Stanztechnik"}}});
    add("LIEFGRP2", {{{"CODE", "G1"}, {"LIEFNAME", "ALPHA"}}});
    const std::vector<std::string> lines = {"Erste Zeile", "Zweite Zeile", "Dritte Zeile"};
    struct Case {
        const char* what;
        std::string remark;
    } cases[] = {
        {"line feeds alone", "Erste Zeile\nZweite Zeile\nDritte Zeile\n"},
        {"line feeds alone, the last without", "Erste Zeile\nZweite Zeile\nDritte Zeile"},
        {"CR LF", "Erste Zeile\r\nZweite Zeile\r\nDritte Zeile\r\n"},
        {"both", "Erste Zeile\r\nZweite Zeile\nDritte Zeile\r\n"},
    };
    add("VOROVOZ", {{{"ANFRNR", "000001"}, {"CODE", "G1"}}});
    const int area = openTable("VOROVOZ");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& a = host::db::area(area);
        ASSERT_TRUE(a.goTop() && a.lockRecord() && a.fieldPut("BEM", host::Value(c.remark)) && a.commit());
        a.unlockAll();
        for (bool letter : {true, false}) {
            SCOPED_TRACE(letter ? "letter" : "sheet");
            std::filesystem::remove(pdf());
            ASSERT_TRUE(letter ? printLetter() : printSheet("VOROVOZ", "Vorovozn"));
            const std::string page = pageText(1);
            std::size_t previous = 0;
            for (const std::string& line : lines) {
                const std::size_t at = page.find(line);
                ASSERT_NE(at, std::string::npos) << line << "\n" << page;
                EXPECT_GT(at, previous) << line;
                // Alone on its line of the remark's room: what follows it on the page's line is
                // blanks, or the right column of the letter after them.
                const std::string rest =
                    page.substr(at + line.size(), page.find('\n', at) - at - line.size());
                EXPECT_TRUE(rest.empty() || rest.starts_with("  ")) << line << rest;
                previous = at;
            }
        }
        host::db::select(area);
        const std::string all = text(letterChoice());
        EXPECT_THAT(all,
                    HasSubstr("Bemerkung / Comment:\r\nErste Zeile\r\nZweite Zeile\r\nDritte Zeile\r\n\r\n"));
    }
}

// A request whose every field is full, with umlauts and "ß", dated at the year's turn, to a group
// of twelve suppliers whose fields are full too, some short names with umlauts: one page per
// supplier in the order the text lists their addresses, each value once on its page, none printed
// over another or past the printable area, and the text holding the same values.
TEST_F(UnusualDataTest, ALetterOfFullFieldsToManySuppliersHasEveryValueOnceInItsPlace) {
    add("USER", {{{"NAME", "Großmann-Schäfer Jöß"_cp},
                  {"TELEFON", "+49 (0)7721 850-1234"},
                  {"TELEFAX", "+49 (0)7721 850-9999"},
                  {"EMAIL", "hans-jürgen.großmann@corvane.d"_cp}}});
    const std::vector<std::string> shortNames = {"ÖLWERK", "OLIVA",    "ÄRGERLICH", "ARGUS",
                                                 "STRAßE", "STRASSER", "ÜBERALL",   "ZANDER",
                                                 "Z1",     "Z2",       "Z3",        "Z4"};
    std::vector<Fields> suppliers, members;
    for (std::size_t i = 0; i < shortNames.size(); ++i) {
        const std::string n = std::to_string(10 + i);
        suppliers.push_back({{"LIEFNAME", host::cp850::fromUtf8(shortNames[i])},
                             {"NAME1", "Müller & Söhne Präzisionst. " + n},
                             {"NAME2", "Geschäftsbereich Großserie " + n + "ß"},
                             {"STRASSE", "Hauptstraße 123-125 Gebäude " + n},
                             {"LKZ", "CHE"},
                             {"PLZ", "9" + n + "99"},
                             {"ORT", "Schaffhausen-Süd " + n + "ß"}});
        for (auto& [field, value] : suppliers.back())
            if (field != "LIEFNAME")
                value = host::Value(host::cp850::fromUtf8(value.text()));
        members.push_back({{"CODE", "ÄÖÜß"_cp}, {"LIEFNAME", host::cp850::fromUtf8(shortNames[i])}});
    }
    add("LIEF", suppliers);
    add("LIEFGRP2", members);
    add("VOROVOZ", {{{"ANFRNR", "999999"},
                     {"DATUM", date(1999, 12, 31)},
                     {"NAME", "Großmann-Schäfer Jöß"_cp},
                     {"PROJEKT", "Straße-ÄÖÜ"_cp},
                     {"TERMIN", date(2000, 1, 1)},
                     {"MATNR", "ÄÖÜ-123456"_cp},
                     {"BEN", "Gehäusedeckel Größe XL für Außeneinsätze"_cp},
                     {"ZEICHNUNG", "Änd. ß 7/8"_cp},
                     {"SERIE", "KW 01/2000"},
                     {"MENGE_VGL", 9999999999.0},
                     {"CODE", "ÄÖÜß"_cp},
                     {"BEM", "Maßtoleranzen beachten\r\nGrößere Stückzahl möglich\r\n"_cp}}});
    openTable("VOROVOZ");
    ASSERT_TRUE(printLetter());
    ASSERT_EQ(pdfInfo("Pages"), std::to_string(shortNames.size()));
    const std::string all = text(letterChoice());
    // The text's order of the addresses is the pages' order.
    std::vector<std::string> inText;
    for (const std::string& line : crlfLines(all))
        if (line.starts_with("Müller & Söhne"))
            inText.push_back(host::text::trimRight(line));
    ASSERT_EQ(inText.size(), shortNames.size());
    const std::vector<std::string> values = {"Großmann-Schäfer",
                                             "Jöß",

                                             "850-1234",
                                             "850-9999",
                                             "hans-jürgen.großmann@corvane.d",
                                             "31.12.1999",
                                             "Straße-ÄÖÜ",
                                             "999999",
                                             "01.01.2000",
                                             "ÄÖÜ-123456",
                                             "Gehäusedeckel",
                                             "Außeneinsätze",
                                             "Änd.",
                                             "7/8",
                                             "KW",
                                             "01/2000",
                                             "9,999,999,999",
                                             "Maßtoleranzen",
                                             "beachten",
                                             "Größere",
                                             "möglich"};
    const std::vector<Word> found = words();
    for (int p = 1; p <= int(shortNames.size()); ++p) {
        SCOPED_TRACE(p);
        std::vector<Word> page;
        for (const Word& w : found)
            if (w.page == p)
                page.push_back(w);
        const std::string n = inText[p - 1].substr(inText[p - 1].rfind(' ') + 1);
        for (const std::string& v :
             std::vector<std::string>{"Präzisionst.", n, "Großserie", n + "ß", "Hauptstraße", "Gebäude",
                                      "CHE-9" + n + "99", "Schaffhausen-Süd"})
            EXPECT_GE(std::count_if(page.begin(), page.end(), [&](const Word& w) { return w.text == v; }), 1)
                << v;
        for (const std::string& v : values)
            EXPECT_EQ(std::count_if(page.begin(), page.end(), [&](const Word& w) { return w.text == v; }), 1)
                << v;
        EXPECT_THAT(overprinted(page), ::testing::IsEmpty());
        for (const Word& w : page) {
            EXPECT_LE(w.xMax, points(paper[4]) + 0.01) << w.text;
            EXPECT_GE(w.xMin, points(paper[2]) - 0.01) << w.text;
        }
        EXPECT_THAT(pageText(p), HasSubstr(inText[p - 1]));
    }
    for (const char* line :
         {"Bearbeiter / Contact:  Großmann-Schäfer Jöß\r\n",
          "Durchwahl / Extension: +49 (0)7721 850-1234\r\n",
          "eMail:                 hans-jürgen.großmann@corvane.d\r\n",
          "Datum / Date:          31.12.1999\r\n", "Projekt / Project:     Straße-ÄÖÜ\r\n",
          "Zieltermin Angebot / Target date for quote: 01.01.2000\r\n",
          "Bezeichnung / Part name:     Gehäusedeckel Größe XL für Außeneinsätze\r\n",
          "Jahresbedarf / pcs per year: 9,999,999,999\r\n",
          "Bemerkung / Comment:\r\nMaßtoleranzen beachten\r\nGrößere Stückzahl möglich\r\n"})
        EXPECT_THAT(all, HasSubstr(line));
}

// Lists of more rows than three pages hold, the rows' fields full, with umlauts: every row printed
// once, in the order of the text, none lost or doubled at a page break nor below the printable
// area; each page numbered and headed with the column heading; the text with the same rows.
TEST_F(UnusualDataTest, AListOverSeveralPagesHasEveryRowOnceUnderItsHeading) {
    constexpr int kRows = 130;
    std::vector<Fields> users, suppliers, requests, offers, members;
    auto key = [](int i) { return std::to_string(100000 + i); };
    for (int i = 0; i < kRows; ++i) {
        users.push_back(
            {{"NAME", "Jöß Größe-" + key(i)}, {"ANREDE", "Frau"}, {"EMAIL", std::string(24, 'e') + key(i)}});
        suppliers.push_back({{"LIEFNAME", "L" + key(i)},
                             {"NAME1", "Müller Söhne " + key(i)},
                             {"NAME2", "Straßenbau " + key(i)},
                             {"LKZ", "D"},
                             {"PLZ", "78044"},
                             {"ORT", "Villingen-Schwenning"}});
        members.push_back({{"CODE", "G1"}, {"LIEFNAME", "L" + key(i)}});
        requests.push_back({{"ANFRNR", key(i)},
                            {"DATUM", date(1999, 12, 31)},
                            {"NAME", "Jöß Größe-" + key(i)},
                            {"TERMIN", date(2000, 1, 1)},
                            {"MENGE_VGL", 9999999999.0},
                            {"CODE", "ÄÖÜß"}});
        offers.push_back({{"MATNR", "M" + key(i)},
                          {"ANFRNR", key(i)},
                          {"LIEFNAME", "L" + key(i)},
                          {"PREIS", i % 2 ? 999999.99 : 0.0},
                          {"WKZKOST", i % 2 ? 0.0 : 9999999.99},
                          {"MENGE", 9999999999.0}});
    }
    for (auto* records : {&users, &suppliers, &requests, &offers})
        for (Fields& record : *records)
            for (auto& [field, value] : record)
                if (value.isText())
                    value = host::Value(host::cp850::fromUtf8(value.text()));
    add("USER", users);
    add("LIEF", suppliers);
    add("VOROVOZ", requests);
    add("ANGEBOT", offers);
    add("LIEFGRP1", {{{"CODE", "G1"}, {"BEN1", "Gruppe eins"}}});
    add("LIEFGRP2", members);
    const int memberArea = openTable("LIEFGRP2");
    const int supplierArea = openTable("LIEF");
    struct Case {
        const char* list;
        const char* table;
        const char* heading;  // its first word
        std::string prefix;   // of each row's key, as the row begins with it
    } cases[] = {
        {"USLISTE", "USER", "Anrede", "Frau   Jöß Größe-"},
        {"LILISTE", "LIEF", "Kurzname", "L"},
        {"AFLISTE", "VOROVOZ", "Vorovoz", ""},
        {"AGLISTE", "ANGEBOT", "MaterialNr.", "M"},
        {"LGLISTE", "LIEFGRP1", "Kurzname", "L"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        const int area = c.table == std::string("LIEF") ? supplierArea : openTable(c.table);
        output::OutputChoice choice;
        choice.className = c.list;
        choice.withMembers = true;
        choice.memberArea = memberArea;
        choice.supplierArea = supplierArea;
        host::db::select(area);
        ASSERT_TRUE(printList(choice));
        const int pages = std::stoi(pdfInfo("Pages"));
        EXPECT_GE(pages, 3);
        host::db::select(area);
        const std::vector<std::string> lines = crlfLines(text(choice));
        std::vector<std::string> inText;
        for (const std::string& line : lines)
            if (line.starts_with(c.prefix + "1") && line.size() > c.prefix.size() + 6)
                inText.push_back(line.substr(c.prefix.size(), 6));
        ASSERT_EQ(inText.size(), std::size_t(kRows));
        std::vector<std::string> printed;
        for (int p = 1; p <= pages; ++p) {
            SCOPED_TRACE(p);
            const std::string page = pageText(p);
            EXPECT_THAT(page, ::testing::ContainsRegex("Seite: +" + std::to_string(p) + "\n"));
            EXPECT_NE(page.find(c.heading), std::string::npos);
            std::istringstream in(page);
            for (std::string line; std::getline(in, line);) {
                line = line.substr(std::min(line.find_first_not_of(' '), line.size()));
                if (line.starts_with(c.prefix + "1") && line.size() > c.prefix.size() + 6)
                    printed.push_back(line.substr(c.prefix.size(), 6));
            }
        }
        EXPECT_EQ(printed, inText);
        for (const Word& w : words())
            // The lowest base line on the printable area's edge, a descender a little below it.
            EXPECT_LE(w.yMax, points(paper[1] - paper[3]) + 3.5) << w.text << " below the printable area";
    }
}

// Tables another tool keeps in code page 437 or 1252, where "ü" and "ß" are other bytes than in
// 850: the letter, its text and the supplier list show the umlauts as the tool wrote them.
TEST_F(UnusualDataTest, TablesInCodePages437And1252PrintTheirUmlauts) {
    struct Case {
        char userMark, supplierMark, memberMark, requestMark;  // 1: code page 437, 3: 1252
        std::string storedName;                                // NAME1 as the supplier table holds it
    } cases[] = {
        {'\x01', '\x03', '\x01', '\x03',
         "\xC4pfel & S\xF6hne Stra\xDF"
         "enbau"},
        {'\x03', '\x01', '\x03', '\x01',
         "\x8E"
         "pfel & S\x94hne Stra\xE1"
         "enbau"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.supplierMark));
        host::db::closeAll();
        for (const char* table : {"USER", "LIEF", "LIEFGRP2", "VOROVOZ"})
            std::filesystem::remove(dir + "/" + table + ".DBF");
        CHECKINDEX();
        host::db::closeAll();
        for (auto [file, mark] : {std::pair{"USER.DBF", c.userMark},
                                  {"LIEF.DBF", c.supplierMark},
                                  {"LIEFGRP2.DBF", c.memberMark},
                                  {"VOROVOZ.DBF", c.requestMark}}) {
            std::fstream f(dir + "/" + file, std::ios::binary | std::ios::in | std::ios::out);
            f.seekp(29);
            f.put(mark);
        }
        add("USER", {{{"NAME", "Weiß Jürgen"_cp}, {"TELEFON", "Österreich 1"_cp}}});
        add("LIEF", {{{"LIEFNAME", "ÄPFEL"_cp},
                      {"NAME1", "Äpfel & Söhne Straßenbau"_cp},
                      {"STRASSE", "Große Straße 5"_cp},
                      {"ORT", "Düsseldorf"_cp}}});
        add("LIEFGRP2", {{{"CODE", "GÜ"_cp}, {"LIEFNAME", "ÄPFEL"_cp}}});
        add("VOROVOZ", {{{"ANFRNR", "000001"},
                         {"CODE", "GÜ"_cp},
                         {"NAME", "Weiß Jürgen"_cp},
                         {"BEN", "Füße"_cp},
                         {"BEM", "Maße größer\r\n"_cp}}});
        // The tool's own bytes on disk.
        ASSERT_EQ(xbase::records(dir + "/LIEF.DBF", {"NAME1"}), std::vector<std::string>{c.storedName});
        const int request = openTable("VOROVOZ");
        ASSERT_TRUE(printLetter()) << (boxes.empty() ? "" : boxes[0]);
        const std::string page = pageText(1);
        host::db::select(request);
        const std::string all = text(letterChoice());
        for (const char* value : {"Äpfel & Söhne Straßenbau", "Große Straße 5", "Düsseldorf", "Weiß Jürgen",
                                  "Österreich 1", "Füße", "Maße größer"}) {
            EXPECT_THAT(page, HasSubstr(value));
            EXPECT_THAT(all, HasSubstr(value));
        }
        host::db::closeAll();
        openTable("LIEF");
        output::OutputChoice list;
        list.className = "LILISTE";
        ASSERT_TRUE(printList(list));
        EXPECT_THAT(pageText(1), ::testing::ContainsRegex("ÄPFEL +Äpfel & Söhne Straßenbau"));
        EXPECT_THAT(text(list), HasSubstr("ÄPFEL      Äpfel & Söhne Straßenbau       Große Straße 5"));
        host::db::closeAll();
    }
}

// Forty offers for one request at the largest prices and tool costs the fields hold and at 0.00,
// over several pages: each offer's row once, whole, with its supplier's two names on its page and
// its costs; the text with the same rows in the same order.
TEST_F(UnusualDataTest, AComparisonOfManyOffersAtTheLargestAndSmallestPrices) {
    std::vector<Fields> offers, suppliers;
    for (int n = 0; n < 40; ++n) {
        const std::string name = "LIEF" + std::to_string(100000 + n);
        offers.push_back({{"ANFRNR", "000042"},
                          {"MATNR", "4711"},
                          {"BEN", "Gehäusedeckel Größe XL für Außeneinsätze"_cp},
                          {"LIEFNAME", name},
                          {"PREIS", n % 2 ? 999999.99 : 0.0},
                          {"WKZKOST", n % 4 < 2 ? 9999999.99 : 0.0},
                          {"MENGE", 9999999999.0},
                          {"WKZFACH", 999},
                          {"DATUM", date(1999, 12, 31)},
                          {"TERMIN", date(2000, 1, 1)},
                          {"BEDLIEF", "frei Haus!"},
                          {"BEDZAHL", "30 T. Maß"_cp},
                          {"BEM", "Bemerkung für das Angebot "_cp + std::to_string(1000 + n) + " Größe"_cp}});
        suppliers.push_back({{"LIEFNAME", name},
                             {"NAME1", "Müller & Söhne Präzisionst "_cp + std::to_string(n + 500)},
                             {"NAME2", "Geschäftsbereich Großserie "_cp + std::to_string(n + 500)}});
    }
    add("ANGEBOT", offers);
    add("LIEF", suppliers);
    openTable("ANGEBOT");
    host::db::area().goTop();
    output::OutputChoice choice;
    choice.className = "AGLISTE";
    choice.byRequest = true;
    choice.quantity = host::Value("100");
    ASSERT_TRUE(printList(choice));
    const int pages = std::stoi(pdfInfo("Pages"));
    EXPECT_GE(pages, 3);
    const std::vector<Word> found = words();
    const std::string all = text(choice);
    const std::vector<std::string> lines = crlfLines(all);
    for (int n = 0; n < 40; ++n) {
        const std::string name = "LIEF" + std::to_string(100000 + n);
        SCOPED_TRACE(name);
        auto is = [&](const std::string& t) { return [&t](const Word& w) { return w.text == t; }; };
        ASSERT_EQ(std::count_if(found.begin(), found.end(), is(name)), 1);
        const Word& row = *std::find_if(found.begin(), found.end(), is(name));
        const std::string number = std::to_string(n + 500), remark = std::to_string(1000 + n);
        for (const std::string& part : {number, remark}) {
            auto at = std::find_if(found.begin(), found.end(), is(part));
            ASSERT_NE(at, found.end()) << part;
            EXPECT_EQ(at->page, row.page) << part;
        }
        // 999,999.99 per 100 for 100 pieces: 999,999.99, shown whole as 1,000,000; with the tool
        // cost 10,999,999.98 as 11,000,000.
        const std::string price = n % 2 ? "999,999.99" : "0.00", tool = n % 4 < 2 ? "9,999,999.99" : "0.00";
        const std::string costs = n % 2
                                      ? (n % 4 < 2 ? "   1,000,000  11,000,000" : "   1,000,000   1,000,000")
                                      : (n % 4 < 2 ? "           0  10,000,000" : "           0           0");
        auto line = std::find_if(lines.begin(), lines.end(),
                                 [&](const std::string& l) { return l.starts_with(name); });
        ASSERT_NE(line, lines.end());
        EXPECT_EQ(*line, name + std::string(21, ' ') +
                             output::pictured(n % 2 ? 999999.99 : 0, output::kPricePicture) + " " +
                             output::pictured(n % 4 < 2 ? 9999999.99 : 0, output::kToolCostPicture) +
                             "  999 fach 9,999,999,999 31.12.1999" + costs +
                             " frei Haus!  30 T. Maß   Bemerkung für das Angebot " + remark + " Größe    ");
        EXPECT_EQ(line[1], "Müller & Söhne Präzisionst " + number);
        EXPECT_EQ(line[2], "Geschäftsbereich Großserie " + number);
        const std::string page = pageText(row.page);
        for (const std::string& value : {price, tool, std::string("9,999,999,999")})
            EXPECT_THAT(page, HasSubstr(value));
    }
    EXPECT_THAT(overprinted(found), ::testing::IsEmpty());
}

// The printer setup offers a sheet turned across ("Querformat"), which suits the wide lists. The
// letter and the record sheets are forms laid out on an upright sheet: across, the letter's lines
// were pushed together until they ran into each other, and the offer sheet's comparison costs fell
// below the printable area and off the page. They are printed upright, whole, nothing over
// another; a list keeps the sheet across, and the printer keeps the setup's choice.
TEST_F(UnusualDataTest, TheLetterAndTheSheetsStandUprightWhenTheSetupTurnsTheSheetAcross) {
    add("LIEF", {{{"LIEFNAME", "ALPHA"}, {"NAME1", "Alpha Stanztechnik"}, {"NAME2", "Werk Süd"_cp}}});
    add("LIEFGRP2", {{{"CODE", "G1"}, {"LIEFNAME", "ALPHA"}}});
    add("LIEFGRP1", {{{"CODE", "G1"}, {"BEN1", "Federn"}}});
    add("USER", {{{"NAME", "Krause"}, {"EMAIL", "krause@corvane.example"}}});
    add("VOROVOZ", {{{"ANFRNR", "000001"},
                     {"CODE", "G1"},
                     {"NAME", "Krause"},
                     {"BEM", "Zeile eins\r\nZeile zwei\r\n"}}});
    add("ANGEBOT", {{{"MATNR", "4711"},
                     {"LIEFNAME", "ALPHA"},
                     {"PREIS", 12.5},
                     {"MENGE_VGL", 1000},
                     {"WKZKOST", 300},
                     {"BEM", "Lieferung in Kisten"}}});
    struct Case {
        const char* what;
        const char* table;
        bool upright;
        std::vector<std::string> shown;  // words the page must show
    } cases[] = {
        {"AFLISTE", "VOROVOZ", true, {"Alpha", "Krause", "000001", "Zeile", "eins", "zwei", "(proposal):"}},
        {"VOROVOZ", "VOROVOZ", true, {"000001", "Federn", "Zeile", "eins", "zwei"}},
        {"ANGEBOT", "ANGEBOT", true, {"Alpha", "Werk", "Kisten", "inklusive", "125", "425"}},
        {"USER", "USER", true, {"Krause", "krause@corvane.example"}},
        {"USLISTE", "USER", false, {"Komplettliste", "Krause"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::db::closeAll();
        openTable(c.table);
        host::Printer printer("PDF");
        ASSERT_TRUE(printer.setSettings({host::Paper::a4, host::Orientation::landscape, ""}));
        output::PrintRequest request;
        request.list = c.what == std::string("AFLISTE") || c.what == std::string("USLISTE");
        request.choice.className = c.what;
        request.choice.supplierLetter = true;
        request.choice.title = "Satz";
        ASSERT_TRUE(output::runPrintJob(printer, request)) << (boxes.empty() ? "" : boxes[0]);
        EXPECT_THAT(pdfInfo("Page size"), HasSubstr(c.upright ? "595 x 842" : "842 x 595"));
        const auto sheet = host::paperSize(
            host::Paper::a4, c.upright ? host::Orientation::portrait : host::Orientation::landscape);
        const std::vector<Word> found = words();
        for (const std::string& word : c.shown)
            EXPECT_TRUE(find(found, word)) << word;
        EXPECT_THAT(overprinted(found), ::testing::IsEmpty());
        for (const Word& w : found) {
            EXPECT_LE(w.yMax, points(sheet[1] - sheet[3]) + 3.5) << w.text << " below the printable area";
            EXPECT_LE(w.xMax, points(sheet[4]) + 0.01) << w.text;
        }
        EXPECT_EQ(printer.settings().orientation, host::Orientation::landscape);
    }
}

// A remark of more lines than its room stands closer together in a smaller size, a size of a
// fraction of a point. Named by such a size the values' fixed-pitch face was lost and the lines came
// out in the labels' proportional face. They keep the values' face: a line of narrow letters as
// wide as one of broad ones.
TEST_F(UnusualDataTest, ARemarkSetSmallerKeepsTheValuesFixedPitchFace) {
    add("LIEF", {{{"LIEFNAME", "ALPHA"}, {"NAME1", "Alpha Stanztechnik"}}});
    add("LIEFGRP2", {{{"CODE", "G1"}, {"LIEFNAME", "ALPHA"}}});
    add("VOROVOZ", {{{"ANFRNR", "000001"}, {"CODE", "G1"}}});
    const int area = openTable("VOROVOZ");
    for (bool letter : {true, false}) {
        SCOPED_TRACE(letter ? "letter" : "sheet");
        std::string remark;
        for (int n = 0; n < (letter ? 12 : 36); ++n)
            remark += n % 2 ? "WWWWWW\r\n" : "iiiiii\r\n";
        auto& a = host::db::area(area);
        ASSERT_TRUE(a.goTop() && a.lockRecord() && a.fieldPut("BEM", host::Value(remark)) && a.commit());
        a.unlockAll();
        std::filesystem::remove(pdf());
        ASSERT_TRUE(letter ? printLetter() : printSheet("VOROVOZ", "Vorovozn"));
        std::vector<double> narrow, broad;
        for (const Word& w : words()) {
            if (w.text == "iiiiii")
                narrow.push_back(w.xMax - w.xMin);
            else if (w.text == "WWWWWW")
                broad.push_back(w.xMax - w.xMin);
        }
        ASSERT_EQ(narrow.size() + broad.size(), letter ? 12u : 36u);
        for (double n : narrow)
            for (double b : broad)
                EXPECT_NEAR(n, b, 0.02 * b) << "the remark is not in the values' fixed-pitch face";
    }
}

}  // namespace
}  // namespace vorovoz::testing
