// A data directory the buyers of a department share (group_users.h): the modes and groups of what
// its users make, and what a member of the group may lay there.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/db/file_access.h"
#include "tests/platform/access_lists.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/group_users.h"
#include "tests/platform/db/hostile_log.h"
#include "tests/platform/db/process_test_support.h"
#include "tests/platform/file_racers.h"

namespace host::db::test {
namespace {

class SharedDirectoryTest : public GroupUsersTest {
protected:
    // Anna's station saves "Anna1", then "Anna" into record 1 and closes the table; Bernd copies her
    // log (the copy of mode `mode`) after her first save (whileSheWorks), or after her last, and once
    // her close has taken the log away lays the copy at its name.
    void layCopyOfHerLog(mode_t mode, bool whileSheWorks) {
        const std::string log = data_ + "/LIEF.dbf-log";
        const std::string copy = data_ + "/kopie";
        Pipe changed, copied;
        pid_t anna = spawn([&] {
            auto rename = [](const char* name) {
                return area().goTo(1) && area().lockRecord() && area().fieldPut("NAME", Value(name)) &&
                       area().commit();
            };
            auto letCopy = [&] {
                changed.put('c');
                return copied.get() == 'c';
            };
            return become(kAnna) && open("LIEF") && area().addIndex("LIEFNAME") && rename("Anna1") &&
                   (!whileSheWorks || letCopy()) && rename("Anna") && (whileSheWorks || letCopy()) && close();
        });
        ASSERT_EQ(changed.get(), 'c');
        ASSERT_TRUE(as(kBernd, [&] {
            writeFile(copy, readFile(log));
            return ::chmod(copy.c_str(), mode) == 0;
        }));
        copied.put('c');
        ASSERT_EQ(exitStatus(anna), 0);
        ASSERT_FALSE(logLeftAt(log)) << "her close left the log";
        ASSERT_TRUE(as(kBernd, [&] { return ::rename(copy.c_str(), log.c_str()) == 0; }));
    }
};

// What the first start of the program does on an empty data folder: make the table and its index.
bool makeTableAndIndex() {
    return createTable("LIEF", {{"NAME", 'C', 10, 0}}) && open("LIEF") &&
           area().createIndex("LIEFNAME", "N", "NAME") && area().appendBlank() &&
           area().fieldPut("NAME", Value("Anna")) && area().commit() && close();
}

// What a station does with the table: opens it only to read and reads record 1, opens it to write
// and only reads record 1 (and closes it), or saves "Anna2" into record 1.
enum class Work { Read, LookAt, Change };

// What a station says of that work: the first error's code and description, else "done" or
// "failed".
std::string openAndChangeTheFirstRecord(Work work) {
    ErrorLog errors;
    setErrorHandler(errors.handler());
    bool done = false;
    try {
        done = open("LIEF", OpenOptions().setReadOnly(work == Work::Read)) && area().goTo(1) &&
               area().fieldGet("NAME").text().starts_with("Anna") &&
               (work == Work::Read || work == Work::LookAt ? close()
                                                          : area().lockRecord() &&
                                                                area().fieldPut("NAME", Value("Anna2")) &&
                                                                area().commit() && close());
    } catch (const Error& e) {
        errors.errors.push_back(e);
    }
    return !errors.errors.empty() ? std::to_string(errors.errors[0].genCode) + " " + errors.errors[0].description
           : done                 ? "done"
                                  : "failed";
}

// What the second user does: work on the table and build its index again, as the program does with
// a damaged one at start.
bool workAndRebuildIndex() {
    return open("LIEF") && area().addIndex("LIEFNAME") && area().appendBlank() &&
           area().fieldPut("NAME", Value("Bernd")) && area().commit() &&
           area().createIndex("LIEFNAME", "N", "NAME") && close();
}

TEST_F(SharedDirectoryTest,
       FilesOneUserMakesStayWritableForTheGroupAndReadableOnlyWhereTheFolderLetsOthersIn) {
    struct Case {
        const char* folder;
        mode_t directory;
        mode_t files;
    };
    const Case cases[] = {
        {"setgid, readable by all", 02775, 0664},
        {"setgid, the group's alone", 02770, 0660},
        {"group-writable without setgid", 0775, 0664},
        {"searchable but not readable by others", 02771, 0660},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        makeDataDirectory(c.directory);
        ASSERT_TRUE(as(kAnna, makeTableAndIndex));
        for (const char* name : {"LIEF.dbf", "LIEFNAME.ntx"}) {
            struct stat st = statOf(name);
            EXPECT_EQ(st.st_mode & 07777, c.files) << name;
            EXPECT_EQ(st.st_gid, kBuyers) << name;
        }
        EXPECT_TRUE(as(kBernd, workAndRebuildIndex)) << "the second user of the group cannot work";
        struct stat index = statOf("LIEFNAME.ntx");
        EXPECT_EQ(index.st_mode & 07777, c.files) << "the rebuilt index";
        EXPECT_EQ(index.st_gid, kBuyers) << "the rebuilt index";
        EXPECT_EQ(index.st_uid, kBernd.uid);
        EXPECT_TRUE(as(kAnna, [] {
            return open("LIEF") && area().addIndex("LIEFNAME") && area().lockRecord(2);
        })) << "the first user cannot work on what the second one rebuilt";
        // Outside the group: the files let in only whom the folder lets in.
        bool othersMayRead = (c.directory & S_IROTH) != 0;
        std::string table = data_ + "/LIEF.dbf";
        EXPECT_EQ(as(kOutsider, [&] { return ::open(table.c_str(), O_RDONLY) >= 0; }), othersMayRead);
        std::filesystem::remove_all(data_);
    }
}

// A data folder whose access list lets one buyer, or a group of a project, make files there while the
// folder's own group (the buyers) may only read it: `ls -l` shows "drwxrwx---+", the list's mask
// where the group's bits stand. No list for new files is given, so what that buyer makes gets no
// right from the list: the folder's group may read it but never write it, whatever the mask shows.
TEST_F(SharedDirectoryTest, AFolderWhoseListLetsOthersWriteGivesItsGroupNoWriteToWhatTheyMake) {
    constexpr gid_t kProject = 61005;
    User anna = kAnna;
    anna.project = kProject;
    struct Case {
        const char* folderList;
        mode_t umask;
    };
    const Case cases[] = {
        {"u::rwx,u:61001:rwx,g::r-x,m::rwx,o::---", 022},
        {"u::rwx,u:61001:rwx,g::r-x,m::rwx,o::---", 077},
        {"u::rwx,g::r-x,g:61005:rwx,m::rwx,o::---", 022},
    };
    auto change = [] {
        return open("LIEF") && area().goTo(1) && area().lockRecord() &&
               area().fieldPut("NAME", Value("Anna2")) && area().commit() && close();
    };
    auto read = [] { return open("LIEF", OpenOptions().setReadOnly(true)) && area().goTo(1) && close(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folderList) + (c.umask == 022 ? ", umask 022" : ", umask 077"));
        makeDataDirectory(02750);
        access_lists::setAccessList(data_, c.folderList);
        ASSERT_EQ(statOf(".").st_mode & 07777, 02770u) << "the folder's bits show the mask";
        ASSERT_TRUE(as(anna, makeTableAndIndex, c.umask));
        ASSERT_EQ(outcomeAs(anna, change, c.umask), "done");
        for (const char* name : {"LIEF.dbf", "LIEFNAME.ntx", "LIEF.dbf-state"}) {
            const std::string file = data_ + "/" + name;
            EXPECT_EQ(statOf(name).st_mode & S_IWGRP, 0u) << name;
            EXPECT_FALSE(as(kBernd, [&] { return ::open(file.c_str(), O_RDWR) >= 0; }))
                << "a buyer the folder lets only read may write " << name;
        }
        if (c.umask == 022) {
            EXPECT_EQ(outcomeAs(kBernd, read), "done") << "a buyer the folder lets read cannot read";
        }
        EXPECT_EQ(outcomeAs(anna, change, c.umask), "done");
        std::filesystem::remove_all(data_);
    }
}

// In a folder with the sticky bit only a file's owner (or whoever keeps the folder) may put another
// file in its place. Bernd's build of an index Anna made there is refused: the error says who may
// not replace it and whose it is, the index stays as it was, and nothing of the build is left.
TEST_F(SharedDirectoryTest, ABuildRefusedInAStickyFolderSaysWhoseIndexStandsThere) {
    makeDataDirectory(03770);
    ASSERT_TRUE(as(kAnna, makeTableAndIndex));
    const ino_t before = statOf("LIEFNAME.ntx").st_ino;
    EXPECT_EQ(
        outcomeAs(kBernd, [] { return open("LIEF") && area().createIndex("LIEFNAME", "N", "NAME"); }),
        "20 1 cannot create index file: Operation not permitted; user 61002 (uid 61002) may not replace "
        "it: owner 61001, group 61000, mode rw-rw----, in a folder with the sticky bit, where only its "
        "owner or whoever keeps the data directory may");
    EXPECT_EQ(statOf("LIEFNAME.ntx").st_ino, before);
    for (const auto& entry : std::filesystem::directory_iterator(data_)) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
            << "the build left " << entry.path();
    }
    EXPECT_TRUE(
        as(kAnna, [] { return open("LIEF") && area().createIndex("LIEFNAME", "N", "NAME") && close(); }));
}

