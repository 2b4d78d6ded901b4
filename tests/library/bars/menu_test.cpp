// Menus built from definitions, driven through the input layer, and their items by id.

#include "library/bars/vkContextMenu.h"
#include "library/bars/vkMenu.h"
#include "platform/gui/dialog.h"
#include "platform/gui/menu_bar.h"
#include "platform/gui/sle.h"
#include "tests/library/bars/bars_fixture.h"

namespace {

using host::Value;

constexpr int kAltD = 0x50044, kAltB = 0x50042, kDown = 0x10028, kEnter = 13;

class MenuTest : public BarsTest {
protected:
    std::vector<std::string> ran;

    host::Block action(const std::string& name) {
        return host::Block([this, name](const host::Args& a) {
            ran.push_back(name + ":" + std::to_string(int(host::arg(a, 0).number())));
            return Value();
        });
    }

    // A dialog with two prompts; the first carries the window list.
    std::pair<std::shared_ptr<vkDialog>, std::shared_ptr<vkMenu>> built() {
        auto d = dialog();
        auto menu = std::dynamic_pointer_cast<vkMenu>(
            d->CreateMenu(Value::array({Value::array({100, "~Datei"}), Value::array({200, "~Bearbeiten"})})));
        menu->AddItem(100, 1001, "~Neu", action("neu"), "Neuer Satz");
        menu->AddItem(100, -2);
        menu->AddItem(100, 1003, "~Ende", action("ende"));
        menu->AddItem(200, 2001, "~Kopieren", action("kopieren"), "", Value(), Value(), true);
        menu->AddItem(200, 2002, "~Mehr",
                      Value::array({Value::array({2101, "~Eins", action("eins")}), Value::array({-2}),
                                    Value::array({2103, "~Drei", action("drei")})}));
        menu->AddItem(200, 2003, "~Einfügen"_cp, action("einfuegen"), "", Value(), Value(), Value(), false);
        menu->AddItem(999, 9999, "nirgends");
        d->Create();
        d->Show();
        drain();
        return {d, menu};
    }
};

TEST_F(MenuTest, BuildsRowsPromptsAndStatusTexts) {
    auto [d, menu] = built();
    EXPECT_EQ(menu->Status(), 1);
    auto bar = menu->GetMenuBar();
    ASSERT_EQ(bar->numItems(), 2);
    // The first prompt is the process's window-list menu.
    auto win = __CREATEDYNAMICWINMENU();
    ASSERT_TRUE(win);
    EXPECT_EQ(win->title(), "~Datei");
    EXPECT_EQ(win->NormCount(), 3 + 1);  // three normal entries and the separator before the dialog
    EXPECT_TRUE(menu->isItemChecked(2001));
    EXPECT_FALSE(menu->isItemEnabled(2003));
    EXPECT_FALSE(menu->isItemEnabled(9999));
    // Nested rows come before the row of the entry that opens them.
    std::vector<double> ids;
    for (const Value& row : *menu->GetMenuItems())
        ids.push_back((*row.array())[0].number());
    EXPECT_EQ(ids, (std::vector<double>{100, 1001, 0, 1003, 200, 2001, 2101, -2, 2103, 2002, 2003}));
    Value ex = menu->GetItemEx(1001);
    ASSERT_EQ(ex.array()->size(), 7u);
    EXPECT_EQ((*ex.array())[0].text(), "~Neu");
    EXPECT_EQ((*ex.array())[4].text(), "Neuer Satz");
    EXPECT_TRUE(menu->GetItemEx(4711).array()->empty());
}

// Sent by name, the operations that set something up or switch items answer the menu, so that a
// caller may go on sending to what it got back.
TEST_F(MenuTest, OperationsSentByNameAnswerTheMenu) {
    auto [d, menu] = built();
    const std::vector<std::pair<std::string, host::Args>> sent = {
        {"DisableItem", {Value(1001)}},
        {"EnableItem", {Value(1001)}},
        {"Disable", {Value::array({1001, 1003})}},
        {"Enable", {Value::array({1001, 1003})}},
        {"DisableAllItem", {}},
        {"EnableAllItem", {}},
        {"AddItem", {Value(200), Value(2004), Value("~Suchen")}},
        {"InsItem", {Value(2005), Value(2004), Value("~Ersetzen")}},
        {"AddBarItem", {Value(300), Value("~Hilfe")}},
        {"InsBarItem", {Value(250), Value("~Ansicht"), Value(300)}},
        {"DelBarItem", {Value(250)}},
        {"SetAutoUpdate", {Value(1)}},
        {"Refresh", {}},
        {"Create", {}},
    };
    for (const auto& [name, args] : sent)
        EXPECT_EQ(menu->sendMessage(name, args).object(), menu) << name;
    EXPECT_TRUE(menu->isItemEnabled(1001));
}

TEST_F(MenuTest, AltLetterArrowsAndEnterRunTheItemsAction) {
    auto [d, menu] = built();
    // Keys reach the menu bar as keys no window of the dialog used, from the focused entry.
    auto entry = host::make<host::Sle>();
    entry->init(d->drawingArea(), {}, {10, 10}, {100, 20});
    entry->create();
    host::SetAppFocus(entry);
    drain();
    press(kAltB);
    EXPECT_EQ(host::Menu::openMenus().size(), 2u);
    press(kEnter);
    EXPECT_EQ(ran, std::vector<std::string>{"kopieren:1"});
    press(kAltD);
    press(kDown);
    press(kEnter);
    // The pull-down opens on its first entry; Down skips the separator and lands on "Ende", the
    // third entry.
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran.back(), "ende:3");
}

