// The tool bar in a real dialog: the room it takes, buttons that follow their menu items, clicks
// that run the row's action or the menu item, scrolling when the buttons do not fit, rows by id,
// and the hover frame the event-dispatch thread paints.

#include "library/bars/vkToolBar.h"
#include "library/bars/vkMenu.h"
#include "library/bars/vkTbButton.h"
#include "library/dialogs/vkEventDispatch.h"
#include "tests/library/bars/bars_fixture.h"

namespace {

using host::Value;

// Rows are added between SetUp and show(). SetUp only builds the dialog, the menu and the bar, and
// a row holds no button object until show() has created the dialog, so button() is useful only
// after show().
class ToolBarTest : public BarsTest {
protected:
    // One entry per action run, written as name, first argument and second argument: a plain click
    // on row 1001 logs "neu:1001:0". For a switch button the last number is its mode.
    std::vector<std::string> ran;

    // The block keeps a pointer to the fixture and writes into ran, so it may only run while the
    // test object lives.
    host::Block action(const std::string& name) {
        return host::Block([this, name](const host::Args& a) {
            ran.push_back(name + ":" + std::to_string(int(host::arg(a, 0).number())) + ":" +
                          std::to_string(int(host::arg(a, 1).number())));
            return Value();
        });
    }

    // A dialog with a menu of three items and a tool bar; rows are added by the caller.
    std::shared_ptr<vkDialog> d;
    std::shared_ptr<vkMenu> menu;
    std::shared_ptr<vkToolBar> bar;

