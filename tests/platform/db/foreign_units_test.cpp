// Which files the units of a log that a process did not write itself may go into. Who wrote a log
// cannot be told from its file (its owner is whoever made it), so they go only into files everyone
// who may write the log may write too, told from the files' own owners, groups and modes: never
// from a user database, which need not know a colleague of the group.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/db/db_file.h"
#include "platform/db/log_writers.h"
#include "tests/platform/access_lists.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/group_users.h"
#include "tests/platform/db/hostile_log.h"
#include "tests/platform/db/machines.h"
#include "tests/platform/db/process_test_support.h"

namespace host::db::test {
namespace {

// The rule alone, for every bit that decides it: the users are no account of this machine, so no
// user database could have said whether they share a group.
TEST(LogWritersTest, EveryoneWhoMayWriteTheLogMustBeAbleToWriteTheFileByItsOwnBits) {
    constexpr uid_t kLogOwner = 61001;
    constexpr uid_t kOther = 61002;
    constexpr gid_t kGroup = 61000;
    constexpr gid_t kOtherGroup = 61005;
    struct Case {
        const char* what;
        mode_t log;
        uid_t fileOwner;
        gid_t fileGroup;
        mode_t file;
        bool written;
    };
    const Case cases[] = {
        {"another member's file of the group", 0660, kOther, kGroup, 0660, true},
        {"the group's file, the log its owner's alone", 0640, kOther, kGroup, 0660, true},
        {"the log owner's own file, the log its alone", 0644, kLogOwner, kGroup, 0644, true},
        {"the log owner's own file, the log the group's", 0664, kLogOwner, kGroup, 0644, false},
        {"another member's file the group may not write", 0644, kOther, kGroup, 0644, false},
        {"the log others may write, the file the group's", 0666, kOther, kGroup, 0664, false},
        {"the log others may write, the file everyone's", 0666, kOther, kGroup, 0666, true},
        {"the file others may write but not the group", 0664, kOther, kGroup, 0646, false},
        {"the file of another group, everyone's", 0664, kOther, kOtherGroup, 0666, true},
        {"the file of another group, its group's", 0664, kOther, kOtherGroup, 0664, false},
        {"the file of another group, others' only", 0664, kOther, kOtherGroup, 0646, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogWriters writers(files::AccessList(kLogOwner, kGroup, c.log));
        EXPECT_EQ(writers.mayWrite(files::AccessList(c.fileOwner, c.fileGroup, c.file)), c.written);
    }
}

// The rule where the files carry access lists, laid with setfacl on files of the users' own: a
// list's mask stands where the group's bits stand and says nothing of what the group may; each entry
// says what its user or group may, a named user's alone deciding for that user, whatever groups it is
// in.
TEST_F(DbTest, AnAccessListIsJudgedByItsEntriesNeverByItsMask) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving files to other users needs the superuser";
    constexpr uid_t kColleague = 61004;  // named in the lists below
    struct Case {
        const char* what;
        uid_t logOwner;
        const char* log;   // its list
        const char* file;  // the list of Anna's file
        bool written;
    };
    const Case cases[] = {
        {"a group's log, a file the list keeps from the group", kBernd.uid, "u::rw-,g::rw-,o::---",
         "u::rw-,u:61004:rw-,g::r--,m::rw-,o::---", false},
        {"a group's log, a file the group may write but a named user not", kBernd.uid, "u::rw-,g::rw-,o::---",
         "u::rw-,u:61004:r--,g::rw-,m::rw-,o::---", false},
        {"a group's log, a file the group's named entry lets write", kBernd.uid, "u::rw-,g::rw-,o::---",
         "u::rw-,g::r--,g:61000:rw-,m::rw-,o::---", true},
        {"the colleague's log with the file's list, the colleague named", kColleague,
         "u::rw-,u:61004:rw-,g::r--,m::rw-,o::---", "u::rw-,u:61004:rw-,g::r--,m::rw-,o::---", true},
        {"the colleague named, but the mask keeps writing from named entries", kColleague, "u::rw-,g::r--,o::---",
         "u::rw-,u:61004:rw-,g::r--,m::r--,o::---", false},
        {"a log its list lets a member write, the file not that member", kAnna.uid,
         "u::rw-,u:61002:rw-,g::r--,m::rw-,o::---", "u::rw-,u:61004:rw-,g::r--,m::rw-,o::---", false},
        {"a log a named group may write, the file its group's", kAnna.uid, "u::rw-,g::r--,g:61000:rw-,m::rw-,o::---",
         "u::rw-,g::rw-,o::---", true},
        {"the table's list naming a reader, on the log the owner's station made", kAnna.uid,
         "u::rw-,u:61002:r--,g::rw-,m::rw-,o::---", "u::rw-,u:61002:r--,g::rw-,m::rw-,o::---", true},
        {"the table's list naming a reader, on the log a member's station made", kColleague,
         "u::rw-,u:61002:r--,g::rw-,m::rw-,o::---", "u::rw-,u:61002:r--,g::rw-,m::rw-,o::---", true},
        {"a reader named on the file alone", kColleague, "u::rw-,g::rw-,o::---",
         "u::rw-,u:61002:r--,g::rw-,m::rw-,o::---", false},
        {"the log's owner named on the file to read alone", kColleague, "u::rw-,u:61002:r--,g::rw-,m::rw-,o::---",
         "u::rw-,u:61002:r--,u:61004:r--,g::rw-,m::rw-,o::---", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string log = path("LIEF.dbf-log");
        const std::string file = path("LIEF.dbf");
        writeFile(log, "log");
        writeFile(file, "table");
        ASSERT_EQ(::chown(log.c_str(), c.logOwner, kBuyers), 0);
        ASSERT_EQ(::chown(file.c_str(), kAnna.uid, kBuyers), 0);
        access_lists::setAccessList(log, c.log);
        access_lists::setAccessList(file, c.file);
        EXPECT_EQ(LogWriters::of(DbFile::open(log, OpenMode::ReadOnly)).mayWrite(DbFile::open(file, OpenMode::ReadOnly)),
                  c.written);
    }
}

// The table and its index, made by one user, and a record.
// With keep: the access the table's owner then gives it, while her station still has it open, so
// that its close records the table as it is (a change of its access after the close is another
// program's write, which the next first opener finds).
bool makeTable(const char* table, const char* index, const std::function<bool(const std::string&)>& keep = {}) {
    return createTable(table, {{"NAME", 'C', 10, 0}}) && open(table) &&
           area().createIndex(index, "N", "NAME") && area().appendBlank() &&
           area().fieldPut("NAME", Value("Anna")) && area().commit() && (!keep || keep(area().fileName())) &&
           close();
}

// The bytes of the log at path, its first record's change to "Anna2" made one to "Bernd": what a
// member who may read the log could lay in its place. Made in the scratch file, which is removed.
std::string forgedFrom(const std::string& log, const std::string& scratch) {
    std::filesystem::copy_file(log, scratch);
    rewriteFirstRecord(scratch, [](std::string& body) {
        size_t at = body.find("Anna2");
        ASSERT_NE(at, std::string::npos);
        body.replace(at, 5, "Bernd");
    });
    std::string bytes = readFile(scratch);
    std::filesystem::remove(scratch);
    return bytes;
}

// Opens the table with its index and dies in a change of its first record to name (dieInAChange);
// answers false.
bool openAndDieInAChange(const char* table, const char* index, const char* name) {
    if (open(table) && area().addIndex(index))
        dieInAChange(name);
    return false;
}

// The first error of body as "code oscode description|file", or "done" when it answered true without
// one.
template <class F>
std::string outcome(F body) {
    ErrorLog errors;
    setErrorHandler(errors.handler());
    bool done = body();
    if (!errors.errors.empty())
        return std::to_string(errors.errors[0].genCode) + " " + std::to_string(errors.errors[0].osCode) + " " +
               errors.errors[0].description + "|" + errors.errors[0].fileName;
    return done ? "done" : "failed without an error";
}

class ForeignUnitsTest : public GroupUsersTest {
protected:
    // The outcome of body run as user (in a child process).
    template <class F>
    static std::string outcomeAs(const User& user, F body) {
        Pipe said;
        as(user, [&] {
            said.putLine(outcome(body));
            return true;
        });
        said.closeWrite();
        return said.getLine().value_or("");
    }
};

// Two users of one group whose user databases do not name each other: one dies in a unit, the other
// opens the table and completes it, into the index it made itself and the table the first made. Also
// where the folder gives new files an access list for the group (setfacl -d), and the files carry it.
TEST_F(ForeignUnitsTest, AMembersLogIsCompletedByAnotherMemberNoUserDatabaseNames) {
    struct Case {
        mode_t folder;
        const char* forNewFiles;  // the folder's access list for new files
    };
    for (const Case& c : {Case{02770, nullptr}, Case{02775, nullptr}, Case{02770, "u::rwx,g::rwx,g:61000:rwx,o::---"}}) {
        SCOPED_TRACE(std::to_string(c.folder) + (c.forNewFiles ? " with a list for new files" : ""));
        makeDataDirectory(c.folder);
        if (c.forNewFiles)
            access_lists::setListForNewFiles(data_, c.forNewFiles);
        ASSERT_TRUE(as(kAnna, [] { return makeTable("LIEF", "LIEFNAME"); }));
        // Bernd builds the index again, as a start does with a damaged one: it is his now.
        ASSERT_TRUE(as(kBernd, [] { return open("LIEF") && area().createIndex("LIEFNAME", "N", "NAME") && close(); }));
        ASSERT_EQ(statOf("LIEFNAME.ntx").st_uid, kBernd.uid);
        as(kAnna, [] { return openAndDieInAChange("LIEF", "LIEFNAME", "Anna2"); });
        ASSERT_EQ(statOf("LIEF.dbf-log").st_uid, kAnna.uid);
        Pipe said;
        EXPECT_TRUE(as(kBernd, [&] {
            std::string result = outcome([] {
                return open("LIEF") && area().addIndex("LIEFNAME") && area().seek(Value(std::string("Anna2"))) &&
                       area().lastRec() == 1;
            });
            said.putLine(result);
            return result == "done";
        }));
        said.closeWrite();
        EXPECT_EQ(said.getLine().value_or(""), "done");
        if (c.forNewFiles) {
            EXPECT_NE(access_lists::accessListOf(data_ + "/LIEF.dbf").find("group:61000:rw-"), std::string::npos);
        }
        std::filesystem::remove_all(data_);
    }
}

// In a folder without the sticky bit a member renames a file another member made (group-writable,
// so the member may fill it) to a table's log name: the log is "the other's", but its units are the
// member's, and must not go into the other's table that only its owner may write.
TEST_F(ForeignUnitsTest, AFileRenamedToALogNameWritesNothingThatTheGroupMayNotWrite) {
    makeDataDirectory(02775);
    // Anna keeps her table to herself; its index stays the group's, so that only the table refuses.
    ASSERT_TRUE(as(kAnna, [] {
        return makeTable("LIEF", "LIEFNAME") &&
               makeTable("VICT", "VICTNAME", [](const std::string& table) { return ::chmod(table.c_str(), 0644) == 0; });
    }));
    as(kAnna, [] { return openAndDieInAChange("VICT", "VICTNAME", "Anna2"); });
    std::string log = data_ + "/VICT.dbf-log";
    ASSERT_EQ(statOf("VICT.dbf-log").st_mode & 0777, 0644u);
    // What Bernd could read, changed to his liking, in a file of Anna's that he may write.
    std::string bytes = forgedFrom(log, data_ + "/forged");
    std::string anna = data_ + "/LIEFNAME.ntx";
    ASSERT_TRUE(as(kBernd, [&] {
        if (::rename(anna.c_str(), log.c_str()) != 0)
            return false;
        int fd = ::open(log.c_str(), O_WRONLY | O_TRUNC);
        bool written = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
        ::close(fd);
        return written;
    }));
    ASSERT_EQ(statOf("VICT.dbf-log").st_uid, kAnna.uid);
    std::string table = readFile(data_ + "/VICT.dbf");
    std::string line = outcomeAs(kAnna, [] { return open("VICT"); });
    EXPECT_EQ(line.rfind("32 " + std::to_string(EPERM) + " ", 0), 0u) << line;
    EXPECT_NE(line.find("not everyone who may write the log"), std::string::npos) << line;
    EXPECT_TRUE(line.ends_with("/VICT.dbf")) << line;
    EXPECT_EQ(readFile(data_ + "/VICT.dbf"), table) << "the member's bytes went into the table";
}

// In a folder with the sticky bit a member cannot rename another's files, but may write into the
// log of a group-writable table (it has the table's bits). A unit appended there, by a station of
// another machine that then died (one that closed has its units written again by nobody), must not go
// into an index only the log's owner may write, by its bits or by its access list (which shows its
// mask where the group's bits stand: "-rw-rw----+"): the index is left as it is and noted to be built
// again, the rest completed. The owner's own units into it are its own: they leave it as they wrote
// it. Such an index lacks the other member's record all the same, which no station of his could
// write into it: the owner's next save refuses it, noted, and it is refused until she builds it.
TEST_F(ForeignUnitsTest, AUnitAppendedToAGroupLogGoesIntoNoFileOnlyItsOwnerMayWrite) {
    struct Case {
        const char* unit;
        bool forged;       // Bernd's units made to name Anna's own index
        const char* list;  // how Anna keeps the index from the group: an access list, else mode 0644
    };
    const Case cases[] = {
        {"Bernd's units made to name Anna's own index", true, nullptr},
        {"Bernd's units as his station wrote them", false, nullptr},
        {"Bernd's units made to name Anna's index kept by a list for a colleague", true,
         "u::rw-,u:61004:rw-,g::r--,m::rw-,o::---"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        makeDataDirectory(03775);
        // Anna's own index, named as long as the group's so that a record naming it keeps its length.
        ASSERT_TRUE(as(kAnna, [] {
            return makeTable("LIEF", "LIEFNAME") && open("LIEF") && area().createIndex("ANNAPRIV", "N", "NAME") &&
                   close() && ::chmod((settings::defaultPath() + "/ANNAPRIV.ntx").c_str(), 0644) == 0;
        }));
        if (c.list)
            access_lists::setAccessList(data_ + "/ANNAPRIV.ntx", c.list);
        Pipe go;
        Pipe said;
        auto write = [](const char* name) {
            return area().appendBlank() && area().fieldPut("NAME", Value(name)) && area().commit();
        };
        pid_t annasStation = spawn([&] {
            return as(kAnna, [&] {
                bool ok = open("LIEF") && area().addIndex("ANNAPRIV") && area().addIndex("LIEFNAME") && write("Anna1");
                said.putLine(ok ? "written" : "not written");
                if (go.get() != 'a')
                    return false;
                said.putLine(outcome([&] { return write("Anna2"); }));
                if (go.get() != 'c')
                    return false;
                said.putLine(outcome([] { return close(); }));
                return true;
            });
        });
        said.closeWrite();
        go.closeRead();
        ASSERT_EQ(said.getLine().value_or(""), "written");
        std::string log = data_ + "/LIEF.dbf-log";
        ASSERT_EQ(statOf("LIEF.dbf-log").st_uid, kAnna.uid);
        size_t annas = recordOffsets(readFile(log)).size();
        // Bernd's station, on a machine of his own, ends without closing the table (killed): Anna's
        // close, the last, writes his units again, as his writes may be lost with his machine.
        pid_t berndsStation = spawn([&] {
            ::umask(022);
            runOn(anotherMachine("Bernd's machine"));
            if (become(kBernd) && open("LIEF") && area().addIndex("LIEFNAME") && write("Bernd"))
                ::raise(SIGKILL);
            return false;
        });
        int berndEnded = waitForChild(berndsStation);
        ASSERT_TRUE(WIFSIGNALED(berndEnded) && WTERMSIG(berndEnded) == SIGKILL)
            << "Bernd's station did not write";
        if (c.forged) {
            ASSERT_TRUE(as(kBernd, [&] {
                size_t all = recordOffsets(readFile(log)).size();
                for (size_t n = annas; n < all; ++n)
                    rewriteRecord(log, n, [](std::string& body) { renameFirstIndex(body, "ANNAPRIV.ntx"); });
                return all > annas;
            }));
        }
        go.put('a');
        std::string second = said.getLine().value_or("");
        EXPECT_TRUE(second.starts_with("23 " + std::to_string(ESTALE) + " the index no longer holds the table's last state"))
            << second;
        std::string index = readFile(data_ + "/ANNAPRIV.ntx");
        go.put('c');
        std::string closed = said.getLine().value_or("");
        EXPECT_EQ(exitStatus(annasStation), 0);
        EXPECT_EQ(readFile(data_ + "/ANNAPRIV.ntx"), index) << "Anna's own index was written at her close";
        EXPECT_EQ(closed, "done");
        EXPECT_FALSE(logLeftAt(log));
        EXPECT_TRUE(notedToBuildAgain("LIEF.dbf", "ANNAPRIV.ntx")) << "Anna's own index, which lacks Bernd's key";
        // Forged, the log no longer names Bernd's change of the group's index, which his station
        // wrote in place: the close cannot tell it from another program's, and notes the index.
        EXPECT_EQ(notedToBuildAgain("LIEF.dbf", "LIEFNAME.ntx"), c.forged);
        EXPECT_TRUE(as(kAnna, [&] {
            return open("LIEF") &&
                   (c.forged ? area().createIndex("LIEFNAME", "N", "NAME") : area().addIndex("LIEFNAME")) &&
                   area().seek(Value(std::string("Bernd"))) && area().lastRec() == 3;
        })) << "the group's index lacks Bernd's key";
        EXPECT_TRUE(as(kAnna, [] {
            ErrorLog log;
            setErrorHandler(log.handler());
            bool refused = open("LIEF") && !area().addIndex("ANNAPRIV") && !log.errors.empty() &&
                           log.errors[0].genCode == gen::kCorruption;
            return refused && area().createIndex("ANNAPRIV", "N", "NAME") &&
                   area().seek(Value(std::string("Bernd"))) && area().seek(Value(std::string("Anna1")));
        })) << "Anna's own index, refused until she built it again";
        std::filesystem::remove_all(data_);
    }
}


// A table Anna keeps from the group by an access list (the group may read it, a named colleague
// write it: "-rw-rw----+") gets no unit of another member's. Its log has the table's list, so that no
// member may write it; and a log the group may write (one an older station made with the mask's
// bits) is refused whole before anything of it is written.
TEST_F(ForeignUnitsTest, AListThatKeepsTheGroupOutOfATableKeepsAMembersUnitsOutOfIt) {
    struct Case {
        const char* log;
        bool groupsLog;  // the log made plain and group-writable
        const char* opened;  // the start of the outcome of Anna's next open
    };
    const std::string refused = "32 " + std::to_string(EPERM) + " ";
    const Case cases[] = {
        {"the log as the table's list makes it", false, "done"},
        {"a log the group may write", true, refused.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        makeDataDirectory(02770);
        ASSERT_TRUE(as(kAnna, [] {
            return makeTable("VICT", "VICTNAME", [](const std::string& table) {
                access_lists::setAccessList(table, "u::rw-,u:61004:rw-,g::r--,m::rw-,o::---");
                return true;
            });
        }));
        as(kAnna, [] { return openAndDieInAChange("VICT", "VICTNAME", "Anna2"); });
        std::string log = data_ + "/VICT.dbf-log";
        if (c.groupsLog) {
            runProgram({"setfacl", "--remove-all", log});
            ASSERT_EQ(::chmod(log.c_str(), 0660), 0);
        }
        // What Bernd could read, changed to his liking, written into the log where he may.
        std::string bytes = forgedFrom(log, dir_ + "/forged");
        bool written = as(kBernd, [&] {
            int fd = ::open(log.c_str(), O_WRONLY);
            bool all = fd >= 0 && ::pwrite(fd, bytes.data(), bytes.size(), 0) == ssize_t(bytes.size());
            ::close(fd);
            return all;
        });
        EXPECT_EQ(written, c.groupsLog) << "whether Bernd could write the log";
        std::string line = outcomeAs(kAnna, [] { return open("VICT"); });
        EXPECT_EQ(line.rfind(c.opened, 0), 0u) << line;
        EXPECT_EQ(readFile(data_ + "/VICT.dbf").find("Bernd"), std::string::npos) << "the member's unit was written";
        std::filesystem::remove_all(data_);
    }
}

}  // namespace
}  // namespace host::db::test
