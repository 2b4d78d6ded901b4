// A table's own access (its owner, group, mode and access list) is the whole truth about who may
// read and write what the stations make for it (its log, an index built again, a note of indexes to
// build again), and about whose changes one station's log may make another station write: whatever
// another member laid at those names, whoever the list names to read only, however the list changed
// while a station worked. Users no user database names: Anna and Bernd of the directory's group, a
// colleague in that group and in a group of a project, and one outside.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

#include "platform/db/stale_indexes.h"
#include "tests/platform/access_lists.h"
#include "tests/platform/db/group_users.h"
#include "tests/platform/db/machines.h"
#include "tests/platform/db/process_test_support.h"

namespace host::db::test {
namespace {

constexpr gid_t kProject = 61010;
constexpr User kColleague{61005, 61005, true, kProject};

// Makes the table name with its index (named as the table) and a record "Anna".
bool makeTable(const std::string& name) {
    return createTable(name, {{"NAME", 'C', 10, 0}}) && open(name) && area().createIndex(name, "N", "NAME") &&
           area().appendBlank() && area().fieldPut("NAME", Value("Anna")) && area().commit() && close();
}

// Opens the table with its index.
bool openIndexed(const std::string& name, bool readOnly = false) {
    return open(name, OpenOptions().setReadOnly(readOnly)) && area().addIndex(name);
}

// Changes record 1's name (its key) and commits.
bool renameFirst(const char* name) {
    return area().goTo(1) && area().lockRecord(1) && area().fieldPut("NAME", Value(name)) && area().commit();
}

// Whether the open table's index finds a record named each of names, and agrees with the table.
bool findsAll(std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (!area().seek(Value(name)))
            return false;
    return area().checkOrders().empty();
}

class TableReachTest : public GroupUsersTest {
protected:
    std::string path(const std::string& name) const { return data_ + "/" + name; }

    // Whether user may open the file at name to read.
    bool mayRead(const User& user, const std::string& name) const {
        const std::string file = path(name);
        return as(user, [&] {
            int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            ::close(fd);
            return fd >= 0;
        });
    }

