// Items of a menu by id: activation, the menu procedure, states, control groups, the tool-bar link
// and the messages the menu answers by name.

#include "library/bars/vkDynamicWinMenu.h"
#include "library/bars/vkMenu.h"
#include "library/bars/vkStatusBar.h"
#include "library/bars/vkToolBar.h"
#include "library/dialogs/app_functions.h"
#include "library/dialogs/vkDialog.h"
#include "platform/core/swap_setting.h"

namespace {

using host::Value;

// Reads a row by 1-based column, so at(row, 3) is element 2 and gives the position. A non-array,
// column 0 or a column past the end gives an empty Value, so short rows can be read without a size
// check first.
Value at(const Value& a, std::size_t i) {
    return a.isArray() && i >= 1 && i <= a.array()->size() ? (*a.array())[i - 1] : Value();
}

// Null for anything that is not a host menu. The pointer owns nothing and is good only while the
// row or another owner holds the menu.
host::Menu* hostMenu(const Value& v) {
    return v.isObject() ? dynamic_cast<host::Menu*>(v.object().get()) : nullptr;
}

// The application object when it is a dialog in an application mode.
vkDialog* appDialog() {
    // The cast gives null when the application object is not a vkDialog. An application in plain
    // dialog mode counts as none too, and then the menu procedure and the status text do nothing.
    auto* app = dynamic_cast<vkDialog*>(GETAPP().get());
    return app && app->AppMode() > app_mode::kDialog ? app : nullptr;
}

}  // namespace

// An item's own action block goes before the menu procedure. An unknown or disabled id, or an item
// with neither of the two, answers false and runs nothing.
bool vkMenu::Activate(const Value& wID) {
    int r = findRow(wID);
    if (r < 0 || !isItemEnabled(wID))
        return false;
    // findRow counts rows from 0, while at counts columns from 1.
    Value row = (*aMnuItem)[std::size_t(r)];
    if (at(row, 5).isBlock()) {
        at(row, 5).block()(wID, at(row, 2), at(row, 3));
        return true;
    }
    // The procedure is reached by host menu and position instead of id, because the same function
    // also serves the host's item-selected callback; it finds the id again from the table.
    if (bMenuProc) {
        VKMENUPROCEDURE(at(row, 2), at(row, 3));
        return true;
    }
    return false;
}

// Reads and sets in one call: without a block it only answers the current procedure. At status 1 a
// new block is ignored, so the procedure has to be given before that.
Value vkMenu::MenuProcedure(const Value& bProc) {
    Value previous = bMenuProc ? Value(bMenuProc) : Value();
    if (bProc.isBlock() && iStatus != 1)
        bMenuProc = bProc.block();
    return previous;
}

// Puts one shared callback on the host menus that hold items. It needs the procedure already
// stored and status 1, and otherwise leaves the menus as they are.
void vkMenu::SetMenuProcedure() {
    if (!bMenuProc || iStatus != 1)
        return;
    auto winMenu = __CREATEDYNAMICWINMENU();
    // Skips only consecutive rows of the same host menu. With rows of menus A, A, B, A the
    // callback is set on A, on B, and on A once more, with the same effect.
    host::Menu* done = nullptr;
    for (const Value& row : *aMnuItem) {
        host::Menu* menu = hostMenu(at(row, 2));
        if (at(row, 4).number() == 0 || menu == done)
            continue;
        done = menu;
        // The window list keeps its own callback: with the procedure there, choosing a window
        // would run a command instead of bringing the window up.
        if (winMenu && menu == winMenu.get())
            continue;
        // The host passes the position first and the menu third, the order SHOWSELECTEDITEM takes
        // too, so they are swapped here. The block captures nothing: the menu and its procedure
        // are looked up when an item is chosen, and the callback keeps no vkMenu alive.
        menu->setSlot(host::Slot::itemSelected, host::Block([](const host::Args& a) {
                          VKMENUPROCEDURE(host::arg(a, 2), host::arg(a, 0));
                          return Value();
                      }));
    }
}

