/*
 * Ties a host tree view to a logical parent and a right-button menu, and walks its items
 * recursively to delete, expand, collapse or find them. Create gives the view its window and then
 * brings a menu already held in oMenu to life on it. Show decides which menu the right button
 * opens, so a menu made or replaced later takes effect at the next Show. Calls by name go through
 * one message table, which converts the arguments and reaches the same methods.
 */
#include "library/browse/vkTreeview.h"

#include "library/bars/vkContextMenu.h"
#include "library/controls/edit_control.h"
#include "library/dialogs/vkDialog.h"
#include "library/dialogs/window_access.h"

namespace {

// The type is compared first, so values of different types do not match whatever the host's ==
// would make of them.
bool sameData(const host::Value& a, const host::Value& b) {
    return a.type() == b.type() && a == b;
}

}  // namespace

const host::Class& VKTREEVIEW() {
    static const host::Class kClass("vkTreeview", {&hostPartClass<host::TreeView>(), &VKPARENT()});
    return kClass;
}

const host::Class& vkTreeview::classObject() const {
    return VKTREEVIEW();
}

void vkTreeview::Init(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                      const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    initWindow(*this, oParent, oOwner, aPos, aSize, aPP, lVisible);
    vkParent::ParentCreate(oParent, oOwner);
    lContext = false;
}

void vkTreeview::Create(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                        const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    createWindow(*this, oParent, oOwner, aPos, aSize, aPP, lVisible);
    // With no parent given here and none known from before, the host window's own parent becomes
    // the logical parent.
    if (!oParent.isObject() && !GetParent())
        ParentCreate(host::Value(std::static_pointer_cast<host::Object>(parent())), oOwner);
    else
        ParentCreate(oParent, oOwner);
    // The menu is created on this view, so this has to follow createWindow. A status other than 0
    // leaves the menu alone.
    if (auto* menu = dynamic_cast<vkMenu*>(oMenu.get()); menu && menu->Status() == 0)
        menu->Create(host::Value(shared_from_this()));
}

void vkTreeview::Show() {
    host::ObjectRef menu;
    auto* dialog = dynamic_cast<vkDialog*>(GetParent().get());
    // The dialog's menu is taken only while oMenu is empty; a menu of the view's own wins even
    // when the dialog has one.
    if (dialog && dialog->HasContextMenu() && dialog->Menu() && !oMenu)
        menu = dialog->Menu();
    else if (lContext && oMenu)
        menu = oMenu;
    if (menu) {
        // A menu made after Create has no host menu yet: it gets one now, before it can pop up.
        if (auto* own = dynamic_cast<vkMenu*>(menu.get()); own && menu == oMenu && own->Status() != 1)
            own->Create(host::Value(shared_from_this()));
        // The block is stored in the view's own slot, so a strong reference to the view would form
        // a cycle and keep it alive for good. If either object is gone at the click, nothing
        // opens.
        std::weak_ptr<host::Object> weakMenu = menu;
        std::weak_ptr<host::Object> weakView = shared_from_this();
        setSlot(host::Slot::rbDown, host::Block([weakMenu, weakView](const host::Args& a) {
                    auto m = weakMenu.lock();
                    auto view = weakView.lock();
                    // The menu opens where the click was, in the view's own coordinates.
                    if (auto* popup = dynamic_cast<vkMenu*>(m.get()); popup && view)
                        popup->popup(host::Value(view), host::arg(a, 0));
                    return host::Value();
                }));
    }
    show();
}

void vkTreeview::AddComplete(const Item& oItem) {
    oItem->delItem(oItem->addItem(""));
}

void vkTreeview::InsComplete(const Item& oItem, int nPos) {
    oItem->delItem(oItem->insItem(nPos, ""));
}

void vkTreeview::DelTree(const Item& oItem) {
    // There is no fallback to the root here, so oItem must be an item. Each child is emptied
    // before it is removed itself.
    for (const Item& child : oItem->GetChildItems()) {
        DelTree(child);
        oItem->delItem(child);
    }
}

