/*
 * Keeps one pull-down menu in step with a list of open windows. The positions run as normal
 * entries, then a separator, then windows, and nNormCnt counts the normal entries together with
 * the separator, so that the methods can turn a window's index into its menu position. AddItem and
 * DelItem maintain both the host entries and aWindowStack; choosing an entry comes back through
 * the itemSelected callback to ActivateWin. The single instance sits in a function-local static
 * that __CREATEDYNAMICWINMENU fills and __RESETDYNAMICWINMENU empties.
 */
#include "library/bars/vkDynamicWinMenu.h"

#include "library/bars/vkMenu.h"
#include "library/dialogs/app_functions.h"
#include "platform/gui/dialog.h"
#include "platform/gui/focus.h"

namespace {

using host::Value;

std::shared_ptr<vkDynamicWinMenu>& theMenu() {
    static std::shared_ptr<vkDynamicWinMenu> menu;
    return menu;
}

Value separator() {
    return Value::array({Value(), Value(), host::kMenuSeparator, 0});
}

std::string titleOf(const host::ObjectRef& window) {
    if (auto* dialog = dynamic_cast<host::Dialog*>(window.get()))
        return dialog->title();
    return {};
}

}  // namespace

const host::Class& VKDYNAMICWINMENU() {
    // The descriptor names the host menu as base, which only an instance can give.
    static const std::shared_ptr<vkDynamicWinMenu> probe = host::make<vkDynamicWinMenu>();
    return probe->classObject();
}

const host::Class& vkDynamicWinMenu::classObject() const {
    static const host::Class c("vkDynamicWinMenu", {&Menu::classObject()});
    return c;
}

std::shared_ptr<vkDynamicWinMenu> __CREATEDYNAMICWINMENU(const Value& oMenuBar, const Value& cTitle) {
    auto& menu = theMenu();
    // Called without a bar this is a plain lookup, which vkMenu uses while refreshing; the answer
    // is null until some call has passed a bar object.
    if (!menu && oMenuBar.isObject()) {
        menu = host::make<vkDynamicWinMenu>();
        menu->Init(oMenuBar);
        menu->title(cTitle.isText() ? cTitle.text() : std::string());
        // The cargo is the list of status texts, which vkMenu extends as it adds entries.
        menu->cargo(Value::array({}));
        menu->create();
    }
    return menu;
}

void __RESETDYNAMICWINMENU() {
    if (auto& menu = theMenu()) {
        menu->destroy();
        menu.reset();
    }
}

void vkDynamicWinMenu::Init(const Value& bar) {
    if (!bar.isObject())
        return;
    auto barWindow = std::dynamic_pointer_cast<host::Window>(bar.object());
    init(barWindow);
    oMenuBar = barWindow;
    nNormCnt = 0;
    setSlot(host::Slot::itemMarked, host::Block([](const host::Args& a) {
                SHOWSELECTEDITEM(host::arg(a, 0), host::arg(a, 1), host::arg(a, 2));
                return Value();
            }));
    // The block is stored in the menu's own slot, so a shared pointer in it would keep the menu
    // alive for good. The menu must already be owned by a shared pointer here, as host::make
    // provides.
    std::weak_ptr<host::Object> self = weak_from_this();
    setSlot(host::Slot::itemSelected, host::Block([self](const host::Args& a) {
                if (auto menu = std::dynamic_pointer_cast<vkDynamicWinMenu>(self.lock()))
                    menu->ActivateWin(int(host::arg(a, 0).number()));
                return Value();
            }));
}

// k counts from 1: the third window, titled Orders, gives "~3 Orders". A window that is gone or is
// no dialog leaves only the number and the blank.
std::string vkDynamicWinMenu::entryCaption(int k) const {
    return "~" + std::to_string(k) + " " + titleOf(aWindowStack[std::size_t(k - 1)].lock());
}

int vkDynamicWinMenu::indexOf(const Value& window) const {
    if (!window.isObject())
        return -1;
    // An expired entry locks to null and so never equals the window looked for.
    for (std::size_t i = 0; i < aWindowStack.size(); ++i)
        if (aWindowStack[i].lock() == window.object())
            return int(i);
    return -1;
}

