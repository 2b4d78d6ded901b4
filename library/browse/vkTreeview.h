#pragma once
// The library's tree view: the host tree view with the parent link, a context menu (its own or its
// dialog's), whole-subtree operations and a search for the item that carries a value.
// Must live in a shared_ptr (host::make). GUI thread only.

#include <memory>

#include "library/dialogs/edit_protocol.h"
#include "library/dialogs/message_table.h"
#include "library/dialogs/vkParent.h"
#include "platform/gui/tree_view.h"

class vkTreeview : public host::TreeView, public vkParent, public Showable, public MessageReceiver {
public:
    using Item = std::shared_ptr<host::TreeItem>;

    const host::Class& classObject() const override;
    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

    void Init(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
              const host::Value& aSize = {}, const host::Value& aPP = {}, const host::Value& lVisible = {});
    // Creates the view and, when made before, the view's own context menu.
    void Create(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
                const host::Value& aSize = {}, const host::Value& aPP = {}, const host::Value& lVisible = {});
    // Shows the view and gives the right button the menu chosen now: the dialog's when the view has
    // none of its own, else its own; with neither the right button keeps what it did.
    void Show() override;
    // The window; the view has no hidden mark.
    void Hide(const host::Value& = {}) override { hide(); }

    // Adds (inserts at nPos) an empty child to oItem and deletes it at once.
    void AddComplete(const Item& oItem);
    void InsComplete(const Item& oItem, int nPos);
    // Deletes every descendant of oItem, the deepest first; oItem stays.
    void DelTree(const Item& oItem);
    // Expands (collapses) the subtree of oItem (default the root); the block gets each child of
    // oItem before it is expanded (after its own subtree was collapsed).
    void ExpandAll(const Item& oItem = {}, const host::Block& bExpand = {});
    void CollapseAll(const Item& oItem = {}, const host::Block& bCollapse = {});
    // The first item, depth first from oItem (default the root), whose data has xValue's type and
    // equals it exactly; with oSkip (a child of oItem already searched) the search also climbs to
    // the rest of the tree. Nothing when none does or xValue is nothing.
    Item FindData(const host::Value& xValue, Item oItem = {}, const Item& oSkip = {});
    host::ObjectRef CreateContextMenu(const host::Value& cTitle = {});
    host::ObjectRef Menu() const { return oMenu; }

protected:
    host::ObjectRef oMenu;
    bool lContext = false;
};

const host::Class& VKTREEVIEW();
