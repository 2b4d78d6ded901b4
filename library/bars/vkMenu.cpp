/*
 * Turns menu definitions into host menus and keeps a table for finding each entry again by id.
 * aMenu holds one array per prompt, its head first and its entries after it; AddItem, InsItem and
 * the bar-item methods change only these definitions. Create and Refresh run BuildMenu, which
 * makes the host menus and writes a row with id, owning menu and position into aMnuItem for each
 * entry. Later calls look up that row to reach the host item, so rows, host positions and the
 * status texts in each menu's cargo must move together.
 */
#include "library/bars/vkMenu.h"

#include "library/bars/vkDynamicWinMenu.h"
#include "library/bars/vkToolBar.h"
#include "library/dialogs/app_functions.h"
#include "library/dialogs/vkDialog.h"
#include "platform/gui/dialog.h"
#include "platform/gui/menu_bar.h"

namespace {

using host::Value;

// Element i (1-based) of an array value, nothing beyond its end.
Value at(const Value& a, std::size_t i) {
    return a.isArray() && i >= 1 && i <= a.array()->size() ? (*a.array())[i - 1] : Value();
}

// Lengthens the array in place, so that fixed places can be written without a bounds check. The
// code relies on a copied Value still referring to the same array.
void pad(const Value& a, std::size_t n) {
    if (a.isArray() && a.array()->size() < n)
        a.array()->resize(n);
}

// Only numbers match, so an entry with an empty id is never found by a lookup.
bool sameId(const Value& a, const Value& b) {
    return a.isNumber() && b.isNumber() && a.number() == b.number();
}

// The value -2 in either place marks a separator.
bool isSeparatorDef(const Value& id, const Value& caption) {
    return (id.isNumber() && id.number() == -2) || (caption.isNumber() && caption.number() == -2);
}

Value separatorDef() {
    return Value::array({0, Value(), Value(), "", host::kMenuSeparator, 0, Value(), Value()});
}

// The eight places of a definition are id, caption, action, status text, style, attributes,
// checked and enabled. An array as action is the list of a nested menu; style and attributes are
// then left empty.
Value itemDef(const Value& id, const Value& caption, const Value& action, const Value& status,
              const Value& style, const Value& attributes, const Value& checked, const Value& enabled) {
    Value text = status.isText() ? status : Value("");
    if (isSeparatorDef(id, caption))
        return separatorDef();
    if (action.isArray())
        return Value::array({id, caption, action, text, Value(), Value(), checked, enabled});
    return Value::array({id, caption, action, text, style, attributes, checked, enabled});
}

host::Menu* hostMenu(const Value& v) {
    return v.isObject() ? dynamic_cast<host::Menu*>(v.object().get()) : nullptr;
}

// The list runs parallel to the menu's items, text n for position n. Entries without a text must
// therefore add an empty one, or the texts after them would belong to the wrong items.
void appendStatus(const std::shared_ptr<host::Menu>& menu, const Value& text) {
    Value list = menu->cargo();
    if (!list.isArray()) {
        list = Value::array({});
        menu->cargo(list);
    }
    list.array()->push_back(text);
}

// The window list counts its normal entries itself, so they must reach it through its own AddItem.
void addEntry(const std::shared_ptr<host::Menu>& menu, const Value& entry) {
    if (auto* win = dynamic_cast<vkDynamicWinMenu*>(menu.get()))
        win->AddItem(entry);
    else
        menu->addItem(entry);
}

// Lets callers pass a single id or an array of ids.
Value idList(const Value& ids) {
    return ids.isArray() ? ids : Value::array({ids});
}

}  // namespace

const host::Class& VKMENU() {
    static const host::Class c("vkMenu", {&VKPARENT(), &VKCONTAINER()});
    return c;
}

const host::Class& vkMenu::classObject() const {
    return VKMENU();
}