void vkDynamicWinMenu::AddItem(const Value& item) {
    if (item.isObject()) {
        // The first window brings the separator with it. With two normal entries, the separator
        // takes position 3 and nNormCnt becomes 3, so the window lands at 1 + 3 = 4.
        if (aWindowStack.empty() && nNormCnt > 0) {
            ++nNormCnt;
            addItem(separator());
        }
        aWindowStack.push_back(item.object());
        addItem(Value::array({entryCaption(int(aWindowStack.size())), Value()}));
    } else if (item.isArray()) {
        if (!aWindowStack.empty()) {
            // Windows are listed but no normal entry yet: the separator goes in ahead of them
            // first.
            if (nNormCnt == 0) {
                nNormCnt = 1;
                insItem(1, separator());
            }
            // Position nNormCnt is the separator's, so the new entry pushes it and the windows
            // down by one. With nNormCnt 3 the entry becomes number 3 and the separator number 4.
            insItem(nNormCnt, item);
            ++nNormCnt;
        } else {
            addItem(item);
            ++nNormCnt;
        }
    }
}

void vkDynamicWinMenu::InsItem(int pos, const Value& entry) {
    insItem(pos, entry);
    ++nNormCnt;
}

bool vkDynamicWinMenu::DelItem(const Value& item) {
    if (item.isObject()) {
        // Deleting a window that is not listed counts as success.
        int k = indexOf(item);
        if (k < 0)
            return true;
        delItem(k + 1 + nNormCnt);
        aWindowStack.erase(aWindowStack.begin() + k);
        // With the last window gone the separator has nothing to separate. It is the last of the
        // counted entries, hence at position nNormCnt.
        if (aWindowStack.empty() && nNormCnt > 0) {
            delItem(nNormCnt);
            --nNormCnt;
        }
        // The captions carry running numbers, so the remaining windows are numbered again to close
        // the gap.
        if (!aWindowStack.empty())
            SetNewOrder();
        return true;
    }
    bool ok = item.isNumber() && delItem(int(item.number()));
    if (ok)
        --nNormCnt;
    return ok;
}

// Brings a listed window's caption up to date, for example after its title changed; an unlisted
// window is added instead.
void vkDynamicWinMenu::SetItem(const Value& window) {
    int k = indexOf(window);
    if (k < 0) {
        AddItem(window);
        return;
    }
    // The host's entry is read, changed in its caption only and written back, which keeps its
    // other places.
    Value entry = getItem(k + 1 + nNormCnt);
    (*entry.array())[0] = entryCaption(k + 1);
    setItem(k + 1 + nNormCnt, entry);
}

host::ObjectRef vkDynamicWinMenu::GetItemObject(int pos) const {
    // With nNormCnt 3, position 5 is window 2, while positions 1 to 3 give k below 1.
    int k = pos - nNormCnt;
    // Only window entries name a window; a normal entry's position must not reach past the list.
    if (k < 1 || k > int(aWindowStack.size()))
        return nullptr;
    return aWindowStack[std::size_t(k - 1)].lock();
}

int vkDynamicWinMenu::GetItemNumber(const Value& window) const {
    int k = indexOf(window);
    // Host positions start at 1, so 0 is free to mean not listed.
    return k < 0 ? 0 : k + 1 + nNormCnt;
}

void vkDynamicWinMenu::ActivateWin(int pos) {
    auto window = std::dynamic_pointer_cast<host::Window>(GetItemObject(pos));
    // The entry may outlast its window, and a listed window may not be in status 1; neither gets
    // the focus.
    if (!window || window->status() != 1)
        return;
    if (auto* dialog = dynamic_cast<host::Dialog*>(window.get()); dialog && dialog->getFrameState() == 1)
        dialog->setFrameState(3);
    host::SetAppFocus(window);
}

void vkDynamicWinMenu::markWindow(const host::ObjectRef& window) {
    int item = GetItemNumber(Value(window));
    if (item > 0 && !isItemChecked(item))
        CheckItem(item, true);
}

