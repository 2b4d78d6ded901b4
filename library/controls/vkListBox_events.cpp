#include <algorithm>

#include "library/bars/vkContextMenu.h"
#include "library/controls/vkListBox.h"
#include "library/dialogs/vkDialog.h"
#include "platform/events/key_codes.h"

namespace {

// The keys the box hands to its dialog itself: Ctrl+A to Ctrl+Z (Tab, which is Ctrl+I, stays with
// the box), Ctrl+0 to Ctrl+9 and Ctrl+F1 to Ctrl+F12. The host list counts them as used, so they
// reach the dialog once.
bool isDialogKey(int nKey) {
    namespace key = host::key;
    if (nKey >= 1 && nKey <= 26)
        return nKey != key::kTab;
    return (nKey >= key::ctrl(key::kVirtual + '0') && nKey <= key::ctrl(key::kVirtual + '9')) ||
           (nKey >= key::ctrl(key::f(1)) && nKey <= key::ctrl(key::f(12)));
}

}  // namespace

void vkListBox::Keyboard(int nKey) {
    if (nKey == host::key::kSpace)
        postEvent(host::event::kLeftDown, host::Value::array({0, 0}), host::Value(), self());
    else if (isDialogKey(nKey))
        if (host::Window* parent = asWindow(GetParent()))
            parent->Keyboard(nKey);
    host::ListBox::Keyboard(nKey);
    runKeyboardHook(nKey);
}

bool vkListBox::controlEvent(int nEvent, const host::Value&, const host::Value&) {
    if (nEvent == host::event::kItemMarked || nEvent == host::event::kLeftDown)
        reportListChange();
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

// The box answers the registries through Changed, so a change sets no changed flag and goes to
// no group: only the dialog's change state moves.
void vkListBox::reportListChange() {
    if (lNotify)
        tellChanged(GetParent(), self());
}

void vkListBox::itemSelected() {
    std::vector<int> current = markedRows();
    bool change = false;
    if (current.size() != aOrgSelect.size()) {
        aOrgSelect = current;
        change = true;
    } else {
        change = current != aOrgSelect;
    }
    if (change)
        reportListChange();
}

void vkListBox::Show() {
    host::ObjectRef parent = GetParent();
    EditControl::Show();
    host::ObjectRef menu;
    auto* dialog = dynamic_cast<vkDialog*>(parent.get());
    if (dialog && dialog->HasContextMenu() && dialog->Menu() && !oMenu)
        menu = dialog->Menu();
    else if (lContext && oMenu)
        menu = oMenu;
    if (!menu)
        return;
    // The box's own menu opens over the box, so it gets its host menu once the box has a window.
    if (auto* own = dynamic_cast<vkMenu*>(menu.get()); own && menu == oMenu && own->Status() != 1)
        own->Create(host::Value(self()));
    std::weak_ptr<host::Object> weakMenu = menu;
    std::weak_ptr<host::Object> weakBox = self();
    setSlot(host::Slot::rbDown, host::Block([weakMenu, weakBox](const host::Args& a) {
                auto m = weakMenu.lock();
                auto box = weakBox.lock();
                // The menu opens where the click was, in the box's own coordinates.
                if (auto* popup = dynamic_cast<vkMenu*>(m.get()); popup && box)
                    popup->popup(host::Value(box), host::arg(a, 0));
                return host::Value();
            }));
    lRbMenu = true;
}

host::ObjectRef vkListBox::CreateContextMenu(const host::Value& cTitle) {
    auto menu = host::make<vkContextMenu>(host::Value(self()));
    menu->Title(cTitle.isText() ? cTitle : host::Value(""));
    oMenu = menu;
    lContext = true;
    return oMenu;
}

bool vkListBox::hasMessageExtra(std::string_view name) const {
    static const char* const kNames[] = {"ADDITEM",
                                         "DELITEM",
                                         "INSITEM",
                                         "SETITEM",
                                         "CLEAR",
                                         "GETITEM",
                                         "GETITEMDATA",
                                         "SELECTITEM",
                                         "GETSELECTED",
                                         "GETSELECTEDSTRING",
                                         "GETSELECTEDDATA",
                                         "GETALLDATA",
                                         "GETSELECTEDEX",
                                         "TRANSFERTYPE",
                                         "CHANGED",
                                         "MENU",
                                         "CREATECONTEXTMENU"};
    std::string upper = host::cp850::upper(name);
    return std::any_of(std::begin(kNames), std::end(kNames), [&](const char* n) { return upper == n; });
}

host::Value vkListBox::messageExtra(std::string_view name, const host::Args& args) {
    std::string upper = host::cp850::upper(name);
    host::Value a0 = host::arg(args, 0), a1 = host::arg(args, 1);
    auto rows = [](const std::vector<int>& v) {
        host::Array out(v.begin(), v.end());
        return host::Value::array(std::move(out));
    };
    if (upper == "ADDITEM")
        return AddItem(a0);
    if (upper == "DELITEM")
        return DelItem(a0);
    if (upper == "INSITEM")
        return InsItem(a0, a1);
    if (upper == "SETITEM")
        return SetItem(a0, a1);
    if (upper == "CLEAR")
        Clear();
    else if (upper == "GETITEM")
        return GetItem(a0);
    else if (upper == "GETITEMDATA")
        return GetItemData(a0);
    else if (upper == "SELECTITEM")
        SelectItem(a0, a1);
    else if (upper == "GETSELECTED")
        return rows(GetSelected());
    else if (upper == "GETSELECTEDSTRING")
        return GetSelectedString();
    else if (upper == "GETSELECTEDDATA")
        return GetSelectedData();
    else if (upper == "GETALLDATA")
        return GetAllData();
    else if (upper == "GETSELECTEDEX")
        return GetSelectedEx();
    else if (upper == "TRANSFERTYPE")
        return TransferType(a0);
    else if (upper == "CHANGED")
        return Changed();
    else if (upper == "MENU")
        return host::Value(oMenu);
    else if (upper == "CREATECONTEXTMENU")
        return host::Value(CreateContextMenu(a0));
    return host::Value(self());
}
