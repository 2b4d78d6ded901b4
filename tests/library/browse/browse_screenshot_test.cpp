// A record form with a data browse (headings, the marked row, the search line with its text) and a
// tree view (expanded, an item selected), rendered by the Qt raster canvas, written as PNG files and
// checked by sampling pixels.

#include "library/base/messages.h"
#include "library/browse/vkTreeview.h"
#include "platform/gfx/palette.h"
#include "platform/qt/display.h"
#include "platform/qt/raster_canvas.h"
#include "tests/library/browse/browse_fixture.h"

namespace {

std::string rgb(host::Rgb c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", c.r, c.g, c.b);
    return buf;
}

using BrowseScreenshotTest = BrowseTest;

TEST_F(BrowseScreenshotTest, ABrowseWithHeadingsAMarkedRowAndTheSearchLineAndATree) {
    SETLANGUAGE(4);
    showDialog();
    finishDialog();
    auto browse = newBrowse(true);
    host::Array rows;
    for (const char* n : {"Adler", "Bäcker", "Becker", "Möbius", "Müller", "Straße", "Zander"})
        rows.push_back(host::Value::array(
            {host::Value(host::cp850::fromUtf8(n)), host::Value(double(rows.size() + 1))}));
    browse->ConnectArray(host::Value::array(std::move(rows)));
    browse->AddColumnA("C", 1, 140, "Name", host::Value(), host::Value(), 20, host::Value(), host::Value());
    browse->AddColumnA("N", 2, 60, "Nr", host::Value(), host::Value(), 4, host::Value(),
                       host::Value::array({}));
    browse->SetHeadColorBG(1, host::kColorYellow);
    showBrowse(browse);
    type("M");
    type("Ü"_cp);  // the rows are compared in capitals, the typed text as it is
    auto tree = host::make<vkTreeview>();
    tree->Init(area(), host::Value(), host::Value::array({320, 10}), host::Value::array({160, 200}));
    tree->Create();
    auto lief = tree->rootItem()->addItem("Lieferanten");
    lief->addItem("Bäcker GmbH"_cp);
    auto mueller = lief->addItem("Müller KG"_cp);
    tree->rootItem()->addItem("Gruppen")->addItem("Elektro");
    tree->Show();
    tree->selectItem(mueller);
    SETLANGUAGE(1);
    drain();

    auto canvas = host::qt::render(dialog);
    ASSERT_TRUE(canvas);
    ASSERT_TRUE(canvas->savePng(std::string(TEST_BINARY_DIR) + "/browse_screenshot.png"));
    host::Rect b = browse->rectInTopLevel();
    int rh = browse->rowHeight(), top = b.y2 - 2 - browse->headingHeight();
    // The heading of the first column in yellow, the second in the default grey.
    EXPECT_EQ(rgb(canvas->pixel(b.x1 + 120, b.y2 - 6)), rgb(*host::paletteColor(host::kColorYellow)));
    EXPECT_EQ(rgb(canvas->pixel(b.x1 + 190, b.y2 - 6)), "C0C0C0");
    // Müller is the fifth row: marked in dark blue at the right of its name cell; the row above white.
    ASSERT_EQ(browse->cursorRow(), 5);
    int row5 = top - 4 * rh - rh / 2;
    EXPECT_EQ(rgb(canvas->pixel(b.x1 + 130, row5)), "000080");
    EXPECT_EQ(rgb(canvas->pixel(b.x1 + 130, row5 + rh)), "FFFFFF");
    // Below the rows the browse's background colour; the search line under the grid, with its entry.
    EXPECT_EQ(rgb(canvas->pixel(b.x1 + 130, b.y1 + 4)), rgb(*host::paletteColor(browse->colorBG())));
    host::Rect e = browse->SearchWin()->Entry()->rectInTopLevel();
    EXPECT_LT(e.y2, b.y1);
    EXPECT_EQ(browse->SearchWin()->Label()->caption(), host::Value("Suche: "));
    EXPECT_EQ(browse->SeekExp(), "MÜ"_cp);
    // One focus frame around grid and search line: its top edge above the grid, its bottom edge
    // below the line.
    host::Rect sl = browse->SearchWin()->rectInTopLevel();
    std::string frame = rgb(canvas->pixel(b.x1 + 100, b.y2 + 2));
    EXPECT_NE(frame, "C0C0C0");
    EXPECT_EQ(rgb(canvas->pixel(sl.x1 + 100, sl.y1 - 2)), frame);
    // The tree: three lines shown under Lieferanten, Müller KG marked.
    EXPECT_EQ(tree->outline(), "-Lieferanten\n   Bäcker GmbH\n   Müller KG\n+Gruppen\n"_cp);
    host::Rect t = tree->rectInTopLevel();
    int line3 = t.y2 - 2 - 2 * tree->rowHeight() - tree->rowHeight() / 2;
    int marked = 0;
    for (int x = t.x1 + 30; x < t.x1 + 120; ++x)
        marked += rgb(canvas->pixel(x, line3)) == "C0C0C0";
    EXPECT_GT(marked,
              20);  // the selected item's mark, grey on the white field while the browse has the focus
    EXPECT_TRUE(host::qt::renderToPng(dialog, std::string(TEST_BINARY_DIR) + "/browse_screenshot_model.png"));
}

}  // namespace
