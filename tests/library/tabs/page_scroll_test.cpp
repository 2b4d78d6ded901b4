// A tab page whose controls reach beyond it: the scroll bars it builds on its first display, the
// content moved by the bars (through the input layer) and a focused control brought into view.

#include <gtest/gtest.h>

#include "library/controls/vkGroup.h"
#include "library/controls/vkScrollBar.h"
#include "tests/library/tabs/tab_fixture.h"

namespace {

using host::Value;

class PageScrollTest : public TabTest {
protected:
    host::SizeF page;  // the page area every page lies over
    std::shared_ptr<TestEntry> left, bottom, right, top, lowest;

    // Page 2's drawing area is 50 wider and 100 higher than the page, with entries near its edges;
    // the first one, which gets the focus, is in view from the start.
    void makeScrollingPage() {
        makeTabs({"&Adresse", "&Lang"});
        showTabs();
        page = pages[1]->currentSize();
        auto area = pages[1]->drawingArea();
        area->setSize({page.width + 50, page.height + 100});
        left = place<TestEntry>(area, 10, 150, 100, 20);
        bottom = place<TestEntry>(area, 120, 40, 100, 20);
        right = place<TestEntry>(area, page.width - 10, 150, 50, 20);
        top = place<TestEntry>(area, 10, page.height + 60, 100, 20);
        lowest = place<TestEntry>(area, 230, 0, 100, 20);
        clickRider(1);
    }
    host::PointF areaPos() const { return pages[1]->drawingArea()->currentPos(); }
    // Where a control of page 2 stands in the page.
    host::PointF inPage(const std::shared_ptr<TestEntry>& c) const {
        return {areaPos().x + c->currentPos().x, areaPos().y + c->currentPos().y};
    }
};

TEST_F(PageScrollTest, ControlsBeyondThePageGiveTwoBarsAndTheTopOfTheContentInView) {
    makeScrollingPage();
    ASSERT_TRUE(pages[1]->IsScrollMode());
    EXPECT_FALSE(pages[0]->IsScrollMode()) << "a page whose controls fit has no bars";
    auto v = pages[1]->VerticalScrollBar(), h = pages[1]->HorizontalScrollBar();
    ASSERT_TRUE(v && h);
    EXPECT_EQ(v->range()[1], 115);
    EXPECT_EQ(pages[1]->ScrollPageY(), 28.75);
    EXPECT_EQ(h->range()[1], 65);
    EXPECT_EQ(pages[1]->ScrollPageX(), 16.25);
    EXPECT_EQ(v->currentPos().x, page.width - 15);
    EXPECT_EQ(v->currentPos().y, 15);
    EXPECT_EQ(v->currentSize().height, page.height - 15);
    EXPECT_EQ(h->currentPos().y, 0);
    EXPECT_EQ(h->currentSize().width, page.width - 15);
    EXPECT_TRUE(v->isVisible() && h->isVisible());
    EXPECT_EQ(areaPos().y + pages[1]->drawingArea()->currentSize().height, page.height)
        << "the area's top edge at the page's top edge";
}

TEST_F(PageScrollTest, TheArrowMovesTheSliderAStepAndTheContentWithIt) {
    makeScrollingPage();
    auto v = pages[1]->VerticalScrollBar();
    double before = areaPos().y;
    host::input::click(v, {7, 5});  // the arrow at the bottom end
    drain();
    EXPECT_EQ(v->getData(), 24);
    EXPECT_EQ(areaPos().y, before + 24);
    for (int i = 0; i < 6; ++i) {
        host::input::click(v, {7, 5});
        drain();
    }
    EXPECT_EQ(v->getData(), 115) << "the slider stops at the end";
    EXPECT_EQ(inPage(lowest).y, 15) << "the area's bottom edge just above the horizontal bar";
}

TEST_F(PageScrollTest, ALineCommandMovesOnlyTheSliderUntilScrollingEnds) {
    makeScrollingPage();
    auto v = pages[1]->VerticalScrollBar();
    double before = areaPos().y;
    pages[1]->Scroll(Value::array({0, 2}), v, 2);
    EXPECT_EQ(v->getData(), 24);
    EXPECT_EQ(areaPos().y, before);
    pages[1]->Scroll(Value::array({24, 7}), v, 2);
    EXPECT_EQ(areaPos().y, before + 24);
}

TEST_F(PageScrollTest, AFocusedControlIsBroughtIntoView) {
    makeScrollingPage();
    auto v = pages[1]->VerticalScrollBar(), h = pages[1]->HorizontalScrollBar();
    struct Case {
        std::shared_ptr<TestEntry> control;
        const char* edge;
    };
    for (const Case& c : {Case{bottom, "bottom"}, Case{right, "right"}, Case{top, "top"}, Case{left, "left"},
                          Case{lowest, "lowest"}}) {
        pages[1]->SetFocusTo(Value(c.control));
        drain();
        host::PointF at = inPage(c.control);
        std::string edge = c.edge;
        if (edge == "bottom") {
            EXPECT_EQ(at.y, 25) << "25 pixels above the page's bottom edge";
        }
        if (edge == "right") {
            EXPECT_EQ(at.x + 50, page.width - 25) << "25 pixels inside the right edge";
        }
        if (edge == "top") {
            EXPECT_EQ(at.y + 20, page.height - 10) << "10 pixels below the top edge";
        }
        if (edge == "left") {
            EXPECT_EQ(at.x, 0) << "at the left edge";
        }
        if (edge == "lowest") {
            EXPECT_EQ(at.y, 15) << "no further than the content reaches: its bottom edge above the bar";
        }
        EXPECT_EQ(h->getData(), -areaPos().x) << edge << ": the sliders show the new place";
        EXPECT_EQ(v->getData(), 115 + areaPos().y - 15) << edge;
        EXPECT_EQ(focus(), c.control) << edge;
    }
}

TEST_F(PageScrollTest, AGroupMemberIsRecordedAsItsGroupAndBroughtIntoViewItself) {
    makeScrollingPage();
    auto area = pages[1]->drawingArea();
    auto group = host::make<vkGroup>(Value(std::static_pointer_cast<host::Object>(area)), Value(),
                                     Value::array({120, 150}), Value::array({200, 90}));
    group->Create();
    auto member = place<TestEntry>(group, 10, 60, 100, 20);
    group->AddItem(Value(member));
    group->SetFocusTo(1);
    drain();
    pages[1]->SetFocusTo(Value(lowest));  // the bottom of the content in view
    drain();
    pages[1]->SetFocusTo(Value(member));
    drain();
    EXPECT_TRUE(same(pages[1]->GetLastFocusCtrl(), group)) << "the group stands for its member";
    EXPECT_EQ(dialog->GetLastFocusCtrl(), group);
    // The member lies at 150 + 60 in the area, above the visible part: its top edge comes to stand
    // 10 below the page's top edge.
    EXPECT_EQ(inPage(member).y + group->currentPos().y + 20, page.height - 10)
        << "the member is brought into view, in the place it has in the area";
}

// Content wider than the page but a little lower has nothing to scroll vertically: the vertical bar
// gets an empty range, not a negative one, and a control at the bottom is shown above the other bar.
TEST_F(PageScrollTest, ContentLowerThanThePageHasNothingToScrollVertically) {
    makeTabs({"&Adresse", "&Breit"});
    showTabs();
    page = pages[1]->currentSize();
    auto area = pages[1]->drawingArea();
    area->setSize({page.width + 50, page.height - 20});
    place<TestEntry>(area, page.width - 10, 100, 50, 20);
    lowest = place<TestEntry>(area, 10, 0, 100, 20);
    clickRider(1);
    ASSERT_TRUE(pages[1]->IsScrollMode());
    auto v = pages[1]->VerticalScrollBar(), h = pages[1]->HorizontalScrollBar();
    EXPECT_EQ(v->range()[1], 0);
    EXPECT_EQ(h->range()[1], 65);
    pages[1]->SetFocusTo(Value(lowest));
    drain();
    EXPECT_EQ(focus(), lowest);
    EXPECT_EQ(inPage(lowest).y, 15) << "just above the horizontal bar";
    EXPECT_EQ(v->getData(), 0);
}

TEST_F(PageScrollTest, ThePageShownEventWithFalseRemovesTheBarsAndPutsTheContentBack) {
    makeScrollingPage();
    host::PointF pagePos = pages[1]->currentPos();
    host::PostAppEvent(kPageShown, Value(false), Value(0), pages[1]);
    drain();
    EXPECT_FALSE(pages[1]->IsScrollMode());
    EXPECT_FALSE(pages[1]->VerticalScrollBar());
    EXPECT_EQ(areaPos().x, 3);
    EXPECT_EQ(areaPos().y, 3);
    EXPECT_EQ(pages[1]->currentPos().x, pagePos.x) << "the page stays over the page area";
    EXPECT_EQ(pages[1]->currentPos().y, pagePos.y);
}

TEST_F(PageScrollTest, AutoScrollIsDecidedBeforeCreation) {
    makeTabs({"&Adresse", "&Lang"});
    EXPECT_TRUE(pages[1]->EnableAutoScroll(Value(false)));
    place<TestEntry>(pages[1]->drawingArea(), 10, 400, 100, 20);
    showTabs();
    EXPECT_FALSE(pages[1]->EnableAutoScroll(Value(true))) << "after creation only answers";
    clickRider(1);
    EXPECT_FALSE(pages[1]->IsScrollMode());
}

TEST_F(PageScrollTest, ControlsExactlyAsLargeAsThePageNeedNoBars) {
    makeTabs({"&Adresse", "&Genau"});
    showTabs();
    host::SizeF size = pages[1]->currentSize();
    place<TestEntry>(pages[1]->drawingArea(), size.width - 100, size.height - 20, 100, 20);
    clickRider(1);
    EXPECT_FALSE(pages[1]->IsScrollMode());
}

}  // namespace
