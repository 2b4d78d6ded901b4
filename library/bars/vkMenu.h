#pragma once
// The library's menu: the menu bar of a dialog described as data (prompts, then items by id), or,
// in the subclass vkContextMenu, a pop-up menu. Nothing reaches the host menus until Create, which
// builds one host sub menu per prompt and the table of built entries through which every later
// operation finds an item by its id.

#include <memory>
#include <optional>

#include "library/dialogs/message_table.h"
#include "library/dialogs/popup_menu.h"
#include "library/dialogs/vkContainer.h"
#include "library/dialogs/vkParent.h"
#include "library/dialogs/window_roles.h"
#include "platform/core/status.h"
#include "platform/gui/menu.h"

class vkToolBar;

// Rows of aMnuItem: {id, host menu, position, kind (0 prompt, 1 item), action, status text,
// checked, enabled}; the last three only where the build has them. Lookups by id take the first
// row. Ownership: the dialog owns its menu; the menu owns the host sub menus it makes; the
// window-list menu is process-wide. GUI thread only.
class vkMenu : public host::Object,
               public vkParent,
               public vkContainer,
               public MessageReceiver,
               public host::HasStatus,
               public PopupMenu,
               public role::DialogMenu {
public:
    // aMenu an array: a menu bar on the parent dialog's host menu bar; else the pop-up form.
    vkMenu(const host::Value& oParent = {}, const host::Value& aMenu = {}, const host::Value& lWinMenu = {});
    const host::Class& classObject() const override;
    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

    int Status() const { return iStatus; }
    int objectStatus() const override { return iStatus; }
    virtual void Create(const host::Value& oParent = {});
    void createMenu() override { Create(); }
    void AddItem(const host::Value& nHPromptID, const host::Value& id, const host::Value& caption = {},
                 const host::Value& action = {}, const host::Value& status = {},
                 const host::Value& style = {}, const host::Value& attributes = {},
                 const host::Value& checked = {}, const host::Value& enabled = {});
    void InsItem(const host::Value& id, const host::Value& nInsID, const host::Value& caption = {},
                 const host::Value& action = {}, const host::Value& status = {},
                 const host::Value& style = {}, const host::Value& attributes = {},
                 const host::Value& checked = {}, const host::Value& enabled = {});
    void AddBarItem(const host::Value& id, const host::Value& title);
    void InsBarItem(const host::Value& id, const host::Value& title, const host::Value& nInsID);
    void DelBarItem(const host::Value& ids);
    bool delItem(const host::Value& ids);
    void SetAutoUpdate(const host::Value& n);
    void Refresh();
    // Configure: the host menu takes a new parent, owner or presentation parameters (each only when
    // given as one); answers the host menu.
    host::Value Configure(const host::Value& oParent = {}, const host::Value& oOwner = {},
                          const host::Value& aPP = {});
    std::shared_ptr<host::Menu> GetMenuBar() const { return oMenuBar; }
    // The table itself: changes reach the menu.
    host::ArrayRef GetMenuItems() const { return aMnuItem; }
    // Pops the host menu up at aPos in oWindow; without a window, in the parent dialog's client area.
    void popup(const host::Value& oWindow, const host::Value& aPos);
    // The menu as a control's pop-up menu.
    void createPopupOver(const host::Value& oWindow) override;
    void openPopup(const host::Value& oWindow, const host::Value& aPos) override { popup(oWindow, aPos); }
    void popupTitle(const host::Value& cTitle) override;
    // Finds the row of uVal: replaces uVal by its position and answers the host menu, else nothing.
    std::shared_ptr<host::Menu> __Id2Pos(host::Value& uVal) const;
    host::Value getItem(const host::Value& id) const;
    host::Value GetItemEx(const host::Value& wID) const;
    host::Value numItems(const host::Value& id) const;

    // Activation, procedure, states, groups and the tool-bar link.
    bool Activate(const host::Value& wID);
    host::Value MenuProcedure(const host::Value& bProc = {});
    virtual void disableItem(const host::Value& ids);
    virtual void enableItem(const host::Value& ids);
    virtual void disableAllItem();
    virtual void enableAllItem();
    void Disable(const host::Value& ids) { disableItem(ids); }
    void Enable(const host::Value& ids) { enableItem(ids); }
    host::ObjectRef Toolbar() const { return oToolbar.lock(); }
    void _Toolbar_(const host::Value& oTb);
    host::Value checkItem(const host::Value& id, const host::Value& lCheck = true);
    bool isItemChecked(const host::Value& id) const;
    bool isItemEnabled(const host::Value& id) const;
    host::Value selectItem(const host::Value& id);
    bool SendCtrlGroup(const host::Value& nGroupID, const host::Value& cMessage, const host::Value& a1 = {},
                       const host::Value& a2 = {}, const host::Value& a3 = {}) override;
    bool IsContext() const { return lContext; }

    host::Value Cargo;

protected:
    void BuildMenu();
    std::shared_ptr<host::Menu> SubSubNew(const std::shared_ptr<host::Menu>& parent, const host::Value& title,
                                          const host::Value& list);
    void SetMenuProcedure();
    // The first row of the id (0-based), -1 when none.
    int findRow(const host::Value& id) const;
    // Host enable or disable of the ids, then the same on the linked tool bar.
    void setItemsEnabled(const host::Value& ids, bool enable);
    void appendRow(host::Array row) { aMnuItem->push_back(host::Value::array(std::move(row))); }

    int iStatus = 0;
    bool lRefresh = false;
    int nAutoUpdate = 1;
    bool lContext = false;
    bool lWinMenu = false;
    std::shared_ptr<host::Menu> oMenuBar;
    std::weak_ptr<host::Object> oToolbar;
    // The tool bar that mirrors the menu's items, while there is one.
    vkToolBar* toolBar() const;
    host::ArrayRef aMenu = std::make_shared<host::Array>();
    host::ArrayRef aMnuItem = std::make_shared<host::Array>();
    host::Block bMenuProc;
};

const host::Class& VKMENU();

// A new host sub menu under parent: titled, created, with SHOWSELECTEDITEM as item-selected callback
// and an empty status-text list in its cargo.
std::shared_ptr<host::Menu> SUBMENUNEW(const std::shared_ptr<host::Window>& parent, const host::Value& title);
// Pops the menu up at aPos (a right click's position).
void CALLCONTEXT(const host::ObjectRef& oMenu, const host::Value& aPos);
// Shows the status text of item nItem of the host menu on the application's status bar for a second.
void SHOWSELECTEDITEM(const host::Value& nItem, const host::Value& unused, const host::Value& oMenu);
// Hands the item chosen in a host menu to the application menu's procedure.
void VKMENUPROCEDURE(const host::Value& oMenu, const host::Value& nItem);
