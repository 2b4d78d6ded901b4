// Tab pages carrying controls in their drawing areas: built on first display, shown and hidden with
// the switch, and the focus handed through the drawing area to the page's controls.

#include <gtest/gtest.h>

#include "library/controls/vkGroup.h"
#include "library/controls/vkSLE.h"
#include "tests/library/tabs/tab_fixture.h"

namespace {

using host::Value;

// Two controls on each page let the tests tell the first control of a page from the one that last
// had the focus.
class TabPageTest : public TabTest {
protected:
    // They are kept in page order, so page p owns entries[2p] and entries[2p + 1]; entries[2] is
    // the first control of page 1.
    std::vector<std::shared_ptr<TestEntry>> entries;  // two per page

    // Call it before showTabs, so that page 0 already has its controls when it is first displayed,
    // and once per test, because it appends to entries without clearing them.
    void makeTabsWithEntries() {
        makeTabs({"&Adresse", "&Konditionen", "&Notizen"});
        for (auto& page : pages) {
            entries.push_back(place<TestEntry>(page->drawingArea(), 10, 10, 100, 20));
            entries.push_back(place<TestEntry>(page->drawingArea(), 10, 40, 100, 20));
        }
    }
};

TEST_F(TabPageTest, APageIsBuiltOnItsFirstDisplayOnly) {
    makeTabsWithEntries();
    // showTabs displays page 0, and that alone builds it. The jump from page 0 to page 2 then
    // shows that a page passed over stays unbuilt.
    showTabs();
    EXPECT_TRUE(pages[0]->IsBuild());
    EXPECT_FALSE(pages[1]->IsBuild());
    EXPECT_FALSE(pages[2]->IsBuild());
    clickRider(2);
    EXPECT_TRUE(pages[2]->IsBuild());
    EXPECT_FALSE(pages[1]->IsBuild());
}

TEST_F(TabPageTest, PagesLieBesideTheControlWithTheirControlsInTheDrawingArea) {
    makeTabsWithEntries();
    showTabs();
    // The page is a sibling of the control in the dialog, its drawing area is a child of the page,
    // and the entries were placed in that area. GetParent nevertheless answers the page, so a
    // control need not know of the area between them.
    EXPECT_EQ(pages[0]->parent(), dialog->drawingArea());
    auto area = pages[0]->drawingArea();
    EXPECT_EQ(area->parent(), pages[0]);
    // The area starts 3 inside the page on both axes and is not stretched to fill it.
    EXPECT_EQ(area->currentPos().x, 3);
    EXPECT_EQ(area->currentPos().y, 3);
    EXPECT_EQ(area->currentSize().width, 300) << "the area keeps the size the page was built for";
    EXPECT_EQ(entries[0]->GetParent(), pages[0]) << "controls report to the page, not to its area";
}

TEST_F(TabPageTest, SwitchingShowsThePageWithItsControlsAndFocusesTheFirstControl) {
    makeTabsWithEntries();
    showTabs();
    // Without an argument SetAppFocus only answers the control that has the focus.
    EXPECT_EQ(host::SetAppFocus(), entries[0]);
    clickRider(1);
    EXPECT_EQ(shownPage(), 1);
    EXPECT_TRUE(entries[2]->isVisible());
    EXPECT_FALSE(entries[0]->isVisible()) << "the controls of the page left are hidden with it";
    EXPECT_EQ(host::SetAppFocus(), entries[2]);
}

TEST_F(TabPageTest, ReturningToAPageFocusesTheControlThatHadTheFocus) {
    makeTabsWithEntries();
    showTabs();
    // The second entry is chosen because the first would get the focus on return anyway and prove
    // nothing. The move runs from the queue, hence the drain before the check.
    pages[0]->SetFocusTo(Value(entries[1]));
    drain();
    ASSERT_EQ(host::SetAppFocus(), entries[1]);
    clickRider(1);
    clickRider(0);
    EXPECT_EQ(host::SetAppFocus(), entries[1]);
    EXPECT_TRUE(same(pages[0]->GetLastFocusCtrl(), entries[1]));
}

TEST_F(TabPageTest, AControlHiddenByTheProgramStaysHiddenWhenThePageReturns) {
    makeTabsWithEntries();
    host::Value area(std::static_pointer_cast<host::Object>(pages[0]->drawingArea()));
    auto hiddenForGood = vkSLE::New(area, {}, Value::array({10, 70}), Value::array({100, 20}));
    auto hiddenForNow = vkSLE::New(area, {}, Value::array({10, 100}), Value::array({100, 20}));
    hiddenForGood->Create();
    hiddenForNow->Create();
    showTabs();
    ASSERT_TRUE(hiddenForGood->isVisible());
    // Three ways of hiding are compared. Hide() leaves the mark that IsHidden answers, Hide(true)
    // hides for the time being, and the lower-case hide() sets no mark. Only the first may outlast
    // a switch away and back.
    hiddenForGood->Hide();
    hiddenForNow->Hide(Value(true));
    entries[1]->hide();  // a control without a hidden mark of its own
    // Leaving the page hides all its controls, whatever their marks. Coming back shows them again,
    // and there the page has to pass over those the program has hidden.
    clickRider(1);
    EXPECT_FALSE(hiddenForNow->isVisible());
    clickRider(0);
    // If page 0 were not shown again, the hidden control below would pass for the wrong reason.
    ASSERT_EQ(shownPage(), 0);
    EXPECT_FALSE(hiddenForGood->isVisible()) << "hidden by the program: stays hidden";
    EXPECT_TRUE(hiddenForGood->IsHidden());
    EXPECT_TRUE(hiddenForNow->isVisible()) << "hidden for the time being: back with its page";
    EXPECT_TRUE(entries[0]->isVisible());
    EXPECT_TRUE(entries[1]->isVisible()) << "nothing marks it hidden: shown with its page";
}

TEST_F(TabPageTest, ADestroyedFocusControlFallsBackToThePage) {
    makeTabsWithEntries();
    showTabs();
    // The page remembers a control that is then destroyed. It answers itself instead, so a caller
    // that focuses the answer still has something that exists.
    pages[0]->SetLastFocusCtrl(Value(entries[1]));
    entries[1]->destroy();
    EXPECT_TRUE(same(pages[0]->GetLastFocusCtrl(), pages[0]));
}

TEST_F(TabPageTest, DrawingAreaPassesFocusCallsToItsPage) {
    makeTabsWithEntries();
    showTabs();
    // A focus call on the area must have the full effect of one on the page: the focus moves and
    // the page remembers the control for its next display.
    pages[0]->drawingArea()->SetFocusTo(Value(entries[1]));
    drain();
    EXPECT_EQ(host::SetAppFocus(), entries[1]);
    EXPECT_TRUE(same(pages[0]->GetLastFocusCtrl(), entries[1]));
    // Here the call with a value answers the new colour, not the old one: 15 at the start, then 7.
    // The text is ignored and leaves the 7.
    EXPECT_EQ(pages[0]->drawingArea()->ColorBG(), 15);
    EXPECT_EQ(pages[0]->drawingArea()->ColorBG(Value(7)), 7);
    EXPECT_EQ(pages[0]->drawingArea()->ColorBG(Value("x")), 7);
}

// A caption given to the page's static moves to the page when it is created, after its rider took
// the caption it shows: the hot key stays the one of that caption, so the rider's Alt key switches
// and no key the user cannot see does.
TEST_F(TabPageTest, ACaptionMovedAtCreationKeepsTheHotKeyTheRiderShows) {
    makeTabs({"K&osten", "&Adresse"});
    // The page now has two captions, "K&osten" from makeTabs and this one on its static. The rider
    // shows the first, the page ends up with the second, and the static's own text is emptied.
    pages[0]->setCaption(Value("&Preise"));
    showTabs();
    EXPECT_EQ(pages[0]->GetCaption(), "&Preise") << "the caption given to the static moves to the page";
    EXPECT_TRUE(pages[0]->caption().isText() && pages[0]->caption().text().empty());
    EXPECT_EQ(rider(0)->GetCaption(), "K&osten");
    // The key is 327680 plus the code of the marked capital, so O gives 327759. Had the moved
    // caption set it, it would be the value for P.
    EXPECT_EQ(pages[0]->Hotkey(), 327680 + 'O');
    // Page 0 has to be left first, as otherwise a switch to it by key could not be seen.
    clickRider(1);
    ASSERT_EQ(shownPage(), 1);
    press(327680 + 'P');
    EXPECT_EQ(shownPage(), 1) << "no rider shows P";
    press(327680 + 'O');
    EXPECT_EQ(shownPage(), 0);
    // A number is no caption and leaves the text as it is.
    pages[0]->SetCaption(Value(5));
    EXPECT_EQ(pages[0]->GetCaption(), "&Preise");
}

}  // namespace