// An array of prompts makes a bar menu on the parent dialog's menu bar. Without one the menu is a
// context menu: a single prompt whose entries go straight into a host menu of its own.
vkMenu::vkMenu(const Value& oParent, const Value& aDef, const Value& lWin) : vkParent(oParent) {
    if (aDef.isArray()) {
        lContext = false;
        lWinMenu = lWin.isLogical() && lWin.logical();
        if (auto dialog =
                oParent.isObject() ? std::dynamic_pointer_cast<host::Dialog>(oParent.object()) : nullptr)
            oMenuBar = host::MenuBar::of(dialog);
        for (const Value& entry : *aDef.array()) {
            Value head = Value::array({at(entry, 1), at(entry, 2), Value(), "", Value(), Value()});
            // The optional third element of a prompt is its enabled state. The empty value pushed
            // first fills place 7, so that it lands in place 8, where BuildMenu reads it.
            if (entry.isArray() && entry.array()->size() >= 3)
                head.array()->push_back(Value()), head.array()->push_back(at(entry, 3));
            aMenu->push_back(Value::array({head}));
        }
    } else {
        lContext = true;
        aMenu->push_back(Value::array({Value::array({1, Value(), Value()})}));
        oMenuBar = host::make<host::Menu>();
    }
}

void vkMenu::Create(const Value& oParent) {
    // Built once: a second build would make a second set of host menus and rows.
    if (iStatus == 1)
        return;
    if (!lContext && !lWinMenu && !aMenu->empty()) {
        // nAutoUpdate may hold a prompt's id or its position, and is turned into a position here.
        // With ids 100, 200 and 300, the value 200 becomes 2.
        for (std::size_t i = 0; i < aMenu->size(); ++i)
            if (sameId(at(at((*aMenu)[i], 1), 1), Value(nAutoUpdate))) {
                nAutoUpdate = int(i) + 1;
                // Without this break the new position would be compared with the ids that follow.
                break;
            }
        // A number that matched no id and lies beyond the prompts falls back to the first one.
        if (nAutoUpdate > int(aMenu->size()))
            nAutoUpdate = 1;
        Value head = at((*aMenu)[nAutoUpdate - 1], 1);
        // The 1 written to the head's third place is what makes BuildMenu use the window-list menu
        // for this prompt.
        pad(head, 3);
        (*head.array())[2] = 1;
    }
    ParentCreate(oParent);
    ContainerCreate();
    if (!lContext && oMenuBar && oMenuBar->status() != 1)
        oMenuBar->create();  // the dialog's host bar is made with the menu, before the dialog's window
    if (lContext) {
        auto parent = std::dynamic_pointer_cast<host::Window>(GetParent());
        // In a vkDialog the menu belongs to the client area, not to the dialog frame.
        if (auto* dialog = dynamic_cast<vkDialog*>(parent.get()))
            parent = std::dynamic_pointer_cast<host::Window>(dialog->ClientArea());
        oMenuBar->init(parent);
        oMenuBar->create();
    }
    iStatus = 1;
    BuildMenu();
    SetMenuProcedure();
}

std::shared_ptr<host::Menu> SUBMENUNEW(const std::shared_ptr<host::Window>& parent, const Value& title) {
    auto menu = host::make<host::Menu>();
    menu->init(parent);
    menu->title(title.isText() ? title.text() : std::string());
    host::Block showStatusText([](const host::Args& a) {
        SHOWSELECTEDITEM(host::arg(a, 0), host::arg(a, 1), host::arg(a, 2));
        return Value();
    });
    menu->setSlot(host::Slot::itemSelected, showStatusText);
    // The status text also tells what an item does while the user only moves onto it.
    menu->setSlot(host::Slot::itemMarked, showStatusText);
    // Starts with an empty status list, to which appendStatus adds one text per entry.
    menu->cargo(Value::array({}));
    menu->create();
    return menu;
}