    // The ids 1001 to 1003 are what ties tool bar rows to these menu items. Item 1003 gets no
    // message text. If the cast of the bar fails, the fatal assertion keeps the test body from
    // running on a null pointer.
    void SetUp() override {
        d = dialog();
        menu =
            std::dynamic_pointer_cast<vkMenu>(d->CreateMenu(Value::array({Value::array({100, "~Datei"})})));
        menu->AddItem(100, 1001, "~Neu", action("menu-neu"), "Neuer Satz");
        menu->AddItem(100, 1002, "~Sichern", action("menu-sichern"), "Satz sichern");
        menu->AddItem(100, 1003, "~Ende", action("menu-ende"));
        bar = std::dynamic_pointer_cast<vkToolBar>(d->CreateToolbar());
        ASSERT_TRUE(bar);
    }
    void show() {
        d->Create();
        d->Show();
        drain();
    }
    // Rows count from 1 while the array counts from 0. In each row, element 0 is the id and
    // element 1 the button. The index is not checked here, so row must lie within the rows the bar
    // really has.
    std::shared_ptr<vkTbButton> button(int row) {
        return std::dynamic_pointer_cast<vkTbButton>(
            (*(*bar->aTbButton)[std::size_t(row - 1)].array())[1].object());
    }
    // Drains after each click, so the result of one click is in place before the next is sent or
    // ran is compared.
    void click(const std::shared_ptr<host::Window>& w) {
        host::input::click(w, {5, 5});
        drain();
    }
};

TEST_F(ToolBarTest, TakesItsHeightAboveTheDrawingAreaAndLinksTheMenu) {
    bar->AddItem(1001, 2002);
    // A second dialog with the same menu title but no tool bar gives the sizes to compare with, so
    // any difference between the two comes from the bar.
    auto plain = dialog();
    plain->CreateMenu(Value::array({Value::array({100, "~Datei"})}));
    plain->Create();
    show();
    EXPECT_EQ(bar->Height(), 29);
    EXPECT_EQ(bar->status(), 1);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(menu->Toolbar(), bar);
    // The dialog grew by the bar, so its drawing area kept the size asked for.
    auto area = d->drawingArea(), plainArea = plain->drawingArea();
    EXPECT_EQ(d->currentSize().height, plain->currentSize().height + 29);
    EXPECT_EQ(area->currentSize().height, plainArea->currentSize().height);
    // Here y grows upwards: the bar begins where the drawing area ends, at the area's y plus its
    // height, and so lies above it.
    EXPECT_EQ(bar->currentPos().y, area->currentPos().y + area->currentSize().height);
    EXPECT_EQ(bar->currentSize().width, area->currentSize().width);
    // A dialog with the default border type 2 puts the buttons at y 4.
    EXPECT_EQ(bar->YPos(), 4);
    EXPECT_EQ(button(1)->currentPos().x, 2);
    EXPECT_EQ(button(1)->currentPos().y, 4);
    EXPECT_TRUE(button(1)->isVisible());
    EXPECT_EQ(button(1)->pointerId(), 2500);
}

TEST_F(ToolBarTest, ClicksRunTheRowActionOrTheMenuItemAndFollowTheMenuState) {
    bar->AddItem(1001, 2002, action("neu"));
    bar->AddItem(1002, 2006);
    bar->AddItem(1009, 2007);  // no menu item of that id
    show();
    click(button(1));
    click(button(2));
    // Row 3 has neither an action nor a menu item to fall back on, so three clicks must leave just
    // two entries in ran.
    click(button(3));
    // The row's own action wins: "menu-neu" does not run although item 1001 has it. Row 2 has no
    // action, so the block of menu item 1002 runs and gets that id.
    EXPECT_EQ(ran, (std::vector<std::string>{"neu:1001:0", "menu-sichern:1002:0"}));
    ran.clear();
    // The menu passes its disabling on; a disabled button takes no clicks and shows the system pointer.
    menu->disableItem(1001);
    EXPECT_FALSE(button(1)->isEnabled());
    EXPECT_EQ(button(1)->pointerKind(), 2);
    click(button(1));
    EXPECT_TRUE(ran.empty());
    menu->enableItem(Value::array({1001}));
    EXPECT_TRUE(button(1)->isEnabled());
    EXPECT_EQ(button(1)->pointerId(), 2500);
    click(button(1));
    // Exactly one entry also shows that the click made while the button was disabled was dropped,
    // not kept and delivered later.
    EXPECT_EQ(ran, std::vector<std::string>{"neu:1001:0"});
}

TEST_F(ToolBarTest, ARelaseAfterAPressElsewhereActivatesNothing) {
    bar->AddItem(1001, 2002, action("neu"));
    bar->AddItem(1002, 2006, action("sichern"));
    show();
    // The button must start without a frame, or the check after the press would prove nothing.
    // Both rows have actions, so a wrong activation of either one would show in ran.
    ASSERT_FALSE(button(1)->Framed());
    host::input::press(button(1), {5, 5});
    drain();
    EXPECT_TRUE(button(1)->Framed()) << "the press never reached the bar";
    host::input::release(button(2), {5, 5});
    drain();
    EXPECT_TRUE(ran.empty());
}

TEST_F(ToolBarTest, SwitchButtonsToggleOnEachClick) {
    // The last argument makes this a switch button that starts in mode 1, which is drawn framed.
    bar->AddItem(1001, 2002, action("neu"), Value(), 1);
    show();
    EXPECT_TRUE(button(1)->Framed());
    click(button(1));
    click(button(1));
    // The mode changes before the action runs, so the action sees the new one: the first click
    // goes from 1 to 2 and logs 2, the second goes back and logs 1.
    EXPECT_EQ(ran, (std::vector<std::string>{"neu:1001:2", "neu:1001:1"}));
    EXPECT_EQ(button(1)->SwitchMode(), 1);
    // Numbers outside the known modes and a text are refused. The call then returns the mode still
    // in force, 1.
    for (const Value& v : {Value(3), Value(-1), Value("2")})
        EXPECT_EQ(button(1)->SwitchMode(v), 1);
}

TEST_F(ToolBarTest, ScrollsByOneButtonWhenTheButtonsDoNotFit) {
    for (int i = 0; i < 30; ++i)
        bar->AddItem(Value(), 2002, action("b"));
    show();
    double W = bar->currentSize().width;
    ASSERT_TRUE(bar->Scrolling());
    auto left = bar->ScrollButton(0), right = bar->ScrollButton(1);
    // The two scroll buttons share the last 44 units of the bar, 22 each. With a width of 400 they
    // would stand at 356 and 378.
    EXPECT_EQ(left->currentPos().x, W - 44);
    EXPECT_EQ(right->currentPos().x, W - 22);
    EXPECT_TRUE(left->isVisible());
    int lastVisible = bar->RightVisible();
    EXPECT_LT(lastVisible, 30);
    EXPECT_TRUE(button(lastVisible)->isVisible());
    EXPECT_FALSE(button(lastVisible + 1)->isVisible());
    // Automatic ids count from 1.
    EXPECT_EQ((*(*bar->aTbButton)[29].array())[0].number(), 30);

    click(right);
    EXPECT_EQ(bar->LeftVisible(), 2);
    EXPECT_FALSE(button(1)->isVisible());
    EXPECT_EQ(button(2)->currentPos().x, 0);
    // One step moves the view by one row: row 1 leaves on the left, and the row that was just past
    // the right edge comes in.
    EXPECT_TRUE(button(lastVisible + 1)->isVisible());
    click(left);
    click(left);  // already at the first row: nothing changes
    EXPECT_EQ(bar->LeftVisible(), 1);
    EXPECT_TRUE(button(1)->isVisible());
    EXPECT_TRUE(ran.empty());
}

TEST_F(ToolBarTest, AnEmptyBarKeepsItsScrollButtonsAwayDisabledAndHidden) {
    show();
    for (int i = 0; i < 2; ++i) {
        auto s = bar->ScrollButton(i);
        EXPECT_EQ(s->currentPos().x, 2000);
        EXPECT_FALSE(s->isEnabled());
        EXPECT_FALSE(s->isVisible());
    }
    EXPECT_EQ(bar->ScrollButton(0)->Tooltip(), "Scroll left");
}

TEST_F(ToolBarTest, AllItemsAreSwitchedRowsSharingAnIdIncluded) {
    // Rows 1 and 3 share id 1001, so switching by id and stopping at the first match would miss
    // row 3. Row 2 is a separator and is left out of the checks.
    bar->AddItem(1001, 2002);
    bar->AddItem(-2, 2006);
    bar->AddItem(1001, 2006);  // the same command twice on the bar
    bar->AddItem(1002, 2007);
    show();
    bar->DisableAllItem();
    for (int row : {1, 3, 4})
        EXPECT_FALSE(button(row)->isEnabled()) << row;
    bar->EnableAllItem();
    for (int row : {1, 3, 4})
        EXPECT_TRUE(button(row)->isEnabled()) << row;
}

TEST_F(ToolBarTest, RowsByIdSeparatorsAndTooltips) {
    bar->AddItem(1001, 2002);
    bar->AddItem(-2, 2006);
    bar->AddItem(1002, 2006, Value(), "Eigener Text");
    bar->AddItem(1003, "no bitmap");
    // The second argument is a row position in this call and a row id in the next one.
    bar->InsItem(1005, 1, 2007);
    bar->InsItem(1006, 1002, 2009);  // before the row with id 1002
    show();
    std::vector<double> ids;
    for (const Value& row : *bar->aTbButton)
        ids.push_back((*row.array())[0].number());
    // The first three rows are 1001, -2, 1002. Row 1003 is refused because its bitmap is a text.
    // Then 1005 goes in front of row 1 and 1006 in front of 1002.
    EXPECT_EQ(ids, (std::vector<double>{1005, 1001, -2, 1006, 1002}));
    EXPECT_TRUE(button(3)->lSeparator);
    // The 2006 given for the separator is not kept: its row stores 2024, while GetBitmap reports 0
    // for it.
    EXPECT_EQ(bar->GetBitmap(-2), 0);
    EXPECT_EQ((*(*bar->aTbButton)[2].array())[3].number(), 2024);
    // The separator takes its own width and no gap: the next button follows it at once.
    EXPECT_EQ(button(4)->currentPos().x, button(3)->currentPos().x + 8);
    // A row's own text comes first, then the message text of the menu item with its id. Id 1005
    // has neither, so its tooltip stays empty.
    EXPECT_EQ(bar->GetToolTip(1002), "Eigener Text");
    EXPECT_EQ(button(2)->Tooltip(), "Neuer Satz");
    EXPECT_EQ(button(1)->Tooltip(), "");
    EXPECT_EQ(bar->GetBitmap(1001), 2002);
    // Even an unknown id gives a block, so a caller can evaluate the result without testing it
    // first.
    EXPECT_TRUE(bar->GetActivate(4711).isBlock());

    bar->SetProperty(1001, 2010, Value(), "Neu", 5);
    EXPECT_EQ(bar->GetBitmap(1001), 2010);
    EXPECT_EQ(button(2)->Tooltip(), "Neu");
    // Returns the mode that was in force before the call. It is 0, so the 5 passed to SetProperty
    // did not become the mode.
    EXPECT_EQ(bar->ItemSwitchMode(1001, 2), 0);
    EXPECT_EQ(button(2)->SwitchMode(), 2);

    bar->AddCtrlGroup(3, Value::array({1001, 1002}));
    // The method is named by text and runs for each id of the group, here rows 2 and 5. An unknown
    // method name or an unknown group gives false.
    EXPECT_TRUE(bar->SendCtrlGroup(3, "DisableItem"));
    EXPECT_FALSE(button(2)->isEnabled());
    EXPECT_FALSE(button(5)->isEnabled());
    EXPECT_FALSE(bar->SendCtrlGroup(3, "Unbekannt"));
    EXPECT_FALSE(bar->SendCtrlGroup(4, "EnableItem"));

    bar->DelItem(Value::array({-2, 1001}));
    EXPECT_EQ(bar->aTbButton->size(), 3u);
    EXPECT_EQ(bar->RightVisible(), 3);
}

TEST_F(ToolBarTest, AResizeBeforeCreateLaysNothingOut) {
    bar->Refresh();
    bar->Resize(1);
    bar->AddItem(1001, 2002);
    // The row is kept before Create but its button slot holds no object yet. Refresh and Resize
    // must cope with that state.
    EXPECT_FALSE((*(*bar->aTbButton)[0].array())[1].isObject());
    show();
    EXPECT_TRUE(button(1)->isVisible());
}

TEST_F(ToolBarTest, TheDispatchThreadFramesTheButtonUnderThePointer) {
    bar->AddItem(1001, 2002);
    bar->AddItem(1002, 2006);
    show();
    auto dispatch = host::make<vkEventDispatch>()->Init();
    // The order matters: the move must be drained before pass() runs, because pass() sets the
    // frame from where the pointer is by then. Calling pass() directly spares the test from
    // waiting on a thread's timing.
    host::input::move(button(1), {5, 5});
    drain();
    dispatch->pass();
    EXPECT_TRUE(button(1)->Framed());
    host::input::move(button(2), {5, 5});
    drain();
    dispatch->pass();
    EXPECT_FALSE(button(1)->Framed());
    EXPECT_TRUE(button(2)->Framed());
    // Leaving the bar altogether must also take the frame off the last button, with no other
    // button there to take it over.
    host::input::move(d->drawingArea(), {50, 50});
    drain();
    dispatch->pass();
    EXPECT_FALSE(button(2)->Framed());
    dispatch->StopExecute(true);
}

}  // namespace