TEST_F(MenuTest, ActivateRunsActionsOrTheProcedureOnlyForEnabledItems) {
    auto d = dialog();
    auto menu =
        std::dynamic_pointer_cast<vkMenu>(d->CreateMenu(Value::array({Value::array({100, "~Datei"})})));
    menu->AddItem(100, 1001, "~Neu", action("neu"));
    menu->AddItem(100, 1002, "~Ohne");
    EXPECT_TRUE(menu->MenuProcedure(host::Block([](const host::Args&) { return Value(); })).isNil());
    d->Create();
    // After Create the procedure can no longer change.
    Value held = menu->MenuProcedure(host::Block([](const host::Args&) { return Value(1); }));
    EXPECT_TRUE(held.isBlock());
    EXPECT_TRUE(menu->MenuProcedure().block().sameAs(held.block()));

    EXPECT_TRUE(menu->Activate(1001));
    EXPECT_EQ(ran, std::vector<std::string>{"neu:1001"});
    EXPECT_TRUE(menu->Activate(1002));  // no action, a procedure is set
    EXPECT_FALSE(menu->Activate(4711));
    menu->disableItem(1001);
    EXPECT_FALSE(menu->Activate(1001));
    EXPECT_EQ(ran.size(), 1u);
}

TEST_F(MenuTest, ControlGroupsOfIdsEnableAndDisable) {
    auto [d, menu] = built();
    menu->AddCtrlGroup(5, Value::array({1001, 1003}));
    struct Case {
        Value group, message;
        bool result;
    };
    for (const Case& c : {Case{5, "DisableItem", true}, Case{5, "", false}, Case{6, "DisableItem", false},
                          Case{"5", "DisableItem", false}, Case{5, "NoSuchMessage", false}})
        EXPECT_EQ(menu->SendCtrlGroup(c.group, c.message), c.result) << c.message.text();
    EXPECT_FALSE(menu->isItemEnabled(1001));
    EXPECT_FALSE(menu->isItemEnabled(1003));
    EXPECT_TRUE(menu->SendCtrlGroup(5, "enableitem"));
    EXPECT_TRUE(menu->isItemEnabled(1001));
    EXPECT_TRUE(menu->isItemEnabled(1003));
    menu->disableAllItem();
    EXPECT_FALSE(menu->isItemEnabled(100));  // the prompts too
    menu->enableAllItem();
    EXPECT_TRUE(menu->isItemEnabled(2003));
}