void vkMenu::BuildMenu() {
    // The window-list menu outlives a refresh, so its old normal entries have to go before the
    // loop below adds them again.
    if (lRefresh) {
        if (auto win = __CREATEDYNAMICWINMENU())
            win->RemoveNormItem();
        lRefresh = false;
    }
    for (std::size_t i = 0; i < aMenu->size(); ++i) {
        Value prompt = (*aMenu)[i];
        Value head = at(prompt, 1);
        pad(head, 8);
        std::shared_ptr<host::Menu> sub;
        if (lContext) {
            // A context menu has no sub menu for its prompt: the entries go into oMenuBar itself.
            // Its status list starts empty on each build, since the texts are appended anew.
            sub = oMenuBar;
            sub->cargo(Value::array({}));
        } else if (at(head, 3).isNumber() && at(head, 3).number() == 1) {
            sub = __CREATEDYNAMICWINMENU(Value(oMenuBar), at(head, 2));
        } else {
            sub = SUBMENUNEW(oMenuBar, at(head, 2));
        }
        // A row holds id, owning menu, position and level, 0 for a prompt and 1 for an entry, then
        // the action and whatever else is known of the entry.
        appendRow({at(head, 1), Value(oMenuBar), int(i) + 1, 0, Value()});
        const host::Array defs = *prompt.array();  // disableItem below must not see a moving array
        for (std::size_t j = 2; j <= defs.size(); ++j) {
            Value def = defs[j - 1];
            pad(def, 8);
            // Definition 1 is the head, so definition 2 is the menu's first item.
            int pos = int(j) - 1;
            if (at(def, 3).isArray()) {
                auto nested = SubSubNew(sub, at(def, 2), at(def, 3));
                addEntry(sub, Value::array({Value(nested), Value()}));
                appendRow({at(def, 1), Value(sub), pos, 1, Value()});
                appendStatus(sub, "");
            } else {
                addEntry(sub, Value::array({at(def, 2), at(def, 3), at(def, 5), at(def, 6)}));
                appendRow({at(def, 1), Value(sub), pos, 1, at(def, 3), at(def, 4)});
                appendStatus(sub, at(def, 4));
            }
            if (at(def, 7).isLogical() && at(def, 7).logical())
                sub->checkItem(pos, true);
            // Only an explicit false disables; an empty place leaves the item enabled. The row has
            // to exist by now, as items are found through it.
            if (at(def, 8).isLogical() && !at(def, 8).logical())
                disableItem(at(def, 1));
        }
        if (!lContext)
            oMenuBar->addItem(Value::array({Value(sub), Value()}));
        // Done after the sub menu has joined the bar, because before that the bar has no item to
        // disable.
        if (at(head, 8).isLogical() && !at(head, 8).logical())
            disableItem(at(head, 1));
    }
}

// Builds a nested menu and, by calling itself, the menus below it. The rows of an inner menu are
// appended before the row of the entry that opens it, so aMnuItem is not in display order.
std::shared_ptr<host::Menu> vkMenu::SubSubNew(const std::shared_ptr<host::Menu>& parent, const Value& title,
                                              const Value& list) {
    auto sub = SUBMENUNEW(parent, title);
    int i = 0;
    for (const Value& row : *list.array()) {
        // Counted for separators too, because they take up a host position.
        ++i;
        pad(row, 8);
        if (isSeparatorDef(at(row, 1), at(row, 2))) {
            sub->addItem(Value::array({Value(), Value(), host::kMenuSeparator, 0}));
            appendRow({at(row, 1), Value(sub), i, 1, Value(), "", Value(), Value()});
            appendStatus(sub, "");
        } else if (at(row, 3).isArray()) {
            auto nested = SubSubNew(sub, at(row, 2), at(row, 3));
            sub->addItem(Value::array({Value(nested), Value()}));
            appendRow({at(row, 1), Value(sub), i, 1, Value(), Value(), Value(), Value()});
            appendStatus(sub, "");
        } else {
            sub->addItem(Value::array({at(row, 2), at(row, 3), at(row, 5), at(row, 6)}));
            // These rows have eight places, with checked and enabled at the end; GetItemEx tells
            // by the length which ones it can read.
            appendRow({at(row, 1), Value(sub), i, 1, at(row, 3), at(row, 4), at(row, 7), at(row, 8)});
            appendStatus(sub, at(row, 4));
        }
        if (at(row, 7).isLogical() && at(row, 7).logical())
            sub->checkItem(i, true);
        if (at(row, 8).isLogical() && !at(row, 8).logical())
            disableItem(at(row, 1));
    }
    return sub;
}

// Changes the definitions only; a menu already built shows the entry after Refresh. In a bar menu
// an unknown prompt id adds nothing, while a context menu has one prompt and needs the id only to
// recognise -2 as a separator.
void vkMenu::AddItem(const Value& nHPromptID, const Value& id, const Value& caption, const Value& action,
                     const Value& status, const Value& style, const Value& attributes, const Value& checked,
                     const Value& enabled) {
    if (lContext) {
        if (nHPromptID.isNumber() && nHPromptID.number() == -2)
            (*aMenu)[0].array()->push_back(separatorDef());
        else
            (*aMenu)[0].array()->push_back(
                itemDef(id, caption, action, status, style, attributes, checked, enabled));
        return;
    }
    for (const Value& prompt : *aMenu)
        if (sameId(at(at(prompt, 1), 1), nHPromptID)) {
            prompt.array()->push_back(
                itemDef(id, caption, action, status, style, attributes, checked, enabled));
            return;
        }
}