namespace {

using host::Value;

// showTabs displays page 0 at once, while page 1 waits for its first click. What is to count on a
// page's first display has to be set before that moment.
class TabPageDisplayTest : public TabTest {};

TEST_F(TabPageDisplayTest, TheActivateCallableIsToldOfEveryDisplay) {
    makeTabs({"&Adresse", "&Konditionen"});
    std::vector<int> shown;
    // The callables take i by value because the loop changes it, and shown by reference because
    // both write to the same list.
    for (int i = 0; i < 2; ++i)
        pages[size_t(i)]->ActivateBlock(Value(host::Block([&shown, i, this](const host::Args& a) {
            EXPECT_TRUE(same(host::arg(a, 0), pages[size_t(i)]));
            shown.push_back(i);
            return Value(true);
        })));
    showTabs();
    clickRider(1);
    clickRider(0);
    // The list holds showTabs, the click on rider 1 and the click back, so a page displayed before
    // is reported again.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 0}));
    // A nil that is passed differs from no argument at all: it clears the callable and answers the
    // one held until then, while the call without argument only reads.
    EXPECT_TRUE(pages[0]->ActivateBlock(std::optional<Value>(Value())).isBlock());
    EXPECT_TRUE(pages[0]->ActivateBlock().isNil()) << "nothing clears the callable";
}

TEST_F(TabPageDisplayTest, ACentredPageCentresItsDrawingAreaOnItsFirstDisplay) {
    makeTabs({"&Adresse", "&Konditionen"});
    pages[1]->Center(Value(true));
    tabs->RiderHeight(Value(20));
    showTabs();
    // Page area {375, 235}, drawing area {300, 200}.
    clickRider(1);
    // The gaps are halved and the fraction dropped: (375 - 300) / 2 = 37.5 gives 37, and (235 -
    // 200) / 2 = 17.5 gives 17.
    EXPECT_EQ(pages[1]->drawingArea()->currentPos().x, 37);
    EXPECT_EQ(pages[1]->drawingArea()->currentPos().y, 17);
    EXPECT_EQ(pages[0]->drawingArea()->currentPos().x, 3) << "a page not asked to centre keeps its place";
}

TEST_F(TabPageDisplayTest, AGroupCentredOnAPageMakesThePagesDrawingAreaItsSizeInTheMiddle) {
    makeTabs({"&Adresse", "&Konditionen"});
    pages[1]->CenterGroup(Value(true));
    tabs->RiderHeight(Value(20));
    // Create and Show are called apart here because the group has to be placed in between, after
    // the control is created and before page 1 is first displayed.
    tabs->Create();
    auto group = host::make<vkGroup>(Value(std::static_pointer_cast<host::Object>(pages[1]->drawingArea())),
                                     Value(), Value::array({10, 20}), Value::array({200, 90}));
    group->Create();
    vkSLE::New(Value(group), {}, Value::array({10, 30}), Value::array({100, 20}))->Create();
    dialog->Show();
    drain();
    // Page area {375, 235}: the drawing area shrinks to the group's {200, 90} and is centred on it.
    clickRider(1);
    // Half of 375 - 200 is 87.5 and half of 235 - 90 is 72.5, both cut to whole numbers. The area
    // is now exactly as large as the group, so the group has to move from {10, 20} to its corner,
    // or part of it would be cut off.
    auto area = pages[1]->drawingArea();
    EXPECT_EQ(area->currentSize().width, 200);
    EXPECT_EQ(area->currentSize().height, 90);
    EXPECT_EQ(area->currentPos().x, 87);
    EXPECT_EQ(area->currentPos().y, 72);
    EXPECT_EQ(group->currentPos().x, 0);
    EXPECT_EQ(group->currentPos().y, 0);
}

TEST_F(TabPageDisplayTest, APageActivatesItselfThroughItsControl) {
    makeTabs({"&Adresse", "&Konditionen"});
    showTabs();
    // The page hands the switch to its control, which runs it from the queue; the page shown can
    // be checked only after the drain.
    pages[1]->Activate();
    drain();
    EXPECT_EQ(shownPage(), 1);
}

}  // namespace

