/*
 * Checks how a container keeps groups of members under numeric ids, hands the groups out and
 * passes a named message to the members of one. A group is stored as an array of its id and its
 * members array, and some tests reach into that layout directly. A small member class logs the
 * messages it gets, so delivery is read from the log. Much of the rest is about ownership: which
 * calls share the caller's arrays and which give a copy.
 */
#include "library/dialogs/vkContainer.h"

#include <gtest/gtest.h>

#include "library/dialogs/message_table.h"
#include "platform/core/status.h"

namespace {

// A member that counts the messages it receives and can be marked destroyed.
class Member : public host::Object, public host::HasStatus, public MessageReceiver {
public:
    int status = 1;

    // Status 1 stands for a live member; a test sets 0 to have the container pass this one over.
    int objectStatus() const override { return status; }
    std::string log;

    bool hasMessage(std::string_view name) const override { return table().find(name) != nullptr; }
    host::Value sendMessage(std::string_view name, const host::Args& args) override {
        const auto* method = table().find(name);
        return method ? (*method)(*this, args) : host::Value();
    }

private:
    static const MessageTable<Member>& table() {
        // Built on first use and shared by all members, which is why a handler gets its receiver
        // as a parameter.
        static const MessageTable<Member> kTable{
            {"disable",
             [](Member& m, const host::Args& a) {
                 m.log += "disable(" + std::to_string(a.size()) + ")";
                 return host::Value();
             }},
        };
        return kTable;
    }
};

// A member that answers no "Disable".
class Mute : public host::Object {};

class Groups : public vkContainer {
public:
    host::ArrayRef list() const { return aGroup; }
};

TEST(vkContainer, AddRefusesWrongArgumentsAndKeepsTheExistingGroup) {
    Groups g;
    host::Value members = host::Value::array({1, 2});
    EXPECT_TRUE(g.AddCtrlGroup(3, members));
    struct Case {
        host::Value id, members;
    } cases[] = {
        {3, host::Value::array({})}, {"3", host::Value::array({5})}, {3, 5}, {host::Value(), members}};
    // Refused in turn: an empty members array, a string id, a number in place of the array, and a
    // nil id.
    for (const Case& c : cases)
        EXPECT_FALSE(g.AddCtrlGroup(c.id, c.members));
    EXPECT_TRUE(g.GetCtrlGroup(3) == members);
}

TEST(vkContainer, ReplacingAGroupKeepsItsPlaceAndSharesTheCallersArray) {
    Groups g;
    g.AddCtrlGroup(3, host::Value::array({1}));
    g.AddCtrlGroup(4, host::Value::array({2}));
    host::Value second = host::Value::array({7, 8});
    g.AddCtrlGroup(3, second);
    ASSERT_EQ(g.list()->size(), 2u);
    EXPECT_EQ((*(*g.list())[0].array())[0].number(), 3);
    EXPECT_TRUE(g.GetCtrlGroup(3) == second);
    second.array()->push_back(9);
    EXPECT_EQ(g.GetCtrlGroup(3).array()->size(), 3u);
    // An unknown id gives an empty array, not nil, so the result can be dereferenced without a
    // check.
    EXPECT_EQ(g.GetCtrlGroup(99).array()->size(), 0u);
    EXPECT_FALSE(g.DelCtrlGroup(99));
    EXPECT_TRUE(g.DelCtrlGroup(3));
    EXPECT_EQ(g.list()->size(), 1u);
}

TEST(vkContainer, SendReachesOnlyLiveMembersThatAnswerTheMessage) {
    Groups g;
    auto live = host::make<Member>();
    auto dead = host::make<Member>();
    dead->status = 0;
    auto mute = host::make<Mute>();
    g.AddCtrlGroup(1, host::Value::array({live, dead, mute, 42}));
    EXPECT_TRUE(g.SendCtrlGroup(1, "DISABLE"));
    // The sender passes no arguments of its own, yet the handler receives three; the upper-case
    // name still finds the "disable" entry.
    EXPECT_EQ(live->log, "disable(3)");
    EXPECT_EQ(dead->log, "");

    g.AddCtrlGroup(2, host::Value::array({1, 2, 3}));
    EXPECT_FALSE(g.SendCtrlGroup(2, "Disable"));
    EXPECT_FALSE(g.SendCtrlGroup(1, ""));
    EXPECT_FALSE(g.SendCtrlGroup("1", "Disable"));
    EXPECT_FALSE(g.SendCtrlGroup(7, "Disable"));
}

TEST(vkContainer, ContainerCopiesTheListsButSharesTheMembers) {
    Groups a;
    auto m = host::make<Member>();
    host::Value members = host::Value::array({m});
    a.AddCtrlGroup(5, members);
    Groups b;
    b.SetContainer(a.GetContainer());
    host::Value copied = b.GetCtrlGroup(5);
    // Equality of arrays is identity here: both hold just m, yet they differ because GetContainer
    // built new lists.
    EXPECT_FALSE(copied == members);
    EXPECT_TRUE((*copied.array())[0] == host::Value(m));
    copied.array()->push_back(1);
    EXPECT_EQ(members.array()->size(), 1u);
}

TEST(vkContainer, DestroyUnlinksMembersAndLeavesNoGroups) {
    Groups g;
    host::Value members = host::Value::array({1});
    host::Value list = host::Value::array({host::Value::array({1, members})});
    g.SetContainer(list);
    g.ContainerDestroy();
    // SetContainer took the caller's list without copying it, so the cleared members slot shows up
    // here; the members array itself keeps its element.
    EXPECT_TRUE((*(*list.array())[0].array())[1].isNil());
    EXPECT_EQ(members.array()->size(), 1u);
    EXPECT_FALSE(g.SendCtrlGroup(1, "Disable"));
    EXPECT_EQ(g.GetContainer().array()->size(), 0u);
}

}  // namespace