void vkTreeview::ExpandAll(const Item& oItem, const host::Block& bExpand) {
    Item item = oItem ? oItem : rootItem();
    for (const Item& child : item->GetChildItems()) {
        if (bExpand)
            bExpand(host::Value(child));
        child->expand(true);
        // The block is not passed down. With A under the root and A1 under A, a call on the root
        // gives the block A but not A1, although both are expanded.
        ExpandAll(child);
    }
    item->expand(true);
}

void vkTreeview::CollapseAll(const Item& oItem, const host::Block& bCollapse) {
    Item item = oItem ? oItem : rootItem();
    for (const Item& child : item->GetChildItems()) {
        CollapseAll(child);
        if (bCollapse)
            bCollapse(host::Value(child));
        child->expand(false);
    }
    item->expand(false);
}

// Searches downwards and, when oSkip is given, upwards as well. Take a root R with children A and
// B, and A with children A1 and A2: FindData(x, A, A1) tests A and A2, then calls itself with R
// and A, which tests R and B without entering A again. The climb ends at an item without a parent.
vkTreeview::Item vkTreeview::FindData(const host::Value& xValue, Item oItem, const Item& oSkip) {
    if (xValue.isNil())
        return nullptr;
    if (!oItem)
        oItem = rootItem();
    if (sameData(oItem->getData(), xValue))
        return oItem;
    for (const Item& child : oItem->GetChildItems()) {
        if (oSkip && child == oSkip)
            continue;
        if (sameData(child->getData(), xValue))
            return child;
        // No oSkip goes down with the call, so a search inside a child cannot climb back out and
        // repeat its siblings.
        if (Item found = FindData(xValue, child))
            return found;
    }
    if (oSkip)
        if (Item parentItem = oItem->getParentItem())
            return FindData(xValue, parentItem, oItem);
    return nullptr;
}

// Replaces a menu made earlier and only prepares the new one; its host menu is made by Create or
// Show. A title that is not text becomes empty.
host::ObjectRef vkTreeview::CreateContextMenu(const host::Value& cTitle) {
    auto menu = host::make<vkContextMenu>(host::Value(shared_from_this()));
    menu->Title(cTitle.isText() ? cTitle : host::Value(""));
    oMenu = menu;
    lContext = true;
    return oMenu;
}

namespace {
using A = const host::Args&;
vkTreeview::Item itemArg(A a, std::size_t i) {
    return host::arg(a, i).objectAs<host::TreeItem>();
}
const MessageTable<vkTreeview>& treeMessages() {
    static const MessageTable<vkTreeview> kTable{
        {"Show", [](vkTreeview& t, A) { return t.Show(), host::Value(); }},
        {"Hide", [](vkTreeview& t, A) { return host::Value(t.hide()); }},
        {"DelTree", [](vkTreeview& t, A a) { return t.DelTree(itemArg(a, 0)), host::Value(); }},
        {"ExpandAll", [](vkTreeview& t,
                         A a) { return t.ExpandAll(itemArg(a, 0), host::arg(a, 1).block()), host::Value(); }},
        {"CollapseAll",
         [](vkTreeview& t, A a) {
             return t.CollapseAll(itemArg(a, 0), host::arg(a, 1).block()), host::Value();
         }},
        {"FindData",
         [](vkTreeview& t, A a) {
             return host::Value(t.FindData(host::arg(a, 0), itemArg(a, 1), itemArg(a, 2)));
         }},
    };
    return kTable;
}
}  // namespace

bool vkTreeview::hasMessage(std::string_view name) const {
    return treeMessages().find(name) != nullptr;
}

host::Value vkTreeview::sendMessage(std::string_view name, const host::Args& args) {
    const auto* method = treeMessages().find(name);
    // An unknown name answers an empty value, just as a method without a result does; hasMessage
    // tells the two apart.
    return method ? (*method)(*this, args) : host::Value();
}