namespace {

using host::Value;

class TabPageEnableTest : public TabTest {};

TEST_F(TabPageEnableTest, ThePageSwitchesItsRiderThroughTheControlOrOnlyItsOwnWindow) {
    makeTabs({"&Adresse", "&Konditionen"});
    showTabs();
    // Without an argument the call goes through the control, which takes the rider along. An
    // argument other than false, such as the text below, does the same.
    EXPECT_TRUE(pages[1]->Disable());
    EXPECT_FALSE(rider(1)->isEnabled());
    EXPECT_FALSE(pages[1]->isEnabled());
    EXPECT_TRUE(pages[1]->Enable(Value("any")));
    EXPECT_TRUE(rider(1)->isEnabled());
    EXPECT_TRUE(pages[1]->isEnabled());

    // With false the rider and the page can differ: the rider stays enabled and can still be
    // clicked, although its page is not.
    EXPECT_TRUE(pages[1]->Disable(Value(false)));
    EXPECT_TRUE(rider(1)->isEnabled()) << "false switches only the page's own window";
    EXPECT_FALSE(pages[1]->isEnabled());
    // Displaying the page enables its window again, so a Disable(false) lasts only until the next
    // display.
    clickRider(1);
    EXPECT_TRUE(pages[1]->isEnabled()) << "a page that is shown is always enabled";
}

TEST_F(TabPageEnableTest, TheActiveRiderBelowThePageGrowsTowardsIt) {
    makeTabs({"&Adresse", "&Konditionen"});
    for (auto& page : pages)
        page->FixWidth(Value(100));
    tabs->RiderHeight(Value(20));
    tabs->RiderPosition(Value(2));
    showTabs();
    // Both riders end at 22, one as 0 + 22 and the other as 2 + 20. The active one gains its extra
    // 2 at the top, where the page lies, and the click below swaps the two sizes.
    EXPECT_EQ(rider(0)->currentPos().y, 0);
    EXPECT_EQ(rider(0)->currentSize().height, 22);
    EXPECT_EQ(rider(1)->currentPos().y, 2);
    EXPECT_EQ(rider(1)->currentSize().height, 20);
    clickRider(1);
    EXPECT_EQ(rider(0)->currentPos().y, 2);
    EXPECT_EQ(rider(0)->currentSize().height, 20);
    EXPECT_EQ(rider(1)->currentPos().y, 0);
    EXPECT_EQ(rider(1)->currentSize().height, 22);
}

}  // namespace

