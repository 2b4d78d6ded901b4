#pragma once
// The window-list menu: the pull-down of the application's menu bar that lists the open child
// windows after its normal entries and a separator, numbered from 1 with the number as hot key.
// One per process, made by __CREATEDYNAMICWINMENU.

#include <memory>
#include <vector>

#include "library/dialogs/message_table.h"
#include "library/dialogs/window_roles.h"
#include "platform/gui/menu.h"

// Entry of window k is at position k + nNormCnt. The listed windows are held weakly: a window
// leaves the list in its Destroy, and a window that went away otherwise is never activated.
// GUI thread only.
class vkDynamicWinMenu : public host::Menu, public MessageReceiver, public role::WindowList {
public:
    const host::Class& classObject() const override;
    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

    // The menu bar the menu was made for; installs the status-text and activation callbacks.
    void Init(const host::Value& oMenuBar);
    // A window (object) or a normal entry in the host's entry form (array).
    void AddItem(const host::Value& item);
    void InsItem(int pos, const host::Value& entry);
    // A window, or the position of a normal entry.
    bool DelItem(const host::Value& item);
    void SetItem(const host::Value& window);
    host::ObjectRef GetItemObject(int pos) const;
    int GetItemNumber(const host::Value& window) const;
    void ActivateWin(int pos);
    void CheckItem(int pos, bool check);
    void RemoveNormItem();
    int NormCount() const { return nNormCnt; }
    int WindowCount() const { return int(aWindowStack.size()); }

    void addWindow(const host::ObjectRef& window) override { AddItem(host::Value(window)); }
    void removeWindow(const host::ObjectRef& window) override { DelItem(host::Value(window)); }
    void markWindow(const host::ObjectRef& window) override;

protected:
    void SetNewOrder();
    std::string entryCaption(int k) const;
    int indexOf(const host::Value& window) const;  // 0-based, -1 when not listed

    std::vector<std::weak_ptr<host::Object>> aWindowStack;
    std::weak_ptr<host::Window> oMenuBar;
    int nNormCnt = 0;
};

const host::Class& VKDYNAMICWINMENU();

// The process's window-list menu: made on the first call that passes a menu bar, titled and with an
// empty status-text list; later calls answer it and ignore their arguments. Nothing when none exists.
std::shared_ptr<vkDynamicWinMenu> __CREATEDYNAMICWINMENU(const host::Value& oMenuBar = {},
                                                         const host::Value& cTitle = {});
// Forgets the process's window-list menu (the application ended; tests).
void __RESETDYNAMICWINMENU();