TEST_F(SharedDirectoryTest, AnIndexRebuiltByAnotherUserTakesItsTablesPermissionsAndGroup) {
    makeDataDirectory(02775);
    ASSERT_TRUE(as(kAnna, makeTableAndIndex));
    // Set by whoever keeps the folder: the table stricter than the defaults, which a rebuild gives
    // its index, whatever the index had.
    ASSERT_EQ(::chmod((data_ + "/LIEF.dbf").c_str(), 0660), 0);
    ASSERT_EQ(::chmod((data_ + "/LIEFNAME.ntx").c_str(), 0664), 0);
    ASSERT_TRUE(as(kBernd, workAndRebuildIndex));
    struct stat index = statOf("LIEFNAME.ntx");
    EXPECT_EQ(index.st_mode & 07777, 0660u);
    EXPECT_EQ(index.st_gid, kBuyers);
}

TEST_F(SharedDirectoryTest, ARefusedOpenNamesTheFileTheUserAndWhatThePermissionsAre) {
    makeDataDirectory(02775);
    ASSERT_TRUE(as(kAnna, makeTableAndIndex));
    Pipe said;
    EXPECT_TRUE(as(kOutsider, [&] {
        try {
            open("LIEF");
        } catch (const Error& e) {
            said.putLine(e.description + "|" + e.fileName + "|" + std::to_string(e.genCode));
            return true;
        }
        return false;
    }));
    said.closeWrite();
    std::string line = said.getLine().value_or("");
    EXPECT_NE(line.find("user 61003 (uid 61003) may not write it"), std::string::npos) << line;
    EXPECT_NE(line.find("owner 61001, group 61000, mode rw-rw-r--"), std::string::npos) << line;
    EXPECT_NE(line.find("|" + data_ + "/LIEF.dbf|21"), std::string::npos) << line;
}

