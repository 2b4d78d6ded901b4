// Switching pages through the input layer: clicks on riders, Ctrl+Right and Ctrl+Left, Alt hot keys
// and Activate, with the PageActivate callable told of every switch.

#include <gtest/gtest.h>

#include "tests/library/tabs/tab_fixture.h"

namespace {

using host::Value;

constexpr int kCtrlRight = 589863, kCtrlLeft = 589861, kAltK = 327680 + 'K', kAltN = 327680 + 'N';

class PageSwitchingTest : public TabTest {
protected:
    std::vector<std::pair<int, int>> switches;  // {page left, page shown}, -1 for none

    int indexOf(const Value& page) const {
        for (size_t i = 0; i < pages.size(); ++i)
            if (same(page, pages[i]))
                return int(i);
        return -1;
    }
    void recordSwitches() {
        tabs->PageActivate(Value(host::Block([this](const host::Args& a) {
            EXPECT_TRUE(same(host::arg(a, 0), tabs));
            switches.emplace_back(indexOf(host::arg(a, 1)), indexOf(host::arg(a, 2)));
            return Value();
        })));
    }
};

TEST_F(PageSwitchingTest, CreationShowsTheFirstPageOnly) {
    makeTabs({"&Adresse", "&Konditionen", "&Notizen"});
    recordSwitches();
    showTabs();
    EXPECT_EQ(shownPage(), 0);
    EXPECT_TRUE(pages[0]->IsActive());
    EXPECT_TRUE(rider(0)->IsActive());
    EXPECT_FALSE(rider(1)->IsActive());
    ASSERT_EQ(switches.size(), 1u);
    EXPECT_EQ(switches[0], std::make_pair(-1, 0));
}

TEST_F(PageSwitchingTest, ActivateBeforeCreationChoosesTheFirstPage) {
    makeTabs({"&Adresse", "&Konditionen", "&Notizen"});
    tabs->Activate(Value(30));
    showTabs();
    EXPECT_EQ(shownPage(), 2);
    EXPECT_TRUE(same(tabs->ActiveRider(), rider(2)));
}

TEST_F(PageSwitchingTest, AClickOnARiderShowsItsPageAndHidesTheOld) {
    makeTabs({"&Adresse", "&Konditionen", "&Notizen"});
    showTabs();
    recordSwitches();
    double activeHeight = rider(0)->currentSize().height;
    clickRider(1);
    EXPECT_EQ(shownPage(), 1);
    EXPECT_FALSE(pages[0]->IsActive());
    EXPECT_FALSE(rider(0)->IsActive());
    EXPECT_TRUE(rider(1)->IsActive());
    EXPECT_EQ(rider(0)->currentSize().height, activeHeight - 2) << "the old rider shrinks back";
    EXPECT_EQ(rider(1)->currentSize().height, activeHeight) << "the active rider stands out";
    EXPECT_EQ(host::SetAppFocus(), pages[1]->drawingArea())
        << "a page without controls keeps the focus in its area";
    ASSERT_EQ(switches.size(), 1u);
    EXPECT_EQ(switches[0], std::make_pair(0, 1));

    clickRider(1);
    EXPECT_EQ(switches.size(), 1u) << "a click on the active rider switches nothing";
}

TEST_F(PageSwitchingTest, RiderTextTakesTheActiveColour) {
    makeTabs({"&Adresse", "&Konditionen"});
    tabs->SetRiderColor(Value::array({3, 4}));
    showTabs();
    clickRider(1);
    EXPECT_EQ(rider(1)->TextColor().number(), 4);
    EXPECT_EQ(rider(0)->TextColor().number(), 3);
}

TEST_F(PageSwitchingTest, CtrlRightAndLeftGoRoundTheEnabledRiders) {
    makeTabs({"&Adresse", "&Konditionen", "&Notizen"});
    showTabs();
    tabs->Disable(Value(pages[1]));
    struct Step {
        int key;
        int shown;
    };
    const Step steps[] = {{kCtrlRight, 2}, {kCtrlRight, 0}, {kCtrlLeft, 2}, {kCtrlLeft, 0}};
    for (const Step& s : steps) {
        press(s.key);
        EXPECT_EQ(shownPage(), s.shown) << "key " << s.key;
    }
}

TEST_F(PageSwitchingTest, CtrlRightTypedInAPageReachesTheTabControl) {
    makeTabs({"&Adresse", "&Konditionen"});
    showTabs();
    tabs->SetFocus();
    drain();
    ASSERT_EQ(host::SetAppFocus(), pages[0]->drawingArea())
        << "the control passes the focus through its rider into the page";
    press(kCtrlRight);
    EXPECT_EQ(shownPage(), 1);
}

TEST_F(PageSwitchingTest, AltHotKeysChooseTheMarkedEnabledPage) {
    makeTabs({"&Adresse", "&Konditionen", "&Notizen", "K&osten"});
    showTabs();
    tabs->Keyboard(kAltN);
    drain();
    EXPECT_EQ(shownPage(), 2);
    tabs->Keyboard(kAltK);
    drain();
    EXPECT_EQ(shownPage(), 1) << "the search goes on from the first page after the last";

    tabs->Disable(Value(pages[2]));
    tabs->Keyboard(kAltN);
    drain();
    EXPECT_EQ(shownPage(), 1) << "a disabled page is not chosen";
}

TEST_F(PageSwitchingTest, ActivateAcceptsEveryPageAddress) {
    makeTabs({"&Adresse", "&Konditionen", "&Notizen"});
    showTabs();
    // Added after the riders were built, a page has no rider to show it by until a Refresh.
    auto late = host::make<vkTabPage>(Value(tabs), Value(), Value::array({0, 0}), Value::array({300, 200}));
    late->SetCaption(Value("&Zusatz"));
    tabs->AddPage(Value(late));
    struct Case {
        const char* name;
        Value address;
        int shown;
    };
    const Case cases[] = {
        {"PageID", Value(30), 2},
        {"page", Value(pages[1]), 1},
        {"row and column", Value::array({1, 1}), 0},
        {"column", Value(3), 2},
        {"page without a rider", Value(late), 2},
        {"bad column", Value(9), 0},
        {"text", Value("x"), 0},
    };
    for (const Case& c : cases) {
        tabs->Activate(c.address);
        drain();
        EXPECT_EQ(shownPage(), c.shown) << c.name;
    }
    tabs->Keyboard(327680 + 'Z');
    drain();
    EXPECT_EQ(shownPage(), 0) << "the hot key of a page without a rider switches nothing";
}

TEST_F(PageSwitchingTest, ActivatingADisabledPageEnablesItFirst) {
    makeTabs({"&Adresse", "&Konditionen"});
    showTabs();
    tabs->Disable(Value(pages[1]));
    tabs->Activate(Value(pages[1]));
    drain();
    EXPECT_TRUE(rider(1)->isEnabled());
    EXPECT_EQ(shownPage(), 1);
}

// Places {row, column} name the rows as they stand now, the front row first: a column beyond the
// row's riders gives its first rider, a row beyond the rows the first rider of the front row.
TEST_F(PageSwitchingTest, APlaceOutsideTheRowsFallsBackToTheirFirstRider) {
    makeTabs({"&A", "&B", "&C", "&D", "&E", "&F"});
    for (auto& page : pages)
        page->FixWidth(Value(120));
    tabs->RiderHeight(Value(20));
    showTabs();
    ASSERT_EQ(tabs->RowCount(), 2);
    const std::pair<Value, int> cases[] = {
        {Value::array({2, 2}), 4},  // the back row's second rider; its row comes to the front
        {Value::array({5, 1}), 3},  // no fifth row: the front row's first rider
        {Value::array({2, 7}), 0},  // the back row, now the first one, has no seventh rider
    };
    for (const auto& [place, shown] : cases) {
        tabs->Activate(place);
        drain();
        EXPECT_EQ(shownPage(), shown);
        EXPECT_EQ(rider(size_t(shown))->RowPos(), 1);
    }
}

}  // namespace
