// Files with access control lists in the data folder: what a list grants is read from the list,
// never from the permission bits (which show the list's mask where the group's bits stand), and a
// file the engine makes in place of one, or for one, takes its list. The lists are laid and read
// back with setfacl and getfacl.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/platform/access_lists.h"
#include "tests/platform/db/db_test_support.h"

namespace host::db::test {
namespace {

using access_lists::accessListOf;
using access_lists::setAccessList;

// A table kept from the group by its list: the group may read it, one named colleague may write it;
// `ls -l` shows "-rw-rw----+", the mask where the group's bits stand.
constexpr const char* kColleagueOnly = "u::rw-,u:61004:rw-,g::r--,m::rw-,o::---";

class AccessListsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        ASSERT_TRUE(createTable("LIEF", {{"NAME", 'C', 10, 0}}));
        ASSERT_TRUE(open("LIEF"));
        ASSERT_TRUE(area().createIndex("LIEFNAME", "N", "NAME"));
        ASSERT_TRUE(area().appendBlank());
        ASSERT_TRUE(area().commit());
    }
};

// A file made for a table (an index built again, a new index beside it, its log) takes the table's
// list: the group is not given the mask's rights, nor the named colleague's taken away. What the
// index it replaces carried is not kept.
TEST_F(AccessListsTest, AFileMadeForATableTakesItsAccessList) {
    struct Case {
        const char* what;
        const char* listed;  // the file that carries the list
        const char* made;    // the file the engine makes
        std::function<bool()> make;
    };
    const Case cases[] = {
        {"an index built again", "LIEF.dbf", "LIEFNAME.ntx", [] { return area().createIndex("LIEFNAME", "N", "NAME"); }},
        {"a new index beside its table", "LIEF.dbf", "NEU.ntx", [] { return area().createIndex("NEU", "N", "NAME"); }},
        {"the table's log", "LIEF.dbf", "LIEF.dbf-log",
         [] { return area().goTop() && area().lockRecord() && area().fieldPut("NAME", Value("Bernd")) && area().commit(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Given while the table is open, so that its close records the table as it is: a change of
        // the table's access after that is another program's write, found at the next first open.
        setAccessList(path(c.listed), kColleagueOnly);
        const std::string list = accessListOf(path(c.listed));
        ASSERT_NE(list.find("user:61004:rw-"), std::string::npos) << list;
        ASSERT_TRUE(close());
        std::filesystem::remove(path("LIEF.dbf-log"));
        ASSERT_TRUE(open("LIEF"));
        ASSERT_TRUE(area().addIndex("LIEFNAME"));
        ASSERT_TRUE(c.make());
        EXPECT_EQ(accessListOf(path(c.made)), list);
        struct stat st {};
        ASSERT_EQ(::stat(path(c.made).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0660u) << "the permission bits show the mask";
        setAccessList(path(c.listed), "u::rw-,g::rw-,o::---");
    }
}

// Where the data folder gives new files a list of its own, a new table gets what the folder gives,
// as any file made there, with read and write for the group as the engine gives its tables where
// the folder lets the group write, and no right to run it for anyone. The mask, not the group's
// entry, is what the file's bits show: in a folder the group may not write the named colleague
// keeps the mask's rights. Where the folder's list holds its named entries to a narrower mask (to
// read new files only), the group's read and write raise no named entry with the mask.
TEST_F(AccessListsTest, ANewTableGetsTheListTheFolderGivesNewFiles) {
    struct Case {
        mode_t folder;
        const char* forNewFiles;  // the folder's list
        const char* made;
    };
    const Case cases[] = {
        {0770, "u::rwx,u:61004:rwx,g::r-x,m::rwx,o::---",
         "user::rw-\nuser:61004:rw-\ngroup::r--\nmask::rw-\nother::---\n\n"},
        {0750, "u::rwx,u:61004:rwx,g::r-x,m::rwx,o::---",
         "user::rw-\nuser:61004:rw-\ngroup::r--\nmask::rw-\nother::---\n\n"},
        {0770, "u::rwx,u:61004:rwx,g::rwx,g:61005:rwx,m::r-x,o::---",
         "user::rw-\nuser:61004:r--\ngroup::rw-\ngroup:61005:r--\nmask::rw-\nother::---\n\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder == 0770 ? "a folder the group may write" : "a folder the group may not write") +
                     ", " + c.forNewFiles);
        const std::string folder = path("daten" + std::to_string(++n));
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        ::chmod(folder.c_str(), c.folder);
        access_lists::setListForNewFiles(folder, c.forNewFiles);
        ASSERT_TRUE(createTable(folder + "/NEU", {{"NAME", 'C', 10, 0}}));
        EXPECT_EQ(accessListOf(folder + "/NEU.dbf"), c.made);
    }
}

}  // namespace
}  // namespace host::db::test
