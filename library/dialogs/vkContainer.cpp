/*
 * Keeps a list of numbered member groups and passes a named message on to the members of one
 * group. Adding, deleting, sending and reading all find their group through the same linear search
 * by id. The list and the member arrays are shared with whoever supplied them, so changes made
 * outside show up here; only GetContainer hands out a copy.
 */
#include "library/dialogs/vkContainer.h"

#include "library/dialogs/message_table.h"
#include "library/dialogs/object_tests.h"

vkContainer::vkContainer() : aGroup(std::make_shared<host::Array>()) {}

const host::Class& VKCONTAINER() {
    static const host::Class kClass("vkContainer");
    return kClass;
}

// The member slots are emptied in place, so a caller who shares the list through SetContainer sees
// the groups unlinked too.
void vkContainer::ContainerDestroy() {
    if (aGroup)
        for (host::Value& entry : *aGroup)
            if (entry.isArray() && entry.array()->size() > 1)
                (*entry.array())[1] = host::Value();
    // An empty list instead of none: a state handler that still runs during teardown may ask for its
    // groups, and must find none rather than fail.
    aGroup = std::make_shared<host::Array>();
}

int vkContainer::findGroup(const host::Value& nGroupID) const {
    if (!aGroup)
        return -1;
    for (std::size_t i = 0; i < aGroup->size(); ++i) {
        const host::Value& entry = (*aGroup)[i];
        // The shape is tested first because SetContainer accepts lists unchecked. With duplicate
        // ids the first entry wins.
        if (entry.isArray() && !entry.array()->empty() && (*entry.array())[0] == nGroupID)
            return int(i);
    }
    return -1;
}

bool vkContainer::AddCtrlGroup(const host::Value& nGroupID, const host::Value& aMembers) {
    if (!nGroupID.isNumber() || !aMembers.isArray() || aMembers.array()->empty())
        return false;
    if (!aGroup)
        aGroup = std::make_shared<host::Array>();
    // With groups 1 and 2 stored, adding 1 again replaces the first entry, while adding 3 appends
    // a third.
    host::Value entry = host::Value::array({nGroupID, aMembers});
    int pos = findGroup(nGroupID);
    if (pos >= 0)
        (*aGroup)[pos] = entry;
    else
        aGroup->push_back(entry);
    return true;
}

bool vkContainer::DelCtrlGroup(const host::Value& nGroupID) {
    if (!nGroupID.isNumber())
        return false;
    int pos = findGroup(nGroupID);
    if (pos < 0)
        return false;
    aGroup->erase(aGroup->begin() + pos);
    return true;
}

bool vkContainer::SendCtrlGroup(const host::Value& nGroupID, const host::Value& cMessage,
                                const host::Value& a1, const host::Value& a2, const host::Value& a3) {
    if (!nGroupID.isNumber() || !cMessage.isText() || cMessage.text().empty())
        return false;
    int pos = findGroup(nGroupID);
    if (pos < 0)
        return false;
    // The local value keeps the member array alive even if a message deletes the group during the
    // loop.
    host::Value members = (*(*aGroup)[pos].array())[1];
    if (!members.isArray())
        return false;
    // A message may change the group; walk the count taken at the start and re-read each member.
    std::size_t count = members.array()->size();
    bool sent = false;
    // Both limits are needed: of 3 members at the start, a fourth added by a message is not
    // visited, and if one is removed the loop ends at 2.
    for (std::size_t i = 0; i < count && i < members.array()->size(); ++i) {
        host::Value member = (*members.array())[i];
        // Tested right before sending, since an earlier message may have destroyed this member.
        if (!isLive(member) || !hasMessage(member, cMessage.text()))
            continue;
        sendMessage(member, cMessage.text(), {a1, a2, a3});
        sent = true;
    }
    return sent;
}

host::Value vkContainer::GetCtrlGroup(const host::Value& nGroupID) const {
    int pos = nGroupID.isNumber() ? findGroup(nGroupID) : -1;
    // The empty array is not stored, so adding to it creates no group.
    if (pos < 0)
        return host::Value::array({});
    return (*(*aGroup)[pos].array())[1];
}

host::Value vkContainer::GetContainer() const {
    if (!aGroup)
        return host::Value::array({});
    return host::Value(aGroup).deepCopy();
}

void vkContainer::SetContainer(const host::Value& aGroupList) {
    // The caller's list is adopted, not copied; a value that is no array leaves an empty list.
    aGroup = aGroupList.isArray() ? aGroupList.array() : std::make_shared<host::Array>();
}