TEST_F(MenuTest, DeletingAnItemKeepsLaterIdsOnTheirOwnItems) {
    auto [d, menu] = built();
    ASSERT_TRUE(menu->delItem(2001));
    // The host moved the later items up; lookups by id must follow.
    Value moved = menu->getItem(2003);
    ASSERT_TRUE(moved.isArray());
    EXPECT_EQ((*moved.array())[0].text(), "~Einfügen"_cp);
    EXPECT_FALSE(menu->isItemEnabled(2003));
    menu->enableItem(2003);
    EXPECT_TRUE(menu->isItemEnabled(2003));
    EXPECT_TRUE(menu->getItem(2001).isNil());
    // All separators share id 0: deleting 0 removes the first one only.
    EXPECT_TRUE(menu->isItemEnabled(1003));
}

TEST_F(MenuTest, RefreshMakesTheSubMenusAnewAndLetsTheOldOnesGo) {
    auto [d, menu] = built();
    auto bar = menu->GetMenuBar();
    auto subMenus = [&bar] {
        std::vector<std::shared_ptr<host::Window>> alive;
        for (const auto& child : bar->childList())
            if (std::dynamic_pointer_cast<host::Menu>(child) && child->status() == 1)
                alive.push_back(child);
        return alive;
    };
    auto before = subMenus();
    ASSERT_EQ(before.size(), 2u);  // the window list and "Bearbeiten" ("Mehr" lies inside it)
    std::shared_ptr<host::Window> edit = before[1];
    menu->AddItem(200, 2004, "~Suchen", action("suchen"));
    for (int round = 0; round < 3; ++round)
        menu->Refresh();
    auto after = subMenus();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], before[0]);  // the window-list menu is reused
    EXPECT_EQ(edit->status(), 0);
    EXPECT_TRUE(menu->isItemEnabled(2004));
}

TEST_F(MenuTest, ConfigureHandsItsArgumentsToTheHostMenu) {
    auto [d, menu] = built();
    auto other = dialog();
    other->Create();
    Value pp = Value::array({Value::array({2, 5})});
    Value answer =
        menu->Configure(Value(std::static_pointer_cast<host::Object>(other->drawingArea())), Value(), pp);
    EXPECT_EQ(answer.object(), host::ObjectRef(menu->GetMenuBar()));
    EXPECT_EQ(menu->GetMenuBar()->parent(), other->drawingArea());
}

TEST_F(MenuTest, WindowListPromptFollowsSetAutoUpdate) {
    struct Case {
        Value autoUpdate;
        int carrier;  // the prompt (1-based) whose sub menu is the window list
    };
    for (const Case& c : {Case{2, 2}, Case{300, 3}, Case{7, 1}, Case{Value(), 1}}) {
        auto d = dialog();
        auto menu = std::dynamic_pointer_cast<vkMenu>(d->CreateMenu(
            Value::array({Value::array({100, "A"}), Value::array({200, "B"}), Value::array({300, "C"})})));
        menu->SetAutoUpdate(c.autoUpdate);
        d->Create();
        Value entry = menu->GetMenuBar()->getItem(c.carrier);
        EXPECT_EQ((*entry.array())[0].object(), host::ObjectRef(__CREATEDYNAMICWINMENU())) << c.carrier;
        d->Destroy();
        __RESETDYNAMICWINMENU();
    }
}

TEST_F(MenuTest, WindowListFollowsChildDialogs) {
    auto [app, menu] = built();
    auto win = __CREATEDYNAMICWINMENU();
    int normal = win->NormCount();
    auto a = dialog(), b = dialog();
    a->title("Lieferanten");
    b->title("Anfragen");
    a->Create();
    a->Show();
    b->Create();
    b->Show();
    drain();
    ASSERT_EQ(win->WindowCount(), 3);
    int posB = win->GetItemNumber(Value(b));
    EXPECT_EQ((*win->getItem(posB).array())[0], Value("~3 Anfragen"));
    EXPECT_TRUE(win->isItemChecked(posB));
    a->Destroy();
    drain();
    ASSERT_EQ(win->WindowCount(), 2);
    EXPECT_EQ((*win->getItem(win->GetItemNumber(Value(b))).array())[0], Value("~2 Anfragen"));
    EXPECT_EQ(win->GetItemObject(normal), nullptr);  // a normal entry names no window
    win->ActivateWin(win->GetItemNumber(Value(b)));
    EXPECT_EQ(host::SetAppFocus()->topLevel(), std::dynamic_pointer_cast<host::Window>(b));
}

