// Lists at the real display: the drop-down list opens over the controls below it and goes away
// whole when closed, and lists with more rows than fit scroll with their scroll bar by mouse.

#include "tests/display/demo_fixture.h"

namespace {

using display_test::ScreenRect;

class ListTest : public DemoTest {
protected:
    ScreenRect farbe, menge, zeilen;

    void SetUp() override {
        DemoTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(demo->ask("lists"), "Listen");
        demo->waitUntil([&](const display_test::State&) { return demo->where("Listen/ok").valid(); });
        // The window gives its first control the focus as it comes up: a focus move after the list
        // opened would close it again.
        ASSERT_EQ(focusOn("Listen/farbe")["focus"], "Listen/farbe");
        farbe = demo->where("Listen/farbe");
        menge = demo->where("Listen/menge");
        zeilen = demo->where("Listen/zeilen");
        ASSERT_TRUE(farbe.valid() && menge.valid() && zeilen.valid());
        ASSERT_GT(menge.y, farbe.y + 24) << "the entry must lie where the opened list reaches";
        ASSERT_LT(menge.y + menge.height, farbe.y + farbe.height);
    }
    // Opens the drop-down list with a click on its arrow.
    void openCombo() {
        ASSERT_TRUE(demo->waitInput("Listen/farbe"));
        demo->clickAt(farbe.x + farbe.width - 8, farbe.y + 12);
        ASSERT_EQ(demo->askUntil("combo Listen/farbe", "open=1 text=Farbe 1"), "open=1 text=Farbe 1");
    }
    std::string rows(const std::string& name) { return demo->ask("rows Listen/" + name); }
};

TEST_F(ListTest, TheOpenedListLiesOverTheEntryBelowItAndTakesTheClick) {
    openCombo();
    EXPECT_EQ(demo->waitScreenMatches(), "same");
    // The entry shows no white field where the list lies over it: the list's rows are there.
    demo->clickAt(menge.x + 20, menge.y + menge.height / 2);
    // The entry's middle lies on the list's second row.
    EXPECT_EQ(demo->askUntil("combo Listen/farbe", "open=0 text=Farbe 2"), "open=0 text=Farbe 2")
        << "the click went through the list";
    EXPECT_EQ(demo->state()["focus"], "Listen/farbe") << "the entry under the list took the click";
    EXPECT_EQ(demo->waitScreenMatches(), "same");
}

// The group frame below the list paints no face of its own: what lay over it must go all the same.
TEST_F(ListTest, AListClosedOverAGroupFrameLeavesNothingOfItOnTheFrame) {
    ScreenRect frame = demo->where("Listen/rahmen");
    ASSERT_TRUE(frame.valid());
    ASSERT_LT(frame.y, farbe.y + farbe.height) << "the frame's top edge must lie where the list reaches";
    ASSERT_GT(frame.x + frame.width, farbe.x + farbe.width);
    openCombo();
    EXPECT_EQ(demo->waitScreenMatches(), "same");
    demo->key({"Escape"});
    EXPECT_EQ(demo->askUntil("combo Listen/farbe", "open=0 text=Farbe 1"), "open=0 text=Farbe 1");
    // One look, once the program has painted what the close queued: rendering the model for a
    // comparison repaints the whole window afterwards, so a comparison asked again would find the
    // screen mended by the first one.
    EXPECT_EQ(demo->ask("compare"), "same") << "the closed list is still drawn over the group frame";
}

TEST_F(ListTest, AChoiceWithDownAndEnterLeavesNothingOfTheListOnTheScreen) {
    openCombo();
    // Nothing is marked yet: the first Down marks the first row, the second the next.
    demo->key({"Down", "Down"});
    EXPECT_EQ(demo->askUntil("combo Listen/farbe", "open=1 text=Farbe 2"), "open=1 text=Farbe 2");
    demo->key({"Return"});
    EXPECT_EQ(demo->askUntil("combo Listen/farbe", "open=0 text=Farbe 2"), "open=0 text=Farbe 2");
    EXPECT_EQ(demo->waitScreenMatches(), "same") << "the closed list is still drawn over the form";
    // The entry where the list lay takes clicks again.
    demo->clickAt(menge.x + 20, menge.y + menge.height / 2);
    EXPECT_EQ(focusOn("Listen/menge")["focus"], "Listen/menge");
    EXPECT_EQ(demo->ask("combo Listen/farbe"), "open=0 text=Farbe 2");
}

TEST_F(ListTest, AListOfTwoThousandRowsScrollsByItsScrollBar) {
    EXPECT_EQ(rows("zeilen"), "top=1 marked=0 bar=1");
    EXPECT_EQ(demo->waitScreenMatches(), "same");
    // The bar shows raised arrow buttons and slider (light and black edges, black arrows), not
    // outlined empty boxes: two arrows alone are 32 black pixels.
    EXPECT_GE(std::atoi(demo->ask("pixels 7 Listen/zeilenbar").c_str()), 2 * 16) << "no arrows, no edges";
    EXPECT_GT(std::atoi(demo->ask("pixels -2 Listen/zeilenbar").c_str()), 0) << "no raised faces";
    // The bar lies inside the list's two-pixel field edge: its arrows are 15 pixels square.
    int barX = zeilen.x + zeilen.width - 2 - 8;
    int arrowDown = zeilen.y + zeilen.height - 2 - 8;
    demo->clickAt(barX, arrowDown);
    EXPECT_EQ(demo->askUntil("rows Listen/zeilen", "top=2 marked=0 bar=1"), "top=2 marked=0 bar=1");
    // Dragging the slider to the end shows the last rows; the marking stays as it was.
    int slider = zeilen.y + 2 + 15 + 2;
    demo->moveTo(barX, slider);
    demo->mouseDown();
    demo->moveTo(barX, zeilen.y + zeilen.height / 2);
    demo->moveTo(barX, zeilen.y + zeilen.height + 40);
    demo->mouseUp();
    std::string end = demo->askUntil("rows Listen/zeilen", "top=1987 marked=0 bar=1");
    int top = std::atoi(end.substr(4).c_str());
    EXPECT_GT(top, 1950) << end;
    EXPECT_EQ(end.substr(end.find(' ')), " marked=0 bar=1");
    EXPECT_EQ(demo->waitScreenMatches(), "same");
    // A click on a row shown then marks that row.
    demo->clickAt(zeilen.x + 20, zeilen.y + 8);
    EXPECT_EQ(demo->askUntil("rows Listen/zeilen",
                             "top=" + std::to_string(top) + " marked=" + std::to_string(top) + " bar=1"),
              "top=" + std::to_string(top) + " marked=" + std::to_string(top) + " bar=1");
}

TEST_F(ListTest, TheDropDownListScrollsByItsBarAndStaysOpen) {
    openCombo();
    EXPECT_EQ(rows("farbe"), "top=1 marked=0 bar=1");
    // A click below the slider moves a page; the list stays open for the choice.
    int barX = farbe.x + farbe.width - 2 - 8;
    demo->clickAt(barX, farbe.y + farbe.height - 2 - 20);
    // The list shows eight rows: a page on, the ninth is the first.
    EXPECT_EQ(demo->askUntil("rows Listen/farbe", "top=9 marked=0 bar=1"), "top=9 marked=0 bar=1");
    EXPECT_EQ(demo->ask("combo Listen/farbe"), "open=1 text=Farbe 1");
    EXPECT_EQ(demo->state()["focus"], "Listen/farbe");
    EXPECT_EQ(demo->waitScreenMatches(), "same");
}

}  // namespace
