// A table a colleague keeps in a group of a project and shares with one member of the data
// directory's group by an access list (setfacl -m u:<member>:rw on the table and its index). The
// member may not hand a file to the project's group: what its station makes for the table (the log,
// an index built again) must still reach no further than the table for any entry of its list, and
// leave the table usable for everyone the list names. Three users no user database names: the
// colleague (in the directory's group and the project's), the member (in the directory's group only)
// and a third member of the directory's group.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/platform/access_lists.h"
#include "tests/platform/db/group_users.h"
#include "tests/platform/db/process_test_support.h"

namespace host::db::test {
namespace {

constexpr gid_t kProject = 61010;
constexpr User kColleague{61005, 61005, true, kProject};
constexpr User kMember = kBernd;
constexpr User kThird = kAnna;

// The colleague's table and index, and a record.
bool makeTable() {
    return createTable("PROJ", {{"NAME", 'C', 10, 0}}) && open("PROJ") &&
           area().createIndex("PROJNAME", "N", "NAME") && area().appendBlank() &&
           area().fieldPut("NAME", Value("Anna")) && area().commit() && close();
}

// Changes record 1's name (its key) and commits.
bool renameFirst(const char* name) {
    return area().goTo(1) && area().lockRecord(1) && area().fieldPut("NAME", Value(name)) && area().commit();
}

// Opens the table with its index, appends a record named name and commits.
bool openAndAppend(const char* name) {
    return open("PROJ") && area().addIndex("PROJNAME") && area().appendBlank() &&
           area().fieldPut("NAME", Value(name)) && area().commit();
}

class ColleagueListTest : public GroupUsersTest {
protected:
    // The data folder as the README sets it up (or without its set-group bit), the colleague's table
    // in it, in the project's group, the member named in its list.
    void setUpTable(mode_t folder) {
        makeDataDirectory(folder);
        ASSERT_TRUE(as(kColleague, makeTable));
        for (const char* file : {"PROJ.dbf", "PROJNAME.ntx"}) {
            ASSERT_EQ(::chown(path(file).c_str(), kColleague.uid, kProject), 0);
            access_lists::setAccessList(path(file), "u::rw-,u:61002:rw-,g::rw-,m::rw-,o::---");
        }
        // A change of the table's access after its last close counts as another program's write: the
        // colleague builds the index again, as the program's start does, and its close records the
        // table as it is now.
        ASSERT_TRUE(as(kColleague, [] { return open("PROJ") && area().createIndex("PROJNAME", "N", "NAME") && close(); }));
    }

    std::string path(const std::string& name) const { return data_ + "/" + name; }