// The window list's entries as the user reads them: normal entries, one separator while both kinds
// are listed, then the windows numbered from 1 in list order.
TEST_F(MenuTest, TheWindowListKeepsItsNormalEntriesTheSeparatorAndTheNumberedWindowsInPlace) {
    auto owner = dialog();
    owner->Create();
    auto bar = host::MenuBar::of(std::dynamic_pointer_cast<host::Dialog>(owner));
    auto win = __CREATEDYNAMICWINMENU(Value(std::static_pointer_cast<host::Object>(bar)), Value("~Fenster"));
    ASSERT_TRUE(win);
    auto captions = [&] {
        std::vector<std::string> out;
        for (int p = 1; p <= win->numItems(); ++p) {
            Value caption = (*win->getItem(p).array())[0];
            out.push_back(caption.isText() ? caption.text() : "-");
        }
        return out;
    };
    std::vector<std::shared_ptr<host::Dialog>> windows;
    auto window = [&](const std::string& title) {
        auto w = host::make<host::Dialog>();
        w->title(title);
        windows.push_back(w);
        return Value(std::static_pointer_cast<host::Object>(w));
    };
    using L = std::vector<std::string>;

    // Without normal entries no separator: the first window stands at position 1.
    Value w1 = window("Lieferanten");
    win->AddItem(w1);
    EXPECT_EQ(captions(), (L{"~1 Lieferanten"}));
    EXPECT_EQ(win->GetItemNumber(w1), 1);
    // A normal entry added while windows are listed goes in front of a separator put in for it.
    win->AddItem(Value::array({"~Nebeneinander", Value()}));
    EXPECT_EQ(captions(), (L{"~Nebeneinander", "-", "~1 Lieferanten"}));
    win->AddItem(Value::array({"~Untereinander", Value()}));
    Value w2 = window("Anfragen");
    win->AddItem(w2);
    EXPECT_EQ(captions(), (L{"~Nebeneinander", "~Untereinander", "-", "~1 Lieferanten", "~2 Anfragen"}));
    EXPECT_EQ(win->NormCount(), 3);
    EXPECT_EQ(win->GetItemNumber(w2), 5);
    EXPECT_EQ(win->GetItemNumber(Value(7)), 0);

    // The tenth window's number is 10, so its hot key is 1.
    for (int k = 3; k <= 10; ++k)
        win->AddItem(window("Fenster " + std::to_string(k)));
    EXPECT_EQ(captions().back(), "~10 Fenster 10");

    // One check mark among the windows at a time; a false flag takes off only its own.
    win->CheckItem(5, true);
    win->CheckItem(6, true);
    EXPECT_FALSE(win->isItemChecked(5));
    EXPECT_TRUE(win->isItemChecked(6));
    win->CheckItem(6, false);
    EXPECT_FALSE(win->isItemChecked(6));

    // Removing a window numbers the later ones anew with their titles of now.
    windows[1]->title("Anfragen 2026");
    EXPECT_TRUE(win->DelItem(w1));
    EXPECT_EQ(win->GetItemNumber(w2), 4);
    EXPECT_EQ(captions()[3], "~1 Anfragen 2026");
    EXPECT_EQ(captions().back(), "~9 Fenster 10");
    EXPECT_TRUE(win->DelItem(w1)) << "a window no longer listed changes nothing";
    EXPECT_EQ(win->WindowCount(), 9);

    // The normal entries go and the separator stays, so that entries built again go before it.
    win->RemoveNormItem();
    EXPECT_EQ(win->NormCount(), 1);
    EXPECT_EQ(captions()[0], "-");
    win->AddItem(Value::array({"~Anordnen", Value()}));
    EXPECT_EQ(captions()[0], "~Anordnen");
    EXPECT_EQ(captions()[1], "-");
    EXPECT_EQ(captions()[2], "~1 Anfragen 2026");

    // The last window gone, the separator goes with it.
    for (std::size_t k = 1; k < windows.size(); ++k)
        win->DelItem(Value(std::static_pointer_cast<host::Object>(windows[k])));
    EXPECT_EQ(captions(), (L{"~Anordnen"}));
    EXPECT_EQ(win->NormCount(), 1);
    __RESETDYNAMICWINMENU();
}