// A user outside the group, with the folder the group's alone (2770), may not even look a name up in
// it: the refusal of the table's open, to read or to write, says that the folder keeps the user
// out, never that the user may not create the table, which is there.
TEST_F(SharedDirectoryTest, AnOpenRefusedByTheFolderSaysTheUserMayNotEnterIt) {
    makeDataDirectory(02770);
    ASSERT_TRUE(as(kAnna, makeTableAndIndex));
    for (bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "to read" : "to write");
        EXPECT_EQ(
            outcomeAs(kOutsider, [&] { return open("LIEF", OpenOptions().setReadOnly(readOnly)); }),
            "21 13 cannot open file: Permission denied; user 61003 (uid 61003) may not enter its directory: "
            "owner root, group 61000, mode rwxrwx---");
    }
}

// A member of the group opens every file in the data folder the moment it is made. Anna's umask
// gives her group what she makes (002, where each user has a group of their own): a file she makes
// whose access is to be hers alone must never be open to the member, not for the moment it is being
// made either, as a descriptor got then stays usable whatever the file's bits become.
TEST_F(SharedDirectoryTest, AFileBeingMadeIsOpenToNobodyItsFinalAccessKeepsOut) {
    constexpr int kRounds = 40;
    struct Case {
        const char* what;
        mode_t folder;
        bool (*make)(int round);
    };
    const Case cases[] = {
        {"her own index built again", 02770, [](int) { return area().createIndex("ANNA", "N", "NAME"); }},
        {"new indexes beside her own table, in a folder with the sticky bit", 03770,
         [](int round) { return area().createIndex("NEW" + std::to_string(round), "N", "NAME"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeDataDirectory(c.folder);
        // Kept to herself while her station has the table open, so that its close records the table
        // as it is (a change of its access after the close is another program's write).
        ASSERT_TRUE(as(kAnna, [] {
            return createTable("ANNA", {{"NAME", 'C', 10, 0}}) && open("ANNA") &&
                   area().createIndex("ANNA", "N", "NAME") && area().appendBlank() && area().commit() &&
                   ::chmod(area().fileName().c_str(), 0600) == 0 && close();
        }));
        ASSERT_EQ(::chmod((data_ + "/ANNA.ntx").c_str(), 0600), 0);
        file_racers::OpenerOfNewFiles member(data_, [] { return become(kBernd); });
        ASSERT_TRUE(member.started());
        EXPECT_TRUE(as(
            kAnna,
            [&] {
                if (!open("ANNA") || !area().addIndex("ANNA"))
                    return false;
                for (int round = 0; round < kRounds; ++round)
                    if (!c.make(round))
                        return false;
                return close();
            },
            002));
        EXPECT_EQ(member.stop(data_), "") << "the member opened these files of Anna's as they were made";
        std::filesystem::remove_all(data_);
    }
}

// Where members may give another's file a second name (fs.protected_hardlinks=0; played here by the
// superuser, whom no system keeps from it), a member lays Anna's private notes at the name of the
// table's log and takes that name away again, over and over, while Anna works: whatever moment her
// station opens the log at, her notes are never written.
TEST_F(SharedDirectoryTest, NotesLaidAtTheLogsNameOverAndOverAreNeverWritten) {
    constexpr int kRounds = 500;
    makeDataDirectory(02770);
    ASSERT_TRUE(as(kAnna, makeTableAndIndex));
    const std::string own = dir_ + "/anna";
    ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
    ASSERT_EQ(::chown(own.c_str(), kAnna.uid, kAnna.ownGroup), 0);
    const std::string notes = own + "/notes.txt";
    const std::string mine = "Annas Notizen\n";
    ASSERT_TRUE(as(kAnna, [&] {
        writeFile(notes, mine);
        return ::chmod(notes.c_str(), 0600) == 0;
    }));
    {
        file_racers::SecondNameFlipper member(notes, data_ + "/LIEF.dbf-log", [] { return true; });
        ASSERT_TRUE(member.started());
        EXPECT_TRUE(as(kAnna, [&] {
            ErrorLog errors;
            setErrorHandler(errors.handler());
            for (int round = 0; round < kRounds && readFile(notes) == mine; ++round) {
                // Most rounds are refused (the log's name leads to a file with two names); the rest
                // make and write a log.
                try {
                    open("LIEF") && area().goTop() && area().lockRecord() &&
                        area().fieldPut("NAME", Value("Runde" + std::to_string(round))) && area().commit();
                } catch (const Error&) {
                }
                closeAll();
            }
            return true;
        }));
    }
    EXPECT_EQ(readFile(notes), mine) << "Anna's notes were written through the log's name";
}

// In a folder with the sticky bit nobody may remove or replace another's file. A file a member laid
// at the name of the log of Anna's table, which her station may not open, or which is no log and
// which it may not replace, stops her writes: she is told who laid it and what to do, and nothing in
// it is obeyed. One she finds no log of the table in stops none of her reads, also where she opens
// the table to write, as the program does, and so does one she may not read while her table names no
// change since its log's last checkpoint (nothing a log could hold is missing); her close leaves it
// as it is.
TEST_F(SharedDirectoryTest, AFileAMemberLaidAtTheLogsNameInAStickyFolderIsToldNotObeyed) {
    struct Case {
        const char* what;
        mode_t mode;
        Work work;
        const char* told;  // what the refusal says she may not do, nullptr: the work is done
    };
    const Case cases[] = {
        {"a file she may not read, a change", 0600, Work::Change, "may not read it"},
        {"a file she may not read, opened to read", 0600, Work::Read, nullptr},
        {"a file she may not read, opened to write and read", 0600, Work::LookAt, nullptr},
        {"a file she may read but not write, a change", 0644, Work::Change, "may not write it"},
        {"a file she may read but not write, opened to read", 0644, Work::Read, nullptr},
        {"a file she may read but not write, opened to write and read", 0644, Work::LookAt, nullptr},
        {"a file she may write but not replace, a change", 0666, Work::Change, "may not replace it"},
        {"a file she may write but not replace, opened to write and read", 0666, Work::LookAt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeDataDirectory(03770);
        ASSERT_TRUE(as(kAnna, makeTableAndIndex));
        const std::string log = data_ + "/LIEF.dbf-log";
        ASSERT_TRUE(as(kBernd, [&] {
            writeFile(log, "[ATTACKER]");
            return ::chmod(log.c_str(), c.mode) == 0;
        }));
        Pipe said;
        as(kAnna, [&] {
            said.putLine(openAndChangeTheFirstRecord(c.work));
            return true;
        });
        said.closeWrite();
        std::string line = said.getLine().value_or("");
        if (!c.told) {
            EXPECT_EQ(line, "done");
        } else {
            EXPECT_NE(line.find("another user's file stands at the name of the table's log"), std::string::npos)
                << line;
            EXPECT_NE(line.find(std::string("user 61001 (uid 61001) ") + c.told + " (owner 61002, group 61000, mode " +
                                modeText(c.mode) + ")"),
                      std::string::npos)
                << line;
            EXPECT_NE(line.find("must remove it"), std::string::npos) << line;
        }
        EXPECT_EQ(readFile(data_ + "/LIEF.dbf").find("Anna2"), std::string::npos) << "the change was written";
        EXPECT_EQ(readFile(log), "[ATTACKER]");
        std::filesystem::remove_all(data_);
    }
}

// In the group's own folder (2770) a member lays a file at the name of the log of Anna's table, of his
// alone or one she may read: junk, an empty file, a copy of the log taken while she worked, or one of
// the log as her last close left the table. Her table holds every change any of them could hold:
// she reads it, and her station puts a log of its own in the file's place and saves, writing nothing
// into the member's file; her close takes her log away.
TEST_F(SharedDirectoryTest, AFileAMemberLaidAtTheLogsNameInTheGroupsFolderGivesWayToHerLog) {
    struct Case {
        const char* what;
        mode_t mode;
        bool copyWhileSheWorks;  // else at her last close
        const char* bytes;       // else a copy of her log
    };
    const Case cases[] = {
        {"junk she may read", 0644, false, "[ATTACKER]"},
        {"junk only he may read", 0600, false, "[ATTACKER]"},
        {"an empty file", 0644, false, ""},
        {"a copy of the log taken while she worked, she may read", 0644, true, nullptr},
        {"a copy of the log taken while she worked, only he may read", 0600, true, nullptr},
        {"a copy of the log as her last close left the table", 0644, false, nullptr},
    };
    for (Work work : {Work::Read, Work::LookAt, Work::Change})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (work == Work::Read     ? ", read"
                                                : work == Work::LookAt ? ", opened to write and read"
                                                                       : ", a change"));
            makeDataDirectory(02770);
            ASSERT_TRUE(as(kAnna, makeTableAndIndex));
            const std::string log = data_ + "/LIEF.dbf-log";
            if (c.bytes) {
                // Her close kept her log there; in the group's folder he may take it away.
                ASSERT_TRUE(as(kBernd, [&] {
                    ::unlink(log.c_str());
                    writeFile(log, c.bytes);
                    return ::chmod(log.c_str(), c.mode) == 0;
                }));
            } else {
                ASSERT_NO_FATAL_FAILURE(layCopyOfHerLog(c.mode, c.copyWhileSheWorks));
            }
            const std::string laid = readFile(log);
            int held = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(held, 0);
            Pipe said;
            as(kAnna, [&] {
                said.putLine(openAndChangeTheFirstRecord(work));
                return true;
            });
            said.closeWrite();
            EXPECT_EQ(said.getLine().value_or(""), "done");
            std::string kept(laid.size() + 1, '\0');
            kept.resize(size_t(std::max<ssize_t>(::pread(held, kept.data(), kept.size(), 0), 0)));
            ::close(held);
            EXPECT_TRUE(kept == laid) << "the member's file was written into";
            const std::string table = readFile(data_ + "/LIEF.dbf");
            EXPECT_EQ(table.find("Anna1"), std::string::npos) << "a unit of the copy was written again";
            if (work == Work::Change) {
                EXPECT_NE(table.find("Anna2"), std::string::npos) << "the change was not written";
                EXPECT_FALSE(logLeftAt(log)) << "her close left a log";
            }
            std::filesystem::remove_all(data_);
            if (HasFailure())
                return;
        }
}

// Bernd's station, killed after a change, leaves its log (made with the table's access); Bernd then
// takes the group's rights off it (0600), so that Anna's station may not read what her table may
// lack. Her open is refused, nothing written, and she is told who may remove the file: in the group's
// folder she may herself; in one with the sticky bit its owner, or whoever keeps the folder.
TEST_F(SharedDirectoryTest, ALogAMemberTookTheGroupsRightsOffSaysWhoMayRemoveIt) {
    for (mode_t folder : {mode_t(02770), mode_t(03770)}) {
        SCOPED_TRACE(folder == 02770 ? "the group's folder" : "a folder with the sticky bit");
        makeDataDirectory(folder);
        ASSERT_TRUE(as(kAnna, makeTableAndIndex));
        const std::string log = data_ + "/LIEF.dbf-log";
        // Not the log her close kept, which his station would write into: one his station makes.
        std::filesystem::remove(log);
        pid_t bernd = spawn([&] {
            if (!become(kBernd) || !open("LIEF") || !area().goTo(1) || !area().lockRecord() ||
                !area().fieldPut("NAME", Value("Bernd")) || !area().commit())
                return false;
            ::raise(SIGKILL);
            return false;
        });
        ASSERT_TRUE(WIFSIGNALED(waitForChild(bernd)));
        ASSERT_TRUE(as(kBernd, [&] { return ::chmod(log.c_str(), 0600) == 0; }));
        const std::string table = readFile(data_ + "/LIEF.dbf");
        Pipe said;
        as(kAnna, [&] {
            said.putLine(openAndChangeTheFirstRecord(Work::LookAt));
            return true;
        });
        said.closeWrite();
        std::string line = said.getLine().value_or("");
        EXPECT_NE(line.find("user 61001 (uid 61001) may not read it"), std::string::npos) << line;
        if (folder == 02770) {
            EXPECT_NE(line.find("user 61001 (uid 61001) may remove it"), std::string::npos) << line;
        } else {
            EXPECT_NE(line.find("Its owner, or whoever keeps the data directory, must remove it"), std::string::npos)
                << line;
        }
        EXPECT_TRUE(readFile(data_ + "/LIEF.dbf") == table) << "the table was written";
        std::filesystem::remove_all(data_);
        if (HasFailure())
            return;
    }
}

// A member who may read the log of Anna's table keeps a copy of it while she works, and once her
// close has taken the log away lays the copy at its name, in a folder with the sticky bit where she
// can neither remove nor replace it. Its units are of the table, but older than what the table holds
// now: nothing is to be written again from it, so it stops none of her reads; her change is refused
// as for any other file a member laid there, and nothing of the copy is written over her records.
TEST_F(SharedDirectoryTest, AMembersCopyOfAnEarlierLogInAStickyFolderStopsNoRead) {
    struct Case {
        const char* what;
        mode_t mode;
        Work work;
        const char* told;  // what the refusal says she may not do, nullptr: the work is done
    };
    const Case cases[] = {
        {"a copy she may read, opened to read", 0644, Work::Read, nullptr},
        {"a copy she may read, opened to write and read", 0644, Work::LookAt, nullptr},
        {"a copy she may read, a change", 0644, Work::Change, "may not write it"},
        {"a copy she may write, opened to write and read", 0666, Work::LookAt, nullptr},
        {"a copy she may write, a change", 0666, Work::Change, "may not replace it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeDataDirectory(03770);
        ASSERT_TRUE(as(kAnna, makeTableAndIndex));
        const std::string log = data_ + "/LIEF.dbf-log";
        ASSERT_NO_FATAL_FAILURE(layCopyOfHerLog(c.mode, true));
        const std::string laid = readFile(log);
        Pipe said;
        as(kAnna, [&] {
            said.putLine(openAndChangeTheFirstRecord(c.work));
            return true;
        });
        said.closeWrite();
        std::string line = said.getLine().value_or("");
        if (!c.told) {
            EXPECT_EQ(line, "done");
        } else {
            EXPECT_NE(line.find("another user's file stands at the name of the table's log"), std::string::npos)
                << line;
            EXPECT_NE(line.find(std::string("user 61001 (uid 61001) ") + c.told), std::string::npos) << line;
        }
        const std::string table = readFile(data_ + "/LIEF.dbf");
        EXPECT_EQ(table.find("Anna1"), std::string::npos) << "the copy's units were written again";
        EXPECT_EQ(table.find("Anna2"), std::string::npos) << "the change was written";
        EXPECT_TRUE(readFile(log) == laid) << "the member's copy was written into";
        std::filesystem::remove_all(data_);
    }
}

// What else a member may lay at the log's name in a folder with the sticky bit, which the other
// member may not remove: a link, a folder, a pipe. Each is refused, nothing is written, and the
// refusal says whose it is and that its owner must remove it.
TEST_F(SharedDirectoryTest, ALinkAFolderOrAPipeAMemberLaidAtTheLogsNameIsToldWithItsOwner) {
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> lay;
    };
    const Case cases[] = {
        {"a link to a file of hers", [](const std::string& log) {
             return ::symlink("LIEF.dbf", log.c_str()) == 0;
         }},
        {"a folder open to all", [](const std::string& log) {
             return ::mkdir(log.c_str(), 0777) == 0 && ::chmod(log.c_str(), 0777) == 0;
         }},
        {"a pipe open to all", [](const std::string& log) {
             return ::mkfifo(log.c_str(), 0666) == 0 && ::chmod(log.c_str(), 0666) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeDataDirectory(03770);
        ASSERT_TRUE(as(kAnna, makeTableAndIndex));
        const std::string log = data_ + "/LIEF.dbf-log";
        ASSERT_TRUE(as(kBernd, [&] { return c.lay(log); }));
        Pipe said;
        as(kAnna, [&] {
            said.putLine(openAndChangeTheFirstRecord(Work::Change));
            return true;
        });
        said.closeWrite();
        std::string line = said.getLine().value_or("");
        EXPECT_NE(line.find("owner 61002, group 61000"), std::string::npos) << line;
        EXPECT_NE(line.find("must remove it"), std::string::npos) << line;
        EXPECT_EQ(readFile(data_ + "/LIEF.dbf").find("Anna2"), std::string::npos) << "the change was written";
        std::filesystem::remove_all(data_);
    }
}

// A member of the group who may rewrite the table's log (it is the group's, as the table) makes it
// name a file of another member as the table's index: the other's next open, the first after a
// writer died in the middle of a unit, must not write into a file that not everyone who may write
// the log may write; it completes the rest and notes that index to be built again. An index the
// group may write is written again as before.
TEST_F(SharedDirectoryTest, ALogLaidByOneMemberWritesOnlyWhatThatMemberCouldWrite) {
    struct Case {
        const char* index;
        const char* named;  // the index the log's first record names
        bool barred;
    };
    const Case cases[] = {
        {"the group's index", "LIEFNAME.ntx", false},
        {"an index of the other member's alone", "BERND.ntx", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        makeDataDirectory(02775);
        ASSERT_TRUE(as(kAnna, makeTableAndIndex));
        // Bernd's own index of his own table, written by nobody but him.
        ASSERT_TRUE(as(kBernd, [] {
            return createTable("BERND", {{"NAME", 'C', 10, 0}}) && open("BERND") &&
                   area().createIndex("BERND", "N", "NAME") && close() &&
                   ::chmod((settings::defaultPath() + "/BERND.ntx").c_str(), 0644) == 0;
        }));
        // Anna dies at her unit's first write to an index: its record is in her log, the table's
        // incomplete mark set.
        as(kAnna, [] {
            if (!open("LIEF") || !area().addIndex("LIEFNAME"))
                return false;
            dieAtTheUnitsFirstIndexWrite();
            return area().appendBlank() && area().fieldPut("NAME", Value("Anna2")) && area().commit();
        });
        ASSERT_EQ(statOf("LIEF.dbf-log").st_uid, kAnna.uid);
        rewriteFirstRecord(data_ + "/LIEF.dbf-log",
                           [&](std::string& body) { renameFirstIndex(body, c.named); });
        std::string before = readFile(data_ + "/BERND.ntx");
        std::string table = readFile(data_ + "/LIEF.dbf");
        Pipe said;
        EXPECT_TRUE(as(kBernd, [&] {
            ErrorLog errors;
            setErrorHandler(errors.handler());
            bool opened = open("LIEF");
            said.putLine(errors.errors.empty() ? "opened"
                                               : std::to_string(errors.errors[0].genCode) + " " +
                                                     std::to_string(errors.errors[0].osCode) + " " +
                                                     errors.errors[0].description);
            return opened;
        }));
        said.closeWrite();
        std::string line = said.getLine().value_or("");
        EXPECT_EQ(readFile(data_ + "/BERND.ntx"), before) << "the other member's file was written";
        EXPECT_EQ(line, "opened");
        EXPECT_NE(readFile(data_ + "/LIEF.dbf"), table) << "the unit was not completed in the table";
        EXPECT_EQ(notedToBuildAgain("LIEF.dbf", "BERND.ntx"), c.barred)
            << "whether the other member's index is noted to be built again";
        std::filesystem::remove_all(data_);
    }
}

// A member of the group who can damage an index chooses the moment the next start rebuilds it, and
// can lay links beside it in the shared folder beforehand.
TEST_F(DbTest, AnIndexBuildFollowsNoLinkLaidForItsTemporaryFile) {
    const std::string privateFile = path("private.txt");
    writeFile(privateFile, "mine alone");
    ASSERT_TRUE(createTable("LIEF", {{"NAME", 'C', 10, 0}}));
    ASSERT_TRUE(open("LIEF"));
    ASSERT_TRUE(area().appendBlank());
    ASSERT_TRUE(area().createIndex("LIEFNAME", "N", "NAME"));
    const std::string index = area().orderFile(1);
    struct Case {
        const char* link;
        bool atTheChosenName;  // laid at the name the engine picks, just before it makes the file
    };
    const Case cases[] = {
        {"at the name of this process's id", false},
        {"at the very name chosen, as it is chosen", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        std::string laid = index + ".tmp" + std::to_string(::getpid());
        if (c.atTheChosenName) {
            setFaultInjector([&, laidYet = false](const char* op, const std::string& file) mutable {
                if (!laidYet && std::string(op) == "create" && file.rfind(index + ".tmp", 0) == 0) {
                    laidYet = true;
                    laid = file;
                    EXPECT_EQ(::symlink(privateFile.c_str(), laid.c_str()), 0);
                }
                return true;
            });
        } else {
            ASSERT_EQ(::symlink(privateFile.c_str(), laid.c_str()), 0);
        }
        EXPECT_TRUE(area().createIndex("LIEFNAME", "N", "NAME"));
        setFaultInjector({});
        EXPECT_EQ(readFile(privateFile), "mine alone");
        struct stat st {};
        ASSERT_EQ(::lstat(index.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << "the index is no longer a file of its own";
        EXPECT_EQ(area().checkOrders(), "");
        ::unlink(laid.c_str());
    }
    // Nothing the builds made is left beside the index.
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

// A link or a second name laid at an index's name leads to a user's file: neither the build that
// replaces the index (the program's start rebuilds a damaged one) nor a unit undone after a failed
// write opens it by that name.
TEST_F(DbTest, AnIndexIsNeverWrittenThroughALinkOrASecondNameLaidAtItsName) {
    const std::string privateFile = path("private.txt");
    const std::string mine(2048, 'm');
    struct Case {
        const char* what;
        std::function<void(const std::string& index)> lay;
        bool byRollBack;  // laid while a unit writes, whose failure is undone
    };
    auto link = [&](const std::string& index) {
        std::filesystem::remove(index);
        std::filesystem::create_symlink(privateFile, index);
    };
    auto secondName = [&](const std::string& index) {
        std::filesystem::remove(privateFile);
        std::filesystem::create_hard_link(index, privateFile);
    };
    const Case cases[] = {
        {"a link, before a build", link, false},
        {"a second name, before a build", secondName, false},
        {"a link renamed over the index while a unit writes it",
         [&](const std::string& index) {
             std::filesystem::create_symlink(privateFile, index + ".laid");
             std::filesystem::rename(index + ".laid", index);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(privateFile, mine);
        ASSERT_TRUE(createTable("LIEF", {{"NAME", 'C', 10, 0}}));
        ASSERT_TRUE(open("LIEF"));
        ASSERT_TRUE(area().appendBlank());
        ASSERT_TRUE(area().createIndex("LIEFNAME", "N", "NAME"));
        const std::string index = area().orderFile(1);
        std::string expected = mine;
        if (c.byRollBack) {
            setFaultInjector([&, laid = false](const char* operation, const std::string& file) mutable {
                if (laid || std::string(operation) != "write" || file != index)
                    return true;
                laid = true;
                c.lay(index);
                return false;
            });
            ErrorLog errors;
            setErrorHandler(errors.handler());
            EXPECT_FALSE(area().appendBlank() && area().fieldPut("NAME", Value("Zweiter")) &&
                         area().commit());
            setErrorHandler({});
            setFaultInjector({});
        } else {
            c.lay(index);
            expected = readFile(privateFile);
            EXPECT_TRUE(area().createIndex("LIEFNAME", "N", "NAME"));
            struct stat st {};
            ASSERT_EQ(::lstat(index.c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode) && st.st_nlink == 1) << "the index is no file of its own";
            EXPECT_EQ(area().checkOrders(), "");
        }
        EXPECT_EQ(readFile(privateFile), expected) << "the user's file was written";
        closeAll();
        std::filesystem::remove(privateFile);
        std::filesystem::remove(index);
    }
}

}  // namespace
}  // namespace host::db::test
