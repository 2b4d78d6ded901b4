// The tab control's page list, page addressing, properties and enabling, before and after creation.

#include <gtest/gtest.h>

#include "tests/library/tabs/tab_fixture.h"

namespace {

using host::Value;

// What stands between makeTabs and showTabs acts on a control that is not yet created, what
// follows showTabs on a created one. Several settings and answers differ between the two, so the
// order of these calls is part of what a test states.
class TabControlTest : public TabTest {};

TEST_F(TabControlTest, CollectsEachPageOnceAndIgnoresOtherValues) {
    makeTabs({"&Adresse", "&Konditionen"});
    // makeTabs has already entered both pages. This second entry of page 0, the text and the rider
    // must therefore all leave the count at 2.
    tabs->AddPage(Value(pages[0]));
    tabs->AddPage(Value("text"));
    auto stray = host::make<vkTabRider>(Value(tabs));
    tabs->AddPage(Value(stray));
    Value list = tabs->GetPage();
    ASSERT_EQ(list.array()->size(), 2u);
    list.array()->clear();
    EXPECT_EQ(tabs->GetPage().array()->size(), 2u) << "GetPage() hands out a copy";
}

TEST_F(TabControlTest, PropertiesAnswerTheOldValueAndIgnoreWrongKinds) {
    makeTabs({"&Adresse"});
    // Each call answers the value held before it. Starting from 4, the 3 is refused, so the next
    // call still answers 4; the 2 is taken, as the call without argument then shows.
    EXPECT_EQ(tabs->RiderPosition(Value(3)), 4);
    EXPECT_EQ(tabs->RiderPosition(Value(2)), 4);
    EXPECT_EQ(tabs->RiderPosition(), 2);
    // Kinds are not converted: the text "20" is no height and the number 1 is no true, so both
    // properties keep their starting values.
    EXPECT_EQ(tabs->RiderHeight(Value("20")), 0);
    EXPECT_EQ(tabs->RiderHeight(), 0);
    EXPECT_FALSE(tabs->RightAlign(Value(1)));
    EXPECT_FALSE(tabs->RightAlign());
    EXPECT_TRUE(tabs->PageActivate(Value(5)).isNil());

    Value size = tabs->PageSize();
    ASSERT_TRUE(size.isArray());
    EXPECT_EQ((*size.array())[0].number(), 380);
    (*size.array())[0] = Value(1);
    EXPECT_EQ((*tabs->PageSize().array())[0].number(), 380) << "PageSize hands out a copy";
}

TEST_F(TabControlTest, RiderPositionIsFrozenOnceCreated) {
    makeTabs({"&Adresse"});
    showTabs();
    // Before creation the same call is taken. A caller who wants the riders elsewhere has to set
    // the position between makeTabs and showTabs.
    EXPECT_EQ(tabs->RiderPosition(Value(2)), 4);
    EXPECT_EQ(tabs->RiderPosition(), 4);
}

TEST_F(TabControlTest, BeforeCreationNothingIsDisabledAndNoRiderIsFound) {
    makeTabs({"&Adresse", "&Konditionen"});
    // Both calls answer false because they change nothing yet. To have a page disabled from the
    // start, a caller uses DisablePage, which notes the page until its rider exists.
    EXPECT_FALSE(tabs->Disable());
    EXPECT_FALSE(tabs->Enable());
    EXPECT_TRUE(tabs->isEnabled());
    // The pages carry the ids 10, 20 and 30 in order, so 2 is no id and is read as a column, which
    // needs rows. The id 20 is found without them.
    EXPECT_TRUE(same(tabs->GetPage(Value(2)), tabs)) << "no rows yet: the control answers itself";
    EXPECT_TRUE(same(tabs->GetPage(Value(20)), pages[1]));
    EXPECT_TRUE(tabs->GetPageRider(Value(pages[0])).isNil());
    // A page without a place gives an empty array and not nil, so a caller can ask for the size at
    // once.
    EXPECT_EQ(tabs->GetPagePosition(Value(pages[0])).array()->size(), 0u);
    EXPECT_EQ(tabs->RowCount(), 0);
}

TEST_F(TabControlTest, AddressesPagesByIdPlacePageAndRider) {
    makeTabs({"&Adresse", "&Konditionen", "&Notizen"});
    showTabs();
    // The column cases below count on all three riders standing in one row.
    ASSERT_EQ(tabs->RowCount(), 1);
    struct Case {
        const char* name;
        Value address;
        int page;
    };
    // A number that matches a PageID names that page; otherwise it is a column of row 1. An array
    // is {row, column}, counted from 1, so {1, 2} is pages[1]. What cannot be resolved, such as
    // column 7 in a row of three, answers page 0, which is both the first page and the one shown
    // here.
    const Case cases[] = {
        {"PageID", Value(20), 1},
        {"column of row 1", Value(3), 2},
        {"column beyond the row", Value(7), 0},
        {"row beyond the rows", Value::array({5, 1}), 0},
        {"row and column", Value::array({1, 2}), 1},
        {"a text", Value("x"), 0},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(same(tabs->GetPage(c.address), pages[size_t(c.page)])) << c.name;

    // This is the way back from a page to its place: id 30 belongs to pages[2], which stands in
    // row 1, column 3.
    Value place = tabs->GetPagePosition(Value(30));
    ASSERT_EQ(place.array()->size(), 2u);
    EXPECT_EQ((*place.array())[0].number(), 1);
    EXPECT_EQ((*place.array())[1].number(), 3);
    EXPECT_EQ(tabs->GetPagePosition(Value(rider(0))).array()->size(), 0u) << "a rider has no place";
    EXPECT_TRUE(same(tabs->GetRiderPage(Value(rider(1))), pages[1]));
    EXPECT_TRUE(tabs->GetRiderPage(Value(pages[1])).isNil());
}

TEST_F(TabControlTest, EnabledStateByAddress) {
    makeTabs({"&Adresse", "&Konditionen"});
    showTabs();
    EXPECT_TRUE(tabs->IsEnabled());
    EXPECT_TRUE(tabs->IsEnabled(Value(20)));
    // Unlike GetPage, IsEnabled does not fall back to another page: the unknown id 99 answers
    // false, and so does {1, 1}. A false therefore does not by itself mean that a page was
    // disabled.
    EXPECT_FALSE(tabs->IsEnabled(Value(99)));
    EXPECT_FALSE(tabs->IsEnabled(Value::array({1, 1})));
    EXPECT_TRUE(tabs->IsEnabled(Value(rider(0))));
}

TEST_F(TabControlTest, RemovedPageLeavesAnEmptySlotThatSetPageFills) {
    makeTabs({"&Adresse", "&Konditionen", "&Notizen"});
    showTabs();
    // The answer is the slot counted from 1, so pages[1] gives 2. The second call finds the page
    // no longer listed and answers 0.
    EXPECT_EQ(tabs->RemovePage(Value(pages[1])), 2);
    EXPECT_EQ(tabs->RemovePage(Value(pages[1])), 0);
    // The slot is emptied and the list is not closed up. If pages[2] moved forward, rider 2 would
    // no longer find it.
    EXPECT_TRUE(tabs->GetRiderPage(Value(rider(2))).isObject()) << "the other riders keep their pages";
    // The slots run from 1 to 3. The nearest values outside, 0 and 4, are ignored and leave the
    // gap open; slot 2 is index 1 of the array.
    tabs->SetPage(Value(0), Value(pages[1]));
    tabs->SetPage(Value(4), Value(pages[1]));
    EXPECT_TRUE(tabs->GetPage().array()->at(1).isNil());
    tabs->SetPage(Value(2), Value(pages[1]));
    EXPECT_TRUE(same(tabs->GetPage().array()->at(1), pages[1]));
}

TEST_F(TabControlTest, DisablingAllSparesTheActiveRiderAndEnablingUndoesIt) {
    makeTabs({"&Adresse", "&Konditionen", "&Notizen"});
    showTabs();
    ASSERT_TRUE(same(tabs->ActiveRider(), rider(0)));
    // Rider 0 is active and stays usable, so only riders 1 and 2 are listed as disabled. The
    // control reports itself disabled all the same, and the page of a disabled rider goes with it.
    EXPECT_TRUE(tabs->Disable());
    EXPECT_FALSE(tabs->isEnabled());
    EXPECT_TRUE(rider(0)->isEnabled());
    EXPECT_FALSE(rider(1)->isEnabled());
    EXPECT_FALSE(pages[2]->isEnabled());
    EXPECT_EQ(tabs->DisabledRiders().array()->size(), 2u);

    EXPECT_TRUE(tabs->Enable());
    EXPECT_TRUE(tabs->isEnabled());
    EXPECT_TRUE(rider(1)->isEnabled());
    EXPECT_TRUE(pages[2]->isEnabled());
    EXPECT_EQ(tabs->DisabledRiders().array()->size(), 0u);
}

TEST_F(TabControlTest, DisablingTheShownPageMovesTheFocusToTheNextEnabledRider) {
    makeTabs({"&Adresse", "&Konditionen", "&Notizen"});
    showTabs();
    // With page 1 disabled and the last page shown, the search from rider 2 finds nothing behind
    // it. It has to wrap round and take rider 0.
    tabs->Disable(Value(pages[1]));
    clickRider(2);
    ASSERT_TRUE(same(tabs->ActivePage(), pages[2]));

    EXPECT_TRUE(tabs->Disable(Value(pages[2])));
    // The switch to another rider runs from the queue, so the active rider can be read only after
    // this.
    drain();
    EXPECT_FALSE(rider(2)->isEnabled());
    EXPECT_TRUE(same(tabs->ActiveRider(), rider(0)))
        << "after the last rider the search starts again at the first";
    EXPECT_TRUE(tabs->Disable(Value(pages[2])));
    EXPECT_EQ(tabs->DisabledRiders().array()->size(), 2u) << "a rider is listed once";
}

// Before the first switch has run there is no active rider; with every rider disabled the search
// for the next or previous one must still come to an end.
TEST_F(TabControlTest, TheRiderSearchEndsWithoutAnActiveOrEnabledRider) {
    makeTabs({"&Adresse", "&Konditionen", "&Notizen"});
    tabs->Create();
    ASSERT_TRUE(tabs->ActiveRider().isNil()) << "the first switch waits in the queue";
    // A search that ran until it met an enabled rider or came back to the active one could never
    // stop here, as there is neither. One round without a hit has to answer nil.
    for (size_t i = 0; i < pages.size(); ++i)
        ASSERT_TRUE(rider(i)->Disable());
    EXPECT_TRUE(tabs->GetNextRider().isNil());
    EXPECT_TRUE(tabs->GetPreviousRider().isNil());
    rider(1)->Enable();
    // With rider 1 the only one enabled, both directions must end at it, although there is no
    // active rider to start from.
    EXPECT_TRUE(same(tabs->GetNextRider(), rider(1)));
    EXPECT_TRUE(same(tabs->GetPreviousRider(), rider(1)));
    // The first switch has been waiting since Create. It runs here, with riders 0 and 2 still
    // disabled.
    drain();
}

// The operations over all pages on a control without pages (the empty slot a page leaves between
// RemovePage and SetPage is held by the record tests of writing all pages).
TEST_F(TabControlTest, AControlWithoutPagesWritesNothingAndHasNoPageToAppendOrUndo) {
    makeTabs({});
    // Having nothing to write counts as success, so a caller does not take an empty control for a
    // failed save.
    EXPECT_TRUE(tabs->WriteData()) << "before creation, without pages";
    showTabs();
    EXPECT_TRUE(tabs->ActivePage().isNil());
    EXPECT_TRUE(tabs->WriteData()) << "created, without pages";
    // Neither call answers anything that is checked; the point is that both return although there
    // is no active page to work on.
    tabs->AppendData();
    tabs->UndoAll();
    drain();
    EXPECT_TRUE(tabs->ActivePage().isNil());
    EXPECT_TRUE(tabs->TabPages().array()->empty());
}

TEST_F(TabControlTest, DisablingAllAfterOnePageListsThatRiderOnceSoEnablingItHolds) {
    makeTabs({"&Adresse", "&Konditionen", "&Notizen"});
    showTabs();
    // Rider 1 is disabled here by itself and met again when DisablePage goes over all pages. The
    // list must hold riders 1 and 2 once each: if a second entry for rider 1 outlived EnablePage,
    // Refresh would carry it over and disable that rider again.
    tabs->Disable(Value(pages[1]));
    tabs->DisablePage();
    EXPECT_EQ(tabs->DisabledRiders().array()->size(), 2u);
    tabs->EnablePage(Value(pages[1]));
    tabs->Refresh();
    drain();
    EXPECT_TRUE(rider(1)->isEnabled()) << "the rebuild must not disable the page enabled again";
    EXPECT_FALSE(rider(2)->isEnabled());
}

// A control moved after it was laid out (by the program, or by its dialog's resize) is rebuilt
// where it now stands: strip and page area move by the same distance, nothing jumps back.
TEST_F(TabControlTest, RefreshLaysOutAControlMovedSinceWhereItNowStands) {
    for (int riderPosition : {4, 2}) {
        SCOPED_TRACE(riderPosition == 4 ? "riders above" : "riders below");
        makeTabs({"&Adresse", "&Konditionen"});
        tabs->RiderPosition(Value(riderPosition));
        showTabs();
        const host::PointF strip = tabs->currentPos();
        const host::SizeF stripSize = tabs->currentSize();
        const Value pagePos = tabs->PagePos();
        // Two different distances, 30 across and 17 down, so that swapped coordinates would show.
        tabs->setPos({strip.x + 30, strip.y + 17});
        tabs->Refresh();
        drain();
        EXPECT_EQ(tabs->currentPos().x, strip.x + 30);
        EXPECT_EQ(tabs->currentPos().y, strip.y + 17);
        EXPECT_EQ(tabs->currentSize().height, stripSize.height);
        EXPECT_EQ(tabs->PagePos().array()->at(0).number(), pagePos.array()->at(0).number() + 30);
        EXPECT_EQ(tabs->PagePos().array()->at(1).number(), pagePos.array()->at(1).number() + 17);
        // If each rebuild added the move anew, y would now be strip.y + 34.
        tabs->Refresh();
        drain();
        EXPECT_EQ(tabs->currentPos().y, strip.y + 17) << "a second rebuild without a move stays";
        // The next round builds its own control and pages, so nothing of this round may be left in
        // the list that the indexes refer to.
        tabs->Destroy();
        pages.clear();
    }
}

// A rebuild of the riders after a page was added: the old riders go, the control keeps its whole
// rectangle, the page the user was on and the pages that were disabled.
TEST_F(TabControlTest, RefreshReplacesTheRidersAndKeepsAreaActivePageAndDisabledPages) {
    makeTabs({"&Adresse", "&Konditionen", "&Notizen"});
    showTabs();
    // The rebuild needs a state it could lose: page 2 is shown instead of the first, and page 1 is
    // disabled.
    clickRider(2);
    tabs->Disable(Value(pages[1]));
    const Value pagePos = tabs->PagePos(), pageSize = tabs->PageSize();
    // With a height of 0 the later comparisons would pass without proving that an area was kept.
    ASSERT_GT(pageSize.array()->at(1).number(), 0);
    const host::PointF stripPos = tabs->currentPos();
    const host::SizeF stripSize = tabs->currentSize();
    // Holding the old riders here keeps them alive after the control has replaced them, so their
    // status can still be asked.
    std::vector<std::shared_ptr<vkTabRider>> old = {rider(0), rider(1), rider(2)};

    auto added = host::make<vkTabPage>(Value(tabs), Value(), Value::array({0, 0}), Value::array({300, 200}));
    added->SetCaption(Value("&Bank"));
    tabs->AddPage(Value(added));
    pages.push_back(added);
    tabs->Refresh();
    drain();

    for (const auto& r : old) {
        EXPECT_EQ(r->status(), 0) << "an old rider is taken down";
    }
    ASSERT_EQ(tabs->TabRiders().array()->size(), 4u);
    // Both arrays run across first and then down, {x, y} and {width, height}. All four numbers
    // must be those from before, although four riders now stand where three stood.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(tabs->PagePos().array()->at(i).number(), pagePos.array()->at(i).number());
        EXPECT_EQ(tabs->PageSize().array()->at(i).number(), pageSize.array()->at(i).number());
    }
    EXPECT_EQ(tabs->currentPos().y, stripPos.y);
    EXPECT_EQ(tabs->currentSize().height, stripSize.height);
    EXPECT_GT(added->currentSize().height, 0) << "a page added later gets the page area";
    // The active page and the disabled state have to pass to new rider objects. Of the four only
    // rider 1 is disabled; rider 3, which belongs to the added page, starts enabled.
    EXPECT_TRUE(same(tabs->ActivePage(), pages[2]));
    EXPECT_EQ(shownPage(), 2);
    EXPECT_FALSE(rider(1)->isEnabled());
    EXPECT_TRUE(rider(0)->isEnabled());
    EXPECT_TRUE(rider(3)->isEnabled());
    EXPECT_EQ(tabs->DisabledRiders().array()->size(), 1u);
}

TEST_F(TabControlTest, EnablingOnePageOfADisabledControlEnablesTheControlAndThatRiderOnly) {
    makeTabs({"&Adresse", "&Konditionen", "&Notizen"});
    showTabs();
    tabs->Disable();
    // After Disable riders 1 and 2 are off, while rider 0 was spared as the active one. Enabling a
    // single page has to lift the control's own state too, or an enabled rider would stand in a
    // disabled control.
    EXPECT_TRUE(tabs->Enable(Value(pages[1])));
    EXPECT_TRUE(tabs->isEnabled());
    EXPECT_TRUE(rider(1)->isEnabled());
    EXPECT_FALSE(rider(2)->isEnabled());
}

TEST_F(TabControlTest, PagesDisabledBeforeCreationGetDisabledRiders) {
    makeTabs({"&Adresse", "&Konditionen"});
    // There is no rider to disable yet, so the page is noted instead, once although asked twice.
    // Building the riders uses the note up: rider 1 starts disabled and the list is empty.
    EXPECT_TRUE(tabs->DisablePage(Value(pages[1])));
    EXPECT_TRUE(tabs->DisablePage(Value(pages[1])));
    EXPECT_EQ(tabs->PreDisabledPages().array()->size(), 1u);
    showTabs();
    EXPECT_FALSE(rider(1)->isEnabled());
    EXPECT_EQ(tabs->PreDisabledPages().array()->size(), 0u);

    // No Refresh follows this AddPage, so the late page has no rider. Disabling and enabling it
    // must cancel out and leave no note behind.
    auto late = host::make<vkTabPage>(Value(tabs));
    tabs->AddPage(Value(late));
    EXPECT_TRUE(tabs->DisablePage(Value(late)));
    EXPECT_TRUE(tabs->EnablePage(Value(late)));
    EXPECT_EQ(tabs->PreDisabledPages().array()->size(), 0u);
}

TEST_F(TabControlTest, RiderColoursChangeOnlyByAValidPair) {
    makeTabs({"&Adresse"});
    struct Case {
        Value pair;
        int inactive, active;
    };
    // All cases run on the same control, so their order matters. A 0 keeps the colour in its place
    // and an array of another length than two is ignored whole: {0, 4} leaves 1 and sets 4, the
    // next two change nothing, and {6, 0} gives 6 and 4. The answer is the pair after the call,
    // not the one before it.
    const Case cases[] = {
        {Value::array({0, 4}), 1, 4},
        {Value::array({3}), 1, 4},
        {Value::array({3, 4, 5}), 1, 4},
        {Value::array({6, 0}), 6, 4},
    };
    for (const Case& c : cases) {
        Value now = tabs->SetRiderColor(c.pair);
        EXPECT_EQ((*now.array())[0].number(), c.inactive);
        EXPECT_EQ((*now.array())[1].number(), c.active);
    }
}

TEST_F(TabControlTest, PageColoursAreCompletedFromTheControlWhenRidersAreBuilt) {
    makeTabs({"&Adresse", "&Konditionen"});
    tabs->SetRiderColor(Value::array({5, 9}));
    // A 0 in a page's pair leaves that colour to the control. It is filled in when the riders are
    // built, so {0, 3} under the control's {5, 9} becomes {5, 3}.
    pages[1]->SetRiderColor(Value::array({0, 3}));
    showTabs();
    Value pair = pages[1]->SetRiderColor();
    EXPECT_EQ((*pair.array())[0].number(), 5);
    EXPECT_EQ((*pair.array())[1].number(), 3);
}

TEST_F(TabControlTest, DestroyTakesDownPagesAndRiders) {
    makeTabs({"&Adresse", "&Konditionen"});
    showTabs();
    // Fetched before Destroy and held, so that its status can be read afterwards.
    auto r = rider(1);
    tabs->Destroy();
    EXPECT_NE(pages[0]->status(), 1);
    EXPECT_NE(r->status(), 1);
    EXPECT_EQ(tabs->GetPage().array()->size(), 2u) << "the lists keep their entries";
}

TEST_F(TabControlTest, SetParentMovesThePagesAlong) {
    makeTabs({"&Adresse"});
    // Without an argument SetParent only answers the present parent; with one it answers the
    // parent that was left.
    Value before = tabs->SetParent();
    EXPECT_TRUE(same(before, dialog->drawingArea()));
    auto other = host::make<vkDialog>();
    other->Create(Value(), Value(), Value::array({20, 20}), Value::array({300, 200}));
    Value area2(std::static_pointer_cast<host::Object>(other->drawingArea()));
    EXPECT_TRUE(same(tabs->SetParent(area2), dialog->drawingArea()));
    // The pages lie beside the control and are not its children, so they do not follow it by
    // themselves. Unless SetParent moves them, they stay behind in the first dialog.
    EXPECT_EQ(pages[0]->parent(), other->drawingArea());
    other->Destroy();
}

}  // namespace
