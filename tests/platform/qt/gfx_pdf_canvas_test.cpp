// A printer page: a presentation space in 0.1 mm on a PDF written through Qt, read back with
// pdftotext. The text must be there, converted from code page 850, at the place it was drawn.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "platform/core/literal.h"
#include "platform/gfx/font_object.h"
#include "platform/gfx/ps.h"
#include "platform/qt/application.h"
#include "platform/qt/testing/pdf_page.h"
#include "platform/sys/program_run.h"

namespace host::qt {
namespace {

// Runs pdftotext with an argument vector and answers its output.
std::string pdftotext(std::vector<std::string> args) {
    args.insert(args.begin(), "pdftotext");
    ProgramResult p = runProgram(args);
    if (p.exitCode != 0)
        return "pdftotext failed: " + p.errors;
    return p.output;
}

class PdfPage : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        std::filesystem::create_directories(TEST_BINARY_DIR);
        // CTest runs each test in its own process, side by side: one file per test.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        path_ = std::string(TEST_BINARY_DIR) + "/gfx_page_" + name + ".pdf";
    }

    // Writes one A4 page drawn by `draw` on a PS in 0.1 mm.
    void writePage(const std::function<void(PS&)>& draw) { ASSERT_TRUE(writePdfPage(path_, draw)); }

    std::string path_;
};

TEST_F(PdfPage, TextLandsWhereItWasDrawn) {
    TextBox box;
    writePage([&](PS& ps) {
        EXPECT_EQ(ps.units(), PageUnits::tenthMillimetre);
        EXPECT_EQ(ps.size(), (Size{2100, 2970}));
        auto font = make<FontObject>(make<PS>());
        ASSERT_TRUE(font->create("12.Arial"));
        ps.setFont(font);
        ps.drawText(PointF{200, 2700}, "Anfrage Nr. 4711 für Größe"_cp);
        box = ps.queryTextBox("Anfrage"_cp);
        ps.setFontCompoundName("10.Courier New");
        ps.drawText(PointF{200, 2500}, "Menge      100"_cp);
        ps.drawLine(PointF{200, 2480}, {1900, 2480});
        ps.box({150, 150}, {1950, 2820});
    });
    std::string text = pdftotext({"-layout", path_, "-"});
    EXPECT_THAT(text, ::testing::HasSubstr("Anfrage Nr. 4711 für Größe"));
    EXPECT_THAT(text, ::testing::HasSubstr("Menge      100"));

    // 12 pt in 0.1 mm: the em is 42.3 units; the word's box stays within that scale.
    int height = box[0].y - box[1].y;
    EXPECT_GE(height, 42);
    EXPECT_LE(height, 55);

    // Where pdftotext finds the first word, in points from the top-left corner of the page.
    std::string bbox = pdftotext({"-bbox", path_, "-"});
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        bbox, m,
        std::regex(R"rx(xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">Anfrage<)rx")))
        << bbox;
    constexpr double kPointsPerUnit = 72 / 254.0;
    double xMin = std::stod(m[1]), yMin = std::stod(m[2]), xMax = std::stod(m[3]);
    EXPECT_NEAR(xMin, 200 * kPointsPerUnit, 1.5);
    EXPECT_NEAR(xMax - xMin, (box[2].x - box[0].x) * kPointsPerUnit, 2.0);
    // The base line lies 270 units below the top edge; the word's box begins about an ascent above.
    double baselineFromTop = (2970 - 2700) * kPointsPerUnit;
    EXPECT_LT(yMin, baselineFromTop);
    EXPECT_GT(yMin, baselineFromTop - 14);
}

TEST_F(PdfPage, LogoFaceLeavesNoLetterA) {
    writePage([](PS& ps) {
        ps.setFontCompoundName("48.Corvane_Elektronik");
        ps.drawText(PointF{200, 2600}, "a");
        ps.setFontCompoundName("8.Arial");
        ps.drawText(PointF{200, 2400}, "Lieferant");
    });
    // The logo is a picture: the page's only text is the word below it.
    std::string text = pdftotext({path_, "-"});
    EXPECT_EQ(text.substr(0, text.find_last_not_of("\n\f") + 1), "Lieferant");
}

}  // namespace
}  // namespace host::qt
