#pragma once
// The pop-up form of vkMenu, opened at a right click: a title, and the ids it disabled itself, so
// that enabling brings back exactly those items.

#include "library/bars/vkMenu.h"

class vkContextMenu : public vkMenu {
public:
    explicit vkContextMenu(const host::Value& oOwner = {});
    const host::Class& classObject() const override;
    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

    void Create(const host::Value& oParent = {}) override;
    void Title(const host::Value& cTitle);
    void menuTitle(const host::Value& cTitle) override { Title(cTitle); }
    std::string Title() const { return oMenuBar->title(); }
    void disableItem(const host::Value& ids) override;
    void enableItem(const host::Value& ids) override;
    void disableAllItem() override;
    void enableAllItem() override;
    const host::Array& DisabledItems() const { return aDisabledItems; }

private:
    host::Array aDisabledItems;
};

const host::Class& VKCONTEXTMENU();
