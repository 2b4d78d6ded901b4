#pragma once
// The host tree view: items with a caption, item data and child items under an invisible root,
// each expanded or collapsed, one of them selected.
//
// Keys it uses: Up and Down move the selection over the items shown, Home and End to the first and
// last; Right expands the selected item (or, expanded, goes to its first child), Left collapses it
// (or goes to its parent); "+" and "-" expand and collapse; Enter queues the item-selected event
// (1048848, mp1 the item). A selection the user makes queues the item-marked event (1048850, mp1 the
// item). A left click selects the item under it, a click on its box expands or collapses it, a
// double click expands or collapses it and queues item-selected. The right button goes to the
// RbDown slot with the click position. Every other key goes to the host parent.
// Every method is called with the host lock held, in the GUI thread.

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/window.h"

namespace host {

class TreeView;

// An item of a tree view. The tree view owns its root, each item its children; the links up are weak.
class TreeItem : public Object {
public:
    const Class& classObject() const override;

    // addItem: a new last child; insItem: a new child before child pos (1 the first; beyond the
    // end appends). Each answers the new item.
    std::shared_ptr<TreeItem> addItem(const std::string& caption);
    std::shared_ptr<TreeItem> insItem(int pos, const std::string& caption);
    // Removes a child with its whole subtree; false when it is not a child of this item.
    bool delItem(const std::shared_ptr<TreeItem>& child);
    // The children in display order.
    std::vector<std::shared_ptr<TreeItem>> GetChildItems() const { return children_; }
    // Nothing for the root item.
    std::shared_ptr<TreeItem> getParentItem() const { return parent_.lock(); }
    // The item data: a value the application keeps in the item. setData answers the one before.
    Value getData() const { return data_; }
    Value setData(Value data);
    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption);
    // expand(true) expands, expand(false) collapses.
    void expand(bool on);
    bool isExpanded() const { return expanded_; }

private:
    friend class TreeView;
    std::shared_ptr<TreeItem> makeChild(const std::string& caption);
    void changed() const;

    std::weak_ptr<TreeView> view_;
    std::weak_ptr<TreeItem> parent_;
    std::vector<std::shared_ptr<TreeItem>> children_;
    std::string caption_;
    Value data_;
    bool expanded_ = false;
};

class TreeView : public Window {
public:
    TreeView();
    const Class& classObject() const override;

    // The invisible top item whose children are the first level; made with the view.
    std::shared_ptr<TreeItem> rootItem();

    // The selected item, nothing when none; selecting shows it (its ancestors are expanded).
    std::shared_ptr<TreeItem> selectedItem() const { return selected_.lock(); }
    void selectItem(const std::shared_ptr<TreeItem>& item);
    // The items shown, top to bottom (children of collapsed items are not).
    std::vector<std::shared_ptr<TreeItem>> shownItems();
    // The item under a point of the view, nothing when none.
    std::shared_ptr<TreeItem> itemAt(PointF local);
    int rowHeight() const;
    // The captions shown, indented by two blanks per level, with "+" before a collapsed item with
    // children and "-" before an expanded one, one line each.
    std::string outline();

    bool takesFocusOnClick() const override { return true; }
    bool nativeMouse(MouseAction action, int button, PointF local) override;
    void handleEvent(int code, const Value& mp1, const Value& mp2) override;

protected:
    void drawLook(PS& ps) override;
    bool useKey(int key) override;

private:
    struct Line {
        std::shared_ptr<TreeItem> item;
        int level = 0;
    };
    std::vector<Line> lines();
    void userSelect(const std::shared_ptr<TreeItem>& item);
    void keepSelectionVisible(const std::vector<Line>& shown);
    int boxLeft(int level) const;

    std::shared_ptr<TreeItem> root_;
    std::weak_ptr<TreeItem> selected_;
    int top_ = 0;  // first line shown
};

}  // namespace host