    // The files of the table the third member may open to read, by name: none.
    std::string readByTheThird() const {
        std::string read;
        for (const char* name : {"PROJ.dbf", "PROJNAME.ntx", "PROJ.dbf-log"}) {
            if (!std::filesystem::exists(path(name)))
                continue;
            if (as(kThird, [&] {
                    int fd = ::open(path(name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
                    ::close(fd);
                    return fd >= 0;
                }))
                read += std::string(read.empty() ? "" : " ") + name;
        }
        return read;
    }

    // Whether the colleague finds record 1 named name and a record named each of others, by the
    // index, which agrees with the table.
    bool colleagueFinds(const std::string& name, const std::string& other) {
        return outcomeAs(kColleague, [&] {
                   return open("PROJ") && area().addIndex("PROJNAME") && area().seek(Value(name)) &&
                          area().recno() == 1 && (other.empty() || area().seek(Value(other))) &&
                          area().checkOrders().empty() && close();
               }) == "done";
    }
};

// The member changes a record while the colleague edits the table too and leaves first: the log
// the member's station made takes the colleague's units and, once the member closes last, is
// emptied and removed. Every later open goes on. With the folder's set-group bit and without it (the
// log then gets the member's own group).
TEST_F(ColleagueListTest, TheOwnersEditWhileTheMemberWorksLeavesTheTableUsableForBoth) {
    for (mode_t folder : {mode_t(02770), mode_t(0770)}) {
        SCOPED_TRACE(folder == 02770 ? "the folder's set-group bit" : "no set-group bit");
        setUpTable(folder);
        Pipe changed, leave, said;
        pid_t member = spawn([&] {
            if (!become(kMember))
                return false;
            ::umask(022);
            std::string result = outcome([] { return open("PROJ") && area().addIndex("PROJNAME") && renameFirst("Bernd"); });
            changed.putLine(result);
            leave.get();
            said.putLine(result == "done" ? outcome([] { return close(); }) : result);
            return true;
        });
        ASSERT_EQ(changed.getLine().value_or(""), "done");
        ASSERT_TRUE(logLeftAt(path("PROJ.dbf-log")));
        EXPECT_EQ(statOf("PROJ.dbf-log").st_uid, kMember.uid);
        // The project's rights stay the project's: no group the member's file has gets them.
        const std::string list = access_lists::accessListOf(path("PROJ.dbf-log"));
        EXPECT_NE(list.find("group::---"), std::string::npos) << list;
        EXPECT_NE(list.find("group:61010:rw-"), std::string::npos) << list;
        EXPECT_EQ(readByTheThird(), "");

        EXPECT_EQ(outcomeAs(kColleague, [] { return openAndAppend("Carla") && close(); }), "done");
        leave.put('c');
        EXPECT_EQ(said.getLine().value_or("no answer"), "done") << "the member's close";
        exitStatus(member);
        EXPECT_FALSE(logLeftAt(path("PROJ.dbf-log")));
        EXPECT_TRUE(colleagueFinds("Bernd", "Carla"));
        EXPECT_EQ(outcomeAs(kMember, [] { return openAndAppend("Dora") && close(); }), "done");
        EXPECT_EQ(readByTheThird(), "");
        std::filesystem::remove_all(data_);
    }
}

// The member's station is killed after its commit was told, or in the middle of the commit's
// writes: the colleague's next open completes it from the member's log, and nothing stops the table.
TEST_F(ColleagueListTest, AMembersStationKilledAfterACommitIsCompletedByTheOwner) {
    struct Case {
        const char* what;
        bool told;  // the commit returned before the kill
    };
    for (const Case& c : {Case{"killed after the commit was told", true}, Case{"killed in the commit's writes", false}}) {
        SCOPED_TRACE(c.what);
        setUpTable(02770);
        Pipe said;
        pid_t member = spawn([&] {
            if (!become(kMember) || !open("PROJ") || !area().addIndex("PROJNAME"))
                return false;
            ::umask(022);
            if (c.told) {
                said.putLine(renameFirst("Bernd") ? "told" : "failed");
                ::raise(SIGKILL);
            }
            dieInAChange("Bernd");
            return false;
        });
        exitStatus(member);
        said.closeWrite();
        if (c.told) {
            ASSERT_EQ(said.getLine().value_or(""), "told");
        }
        ASSERT_TRUE(logLeftAt(path("PROJ.dbf-log")));
        EXPECT_EQ(readByTheThird(), "");
        EXPECT_TRUE(colleagueFinds("Bernd", ""));
        EXPECT_FALSE(logLeftAt(path("PROJ.dbf-log")));
        EXPECT_EQ(outcomeAs(kMember, [] { return openAndAppend("Dora") && close(); }), "done");
        std::filesystem::remove_all(data_);
    }
}

// The member builds the index again under umask 022, as a start does with a damaged one: the file
// is the member's now, its list reaches no further than the one it replaces, and the colleague
// writes it as before.
TEST_F(ColleagueListTest, AnIndexTheMemberBuildsAgainStaysTheOwnersToWriteAndNoOtherMembersToRead) {
    setUpTable(02770);
    EXPECT_EQ(outcomeAs(kMember, [] { return open("PROJ") && area().createIndex("PROJNAME", "N", "NAME") && close(); }),
              "done");
    EXPECT_EQ(statOf("PROJNAME.ntx").st_uid, kMember.uid);
    EXPECT_EQ(access_lists::accessListOf(path("PROJNAME.ntx")),
              "user::rw-\ngroup::---\ngroup:61010:rw-\nmask::rw-\nother::---\n\n");
    EXPECT_EQ(readByTheThird(), "");
    EXPECT_EQ(outcomeAs(kColleague, [] { return open("PROJ") && area().addIndex("PROJNAME") && renameFirst("Carla") && close(); }),
              "done");
    EXPECT_TRUE(colleagueFinds("Carla", ""));
}

// On a file system that keeps no access lists (ramfs here) nothing can name the table's group in
// the log of a member who may not give the log that group: the member's first change is refused
// before anything is written, the reason naming the group, and no log is left. The colleague's table
// is one the member may write by its bits for others, as no list can name the member there either.
TEST_F(ColleagueListTest, WhereNoListCanNameTheTablesGroupTheFirstChangeIsRefusedNamingIt) {
    makeDataDirectory(02770);
    Pipe said;
    pid_t inside = spawn([&] {
        said.closeRead();
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("ramfs", data_.c_str(), "ramfs", 0, "mode=2770") != 0 || ::chown(data_.c_str(), 0, kBuyers) != 0 ||
            ::chmod(data_.c_str(), 02770) != 0) {
            said.putLine("no mounts of its own");
            return false;
        }
        if (!as(kColleague, makeTable) || ::chown(path("PROJ.dbf").c_str(), kColleague.uid, kProject) != 0 ||
            ::chmod(path("PROJ.dbf").c_str(), 0666) != 0)
            return false;
        said.putLine(outcomeAs(kMember, [] { return open("PROJ") && renameFirst("Bernd") && close(); }));
        said.putLine(logLeftAt(path("PROJ.dbf-log")) ? "a log" : "no log");
        said.putLine(outcomeAs(kColleague, [] {
            return open("PROJ") && area().goTo(1) && area().fieldGet("NAME").text().starts_with("Anna") && close();
        }));
        return true;
    });
    said.closeWrite();
    std::optional<std::string> first = said.getLine();
    exitStatus(inside);
    if (first == "no mounts of its own")
        GTEST_SKIP() << "no mount of a file system without access lists here";
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->rfind("20 ", 0), 0u) << *first;
    EXPECT_NE(first->find("whose group 61010 user 61002 cannot give a file (not a member)"), std::string::npos)
        << *first;
    EXPECT_NE(first->find("nothing was written"), std::string::npos) << *first;
    EXPECT_EQ(said.getLine().value_or(""), "no log");
    EXPECT_EQ(said.getLine().value_or(""), "done") << "the colleague's table as it was";
}

}  // namespace
}  // namespace host::db::test
