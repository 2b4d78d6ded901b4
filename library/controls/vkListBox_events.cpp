/*
 * Turns the list box's keys, clicks and marks into reports to the parent, and runs its
 * right-button menu. CreateContextMenu makes the box's own menu; Show puts that menu, or the
 * dialog's when the box has none, on the right button, and rightDown then keeps the click from the
 * parent. lContext and lRbMenu carry this state between them. A menu made after Show takes effect
 * at the next Show. Messages are looked up in the box's own table first and then in
 * EntryControl's.
 */
#include <algorithm>

#include "library/controls/vkListBox.h"
#include "library/dialogs/popup_menu.h"
#include "library/dialogs/vkDialog.h"
#include "platform/events/key_codes.h"

// The box hands the dialog's Ctrl keys on itself; the host list counts them as used, so they reach
// the dialog once.
void vkListBox::Keyboard(int nKey) {
    // Space is also posted to the box as a left click at 0,0, an event controlEvent reports as a
    // change.
    if (nKey == host::key::kSpace)
        postEvent(host::event::kLeftDown, host::Value::array({0, 0}), host::Value(), self());
    else if (isDialogCtrlKey(nKey))
        handKeyToParent(nKey);
    // Keys from both branches above still go to the host list, and the hook runs last.
    host::ListBox::Keyboard(nKey);
    runKeyboardHook(nKey);
}

// A mark or a click is reported at once; a selection goes through itemSelected, which first
// compares the marked rows with aOrgSelect.
bool vkListBox::controlEvent(int nEvent, const host::Value&, const host::Value&) {
    if (nEvent == host::event::kItemMarked || nEvent == host::event::kLeftDown)
        tellParentOfChange();
    else if (nEvent == host::event::kItemSelected)
        itemSelected();
    return true;
}

// With a menu on the right button the box opens it itself; forwarding the click too would open the
// dialog's menu a second time.
void vkListBox::rightDown(const host::Value& mp1) {
    if (!lContext && !lRbMenu)
        forwardRightClick(mp1);
}

void vkListBox::itemSelected() {
    std::vector<int> current = markedRows();
    bool change = false;
    // A different count is a change by itself and becomes the new baseline: {2} to {2, 4} is
    // reported and {2, 4} kept. With equal counts the rows themselves are compared.
    if (current.size() != aOrgSelect.size()) {
        aOrgSelect = current;
        change = true;
    } else {
        change = current != aOrgSelect;
    }
    if (change)
        tellParentOfChange();
}

void vkListBox::Show() {
    host::ObjectRef parent = GetParent();
    EditControl::Show();
    host::ObjectRef menu;
    auto* dialog = dynamic_cast<vkDialog*>(parent.get());
    // The dialog's menu is taken when oMenu is empty, so the box's own comes first. With neither,
    // the slot and lRbMenu are left alone.
    if (dialog && dialog->HasContextMenu() && dialog->Menu() && !oMenu)
        menu = dialog->Menu();
    else if (lContext && oMenu)
        menu = oMenu;
    if (!menu)
        return;
    // The box's own menu opens over the box, so it gets its host menu once the box has a window.
    if (auto* own = dynamic_cast<PopupMenu*>(menu.get()); own && menu == oMenu)
        own->createPopupOver(host::Value(self()));
    // The block sits in the box's own slot, so a strong reference to the box would keep it alive
    // through itself. If the box or the menu is gone at the click, nothing opens.
    std::weak_ptr<host::Object> weakMenu = menu;
    std::weak_ptr<host::Object> weakBox = self();
    setSlot(host::Slot::rbDown, host::Block([weakMenu, weakBox](const host::Args& a) {
                auto m = weakMenu.lock();
                auto box = weakBox.lock();
                // The menu opens where the click was, in the box's own coordinates.
                if (auto* popup = dynamic_cast<PopupMenu*>(m.get()); popup && box)
                    popup->openPopup(host::Value(box), host::arg(a, 0));
                return host::Value();
            }));
    lRbMenu = true;
}

host::ObjectRef vkListBox::CreateContextMenu(const host::Value& cTitle) {
    const DialogBars& bars = dialogBars();
    // Without a contextMenu function the menu is null; oMenu is then empty and Show can fall back
    // to the dialog's.
    host::ObjectRef menu = bars.contextMenu ? bars.contextMenu(self()) : host::ObjectRef();
    if (auto* popup = dynamic_cast<PopupMenu*>(menu.get()))
        popup->popupTitle(cTitle);
    oMenu = menu;
    lContext = true;
    return oMenu;
}

namespace {

const MessageTable<vkListBox>& listMessages() {
    using host::arg;
    using A = const host::Args&;
    using T = vkListBox;
    // Methods without a result answer the box itself. The table outlives this call, so its entries
    // copy done instead of referring to it.
    auto done = [](T& l) { return host::Value(l.shared_from_this()); };
    static const MessageTable<vkListBox> kTable{
        {"AddItem", [](T& l, A a) { return l.AddItem(arg(a, 0)); }},
        {"DelItem", [](T& l, A a) { return l.DelItem(arg(a, 0)); }},
        {"InsItem", [](T& l, A a) { return host::Value(l.InsItem(arg(a, 0), arg(a, 1))); }},
        {"SetItem", [](T& l, A a) { return l.SetItem(arg(a, 0), arg(a, 1)); }},
        {"Clear",
         [=](T& l, A) {
             l.Clear();
             return done(l);
         }},
        {"GetItem", [](T& l, A a) { return host::Value(l.GetItem(arg(a, 0))); }},
        {"GetItemData", [](T& l, A a) { return l.GetItemData(arg(a, 0)); }},
        {"SelectItem",
         [=](T& l, A a) {
             l.SelectItem(arg(a, 0), arg(a, 1));
             return done(l);
         }},
        {"GetSelected",
         [](T& l, A) {
             std::vector<int> rows = l.GetSelected();
             return host::Value::array(host::Array(rows.begin(), rows.end()));
         }},
        {"GetSelectedString", [](T& l, A) { return l.GetSelectedString(); }},
        {"GetSelectedData", [](T& l, A) { return l.GetSelectedData(); }},
        {"GetAllData", [](T& l, A) { return l.GetAllData(); }},
        {"GetSelectedEx", [](T& l, A) { return l.GetSelectedEx(); }},
        {"TransferType", [](T& l, A a) { return host::Value(l.TransferType(arg(a, 0))); }},
        {"Changed", [](T& l, A) { return host::Value(l.Changed()); }},
        {"Menu", [](T& l, A) { return host::Value(l.Menu()); }},
        {"CreateContextMenu", [](T& l, A a) { return host::Value(l.CreateContextMenu(arg(a, 0))); }},
    };
    return kTable;
}

}  // namespace

bool vkListBox::hasMessage(std::string_view name) const {
    return listMessages().find(name) || EntryControl::hasMessage(name);
}

host::Value vkListBox::sendMessage(std::string_view name, const host::Args& args) {
    // Same order as in hasMessage: a name in both tables is answered by the box's own entry.
    if (const auto* method = listMessages().find(name))
        return (*method)(*this, args);
    return EntryControl::sendMessage(name, args);
}