namespace {

using host::Value;

// A tab control standing on a page of another: switching the outer pages away and back shows the
// inner control's page again with its control, as it shows every other control of the outer page.
class NestedTabsTest : public TabTest {};

TEST_F(NestedTabsTest, AnInnerTabControlsPageComesBackWithItsOuterPage) {
    makeTabs({"&Adresse", "&Konditionen"});
    host::Value outerArea(std::static_pointer_cast<host::Object>(pages[0]->drawingArea()));
    // The inner control stands in the drawing area of outer page 0, and its pages lie beside it
    // there. The outer page therefore meets them among its own controls when it hides and shows.
    auto inner = host::make<vkTabControl>(outerArea, Value(), Value::array({5, 5}), Value::array({280, 180}));
    std::vector<std::shared_ptr<vkTabPage>> innerPages;
    for (const char* caption : {"&Lager", "&Preise"}) {
        auto page =
            host::make<vkTabPage>(Value(inner), Value(), Value::array({0, 0}), Value::array({200, 100}));
        page->SetCaption(Value(caption));
        inner->AddPage(Value(page));
        innerPages.push_back(page);
    }
    inner->Create();
    auto entry = place<TestEntry>(innerPages[0]->drawingArea(), 10, 50, 100, 20);
    showTabs();
    ASSERT_TRUE(innerPages[0]->isVisible());
    ASSERT_TRUE(entry->isVisible());
    // Both inner pages are hidden now, but for different reasons: one with the outer page, the
    // other because its rider is not active. The return has to keep these apart and bring back
    // only the first.
    clickRider(1);
    EXPECT_FALSE(innerPages[0]->isVisible()) << "hidden with the outer page";
    clickRider(0);
    EXPECT_TRUE(innerPages[0]->isVisible()) << "the inner page shown comes back";
    EXPECT_TRUE(entry->isVisible());
    EXPECT_FALSE(innerPages[1]->isVisible()) << "the inner page not shown stays hidden";
}

}  // namespace

