#pragma once
// The host pop-up menu (also the pull-down of a menu bar prompt, and a sub menu): a list of items,
// each a caption with an action, a separator or a sub menu, with check marks and enabled states.
//
// Items are given as the runtime gives them: {caption, action or nothing, style, attributes} for
// an item (style 4 is a separator, {nothing, nothing, 4, 0}), {sub menu, nothing} for a sub menu.
// A "~" in a caption marks its hot key; a tab starts the accelerator text shown on the right.
// Positions count from 1.
//
// Choosing an item closes every open menu and then queues the item-selected event (1048848) to
// the item's menu with the position as mp1; its default evaluates the item's action with
// (position, nothing, menu), or, for an item without action, the itemSelected slot with the same
// arguments. Highlighting an item queues the item-marked event (1048850) with the position; its
// default evaluates the itemMarked slot. A disabled item is shown grey and cannot be chosen.
//
// While a menu is open it takes the keys: Up and Down move, Right opens a sub menu (or the next
// prompt of a menu bar), Left closes one (or goes to the previous prompt), Enter chooses, Esc
// closes one level, a hot-key character chooses its item. A press outside the open menus closes
// them. One menu object may hang in several menu bars; it opens inside the window it is opened
// from. Used with the host lock held, from the GUI thread.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/window.h"

namespace host {

inline constexpr int kMenuSeparator = 4;

class Menu : public Window {
public:
    Menu();
    const Class& classObject() const override;

    struct Item {
        std::string caption;
        Block action;
        std::shared_ptr<Menu> subMenu;
        int style = 0;
        int attributes = 0;
        bool checked = false;
        bool enabled = true;
        bool isSeparator() const { return style == kMenuSeparator; }
    };

    // title: the menu's title (the prompt of a menu bar shows its sub menu's title).
    std::string title(std::optional<std::string> v = {});

    // addItem: appends; answers the number of items, 0 for an entry that is no item.
    int addItem(const Value& entry);
    // insItem: inserts before pos (1 to count + 1); answers the count, 0 when refused.
    int insItem(int pos, const Value& entry);
    bool setItem(int pos, const Value& entry);
    // getItem: {caption or sub menu, action, style, attributes}; nothing for no such item.
    Value getItem(int pos) const;
    // delItem: removes the item; the items after it move up.
    bool delItem(int pos);
    int numItems() const { return int(items_.size()); }
    const Item* item(int pos) const;

    bool checkItem(int pos, bool check = true);
    bool isItemChecked(int pos) const;
    bool enableItem(int pos);
    bool disableItem(int pos);
    bool isItemEnabled(int pos) const;
    // selectItem: highlights the item while the menu is open; false for no such item.
    bool selectItem(int pos);
    // The highlighted item, 0 when none.
    int highlighted() const { return highlighted_; }

    // popup: opens the menu with its upper-left corner at pos in w's coordinates (y up); without
    // a window, at pos on the desktop. Answers false when it cannot open (no items).
    bool popup(const std::shared_ptr<Window>& w, PointF pos);
    // Closes this menu and every menu opened with it.
    static void closeAll();
    // The open menus, outermost first (a menu bar with an open prompt comes first).
    static std::vector<std::shared_ptr<Window>> openMenus();
    bool isOpen() const { return open_; }

    void handleEvent(int code, const Value& mp1, const Value& mp2) override;
    bool nativeMouse(MouseAction action, int button, PointF local) override;

    // The item at a point of the open menu, 0 when none (or a separator).
    virtual int itemAt(PointF local) const;
    // Applies a key to the open menus; answers whether the menus used it.
    static bool menuKey(int key);

    // Sizes of the pop-up look.
    static constexpr int kRowHeight = 20;
    static constexpr int kSeparatorHeight = 8;

protected:
    void drawLook(PS& ps) override;
    // A menu shows only while it is open.
    void created() override;
    // Highlights an item (queues item marked when it changes).
    void highlight(int pos);
    // Chooses an item: opens its sub menu, or closes everything and queues item selected.
    virtual void choose(int pos);
    // Opens the sub menu of item pos next to it.
    void openSubMenu(int pos, bool highlightFirst);
    // The next enabled or disabled non-separator item from pos in the direction (wrapping).
    int nextItem(int from, int step) const;
    // Items the way the runtime entries give them.
    static std::optional<Item> parseEntry(const Value& entry);
    // Where item pos lies inside the open menu (rows from the top).
    Rect itemRect(int pos) const;
    SizeF popupSize() const;

    std::vector<Item> items_;
    int highlighted_ = 0;
    bool open_ = false;

private:
    friend class MenuBar;
    // Sets one flag of item pos and shows the change; false when there is no such item.
    bool setItemFlag(int pos, bool Item::*flag, bool on);
    std::string title_;
};

}  // namespace host
