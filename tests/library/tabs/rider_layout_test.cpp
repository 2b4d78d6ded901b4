// Rider rows and the page area: wrapping, widening, riders above or below the page, and the row
// brought next to the page.

#include <gtest/gtest.h>

#include "tests/library/tabs/tab_fixture.h"

namespace {

using host::Value;

// Builds tab controls with chosen rider widths and heights and compares the places and sizes they
// compute with figures worked out beforehand. makeFixed and makeSized create the pages, apply the
// settings and show the control; the tests then read the rows, some after clicking a rider. Rows
// count from 1 at the page, and y grows upwards. The width and height fixtures at the end depend
// on the font, so they check relations and lower bounds instead of exact sizes.
class RiderLayoutTest : public TabTest {
protected:
    // Pages with fixed rider widths, so that the rows do not depend on the font.
    void makeFixed(int count, double width, bool below) {
        std::vector<std::string> captions;
        for (int i = 0; i < count; ++i)
            captions.push_back("&" + std::string(1, char('A' + i)));
        makeTabs(captions);
        // Widths and height are set before showTabs creates the control. The loop covers the whole
        // list, so pages left over from an earlier control would be changed too.
        for (auto& page : pages)
            page->FixWidth(Value(width));
        tabs->RiderHeight(Value(20));
        if (below)
            tabs->RiderPosition(Value(2));
        showTabs();
    }
    // Turns a two-number array value into a vector that can be compared as a whole. The value must
    // hold an array with at least two numbers; nothing here tests for that.
    static std::vector<double> pair(const Value& v) {
        return {(*v.array())[0].number(), (*v.array())[1].number()};
    }
};

TEST_F(RiderLayoutTest, PageAreaAndStripFollowThePlaceOfTheRiders) {
    struct Case {
        const char* name;
        int pages;
        bool below;
        std::vector<double> stripPos, stripSize, pagePos, pageSize;
    };
    // The control spans y 10 to 270. On top, one row starts at 250 and the page ends at 12 + 235 =
    // 247, a gap of 3; a second row takes 20 from the page. Below, the page starts 2 above the
    // strip: 10 + 22 + 2 = 34. There a second row costs only 18, since the strip grows from 22 to
    // 40.
    const Case cases[] = {
        {"one row on top", 2, false, {10, 250}, {380, 22}, {13, 12}, {375, 235}},
        {"two rows on top", 3, false, {10, 230}, {380, 40}, {13, 12}, {375, 215}},
        {"one row below", 2, true, {10, 10}, {380, 22}, {13, 34}, {375, 233}},
        {"two rows below", 3, true, {10, 10}, {380, 40}, {13, 52}, {375, 215}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // makeTabs appends, so without this pages[0] would still be a page of the previous,
        // destroyed control.
        pages.clear();
        makeFixed(c.pages, 150, c.below);
        EXPECT_EQ(pair(Value::array({tabs->currentPos().x, tabs->currentPos().y})), c.stripPos);
        EXPECT_EQ(pair(Value::array({tabs->currentSize().width, tabs->currentSize().height})), c.stripSize);
        EXPECT_EQ(pair(tabs->PagePos()), c.pagePos);
        EXPECT_EQ(pair(tabs->PageSize()), c.pageSize);
        // The pages were made at {0, 0} with {300, 200}, so these values can only come from the
        // control's layout.
        EXPECT_EQ(pages[0]->currentPos().x, c.pagePos[0]);
        EXPECT_EQ(pages[0]->currentSize().height, c.pageSize[1]) << "pages lie over the page area";
        // The dialog serves all cases; the old control has to go before the next one takes the
        // same place.
        tabs->Destroy();
    }
}

TEST_F(RiderLayoutTest, ARiderThatDoesNotFitStartsANewWidenedRow) {
    // Two riders end at 300 and fit into 380; the third would end at 450 and opens row 2.
    makeFixed(3, 150, false);
    ASSERT_EQ(tabs->RowCount(), 2);
    EXPECT_EQ(rider(0)->RowPos(), 1);
    EXPECT_EQ(rider(2)->RowPos(), 2);
    EXPECT_EQ(rider(2)->ColPos(), 1);
    EXPECT_EQ(rider(1)->currentPos().x, 150);
    EXPECT_EQ(rider(1)->currentSize().width, 150) << "a closed row keeps its fixed widths";
    EXPECT_EQ(rider(2)->currentPos().y, 20);
    EXPECT_EQ(rider(2)->currentSize().width, 378) << "the last row reaches the right edge";
    // The answer is {row, column}, both counted from 1.
    Value place = tabs->GetPagePosition(Value(pages[2]));
    EXPECT_EQ(pair(place), (std::vector<double>{2, 1}));
}

TEST_F(RiderLayoutTest, ARiderThatEndsAtTheEdgeStaysInItsRow) {
    // 190 + 190 is exactly 380: only a rider that would pass the edge wraps.
    makeFixed(2, 190, false);
    EXPECT_EQ(tabs->RowCount(), 1);
}

// A rider wider than the control starts its row all the same: closing the row before it would
// leave the front row empty, and the control would show no page at all.
TEST_F(RiderLayoutTest, ARiderWiderThanTheControlStandsAloneInItsRow) {
    makeFixed(2, 400, false);
    ASSERT_EQ(tabs->RowCount(), 2);
    EXPECT_EQ(rider(0)->RowPos(), 1);
    EXPECT_EQ(rider(0)->ColPos(), 1);
    EXPECT_EQ(rider(1)->RowPos(), 2);
    EXPECT_EQ(rider(1)->ColPos(), 1);
    EXPECT_EQ(shownPage(), 0) << "the first page is shown";
    clickRider(1);
    EXPECT_EQ(shownPage(), 1);
    EXPECT_EQ(rider(1)->RowPos(), 1);
}

TEST_F(RiderLayoutTest, ChoosingARiderOfTheBackRowBringsItsRowToThePage) {
    makeFixed(3, 150, false);
    // The rows A B | C become C | A B: whole rows trade places, and the riders keep their columns.
    clickRider(2);
    EXPECT_EQ(shownPage(), 2);
    EXPECT_EQ(rider(2)->RowPos(), 1);
    EXPECT_EQ(rider(2)->currentPos().y, 0) << "the chosen row touches the page area";
    EXPECT_EQ(rider(0)->RowPos(), 2);
    EXPECT_EQ(rider(0)->currentPos().y, 20);
    EXPECT_EQ(pair(tabs->GetPagePosition(Value(pages[2]))), (std::vector<double>{1, 1}));
}

TEST_F(RiderLayoutTest, RightAlignWidensASingleRow) {
    // Built by hand because makeFixed shows the control at once, leaving no room to set RightAlign
    // first.
    makeTabs({"&A", "&B"});
    for (auto& page : pages)
        page->FixWidth(Value(100));
    tabs->RightAlign(Value(true));
    tabs->RiderHeight(Value(20));
    showTabs();
    EXPECT_EQ(rider(0)->currentSize().width, 100 + 89 + 2)
        << "widened by Int((380 - 200 - 2) / 2), active +2";
    // The last rider takes what is left instead of the same share: the first ends at 189 without
    // its active extra, and 2 pixels stay free.
    EXPECT_EQ(rider(1)->currentSize().width, 380 - 189 - 2);
}

// The control's own figures: a control at {10, 10} of {300, 200}, riders 20 high and 100 wide.
class RiderFiguresTest : public RiderLayoutTest {
protected:
    // Like makeFixed, but with a width for each rider, a smaller control and a choice of right
    // alignment.
    void makeSized(const std::vector<double>& widths, bool below, bool rightAlign = false) {
        std::vector<std::string> captions;
        for (size_t i = 0; i < widths.size(); ++i)
            captions.push_back("&" + std::string(1, char('A' + i)));
        makeTabs(captions, 300, 200);
        for (size_t i = 0; i < widths.size(); ++i)
            pages[i]->FixWidth(Value(widths[i]));
        tabs->RiderHeight(Value(20));
        tabs->RightAlign(Value(rightAlign));
        if (below)
            tabs->RiderPosition(Value(2));
        showTabs();
    }
    std::vector<double> strip() const {
        return {tabs->currentPos().x, tabs->currentPos().y, tabs->currentSize().width, tabs->currentSize().height};
    }
};

TEST_F(RiderFiguresTest, StripPageAreaAndRowPlacesOfTheWorkedFigures) {
    struct Case {
        const char* name;
        int riders;
        bool below;
        std::vector<double> strip, pagePos, pageSize;
        std::vector<double> rowY;  // y of an inactive rider of each row, front row first
    };
    // Seven riders of 100 fill rows of 3, 3 and 1. Below the page the order of y turns round,
    // because the front row must touch the page at the top of the strip. A single row there starts
    // at 2, so that 2 + 20 reaches the top of the 22 pixel strip.
    const Case cases[] = {
        {"three rows on top", 7, false, {10, 150, 300, 60}, {13, 12}, {295, 135}, {0, 20, 40}},
        {"three rows below", 7, true, {10, 10, 300, 60}, {13, 72}, {295, 135}, {40, 20, 0}},
        {"one row below", 3, true, {10, 10, 300, 22}, {13, 34}, {295, 173}, {2}},
        {"one row on top", 3, false, {10, 190, 300, 22}, {13, 12}, {295, 175}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pages.clear();
        // The parentheses matter: braces would make a list of two widths, the count and 100.
        makeSized(std::vector<double>(size_t(c.riders), 100), c.below);
        EXPECT_EQ(strip(), c.strip);
        EXPECT_EQ(pair(tabs->PagePos()), c.pagePos);
        EXPECT_EQ(pair(tabs->PageSize()), c.pageSize);
        ASSERT_EQ(tabs->RowCount(), int(c.rowY.size()));
        // Rider 0 is active and has a different size, so row 1 is read from rider 1; the later
        // rows are read from their first riders, 3 and 6.
        for (size_t row = 0; row < c.rowY.size(); ++row)
            EXPECT_EQ(rider(3 * row + (row == 0 ? 1 : 0))->currentPos().y, c.rowY[row]) << "row " << row + 1;
        tabs->Destroy();
    }
}

TEST_F(RiderFiguresTest, RightAlignSpreadsTheExtraOverASingleRow) {
    makeSized({80, 60, 70}, false, true);
    // Int((300 - 210 - 2) / 3) = 29: 109, 89 and 300 - 198 - 2.
    EXPECT_EQ(rider(0)->currentSize().width, 109 + 2);
    EXPECT_EQ(rider(1)->currentSize().width, 89);
    EXPECT_EQ(rider(2)->currentSize().width, 100);
    // The active rider is 111 wide but its neighbour starts at 109: the 2 extra pixels overlap it
    // and do not push it along.
    EXPECT_EQ(rider(1)->currentPos().x, 109);
    EXPECT_EQ(rider(2)->currentPos().x, 198);
}

TEST_F(RiderFiguresTest, WithoutRightAlignASingleRowKeepsItsWidths) {
    makeSized({80, 60, 70}, false);
    EXPECT_EQ(rider(1)->currentSize().width, 60);
    EXPECT_EQ(rider(2)->currentSize().width, 70);
    // 80 + 60 = 140; the row ends at 210 and leaves the rest of the 300 empty.
    EXPECT_EQ(rider(2)->currentPos().x, 140);
}

// The third of four rows brought to the page: the rows before it move one slot back, the fourth
// keeps its slot.
TEST_F(RiderFiguresTest, TheThirdOfFourRowsComesToTheFrontAndTheOthersMoveBack) {
    // Ten riders make the rows 0-2, 3-5, 6-8 and 9, so rider 7 is in the third.
    makeSized(std::vector<double>(10, 100), false);
    ASSERT_EQ(tabs->RowCount(), 4);
    clickRider(7);
    EXPECT_EQ(shownPage(), 7);
    const std::pair<size_t, int> expected[] = {{7, 1}, {0, 2}, {3, 3}, {9, 4}};
    for (auto [i, row] : expected) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rider(i)->RowPos(), row);
        EXPECT_EQ(rider(i)->currentPos().y, 20 * (row - 1));
    }
}

}  // namespace