// Works on the menu of the application dialog, whichever menu the call came from. Without such a
// dialog or menu, or with arguments of the wrong type, nothing happens.
void VKMENUPROCEDURE(const Value& oMenu, const Value& nItem) {
    vkDialog* app = appDialog();
    auto* menu = app ? dynamic_cast<vkMenu*>(app->Menu().get()) : nullptr;
    if (!menu || !oMenu.isObject() || !nItem.isNumber())
        return;
    // The row is the one of that host menu at that position: counting rows from the menu's first
    // row lands on the wrong command after a nested sub menu, whose rows come first.
    for (const Value& row : *menu->GetMenuItems())
        if (at(row, 2).isObject() && at(row, 2).object() == oMenu.object() && at(row, 4).number() == 1 &&
            at(row, 3).number() == nItem.number()) {
            // Called without a block, MenuProcedure only reads. The procedure then gets the item's
            // id and the application menu.
            Value proc = menu->MenuProcedure();
            if (proc.isBlock())
                proc.block()(at(row, 1), Value(app->Menu()));
            // Leaving right after the call also keeps the loop from going on over a table that the
            // procedure may have changed.
            return;
        }
}

// The texts come from the list in the host menu's cargo, indexed by item position, not from the
// item table.
void SHOWSELECTEDITEM(const Value& nItem, const Value&, const Value& oMenu) {
    vkDialog* app = appDialog();
    auto bar = std::dynamic_pointer_cast<vkStatusBar>(app ? app->Statusbar() : nullptr);
    if (!bar)
        return;
    host::Menu* menu = hostMenu(oMenu);
    Value list = menu ? menu->cargo() : Value();
    if (list.isArray() && nItem.isNumber() && nItem.number() >= 1 &&
        nItem.number() <= double(list.array()->size())) {
        // Positions start at 1: item 1 reads element 0. With two texts in the list, item 3 fails
        // the range check and takes the other branch.
        Value text = (*list.array())[std::size_t(nItem.number()) - 1];
        if (text.isText() && text.text().empty())
            text = std::string(80, ' ');
        bar->SetMessage(text, 100, Value(), true);
    } else {
        // With no text for this position an empty Value is sent, so the call is made for each
        // selected item and not just for those with a text.
        bar->SetMessage(Value(), 100, Value(), true);
    }
}

// The empty window makes popup take aPos in the parent dialog's client area. Objects other than a
// vkMenu are ignored.
void CALLCONTEXT(const host::ObjectRef& oMenu, const Value& aPos) {
    if (auto* menu = dynamic_cast<vkMenu*>(oMenu.get()))
        menu->popup(Value(), aPos);
}

void vkMenu::setItemsEnabled(const Value& ids, bool enable) {
    // A single id becomes a list of one, so the loop and the tool bar both get an array.
    Value list = ids.isArray() ? ids : Value::array({ids});
    for (const Value& id : *list.array()) {
        int r = findRow(id);
        // An id without a row is skipped and the remaining ids are still handled.
        if (r < 0)
            continue;
        Value row = (*aMnuItem)[std::size_t(r)];
        int pos = int(at(row, 3).number());
        if (host::Menu* menu = hostMenu(at(row, 2)))
            enable ? menu->enableItem(pos) : menu->disableItem(pos);
    }
    // The tool bar gets the whole list, including ids that have no row in this menu.
    if (vkToolBar* tb = toolBar())
        enable ? tb->EnableItem(list) : tb->DisableItem(list);
}

// Disable calls this virtual method, so an override in a subclass changes both names.
void vkMenu::disableItem(const Value& ids) {
    setItemsEnabled(ids, false);
}

void vkMenu::enableItem(const Value& ids) {
    setItemsEnabled(ids, true);
}

// Goes through the rows without looking at their kind, so prompts are disabled along with the
// items.
void vkMenu::disableAllItem() {
    for (const Value& row : *aMnuItem)
        if (host::Menu* menu = hostMenu(at(row, 2)))
            menu->disableItem(int(at(row, 3).number()));
    if (vkToolBar* tb = toolBar())
        tb->DisableAllItem();
}

// Enables every row that has a host menu and restores no earlier state: an item disabled on its
// own before disableAllItem comes back enabled.
void vkMenu::enableAllItem() {
    for (const Value& row : *aMnuItem)
        if (host::Menu* menu = hostMenu(at(row, 2)))
            menu->enableItem(int(at(row, 3).number()));
    if (vkToolBar* tb = toolBar())
        tb->EnableAllItem();
}

// Only an object changes the link; an empty value leaves the old one in place. The link is weak,
// so the menu does not keep the tool bar alive.
void vkMenu::_Toolbar_(const Value& oTb) {
    if (oTb.isObject())
        oToolbar = oTb.object();
}