void vkDynamicWinMenu::CheckItem(int pos, bool check) {
    // At most one window carries the mark, so the marks of all window entries are cleared before
    // the new one is set. Normal entries keep theirs.
    if (check)
        for (int p = nNormCnt + 1; p <= nNormCnt + int(aWindowStack.size()); ++p)
            checkItem(p, false);
    checkItem(pos, check);
}

void vkDynamicWinMenu::RemoveNormItem() {
    int m = nNormCnt - (aWindowStack.empty() ? 0 : 1);
    // Runs from the back because each removal moves the later entries up. With two entries, a
    // separator and windows, m is 2: positions 2 and 1 go and the separator moves to position 1.
    for (int p = m; p >= 1; --p)
        delItem(p);
    nNormCnt = !aWindowStack.empty() && m > 0 ? 1 : 0;
    // The status texts belong to the entries just removed; kept, they would be shown for the
    // entries the next build adds.
    cargo(Value::array({}));
}

void vkDynamicWinMenu::SetNewOrder() {
    int n = int(aWindowStack.size());
    // All window entries are removed, last first, and added again in list order, so numbers and
    // positions match aWindowStack. The new entries carry no mark, which is why it is set afresh
    // below.
    for (int p = n + nNormCnt; p >= nNormCnt + 1; --p)
        delItem(p);
    for (int k = 1; k <= n; ++k)
        addItem(Value::array({entryCaption(k), Value()}));
    // The topmost child window of the application's drawing area gets the mark.
    auto app = std::dynamic_pointer_cast<host::Dialog>(GETAPP());
    std::shared_ptr<host::Window> top = app ? app->drawingArea()->topChild() : nullptr;
    for (int k = 1; k <= n; ++k)
        if (top && aWindowStack[std::size_t(k - 1)].lock() == top) {
            checkItem(k + nNormCnt, true);
            break;
        }
}

namespace {

// The position argument of the messages that take one: 0 when it is no number.
int position(const host::Args& args) {
    Value a = host::arg(args, 0);
    return a.isNumber() ? int(a.number()) : 0;
}

const MessageTable<vkDynamicWinMenu>& winMenuMessages() {
    using host::arg;
    using A = const host::Args&;
    using T = vkDynamicWinMenu;
    static const MessageTable<vkDynamicWinMenu> kTable{
        {"AddItem",
         [](T& m, A a) {
             m.AddItem(arg(a, 0));
             return Value();
         }},
        {"DelItem", [](T& m, A a) { return Value(m.DelItem(arg(a, 0))); }},
        {"SetItem",
         [](T& m, A a) {
             m.SetItem(arg(a, 0));
             return Value();
         }},
        {"GetItemObject", [](T& m, A a) { return Value(m.GetItemObject(position(a))); }},
        {"GetItemNumber", [](T& m, A a) { return Value(m.GetItemNumber(arg(a, 0))); }},
        {"ActivateWin",
         [](T& m, A a) {
             m.ActivateWin(position(a));
             return Value();
         }},
        {"CheckItem",
         [](T& m, A a) {
             Value check = arg(a, 1);
             // Only a logical true sets the mark; a missing or other argument clears it.
             m.CheckItem(position(a), check.isLogical() && check.logical());
             return Value();
         }},
        {"isItemChecked", [](T& m, A a) { return Value(m.isItemChecked(position(a))); }},
        {"RemoveNormItem",
         [](T& m, A) {
             m.RemoveNormItem();
             return Value();
         }},
        {"InsItem",
         [](T& m, A a) {
             m.InsItem(position(a), arg(a, 1));
             return Value();
         }},
    };
    return kTable;
}

}  // namespace

bool vkDynamicWinMenu::hasMessage(std::string_view name) const {
    return winMenuMessages().find(name);
}

Value vkDynamicWinMenu::sendMessage(std::string_view name, const host::Args& args) {
    const auto* method = winMenuMessages().find(name);
    // A name the table lacks answers an empty value; there is no fallback to a base class here.
    return method ? (*method)(*this, args) : Value();
}
