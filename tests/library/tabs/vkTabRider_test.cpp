// The rider: its setters, its place above or below the page, and the push-button behaviour it
// leaves out.

#include <gtest/gtest.h>

#include "platform/events/event_queue.h"
#include "tests/library/tabs/tab_fixture.h"

namespace {

using host::Value;

// Checks a rider both on its own and inside a shown tab control. The first four tests construct a
// rider directly on the control and call its methods without showing anything. The last two show
// the tabs and work through the event queue, so each posted event or focus change needs a drain
// before its effect can be checked.
class TabRiderTest : public TabTest {};

TEST_F(TabRiderTest, SettersReadWithoutArgumentAndIgnoreWrongKinds) {
    makeTabs({"&Adresse"});
    auto r = host::make<vkTabRider>(Value(tabs));
    EXPECT_TRUE(r->ConnectPage(Value(pages[0])).isNil());
    // A setter returns the value held before the call, so the first connect gave nil; the refused
    // 5 returns the page, which stays connected.
    EXPECT_TRUE(same(r->ConnectPage(Value(5)), pages[0]));
    EXPECT_TRUE(same(r->ConnectPage(Value(tabs)), pages[0])) << "only a page is connected";
    EXPECT_EQ(r->TabPage(), pages[0]);
    EXPECT_EQ(r->RowPos(3), 0);
    EXPECT_EQ(r->RowPos(), 3);
    EXPECT_EQ(r->ColPos(), 0);
    EXPECT_FALSE(r->SetFixWidth());
    EXPECT_FALSE(r->SetActive(true));
    EXPECT_TRUE(r->SetActive());
    EXPECT_EQ(r->TabControl(), tabs);
}

TEST_F(TabRiderTest, TakesThePlaceOfItsRidersOnceAtConstruction) {
    makeTabs({"&Adresse"});
    EXPECT_TRUE(host::make<vkTabRider>(Value(tabs))->TopPos());
    tabs->RiderPosition(Value(2));
    auto below = host::make<vkTabRider>(Value(tabs));
    EXPECT_FALSE(below->TopPos());
    // The existing rider keeps the place it read when it was built; a later change of the
    // control's position does not reach it.
    tabs->RiderPosition(Value(4));
    EXPECT_FALSE(below->TopPos());
}

TEST_F(TabRiderTest, ColourPairSetsTheTextColourAtOnce) {
    makeTabs({"&Adresse"});
    auto r = host::make<vkTabRider>(Value(tabs));
    Value pair = r->SetRiderColor(Value::array({6, 0}));
    EXPECT_EQ((*pair.array())[0].number(), 6);
    // The 0 passed as second colour comes back as 2, while the 6 is kept.
    EXPECT_EQ((*pair.array())[1].number(), 2);
    EXPECT_EQ(r->TextColor().number(), 6);
}

TEST_F(TabRiderTest, EventsBeforeCreationAreDropped) {
    makeTabs({"&Adresse"});
    auto r = host::make<vkTabRider>(Value(tabs));
    // Called directly, not through the queue, on a rider whose Create has not run.
    r->handleEvent(host::event::kFocusGained, Value(), Value());
    EXPECT_FALSE(r->IsActive());
}

TEST_F(TabRiderTest, EnterOnARiderNeverActivatesIt) {
    makeTabs({"&Adresse", "&Konditionen"});
    showTabs();
    int activations = 0;
    // The block goes into the push button's own slot through the qualified call, so any activation
    // the base class carried out would be counted.
    rider(1)->vkPushButton::Activate(Value(host::Block([&](const host::Args&) {
        ++activations;
        return Value();
    })));
    host::SetAppFocus(rider(1));
    drain();
    ASSERT_EQ(shownPage(), 1) << "a rider that gains the focus shows its page";
    rider(1)->Keyboard(13);
    drain();
    host::PostAppEvent(host::event::kActivate, Value(), Value(), rider(1));
    drain();
    EXPECT_EQ(activations, 0);
}

TEST_F(TabRiderTest, RiderAndTabFocusEventsSwitchToTheRidersPage) {
    makeTabs({"&Adresse", "&Konditionen", "&Notizen"});
    showTabs();
    host::PostAppEvent(kRiderFocus, Value(), Value(), rider(1));
    drain();
    EXPECT_EQ(shownPage(), 1);
    // Sent to another rider than the first event, so the page already shown cannot satisfy the
    // check.
    host::PostAppEvent(kTabFocus, Value(), Value(), rider(2));
    drain();
    EXPECT_EQ(shownPage(), 2);
}

}  // namespace