// Null once the tool bar is gone or when the linked object is not a vkToolBar. The lock ends with
// this statement, so ask again for each use instead of storing the pointer.
vkToolBar* vkMenu::toolBar() const {
    return dynamic_cast<vkToolBar*>(oToolbar.lock().get());
}

Value vkMenu::checkItem(const Value& id, const Value& lCheck) {
    // __Id2Pos overwrites its argument with the position, so it works on a copy of the id.
    Value pos = id;
    auto menu = __Id2Pos(pos);
    if (!menu)
        return false;
    // Only a logical false removes the check mark; an empty or other non-logical value sets it.
    return menu->checkItem(int(pos.number()), !lCheck.isLogical() || lCheck.logical());
}

bool vkMenu::isItemChecked(const Value& id) const {
    Value pos = id;
    auto menu = __Id2Pos(pos);
    return menu && menu->isItemChecked(int(pos.number()));
}

// An unknown id counts as disabled.
bool vkMenu::isItemEnabled(const Value& id) const {
    Value pos = id;
    auto menu = __Id2Pos(pos);
    return menu && menu->isItemEnabled(int(pos.number()));
}

Value vkMenu::selectItem(const Value& id) {
    Value pos = id;
    auto menu = __Id2Pos(pos);
    return menu ? Value(menu->selectItem(int(pos.number()))) : Value(false);
}

// Sends the message to this menu once per id in the group, with the id as first argument, so it
// suits messages that take an id first. For ids 101 and 102, "checkItem" with a1 false unchecks
// both. The result says that something was sent, not what the calls answered.
bool vkMenu::SendCtrlGroup(const Value& nGroupID, const Value& cMessage, const Value& a1, const Value& a2,
                           const Value& a3) {
    if (!nGroupID.isNumber() || !cMessage.isText() || cMessage.text().empty())
        return false;
    Value members = GetCtrlGroup(nGroupID);
    // The name is checked first because sendMessage answers an unknown one with an empty Value,
    // and the loop would still report it as sent.
    if (members.array()->empty() || !hasMessage(cMessage.text()))
        return false;
    bool sent = false;
    // Loops over a copy, since a message such as delItem may change the group meanwhile.
    for (const Value& id : host::Array(*members.array())) {
        sendMessage(cMessage.text(), {id, a1, a2, a3});
        sent = true;
    }
    return sent;
}

