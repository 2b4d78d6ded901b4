#pragma once
// Numbered groups of members (controls, or item ids in a menu) to which one message is sent at once.

#include "platform/core/object.h"
#include "platform/core/value.h"

// Mix-in. The groups are kept as {id, members} entries in the order of their first addition; a member
// array is the caller's own array, shared, not a copy. GUI thread only.
class vkContainer {
public:
    vkContainer();
    virtual ~vkContainer() = default;

    void ContainerCreate() {}
    // Unlinks every entry from its members; later calls see no groups.
    void ContainerDestroy();

    // False (and nothing stored) for a non-number id or a members value that is not a non-empty array.
    // An existing id keeps its place and takes the new members.
    bool AddCtrlGroup(const host::Value& nGroupID, const host::Value& aMembers);
    bool DelCtrlGroup(const host::Value& nGroupID);
    // Sends the message by name to every live member that answers it, always with three arguments;
    // true when at least one member received it.
    virtual bool SendCtrlGroup(const host::Value& nGroupID, const host::Value& cMessage,
                               const host::Value& a1 = {}, const host::Value& a2 = {},
                               const host::Value& a3 = {});
    // The group's member array itself (changes reach the group), or a new empty array.
    host::Value GetCtrlGroup(const host::Value& nGroupID) const;
    // A copy of the groups: entries and member arrays copied, the members shared.
    host::Value GetContainer() const;
    // The list becomes the groups as it is, unchecked.
    void SetContainer(const host::Value& aGroupList);

protected:
    host::ArrayRef aGroup;  // entries {id, members}

private:
    int findGroup(const host::Value& nGroupID) const;  // 0-based, -1 when none
};

// The class function: the descriptor of vkContainer.
const host::Class& VKCONTAINER();
