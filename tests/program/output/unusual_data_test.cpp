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
            if (r.remark == words)
                for (int i = 0; i < 15; ++i)
                    EXPECT_TRUE(find(page, "Bemerkungswort" + std::to_string(i))) << i;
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

}  // namespace
}  // namespace vorovoz::testing