namespace {

class RiderWidthTest : public TabTest {};

TEST_F(RiderWidthTest, RidersTakeTheWidthTheirCaptionsNeedAndLieSideBySide) {
    makeTabs({"&A", "&Konditionen"});
    tabs->RiderHeight(host::Value(20));
    showTabs();
    // Makes the second rider active, so the first is measured without the active extra and the 2
    // pixels come off the second.
    clickRider(1);
    double narrow = rider(0)->currentSize().width, wide = rider(1)->currentSize().width - 2;
    EXPECT_GT(narrow, 10) << "room for the caption besides the margins";
    EXPECT_GT(wide, narrow) << "a longer caption makes a wider rider";
    EXPECT_EQ(rider(1)->currentPos().x, narrow) << "the second rider starts where the first ends";
}

}  // namespace

namespace {

class RiderHeightTest : public TabTest {};

TEST_F(RiderHeightTest, WithoutAGivenHeightRidersFollowTheControlsFont) {
    // Builds its own control because makeTabs has no way to pass a font. The height is read before
    // Destroy, and no RiderHeight is set, so the font decides it.
    auto heightFor = [this](const char* font) {
        auto control = host::make<vkTabControl>(
            area(), host::Value(), host::Value::array({10, 10}), host::Value::array({380, 260}),
            host::Value::array({host::Value::array({4, 15}), host::Value::array({15, font})}));
        auto page = host::make<vkTabPage>(host::Value(control));
        page->FixWidth(host::Value(80));
        control->AddPage(host::Value(page));
        control->Create();
        drain();
        double h = control->GetPageRider(host::Value(page)).objectAs<vkTabRider>()->currentSize().height;
        control->Destroy();
        return h;
    };
    double small = heightFor("8.Helvetica"), large = heightFor("20.Helvetica");
    EXPECT_GT(small, 8) << "the text box and 8 pixels of frame";
    EXPECT_GT(large, small);
}

}  // namespace