// Places the new definition before the entry with nInsID. Only the direct entries of each prompt
// are searched, not nested lists, and an unknown id changes nothing.
void vkMenu::InsItem(const Value& id, const Value& nInsID, const Value& caption, const Value& action,
                     const Value& status, const Value& style, const Value& attributes, const Value& checked,
                     const Value& enabled) {
    for (const Value& prompt : *aMenu) {
        host::Array& defs = *prompt.array();
        for (std::size_t p = 0; p < defs.size(); ++p)
            if (sameId(at(defs[p], 1), nInsID)) {
                defs.insert(defs.begin() + long(p),
                            itemDef(id, caption, action, status, style, attributes, checked, enabled));
                // The insertion may have moved the array's elements, so the search must not go on.
                return;
            }
    }
}

void vkMenu::AddBarItem(const Value& id, const Value& title) {
    aMenu->push_back(Value::array({Value::array({id, title, Value(), "", Value(), Value()})}));
}

void vkMenu::InsBarItem(const Value& id, const Value& title, const Value& nInsID) {
    for (std::size_t p = 0; p < aMenu->size(); ++p)
        if (sameId(at(at((*aMenu)[p], 1), 1), nInsID)) {
            aMenu->insert(aMenu->begin() + long(p),
                          Value::array({Value::array({id, title, Value(), "", Value(), Value()})}));
            // Keeps nAutoUpdate on the same prompt: with 3, an insertion at position 2 makes it 4.
            if (int(p) + 1 <= nAutoUpdate && nAutoUpdate > 1)
                ++nAutoUpdate;
            return;
        }
}

void vkMenu::DelBarItem(const Value& ids) {
    const Value list = idList(ids);
    for (const Value& id : *list.array()) {
        std::size_t p = 0;
        while (p < aMenu->size() && !sameId(at(at((*aMenu)[p], 1), 1), id))
            ++p;
        if (p == aMenu->size())
            return;
        aMenu->erase(aMenu->begin() + long(p));
        if (int(p) + 1 <= nAutoUpdate && nAutoUpdate > 1)
            --nAutoUpdate;
    }
}

void vkMenu::SetAutoUpdate(const Value& n) {
    if (n.isNumber() && n.number() > 0)
        nAutoUpdate = int(n.number());
}

// Answers the 0-based index of the first row with that id, or -1.
int vkMenu::findRow(const Value& id) const {
    for (std::size_t i = 0; i < aMnuItem->size(); ++i)
        if (sameId(at((*aMnuItem)[i], 1), id))
            return int(i);
    return -1;
}

// Removes each entry from the host menu, the row table, the status texts, the toolbar and the
// definitions. The result turns false when a row was found but its host item could not be deleted;
// an id without a row does not count as a failure.
bool vkMenu::delItem(const Value& ids) {
    bool ok = true;
    const Value list = idList(ids);
    for (const Value& id : *list.array()) {
        int r = findRow(id);
        if (r >= 0) {
            // Held as a value of its own, since the erase below removes the element from the
            // table.
            Value row = (*aMnuItem)[std::size_t(r)];
            host::Menu* menu = hostMenu(at(row, 2));
            int pos = int(at(row, 3).number());
            if (menu && menu->delItem(pos)) {
                aMnuItem->erase(aMnuItem->begin() + r);
                // The host moved the later items of that menu up; so must their rows, or every later
                // lookup by id would address the item below.
                for (const Value& other : *aMnuItem)
                    if (hostMenu(at(other, 2)) == menu && at(other, 3).number() > pos)
                        (*other.array())[2] = at(other, 3).number() - 1;
                Value status = menu->cargo();
                // Positions start at 1 and the list at 0. A list shorter than the position has no
                // text to remove.
                if (status.isArray() && pos <= int(status.array()->size()))
                    status.array()->erase(status.array()->begin() + (pos - 1));
                if (vkToolBar* tb = toolBar())
                    tb->DelItem(id);
            } else {
                ok = false;
            }
        }
        // The definition goes as well, or the next Refresh would bring the entry back.
        for (const Value& prompt : *aMenu) {
            host::Array& defs = *prompt.array();
            auto it =
                std::find_if(defs.begin(), defs.end(), [&](const Value& d) { return sameId(at(d, 1), id); });
            if (it != defs.end()) {
                defs.erase(it);
                break;
            }
        }
    }
    return ok;
}

