// Access control lists as the system keeps them, laid and read back with setfacl and getfacl: what
// a list says is read from its entries, its permission bits are what the system shows, and a list
// moved to a file of another owner and group reaches no further than the one it came from.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/sys/access_list.h"
#include "scratch_dir.h"
#include "tests/platform/access_lists.h"

namespace {

using host::files::AccessList;
using Kind = AccessList::Kind;

// A list in setfacl's short words ("u::rw-,u:61004:rw-,g::r--,m::rw-,o::---").
std::vector<AccessList::Entry> entriesOf(const std::string& words) {
    std::vector<AccessList::Entry> entries;
    for (size_t at = 0; at < words.size();) {
        size_t end = words.find(',', at);
        std::string word = words.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? words.size() : end + 1;
        size_t colon = word.find(':', 2);
        std::string id = word.substr(2, colon - 2);
        std::string rights = word.substr(colon + 1);
        uint16_t perms = uint16_t((rights[0] == 'r' ? 4 : 0) | (rights[1] == 'w' ? 2 : 0) | (rights[2] == 'x' ? 1 : 0));
        Kind kind = word[0] == 'u' ? (id.empty() ? Kind::Owner : Kind::User)
                    : word[0] == 'g' ? (id.empty() ? Kind::OwningGroup : Kind::Group)
                    : word[0] == 'm' ? Kind::Mask
                                     : Kind::Others;
        entries.push_back({kind, perms, id.empty() ? 0xFFFFFFFFu : uint32_t(std::stoul(id))});
    }
    return entries;
}

std::string wordsOf(const AccessList& list) {
    std::string words;
    for (const AccessList::Entry& e : list.entries()) {
        bool named = e.kind == Kind::User || e.kind == Kind::Group;
        char letter = e.kind == Kind::Owner || e.kind == Kind::User           ? 'u'
                      : e.kind == Kind::OwningGroup || e.kind == Kind::Group ? 'g'
                      : e.kind == Kind::Mask                                  ? 'm'
                                                                              : 'o';
        words += std::string(words.empty() ? "" : ",") + letter + ":" + (named ? std::to_string(e.id) : "") + ":" +
                 (e.perms & 4 ? 'r' : '-') + (e.perms & 2 ? 'w' : '-') + (e.perms & 1 ? 'x' : '-');
    }
    return words;
}

// The group's bits of a file with a list are its mask, whatever its group's entry says: read back
// from the open file and from its name, a list shows the bits the system shows; a change of the bits
// moves the mask and keeps the named entries.
TEST(AccessListTest, TheBitsOfAListAreTheBitsTheSystemShows) {
    struct Case {
        const char* list;
        mode_t shown;
    };
    const Case cases[] = {
        {"u::rw-,g::r--,o::---", 0640},
        {"u::rw-,u:61004:rw-,g::r--,m::rw-,o::---", 0660},
        {"u::rw-,g::rw-,g:61000:r--,m::r--,o::r--", 0644},
        {"u::r--,u:61004:rw-,g::---,m::rw-,o::---", 0460},
    };
    testing_files::ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        const std::string file = dir / "LIEF.dbf";
        dir.write("LIEF.dbf", "table");
        access_lists::setAccessList(file, c.list);
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        ASSERT_EQ(st.st_mode & 0777, c.shown);
        int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        AccessList open;
        ASSERT_TRUE(AccessList::ofFile(fd, open));
        EXPECT_EQ(wordsOf(open), c.list);
        EXPECT_EQ(open.mode(), c.shown);
        for (bool follow : {true, false}) {
            AccessList named;
            struct stat found {};
            ASSERT_TRUE(AccessList::ofPath(file, follow, named, found));
            EXPECT_EQ(wordsOf(named), c.list);
            EXPECT_EQ(named.mode(), c.shown);
        }
        open.setMode(0600);
        ASSERT_TRUE(open.giveTo(fd));
        ::close(fd);
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        AccessList changed;
        ASSERT_TRUE(AccessList::ofPath(file, false, changed, st));
        EXPECT_EQ(changed.extended(), open.extended()) << "the named entries stay";
        ::unlink(file.c_str());
    }
}

// A list for a file of another owner and group (a file a member makes for a colleague's table)
// gives every user and group no more than the list it came from, and keeps what it grants everyone
// it names: the old owner named where its group's rights do not cover it, the old group named where
// the new file cannot have it, the new group only what the old list named it with, or else what it
// gave everyone else, no more than any group it names; each right held to the old mask; the mask
// made again. Given to a file, the list is what the system then keeps.
TEST(AccessListTest, AListForAnotherOwnerAndGroupReachesNoFurther) {
    struct Case {
        const char* what;
        const char* list;  // of a file of user 61005 and group 61010
        uid_t owner;
        gid_t group;
        const char* made;
    };
    const Case cases[] = {
        {"the same owner and group", "u::rw-,u:61002:rwx,g::rw-,m::r--,o::---", 61005, 61010,
         "u::rw-,u:61002:rwx,g::rw-,m::r--,o::---"},
        {"a named member who may give the group", "u::rw-,u:61002:rw-,g::rw-,m::rw-,o::---", 61002, 61010,
         "u::rw-,g::rw-,o::---"},
        {"a named member who may not", "u::rw-,u:61002:rw-,g::rw-,m::rw-,o::---", 61002, 61000,
         "u::rw-,g::---,g:61010:rw-,m::rw-,o::---"},
        {"a group the list names", "u::rw-,g::rw-,g:61000:r--,m::rw-,o::---", 61002, 61000,
         "u::rw-,g::r--,g:61010:rw-,m::rw-,o::---"},
        {"an owner its group does not cover", "u::rw-,g::r--,o::---", 61002, 61010,
         "u::rw-,u:61005:rw-,g::r--,m::rw-,o::---"},
        {"rights beyond the mask", "u::rw-,u:61004:rwx,g::rw-,m::r--,o::r--", 61002, 61000,
         "u::rw-,u:61004:r--,u:61005:rw-,g::r--,g:61010:r--,m::rw-,o::r--"},
        {"a named member who may not give the group, others let read", "u::rw-,u:61002:rw-,g::rw-,m::rw-,o::r--",
         61002, 61000, "u::rw-,g::r--,g:61010:rw-,m::rw-,o::r--"},
        {"others let read, a named group kept out", "u::rw-,g::rw-,g:61001:---,m::rw-,o::r--", 61002, 61000,
         "u::rw-,g::---,g:61001:---,g:61010:rw-,m::rw-,o::r--"},
    };
    testing_files::ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AccessList made = AccessList(61005, 61010, entriesOf(c.list)).forOwner(c.owner, c.group);
        EXPECT_EQ(wordsOf(made), c.made);
        EXPECT_EQ(made.owner(), c.owner);
        EXPECT_EQ(made.group(), c.group);
        dir.write("made", "");
        int fd = ::open((dir / "made").c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(made.giveTo(fd));
        AccessList kept;
        ASSERT_TRUE(AccessList::ofFile(fd, kept));
        ::close(fd);
        EXPECT_EQ(wordsOf(kept), c.made);
    }
}

}  // namespace