namespace {

using host::Value;

class TabPagePropertiesTest : public TabTest {};

// The Alt key of the caption's mark: "&" before "~", a small letter as its capital, none without.
TEST_F(TabPagePropertiesTest, TheCaptionsMarkGivesTheHotKey) {
    makeTabs({"&A"});
    // 327745 is 327680 + 'A', and the number added is the letter's distance from A: the t in
    // "No~tizen" gives 19. In "~Kunden&erfassung" the "&" decides although the "~" comes first, so
    // the key is E, 4 after A, and not K.
    const std::pair<const char*, int> cases[] = {
        {"&Adresse", 327745},      {"No~tizen", 327745 + 19}, {"~Kunden&erfassung", 327745 + 4},
        {"&preise", 327745 + 15},  {"Adresse", 0},            {"", 0},
    };
    for (const auto& [caption, key] : cases) {
        SCOPED_TRACE(caption);
        pages[0]->SetCaption(Value(caption));
        EXPECT_EQ(pages[0]->Hotkey(), key);
        EXPECT_EQ(pages[0]->GetCaption(), caption);
    }
    EXPECT_EQ(pages[0]->Title(Value("~Zusatz")), "");
    EXPECT_EQ(pages[0]->Hotkey(), 327745 + 25) << "a title sets the hot key too";
}

// Settings that only count before the riders are built are ignored afterwards; a wrong kind of
// argument is ignored always; each answers what it held before.
TEST_F(TabPagePropertiesTest, PropertiesKeepTheirValueWhereTheArgumentDoesNotCount) {
    makeTabs({"&A"});
    auto& page = pages[0];
    // A negative width is refused: the call after it still answers 0, and once 80 is set a further
    // -1 leaves it at 80.
    EXPECT_EQ(page->FixWidth(Value(-1)), 0);
    EXPECT_EQ(page->FixWidth(Value(0)), 0);
    EXPECT_EQ(page->FixWidth(Value(80)), 0);
    EXPECT_EQ(page->FixWidth(Value(-1)), 80);
    EXPECT_EQ(page->FixWidth(), 80);
    EXPECT_EQ(page->Bitmap(Value(101)), 0);
    EXPECT_FALSE(page->TaskList(Value(true)));
    Value block(host::Block([](const host::Args&) { return Value(true); }));
    EXPECT_TRUE(page->ActivateBlock(block).isNil());
    EXPECT_TRUE(page->ActivateBlock().isBlock()) << "without argument it only answers";
    // This answers the old callable while clearing it; that it is gone shows only in the next
    // call.
    EXPECT_TRUE(page->ActivateBlock(Value()).isBlock());
    EXPECT_TRUE(page->ActivateBlock().isNil()) << "nothing clears it";
    showTabs();
    // The answer alone does not tell whether the 102 was taken, as it is the old value either way.
    // The call without argument shows that it was not.
    EXPECT_EQ(page->Bitmap(Value(102)), 101);
    EXPECT_EQ(page->Bitmap(), 101) << "after creation only SetBitmap changes it";
    EXPECT_EQ(page->SetBitmap(Value(102)), 101);
    EXPECT_EQ(page->Bitmap(), 102);
    // GetPage and other calls find a page by this id, so it must not change under a created
    // control.
    EXPECT_EQ(page->PageID(Value(77)), Value(10));
    EXPECT_EQ(page->PageID(), Value(10)) << "the id is fixed once the page is created";
}

}  // namespace