    // Lays a file of user's with these bytes and mode at name, as a member may in a folder of the
    // group without the sticky bit: made under another name and renamed over it.
    void lay(const User& user, const std::string& name, const std::string& bytes, mode_t mode) {
        const std::string laid = path("gelegt");
        const std::string at = path(name);
        ASSERT_TRUE(as(user, [&] {
            writeFile(laid, bytes);
            return ::chmod(laid.c_str(), mode) == 0 && ::rename(laid.c_str(), at.c_str()) == 0;
        }));
    }
};

// Anna's table names Bernd as one who may read it (an auditor), and nothing more. Whatever ends her
// station, and whoever else works with the table, the log the stations share has the table's list,
// and Bernd, who may write neither, is no writer of it: the owner's next open completes every told
// change, and Bernd reads.
TEST_F(TableReachTest, AReaderTheTablesListNamesStopsNoStation) {
    struct Case {
        const char* what;
        std::function<void(TableReachTest&)> work;  // leaves record 1 named "Anna1"
    };
    const Case cases[] = {
        {"her station killed after its commit was told",
         [](TableReachTest&) {
             Pipe said;
             pid_t anna = spawn([&] {
                 if (!become(kAnna) || !openIndexed("LIEF"))
                     return false;
                 said.putLine(renameFirst("Anna1") ? "told" : "failed");
                 ::raise(SIGKILL);
                 return false;
             });
             exitStatus(anna);
             said.closeWrite();
             EXPECT_EQ(said.getLine().value_or(""), "told");
         }},
        {"her station killed after its commit was told, the machine losing its writes in place",
         [this](TableReachTest&) {
             const std::string table = readFile(path("LIEF.dbf"));
             const std::string index = readFile(path("LIEF.ntx"));
             Pipe said;
             pid_t anna = spawn([&] {
                 if (!become(kAnna))
                     return false;
                 // A machine loses what its kernel held only with a restart: her station ran in the
                 // run before it. Within one run the files put back would be another program's copy,
                 // under which her finished unit stays as it was put back.
                 runOn(thisMachineBeforeARestart());
                 if (!openIndexed("LIEF"))
                     return false;
                 said.putLine(renameFirst("Anna1") ? "told" : "failed");
                 ::raise(SIGKILL);
                 return false;
             });
             exitStatus(anna);
             said.closeWrite();
             EXPECT_EQ(said.getLine().value_or(""), "told");
             // What the disk held before her station wrote in place.
             writeFile(path("LIEF.dbf"), table);
             writeFile(path("LIEF.ntx"), index);
         }},
        {"her station killed in the commit's writes",
         [](TableReachTest&) {
             exitStatus(spawn([&] {
                 if (become(kAnna) && openIndexed("LIEF"))
                     dieInAChange("Anna1");
                 return false;
             }));
         }},
        {"her change while a colleague's station appends, the colleague's log",
         [](TableReachTest&) {
             Pipe appended, leave, said;
             pid_t colleague = spawn([&] {
                 if (!become(kColleague))
                     return false;
                 std::string result = outcome([] {
                     return openIndexed("LIEF") && area().appendBlank() && area().fieldPut("NAME", Value("Carla")) &&
                            area().commit();
                 });
                 appended.putLine(result);
                 leave.get();
                 said.putLine(outcome([] { return close(); }));
                 return true;
             });
             EXPECT_EQ(appended.getLine().value_or(""), "done");
             Pipe changed, finish;
             pid_t anna = spawn([&] {
                 if (!become(kAnna))
                     return false;
                 changed.putLine(outcome([] { return openIndexed("LIEF") && renameFirst("Anna1"); }));
                 finish.get();
                 said.putLine(outcome([] { return close(); }));
                 return true;
             });
             EXPECT_EQ(changed.getLine().value_or(""), "done");
             leave.put('c');
             EXPECT_EQ(said.getLine().value_or(""), "done") << "the colleague's close";
             finish.put('c');
             EXPECT_EQ(said.getLine().value_or(""), "done") << "her close, the last";
             exitStatus(colleague);
             exitStatus(anna);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeDataDirectory(02770);
        ASSERT_TRUE(as(kAnna, [] { return makeTable("LIEF"); }));
        for (const char* file : {"LIEF.dbf", "LIEF.ntx"})
            access_lists::setAccessList(path(file), "u::rw-,u:61002:r--,g::rw-,m::rw-,o::---");
        c.work(*this);
        EXPECT_EQ(outcomeAs(kAnna, [] { return openIndexed("LIEF") && findsAll({"Anna1"}) && close(); }), "done");
        EXPECT_FALSE(logLeftAt(path("LIEF.dbf-log")));
        EXPECT_EQ(outcomeAs(kBernd, [] { return openIndexed("LIEF", true) && findsAll({"Anna1"}) && close(); }),
                  "done");
        EXPECT_EQ(outcomeAs(kColleague, [] { return openIndexed("LIEF") && renameFirst("Anna2") && close(); }), "done");
        std::filesystem::remove_all(data_);
    }
}

// In the group's folder any member may rename files. Bernd lays a file of his own at the name of the
// index of Anna's private table (or of its note of indexes to build again), and her station builds
// the index again (the program does so by itself with an index it finds damaged) or notes it: what
// it makes has her table's access, never the laid file's, so neither Bernd nor anyone else may read
// her keys.
TEST_F(TableReachTest, WhatAStationMakesForAPrivateTableIsHersWhateverAMemberLaidAtItsName) {
    struct Case {
        const char* what;
        const char* name;  // where Bernd lays his file
        mode_t mode;
        std::string bytes;
        std::function<bool()> make;
    };
    auto rebuild = [] { return open("GEHEIM") && area().createIndex("GEHEIM", "N", "NAME") && close(); };
    auto damagedThenRebuilt = [rebuild] {
        ErrorLog errors;
        setErrorHandler(errors.handler());
        bool added = open("GEHEIM") && area().addIndex("GEHEIM");
        closeAll();
        setErrorHandler({});
        return !added && !errors.errors.empty() && rebuild();
    };
    auto note = [this] {
        StaleIndexes::add(path("GEHEIM.dbf"), {path("GEHEIM.ntx")});
        return true;
    };
    const Case cases[] = {
        {"his file only he may read at the index's name", "GEHEIM.ntx", 0600, "Bernds", rebuild},
        {"his file everyone may read at the index's name", "GEHEIM.ntx", 0644, "Bernds", rebuild},
        {"his file of zeros everyone may write at the index's name, found damaged", "GEHEIM.ntx", 0666,
         std::string(1024, '\0'), damagedThenRebuilt},
        {"his file everyone may read at the note's name", "GEHEIM.dbf-stale", 0644, "Bernds", note},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeDataDirectory(02770);
        ASSERT_TRUE(as(kAnna, [this] {
            return makeTable("GEHEIM") && open("GEHEIM") && renameFirst("SECRET-P1") && close() &&
                   ::chmod(path("GEHEIM.dbf").c_str(), 0600) == 0 && ::chmod(path("GEHEIM.ntx").c_str(), 0600) == 0;
        }));
        lay(kBernd, c.name, c.bytes, c.mode);
        EXPECT_EQ(outcomeAs(kAnna, c.make), "done");
        struct stat st = statOf(c.name);
        EXPECT_EQ(st.st_uid, kAnna.uid);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(access_lists::accessListOf(path(c.name)), "user::rw-\ngroup::---\nother::---\n\n");
        EXPECT_FALSE(mayRead(kBernd, c.name));
        EXPECT_FALSE(mayRead(kColleague, c.name));
        std::filesystem::remove_all(data_);
    }
}

// The same for the colleague's table of the project's group, which names Bernd: Bernd lays a file
// of his own at its index's name, and the colleague builds the index again. It has the table's
// list, the project's group and Bernd's entry in it, as before, and both work with it.
TEST_F(TableReachTest, AnIndexTheColleagueBuildsAgainOverAMembersFileHasTheTablesList) {
    makeDataDirectory(02770);
    ASSERT_TRUE(as(kColleague, [] { return makeTable("PROJ"); }));
    for (const char* file : {"PROJ.dbf", "PROJ.ntx"}) {
        ASSERT_EQ(::chown(path(file).c_str(), kColleague.uid, kProject), 0);
        access_lists::setAccessList(path(file), "u::rw-,u:61002:rw-,g::rw-,m::rw-,o::---");
    }
    const std::string list = access_lists::accessListOf(path("PROJ.dbf"));
    lay(kBernd, "PROJ.ntx", "Bernds", 0600);
    EXPECT_EQ(outcomeAs(kColleague, [] { return open("PROJ") && area().createIndex("PROJ", "N", "NAME") && close(); }),
              "done");
    EXPECT_EQ(statOf("PROJ.ntx").st_uid, kColleague.uid);
    EXPECT_EQ(statOf("PROJ.ntx").st_gid, kProject);
    EXPECT_EQ(access_lists::accessListOf(path("PROJ.ntx")), list);
    EXPECT_FALSE(mayRead(kAnna, "PROJ.ntx"));
    EXPECT_EQ(outcomeAs(kBernd, [] { return openIndexed("PROJ") && renameFirst("Bernd") && close(); }), "done");
    EXPECT_EQ(outcomeAs(kColleague, [] { return openIndexed("PROJ") && findsAll({"Bernd"}) && close(); }), "done");
}

// In a folder others may read (2775), the colleague's table of the project's group names Bernd to
// write it and lets everyone else read it, Anna of the directory's group among them. Bernd may not
// give the project's group what his station makes for the table: the directory's group it has then
// gets what the table gives everyone else, so that Anna, who matches that group first, reads it as
// she reads the table, and writes it no more than the table. What the colleague's own station makes
// has the project's group and the table's list, and Anna reads it as everyone else.
TEST_F(TableReachTest, WhatAMemberMakesForATableOthersMayReadLetsTheOtherMembersReadIt) {
    struct Case {
        const char* what;
        User maker;
        gid_t group;       // of what the maker's station makes
        std::string list;  // of what it makes
    };
    const std::string tableList = "user::rw-\nuser:61002:rw-\ngroup::rw-\nmask::rw-\nother::r--\n\n";
    const Case cases[] = {
        {"made by Bernd's station", kBernd, kBuyers,
         "user::rw-\ngroup::r--\ngroup:61010:rw-\nmask::rw-\nother::r--\n\n"},
        {"made by the colleague's station", kColleague, kProject, tableList},
    };
    auto readByAnna = [] { return openIndexed("PROJ", true) && findsAll({"Anna"}) && close(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeDataDirectory(02775);
        ASSERT_TRUE(as(kColleague, [] { return makeTable("PROJ"); }));
        for (const char* file : {"PROJ.dbf", "PROJ.ntx"}) {
            ASSERT_EQ(::chown(path(file).c_str(), kColleague.uid, kProject), 0);
            access_lists::setAccessList(path(file), "u::rw-,u:61002:rw-,g::rw-,m::rw-,o::r--");
        }
        ASSERT_EQ(access_lists::accessListOf(path("PROJ.dbf")), tableList);

        // The index built again.
        EXPECT_EQ(outcomeAs(c.maker, [] { return open("PROJ") && area().createIndex("PROJ", "N", "NAME") && close(); }),
                  "done");
        EXPECT_EQ(statOf("PROJ.ntx").st_gid, c.group);
        EXPECT_EQ(access_lists::accessListOf(path("PROJ.ntx")), c.list);
        EXPECT_EQ(outcomeAs(kAnna, readByAnna), "done");
        const std::string index = path("PROJ.ntx");
        EXPECT_FALSE(as(kAnna, [&] { return ::open(index.c_str(), O_WRONLY | O_CLOEXEC) >= 0; }));

        // The log of the maker's station, killed after its commit was told.
        Pipe said;
        pid_t maker = spawn([&] {
            if (!become(c.maker) || !openIndexed("PROJ"))
                return false;
            said.putLine(renameFirst("Bernd") ? "told" : "failed");
            ::raise(SIGKILL);
            return false;
        });
        exitStatus(maker);
        said.closeWrite();
        ASSERT_EQ(said.getLine().value_or(""), "told");
        EXPECT_EQ(statOf("PROJ.dbf-log").st_gid, c.group);
        EXPECT_EQ(access_lists::accessListOf(path("PROJ.dbf-log")), c.list);
        EXPECT_TRUE(mayRead(kAnna, "PROJ.dbf-log"));
        // She may not complete the killed station's change, and is told to open the table where it
        // may be written.
        const std::string told = outcomeAs(kAnna, readByAnna);
        EXPECT_NE(told.find("a station ended without closing the table"), std::string::npos) << told;
        EXPECT_EQ(outcomeAs(kColleague, [] { return openIndexed("PROJ") && findsAll({"Bernd"}) && close(); }), "done");
        EXPECT_EQ(outcomeAs(kAnna, [] { return openIndexed("PROJ", true) && findsAll({"Bernd"}) && close(); }), "done");
        std::filesystem::remove_all(data_);
    }
}

// The colleague takes Bernd off the list of the project's table while Bernd's station has it open
// and has written its log. Whatever that station does next (commits again and closes, or is killed
// after a told commit), the colleague, who may write the table, opens it and finds Bernd's told
// changes: the table and its index hold them (his station wrote them on this machine, in its run, so
// nothing of them is written again, and nothing is to be built again).
TEST_F(TableReachTest, TakingAMemberOffTheListLeavesTheTableToItsOwner) {
    struct Case {
        const char* what;
        bool killed;  // after the second commit was told; else it closes
    };
    for (const Case& c : {Case{"his station commits again and closes", false},
                          Case{"his station is killed after a told commit", true}}) {
        SCOPED_TRACE(c.what);
        makeDataDirectory(02770);
        ASSERT_TRUE(as(kColleague, [] { return makeTable("PROJ"); }));
        for (const char* file : {"PROJ.dbf", "PROJ.ntx"}) {
            ASSERT_EQ(::chown(path(file).c_str(), kColleague.uid, kProject), 0);
            access_lists::setAccessList(path(file), "u::rw-,u:61002:rw-,g::rw-,m::rw-,o::---");
        }
        Pipe changed, goOn, said;
        pid_t bernd = spawn([&] {
            if (!become(kBernd))
                return false;
            changed.putLine(outcome([] { return openIndexed("PROJ") && renameFirst("Bernd1"); }));
            goOn.get();
            std::string second = outcome([] {
                return area().appendBlank() && area().fieldPut("NAME", Value("Bernd2")) && area().commit();
            });
            if (c.killed) {
                said.putLine(second == "done" ? "told" : second);
                ::raise(SIGKILL);
            }
            said.putLine(second == "done" ? outcome([] { return close(); }) : second);
            return true;
        });
        ASSERT_EQ(changed.getLine().value_or(""), "done");
        ASSERT_TRUE(logLeftAt(path("PROJ.dbf-log")));
        for (const char* file : {"PROJ.dbf", "PROJ.ntx"})
            access_lists::setAccessList(path(file), "u::rw-,g::rw-,o::---");
        goOn.put('c');
        EXPECT_EQ(said.getLine().value_or(""), c.killed ? "told" : "done");
        exitStatus(bernd);
        EXPECT_EQ(outcomeAs(kColleague, [] { return open("PROJ") && close(); }), "done");
        EXPECT_FALSE(logLeftAt(path("PROJ.dbf-log")));
        EXPECT_FALSE(notedToBuildAgain("PROJ.dbf", "PROJ.ntx"));
        EXPECT_EQ(outcomeAs(kColleague,
                            [] { return openIndexed("PROJ") && findsAll({"Bernd1", "Bernd2"}) && renameFirst("Carla") && close(); }),
                  "done");
        std::filesystem::remove_all(data_);
    }
}

// As above, but the machine lost the writes in place of Bernd's killed station: the table lacks
// changes only Bernd's log holds, which he may still write and no longer the table. The colleague's
// open writes nothing of it and says who may not write the table and the two ways on; given the
// right again, the next open completes Bernd's changes.
TEST_F(TableReachTest, ChangesOfAMemberTakenOffTheListThatTheTableLacksAreToldAndCompletedOnceLetIn) {
    makeDataDirectory(02770);
    ASSERT_TRUE(as(kColleague, [] { return makeTable("PROJ"); }));
    const char* const kList = "u::rw-,u:61002:rw-,g::rw-,m::rw-,o::---";
    for (const char* file : {"PROJ.dbf", "PROJ.ntx"}) {
        ASSERT_EQ(::chown(path(file).c_str(), kColleague.uid, kProject), 0);
        access_lists::setAccessList(path(file), kList);
    }
    const std::string table = readFile(path("PROJ.dbf"));
    const std::string index = readFile(path("PROJ.ntx"));
    Pipe changed, goOn, said;
    pid_t bernd = spawn([&] {
        if (!become(kBernd))
            return false;
        // A machine loses what its kernel held only with a restart: his station ran in the run
        // before it. Within one run the table put back would be another program's copy.
        runOn(thisMachineBeforeARestart());
        changed.putLine(outcome([] { return openIndexed("PROJ") && renameFirst("Bernd1"); }));
        goOn.get();
        said.putLine(outcome([] {
            return area().appendBlank() && area().fieldPut("NAME", Value("Bernd2")) && area().commit();
        }));
        ::raise(SIGKILL);
        return false;
    });
    ASSERT_EQ(changed.getLine().value_or(""), "done");
    for (const char* file : {"PROJ.dbf", "PROJ.ntx"})
        access_lists::setAccessList(path(file), "u::rw-,g::rw-,o::---");
    goOn.put('c');
    ASSERT_EQ(said.getLine().value_or(""), "done");
    exitStatus(bernd);
    // What the disk held before his station wrote in place.
    writeFile(path("PROJ.dbf"), table);
    writeFile(path("PROJ.ntx"), index);

    const std::string told = outcomeAs(kColleague, [] { return openIndexed("PROJ"); });
    EXPECT_EQ(told.rfind("32 " + std::to_string(EPERM) + " ", 0), 0u) << told;
    EXPECT_NE(told.find("user 61002, the log's owner, may not"), std::string::npos) << told;
    EXPECT_NE(told.find("may let them write this file again, and the next open completes the log's changes; or "
                        "remove the log"),
              std::string::npos)
        << told;
    EXPECT_TRUE(readFile(path("PROJ.dbf")) == table) << "the table was written";
    EXPECT_TRUE(logLeftAt(path("PROJ.dbf-log")));

    for (const char* file : {"PROJ.dbf", "PROJ.ntx"})
        access_lists::setAccessList(path(file), kList);
    EXPECT_EQ(outcomeAs(kColleague, [] { return openIndexed("PROJ") && findsAll({"Bernd1", "Bernd2"}) && close(); }),
              "done");
    EXPECT_FALSE(logLeftAt(path("PROJ.dbf-log")));
}

}  // namespace
}  // namespace host::db::test