namespace {

// The one table behind hasMessage and sendMessage, so both know the same names. It is built on
// first use. Many entries whose method returns nothing answer the menu itself, so calls can be
// chained; this needs the menu to be held by a shared pointer.
const MessageTable<vkMenu>& menuTable() {
    using host::arg;
    static const MessageTable<vkMenu> table{
        {"GetMenuBar", [](vkMenu& m, const host::Args&) { return Value(m.GetMenuBar()); }},
        {"Status", [](vkMenu& m, const host::Args&) { return Value(m.Status()); }},
        {"_Toolbar_",
         [](vkMenu& m, const host::Args& a) {
             m._Toolbar_(arg(a, 0));
             return Value();
         }},
        {"Toolbar", [](vkMenu& m, const host::Args&) { return Value(m.Toolbar()); }},
        {"MenuProcedure", [](vkMenu& m, const host::Args& a) { return m.MenuProcedure(arg(a, 0)); }},
        {"Create",
         [](vkMenu& m, const host::Args& a) {
             m.Create(arg(a, 0));
             return Value(m.shared_from_this());
         }},
        {"AddItem",
         [](vkMenu& m, const host::Args& a) {
             m.AddItem(arg(a, 0), arg(a, 1), arg(a, 2), arg(a, 3), arg(a, 4), arg(a, 5), arg(a, 6), arg(a, 7),
                       arg(a, 8));
             return Value(m.shared_from_this());
         }},
        {"InsItem",
         [](vkMenu& m, const host::Args& a) {
             // The new id comes first and the id to insert at second, whereas AddItem takes the
             // prompt id before the item's id.
             m.InsItem(arg(a, 0), arg(a, 1), arg(a, 2), arg(a, 3), arg(a, 4), arg(a, 5), arg(a, 6), arg(a, 7),
                       arg(a, 8));
             return Value(m.shared_from_this());
         }},
        {"SetAutoUpdate",
         [](vkMenu& m, const host::Args& a) {
             m.SetAutoUpdate(arg(a, 0));
             return Value(m.shared_from_this());
         }},
        {"Configure",
         [](vkMenu& m, const host::Args& a) { return m.Configure(arg(a, 0), arg(a, 1), arg(a, 2)); }},
        {"disableItem",
         [](vkMenu& m, const host::Args& a) {
             m.disableItem(arg(a, 0));
             return Value(m.shared_from_this());
         }},
        {"enableItem",
         [](vkMenu& m, const host::Args& a) {
             m.enableItem(arg(a, 0));
             return Value(m.shared_from_this());
         }},
        {"disableAllItem",
         [](vkMenu& m, const host::Args&) {
             m.disableAllItem();
             return Value(m.shared_from_this());
         }},
        {"enableAllItem",
         [](vkMenu& m, const host::Args&) {
             m.enableAllItem();
             return Value(m.shared_from_this());
         }},
        {"GetMenuItems", [](vkMenu& m, const host::Args&) { return Value(m.GetMenuItems()); }},
        {"Enable",
         [](vkMenu& m, const host::Args& a) {
             m.Enable(arg(a, 0));
             return Value(m.shared_from_this());
         }},
        {"Disable",
         [](vkMenu& m, const host::Args& a) {
             m.Disable(arg(a, 0));
             return Value(m.shared_from_this());
         }},
        {"Refresh",
         [](vkMenu& m, const host::Args&) {
             m.Refresh();
             return Value(m.shared_from_this());
         }},
        {"InsBarItem",
         [](vkMenu& m, const host::Args& a) {
             m.InsBarItem(arg(a, 0), arg(a, 1), arg(a, 2));
             return Value(m.shared_from_this());
         }},
        {"AddBarItem",
         [](vkMenu& m, const host::Args& a) {
             m.AddBarItem(arg(a, 0), arg(a, 1));
             return Value(m.shared_from_this());
         }},
        {"DelBarItem",
         [](vkMenu& m, const host::Args& a) {
             m.DelBarItem(arg(a, 0));
             return Value(m.shared_from_this());
         }},
        {"checkItem",
         [](vkMenu& m, const host::Args& a) {
             // A call with the id alone checks the item. SendCtrlGroup passes four arguments, so a
             // left-out a1 arrives as an empty Value, which checkItem also takes as true.
             return m.checkItem(arg(a, 0), a.size() > 1 ? a[1] : Value(true));
         }},
        {"getItem", [](vkMenu& m, const host::Args& a) { return m.getItem(arg(a, 0)); }},
        {"isItemChecked", [](vkMenu& m, const host::Args& a) { return Value(m.isItemChecked(arg(a, 0))); }},
        {"isItemEnabled", [](vkMenu& m, const host::Args& a) { return Value(m.isItemEnabled(arg(a, 0))); }},
        {"selectItem", [](vkMenu& m, const host::Args& a) { return m.selectItem(arg(a, 0)); }},
        {"numItems", [](vkMenu& m, const host::Args& a) { return m.numItems(arg(a, 0)); }},
        {"delItem", [](vkMenu& m, const host::Args& a) { return Value(m.delItem(arg(a, 0))); }},
        {"GetItemEx", [](vkMenu& m, const host::Args& a) { return m.GetItemEx(arg(a, 0)); }},
        {"Activate", [](vkMenu& m, const host::Args& a) { return Value(m.Activate(arg(a, 0))); }},
        {"popup",
         [](vkMenu& m, const host::Args& a) {
             m.popup(arg(a, 0), arg(a, 1));
             return Value(m.shared_from_this());
         }},
        {"SendCtrlGroup",
         [](vkMenu& m, const host::Args& a) {
             return Value(m.SendCtrlGroup(arg(a, 0), arg(a, 1), arg(a, 2), arg(a, 3), arg(a, 4)));
         }},
        {"AddCtrlGroup",
         [](vkMenu& m, const host::Args& a) { return Value(m.AddCtrlGroup(arg(a, 0), arg(a, 1))); }},
        {"Cargo",
         [](vkMenu& m, const host::Args& a) {
             // Whether an argument was given is passed separately, so storing an empty value
             // differs from only reading Cargo.
             return host::swapSetting(m.Cargo, !a.empty(), host::arg(a, 0));
         }},
    };
    return table;
}

}  // namespace

bool vkMenu::hasMessage(std::string_view name) const {
    return menuTable().find(name) != nullptr;
}

// An unknown name gives the same empty Value as a method without a result; only hasMessage tells
// them apart.
Value vkMenu::sendMessage(std::string_view name, const host::Args& args) {
    const auto* method = menuTable().find(name);
    return method ? (*method)(*this, args) : Value();
}
