/*
 * Keeps a record of which items this menu greyed out, on top of vkMenu's own item handling.
 * Disabling goes through vkMenu and adds the id to aDisabledItems; enabling acts only on ids found
 * there and takes them out again. Create replays the record once vkMenu has built the host items.
 * Messages are looked up by name in a small table first and passed on to vkMenu when it has no
 * entry.
 */
#include "library/bars/vkContextMenu.h"

#include <algorithm>

namespace {

bool sameId(const host::Value& a, const host::Value& b) {
    return a.isNumber() && b.isNumber() && a.number() == b.number();
}

}  // namespace

const host::Class& VKCONTEXTMENU() {
    static const host::Class c("vkContextMenu", {&VKMENU()});
    return c;
}

const host::Class& vkContextMenu::classObject() const {
    return VKCONTEXTMENU();
}

vkContextMenu::vkContextMenu(const host::Value& oOwner) : vkMenu(oOwner) {}

void vkContextMenu::Create(const host::Value& oParent) {
    vkMenu::Create(oParent);
    // Ids disabled before the host items existed were recorded but found nothing to disable; the
    // items must not come up enabled while the record says they are disabled.
    for (const host::Value& id : aDisabledItems)
        vkMenu::disableItem(id);
}

void vkContextMenu::Title(const host::Value& cTitle) {
    popupTitle(cTitle);
}

// Takes one numeric id or an array of ids; anything else is ignored, as are array elements that
// are no numbers.
void vkContextMenu::disableItem(const host::Value& ids) {
    if (!ids.isNumber() && !ids.isArray())
        return;
    host::Array list = ids.isArray() ? *ids.array() : host::Array{ids};
    for (const host::Value& id : list) {
        if (!id.isNumber())
            continue;
        // Each id is recorded once, so the single erase in enableItem is enough to forget it.
        if (std::any_of(aDisabledItems.begin(), aDisabledItems.end(),
                        [&](const host::Value& d) { return sameId(d, id); }))
            continue;
        vkMenu::disableItem(id);
        aDisabledItems.push_back(id);
    }
}

void vkContextMenu::enableItem(const host::Value& ids) {
    if (!ids.isNumber() && !ids.isArray())
        return;
    host::Array list = ids.isArray() ? *ids.array() : host::Array{ids};
    for (const host::Value& id : list) {
        auto it = std::find_if(aDisabledItems.begin(), aDisabledItems.end(),
                               [&](const host::Value& d) { return sameId(d, id); });
        // An id this menu did not disable is left as it is.
        if (it == aDisabledItems.end())
            continue;
        vkMenu::enableItem(id);
        aDisabledItems.erase(it);
    }
}

void vkContextMenu::disableAllItem() {
    // Every item goes grey and is recorded, so that enableAllItem brings each back.
    for (const host::Value& row : *aMnuItem)
        if (row.isArray() && (*row.array())[3].number() == 1)
            disableItem((*row.array())[0]);
}

void vkContextMenu::enableAllItem() {
    // Calls the base method directly: the override would erase from aDisabledItems while this loop
    // walks it.
    for (const host::Value& id : aDisabledItems)
        vkMenu::enableItem(id);
    aDisabledItems.clear();
}

namespace {

const MessageTable<vkContextMenu>& contextMenuMessages() {
    static const MessageTable<vkContextMenu> kTable{
        {"Title",
         [](vkContextMenu& m, const host::Args& a) {
             // Given a title it answers the menu, as every other setting of the menu does.
             if (!a.empty()) {
                 m.Title(a[0]);
                 return host::Value(m.shared_from_this());
             }
             return host::Value(m.Title());
         }},
    };
    return kTable;
}

}  // namespace

bool vkContextMenu::hasMessage(std::string_view name) const {
    return contextMenuMessages().find(name) || vkMenu::hasMessage(name);
}

host::Value vkContextMenu::sendMessage(std::string_view name, const host::Args& args) {
    if (const auto* method = contextMenuMessages().find(name))
        return (*method)(*this, args);
    return vkMenu::sendMessage(name, args);
}
