// The windows, drawing and printing with no display layer linked or installed: text measures plain
// and fixed-wide, the clipboard keeps its text inside the process, and printing refuses at its start
// with a reason and leaves no file.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/literal.h"
#include "platform/core/ui_hooks.h"
#include "platform/gfx/ps.h"
#include "platform/gfx/recording_canvas.h"
#include "platform/gfx/text_measure.h"
#include "platform/gui/clipboard.h"
#include "platform/print/printer.h"
#include "tests/platform/events/ui_test_support.h"
#include "tests/platform/sys/scratch_dir.h"

namespace host::testing {
namespace {

using ::testing::HasSubstr;

using NoBackendsTest = UiTest;

TEST_F(NoBackendsTest, TextIsMeasuredFixedWideFromTheFontsSize) {
    struct Case {
        const char* font;
        std::string text;
        TextExtent extent;
    };
    const Case cases[] = {
        {"8.Arial", "Hallo", {35, 11, 3}},       // em 11 px: 7 px a character
        {"8.Arial", "Äg i"_cp, {28, 11, 3}},     // every byte as wide, a blank too
        {"10.Courier New", "WW", {16, 13, 4}},   // em 13 px: 8 px a character
        {"24.Times New Roman", "", {0, 32, 8}},  // nothing is no width, still a line high
    };
    for (const Case& c : cases) {
        Font font = *Font::fromCompoundName(c.font);
        EXPECT_EQ(screenTextExtent(font, c.text), c.extent) << c.font << " " << c.text;
        EXPECT_EQ(textExtent(c.font, c.text), (Size{c.extent.width, c.extent.height()})) << c.font;
    }
    FontMetrics m = screenFontMetrics(*Font::fromCompoundName("10.Courier New"));
    EXPECT_EQ(m.height, 17);
    EXPECT_EQ(m.internalLeading, 4);
    EXPECT_EQ(m.averageCharWidth, 8);
    EXPECT_EQ(m.maxCharWidth, 8);
    EXPECT_TRUE(m.fixedPitch);
    EXPECT_EQ(m.family, "Liberation Mono");
}

TEST_F(NoBackendsTest, TheBaseServicesAndPresentationSpacesGetThePlainMeasure) {
    // The desktop connected the base services' text hooks when the fixture brought it up.
    ui_hooks::TextExtent hooked = ui_hooks::textExtent("Hallo", "8.Arial");
    EXPECT_EQ(hooked.width, 35);
    EXPECT_EQ(hooked.height, 14);
    EXPECT_EQ(ui_hooks::textMetrics(0)[5], 7);  // the average width

    PS ps(std::make_shared<CanvasDevice>(std::make_shared<RecordingCanvas>(Size{200, 100})));
    TextBox box = ps.queryTextBox("Hallo");
    EXPECT_EQ(box[2].x - box[0].x, 35);
    EXPECT_EQ(box[0].y - box[1].y, 14);
}

// A measure installed takes over every question, and taking it away brings the plain one back.
TEST_F(NoBackendsTest, AnInstalledMeasureAnswersUntilItIsTakenAway) {
    struct Wide : TextMeasure {
        FontMetrics metrics(const Font& font) const override { return plainTextMeasure().metrics(font); }
        TextExtent extent(const Font&, std::string_view text) const override {
            return {100 * int(text.size()), 20, 5};
        }
    };
    static const Wide wide;
    installTextMeasure(&wide);
    EXPECT_EQ(textExtent("8.Arial", "ab"), (Size{200, 25}));
    EXPECT_EQ(ui_hooks::textExtent("ab", "8.Arial").width, 200);
    installTextMeasure(nullptr);
    EXPECT_EQ(textExtent("8.Arial", "ab"), (Size{14, 14}));
}

TEST_F(NoBackendsTest, TheClipboardKeepsTextInsideTheProcess) {
    ASSERT_TRUE(copyText("Müller & Söhne"_cp));
    EXPECT_EQ(pasteText(), "Müller & Söhne"_cp);
    Clipboard clipboard;
    ASSERT_TRUE(clipboard.open());
    EXPECT_TRUE(clipboard.clear());
    clipboard.close();
    EXPECT_EQ(pasteText(), std::nullopt);
}

TEST_F(NoBackendsTest, PrintingRefusesAtTheStartWithAReasonAndWritesNothing) {
    testing_files::ScratchDir dir;
    for (const char* printer : {"PDF", "Irgendwo"}) {
        Printer p(printer);
        p.setSettings({Paper::a4, Orientation::portrait, dir / "ausgabe.pdf"});
        EXPECT_FALSE(p.startDoc("Preisvergleich")) << printer;
        EXPECT_THAT(p.lastError(), HasSubstr("keine PDF-Ausgabe eingerichtet")) << printer;
        EXPECT_FALSE(p.printing());
        EXPECT_FALSE(p.newPage());
        EXPECT_FALSE(p.endDoc());
    }
    EXPECT_EQ(dir.entryCount(), 0u);
}

}  // namespace
}  // namespace host::testing