void vkMenu::Refresh() {
    oMenuBar->hide();
    // From the last to the first, so that the positions still to be deleted do not shift.
    for (int p = oMenuBar->numItems(); p >= 1; --p)
        oMenuBar->delItem(p);
    // The build makes the sub menus anew: the old ones go with their items, all but the window-list
    // menu, which the build takes again.
    std::shared_ptr<host::Window> windowList = __CREATEDYNAMICWINMENU();
    for (const std::shared_ptr<host::Window>& child : oMenuBar->childList())
        if (std::dynamic_pointer_cast<host::Menu>(child) && child != windowList)
            child->destroy();
    // The old rows refer to the menus just destroyed, and BuildMenu appends a full new set.
    aMnuItem->clear();
    // Tells BuildMenu to empty the window-list menu of its old normal entries first.
    lRefresh = true;
    BuildMenu();
    oMenuBar->show();
    SetMenuProcedure();
}

Value vkMenu::Configure(const Value& oParent, const Value& oOwner, const Value& aPP) {
    // Anything but a window is passed to the host as no value rather than as a null window.
    auto window = [](const Value& v) -> std::optional<std::shared_ptr<host::Window>> {
        if (auto w = v.objectAs<host::Window>())
            return w;
        return std::nullopt;
    };
    oMenuBar->configure(window(oParent), window(oOwner), std::nullopt, std::nullopt,
                        aPP.isArray() ? std::optional(aPP) : std::nullopt);
    return Value(oMenuBar);
}

void vkMenu::popup(const Value& oWindow, const Value& aPos) {
    std::shared_ptr<host::Window> w;
    // Without a window given, the client area of the parent vkDialog is used; if there is none,
    // the host gets a null window.
    if (oWindow.isObject())
        w = std::dynamic_pointer_cast<host::Window>(oWindow.object());
    else if (auto* dialog = dynamic_cast<vkDialog*>(GetParent().get()))
        w = std::dynamic_pointer_cast<host::Window>(dialog->ClientArea());
    host::PointF at0{at(aPos, 1).number(), at(aPos, 2).number()};
    oMenuBar->popup(w, at0);
}

void vkMenu::createPopupOver(const Value& oWindow) {
    // Lets callers ask for the menu before each popup: only the first call builds it.
    if (Status() != 1)
        Create(oWindow);
}

void vkMenu::popupTitle(const Value& cTitle) {
    oMenuBar->title(cTitle.isText() ? cTitle.text() : std::string());
}

// Takes an id in uVal and replaces it with the position inside the menu it returns: the id of a
// menu's third item comes back as 3. For an unknown id the answer is null and uVal stays
// unchanged.
std::shared_ptr<host::Menu> vkMenu::__Id2Pos(Value& uVal) const {
    int r = findRow(uVal);
    if (r < 0)
        return nullptr;
    Value row = (*aMnuItem)[std::size_t(r)];
    uVal = at(row, 3);
    return std::dynamic_pointer_cast<host::Menu>(at(row, 2).object());
}

Value vkMenu::getItem(const Value& id) const {
    // Works on a copy because __Id2Pos overwrites the id with the position.
    Value pos = id;
    auto menu = __Id2Pos(pos);
    return menu ? menu->getItem(int(pos.number())) : Value();
}

Value vkMenu::GetItemEx(const Value& wID) const {
    int r = findRow(wID);
    if (r < 0)
        return Value::array({});
    Value row = (*aMnuItem)[std::size_t(r)];
    Value item = hostMenu(at(row, 2))->getItem(int(at(row, 3).number()));
    // A deep copy, so that the places added below do not end up in the host's own entry.
    Value result = item.isArray() ? item.deepCopy() : Value::array({});
    pad(result, 7);
    // Status text, checked and enabled go to places 5 to 7 of the result. Rows of five places, as
    // prompts have, give an empty text, and those of six leave the last two places empty.
    std::size_t n = row.array()->size();
    (*result.array())[4] = n >= 6 ? at(row, 6) : Value("");
    if (n >= 7)
        (*result.array())[5] = at(row, 7);
    if (n >= 8)
        (*result.array())[6] = at(row, 8);
    return result;
}

Value vkMenu::numItems(const Value& id) const {
    Value pos = id;
    auto menu = __Id2Pos(pos);
    // Counts the items of the menu that contains the id, which for a prompt is the bar, not those
    // of a menu the item opens.
    return menu ? Value(menu->numItems()) : Value();
}