TEST_F(MenuTest, ContextMenuRecordsTheIdsItDisabled) {
    auto d = dialog();
    auto context = std::dynamic_pointer_cast<vkContextMenu>(d->CreateContextMenu("Satz"));
    context->AddItem(Value(), 1001, "~Kopieren", action("kopieren"));
    context->AddItem(Value(), 1002, "~Löschen"_cp, action("loeschen"));
    context->AddItem(Value(), 1003, "~Drucken", action("drucken"));
    // Disabled before the host items exist: the item must still come up disabled.
    context->disableItem(Value::array({1002, 1002}));
    d->Create();
    d->Show();
    drain();
    EXPECT_EQ(context->DisabledItems().size(), 1u);
    EXPECT_FALSE(context->isItemEnabled(1002));
    context->disableItem(Value::array({1001, 1003}));
    context->enableItem(Value::array({1001, 1003}));
    ASSERT_EQ(context->DisabledItems().size(), 1u);
    EXPECT_EQ(context->DisabledItems()[0].number(), 1002);
    context->enableItem("1002");
    EXPECT_FALSE(context->isItemEnabled(1002));
    context->enableAllItem();
    EXPECT_TRUE(context->isItemEnabled(1002));
    EXPECT_TRUE(context->DisabledItems().empty());

    // A right click in the client area pops it up; Enter chooses its first item.
    host::input::click(std::dynamic_pointer_cast<host::Window>(d->ClientArea()), {30, 30},
                       host::input::Button::right);
    drain();
    EXPECT_TRUE(context->GetMenuBar()->isOpen());
    press(kDown);
    press(kEnter);
    EXPECT_EQ(ran, std::vector<std::string>{"kopieren:1"});
}

// What the context menu records of its own disabling: ids twice in one call count once, an item that
// something else disabled stays so, the ids enabled leave the others on record, and values that are
// no ids change nothing.
TEST_F(MenuTest, TheContextMenuEnablesOnlyWhatItDisabledItself) {
    auto d = dialog();
    auto context = std::dynamic_pointer_cast<vkContextMenu>(d->CreateContextMenu(""));
    for (int id : {1001, 1002, 1003, 1004})
        context->AddItem(Value(), id, "Eintrag " + std::to_string(id), action(std::to_string(id)));
    d->Create();
    d->Show();
    drain();
    EXPECT_EQ(context->Title(), "");
    EXPECT_EQ(context->sendMessage("Title", {Value("Satz")}).object(), context);
    EXPECT_EQ(context->sendMessage("title", {}).text(), "Satz");
    auto recorded = [&] {
        std::vector<double> ids;
        for (const Value& id : context->DisabledItems())
            ids.push_back(id.number());
        return ids;
    };

    EXPECT_EQ(context->sendMessage("disableItem", {Value("1001")}).object(), context);
    context->disableItem(Value());
    EXPECT_TRUE(recorded().empty());
    EXPECT_TRUE(context->isItemEnabled(1001));
    context->enableAllItem();  // nothing on record: nothing changes
    EXPECT_TRUE(recorded().empty());

    context->disableItem(Value::array({1001, 1001}));
    EXPECT_EQ(recorded(), (std::vector<double>{1001}));
    EXPECT_FALSE(context->isItemEnabled(1001));

    // Disabled by the menu itself, not through the context menu: enabling it here passes it over.
    context->vkMenu::disableItem(1004);
    context->enableItem(1004);
    EXPECT_FALSE(context->isItemEnabled(1004));

    context->disableItem(Value::array({1002, 1003}));
    context->enableItem(Value::array({1001, 1003}));
    EXPECT_EQ(recorded(), (std::vector<double>{1002}));
    EXPECT_TRUE(context->isItemEnabled(1001));
    EXPECT_FALSE(context->isItemEnabled(1002));
    EXPECT_TRUE(context->isItemEnabled(1003));
    context->enableAllItem();
    EXPECT_TRUE(recorded().empty());
    EXPECT_TRUE(context->isItemEnabled(1002));
    EXPECT_FALSE(context->isItemEnabled(1004));
}

}  // namespace
