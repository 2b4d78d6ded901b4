// The note of indexes to build again beside a table, as the stations of a shared folder meet it: one
// station notes an index, another reaches the folder by another path (another machine's mount, a
// folder moved) and must find the note all the same; a path in a note leads into a mount that never
// answers, and must hold up no station; another member lays a file of their own at the note's name,
// which must stop no index for good, and a member's note another member builds the index again
// after, which that build must clear even where only the note's maker may replace it.

#include <fcntl.h>
#include <cerrno>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/settings.h"
#include "platform/db/stale_indexes.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/group_users.h"
#include "tests/platform/db/hostile_log.h"
#include "tests/platform/db/process_test_support.h"

namespace host::db::test {
namespace {

namespace fs = std::filesystem;

// What an engine call did: "done", or the code, OS code and description of its first error.
std::string outcome(const std::function<bool()>& call) {
    ErrorLog log;
    setErrorHandler(log.handler());
    bool done = false;
    try {
        done = call();
    } catch (const Error& e) {
        log.errors.push_back(e);
    }
    setErrorHandler({});
    if (!log.errors.empty())
        return std::to_string(log.errors[0].genCode) + " " + std::to_string(log.errors[0].osCode) + " " +
               log.errors[0].description;
    return done ? "done" : "failed without an error";
}

// LIEF with the indexes LIEFNAME (NAME) and LIEFORT (ORT) in the default path, and a record.
// With mode: the table's permission bits, given while the station still has it open, so that its
// close records the table as it is (a change after the close is another program's write).
bool makeTable(mode_t mode = 0) {
    return createTable("LIEF", {{"NAME", 'C', 10, 0}, {"ORT", 'C', 10, 0}}) && open("LIEF") &&
           area().createIndex("LIEFORT", "O", "ORT") && area().createIndex("LIEFNAME", "N", "NAME") &&
           area().appendBlank() && area().fieldPut("NAME", Value("Anna")) && area().commit() &&
           (mode == 0 || ::chmod(area().fileName().c_str(), mode) == 0) && close();
}

bool addIndex(const char* index) {
    bool ok = open("LIEF") && area().addIndex(index);
    closeAll();
    return ok;
}

bool buildNamesAgain() {
    bool ok = open("LIEF") && area().createIndex("LIEFNAME", "N", "NAME");
    closeAll();
    return ok;
}

const std::string kRefused = "32 " + std::to_string(ESTALE) + " index does not hold changes";
const std::string kNameNoted = std::string("LIEFNAME.ntx") + '\0';

// Waits for the child to end, at most the bound; answers whether it ended.
bool endsWithin(pid_t child, int milliseconds) {
    int ended = int(::syscall(SYS_pidfd_open, child, 0));
    if (ended < 0)
        return false;
    struct pollfd p {
        ended, POLLIN, 0
    };
    int n;
    while ((n = ::poll(&p, 1, milliseconds)) < 0 && errno == EINTR) {
    }
    ::close(ended);
    return n == 1;
}

// A mount namespace of this child process's own, where its mounts stay.
bool ownMounts() {
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

class StaleNoteTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting needs root";
    }
    // The lines a child said, up to its end.
    static std::vector<std::string> linesOf(Pipe& said) {
        std::vector<std::string> lines;
        while (auto line = said.getLine())
            lines.push_back(*line);
        return lines;
    }
};

// One station notes the index by the path it reaches the folder by; another reaches the same folder
// by a bind mount, where the first path leads nowhere (another machine's mount point, the folder
// moved): it finds the note, refuses the index, and its build of the index clears the note for both.
TEST_F(StaleNoteTest, TheNoteIsFoundByAnotherPathToTheFolder) {
    const std::string first = dir_ + "/first";
    const std::string second = dir_ + "/second";
    fs::create_directories(first + "/daten");
    fs::create_directories(second);
    settings::setDefaultPath(first + "/daten");
    ASSERT_TRUE(makeTable());
    StaleIndexes::add(first + "/daten/LIEF.dbf", {first + "/daten/LIEFNAME.ntx"});
    Pipe said;
    pid_t station = spawn([&] {
        said.closeRead();
        if (!ownMounts() || ::mount(first.c_str(), second.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount("tmpfs", first.c_str(), "tmpfs", 0, nullptr) != 0) {
            said.putLine("no mounts of its own");
            return false;
        }
        settings::setDefaultPath(second + "/daten");
        said.putLine("add: " + outcome([] { return addIndex("LIEFNAME"); }));
        said.putLine("other index: " + outcome([] { return addIndex("LIEFORT"); }));
        said.putLine("build: " + outcome([] { return buildNamesAgain(); }));
        said.putLine("add again: " + outcome([] { return addIndex("LIEFNAME"); }));
        return true;
    });
    said.closeWrite();
    std::vector<std::string> lines = linesOf(said);
    EXPECT_EQ(exitStatus(station), 0);
    ASSERT_EQ(lines.size(), 4u) << (lines.empty() ? "" : lines[0]);
    EXPECT_TRUE(lines[0].starts_with("add: " + kRefused)) << lines[0];
    EXPECT_EQ(lines[1], "other index: done");
    EXPECT_EQ(lines[2], "build: done");
    EXPECT_EQ(lines[3], "add again: done");
    EXPECT_FALSE(fs::exists(first + "/daten/LIEF.dbf-stale"));
    EXPECT_EQ(outcome([] { return addIndex("LIEFNAME"); }), "done") << "by the first path";
}

// A path in a note (an earlier build's, or one a member wrote) or in a log (a member may rewrite one)
// leads into a file system in user space whose program has stopped: any look at a name there waits
// until it answers. No station's open, add or build looks there: the index of that path is not this
// folder's, and it is noted by that path alone. Where the log's unit named that path in place of
// this folder's index, this folder's lacks the unit's key: it does not hold the table's last state,
// and is refused for that until it is built.
TEST_F(StaleNoteTest, APathIntoAMountThatNeverAnswersHoldsUpNoStation) {
    const std::string stopped = dir_ + "/stopped";
    struct Case {
        const char* what;
        std::function<void()> lay;
        std::vector<std::string> expected;  // how each line begins
        std::vector<std::string> noted;     // afterwards
    };
    const Case cases[] = {
        {"a note",
         [&] {
             writeFile(path("LIEF.dbf-stale"),
                       stopped + "/LIEFNAME.ntx" + '\0' + stopped + "/sub/X.ntx" + '\0');
         },
         {"open: done", "add: done", "build: done"},
         {stopped + "/LIEFNAME.ntx", stopped + "/sub/X.ntx"}},
        {"a log",
         [&] {
             waitForChild(spawn([] {
                 if (open("LIEF") && area().addIndex("LIEFNAME"))
                     dieInAChange("Bernd");
                 return false;
             }));
             rewriteFirstRecord(path("LIEF.dbf-log"), [&](std::string& body) {
                 renameFirstIndex(body, stopped + "/LIEFNAME.ntx");
             });
         },
         {"open: done", "add: 32 " + std::to_string(ESTALE) + " index does not hold its table's last state",
          "build: done"},
         {stopped + "/LIEFNAME.ntx"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_);
        fs::create_directories(stopped);
        ASSERT_TRUE(makeTable());
        c.lay();
        Pipe said;
        pid_t mounter = spawn([&] {
            said.closeRead();
            int device = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
            std::string options = "fd=" + std::to_string(device) + ",rootmode=40000,user_id=0,group_id=0";
            if (device < 0 || !ownMounts() ||
                ::mount("stopped", stopped.c_str(), "fuse", 0, options.c_str()) != 0) {
                said.putLine("no mount that never answers");
                return false;
            }
            // The program behind the mount never reads its device: every look into it waits.
            pid_t station = spawn([&] {
                ::close(device);
                said.putLine("open: " + outcome([] { return open("LIEF"); }));
                closeAll();
                // The index of that path is noted by it: this folder's of the same name is not refused.
                said.putLine("add: " + outcome([] { return addIndex("LIEFNAME"); }));
                said.putLine("build: " + outcome([] { return buildNamesAgain(); }));
                return true;
            });
            // A minute: far past any open, add and build, also on a busy machine. Closing the device
            // ends the mount's waits.
            bool ended = endsWithin(station, 60'000);
            ::close(device);
            if (!ended)
                said.putLine("held up");
            waitForChild(station);
            return true;
        });
        said.closeWrite();
        std::vector<std::string> lines = linesOf(said);
        EXPECT_EQ(exitStatus(mounter), 0);
        ASSERT_EQ(lines.size(), 3u) << (lines.empty() ? "" : lines[0]);
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].starts_with(c.expected[i])) << lines[i];
        EXPECT_EQ(StaleIndexes::read(path("LIEF.dbf")), c.noted);
        if (HasFailure())
            return;
    }
}

// A note of an earlier build names the indexes of the table's folder by their absolute paths: by the
// same path to the folder, it is honoured, and the build of the index forgets it.
TEST_F(StaleNoteTest, ANoteOfAnEarlierBuildIsHonouredByItsPath) {
    ASSERT_TRUE(makeTable());
    writeFile(path("LIEF.dbf-stale"), path("LIEFNAME.ntx") + '\0');
    EXPECT_TRUE(outcome([] { return addIndex("LIEFNAME"); }).starts_with(kRefused));
    EXPECT_EQ(outcome([] { return buildNamesAgain(); }), "done");
    EXPECT_EQ(outcome([] { return addIndex("LIEFNAME"); }), "done");
    EXPECT_FALSE(fs::exists(path("LIEF.dbf-stale")));
}

using StaleNoteFoldersTest = DbTest;

// The table's own LIEFNAME is noted; an index of that file name in another folder, for the same
// table, is another file: it is added and built like any index, and its build leaves the note of
// the table's own, which stays refused until it is built itself.
TEST_F(StaleNoteFoldersTest, AnIndexOfTheNotedNameInAnotherFolderIsNotTheNotedOne) {
    ASSERT_TRUE(makeTable());
    const std::string other = path("other/LIEFNAME.ntx");
    fs::create_directories(path("other"));
    ASSERT_TRUE(open("LIEF") && area().createIndex(other, "N", "NAME") && close());
    StaleIndexes::add(path("LIEF.dbf"), {path("LIEFNAME.ntx")});
    EXPECT_EQ(outcome([&] { return addIndex(other.c_str()); }), "done");
    EXPECT_EQ(outcome([&] {
                  bool ok = open("LIEF") && area().createIndex(other, "N", "NAME");
                  closeAll();
                  return ok;
              }),
              "done");
    EXPECT_EQ(StaleIndexes::read(path("LIEF.dbf")), std::vector<std::string>{"LIEFNAME.ntx"});
    EXPECT_TRUE(outcome([] { return addIndex("LIEFNAME"); }).starts_with(kRefused));
}

using StaleNoteMembersTest = GroupUsersTest;

// Bernd lays a file of his own at the note's name in a folder with the sticky bit, where nobody but
// he may remove or replace it: a note only he may read, a folder, a pipe, a link to a note, a file
// larger than any note, a note users outside the group may write, a note the group may read of a
// table he may not write. None of them stops Anna's use or build of the index; where her station
// must note an index, the error names who laid the file and asks for it to be removed.
TEST_F(StaleNoteMembersTest, AMembersFileAtTheNoteNameStopsNoOtherMembersIndex) {
    struct Case {
        const char* what;
        std::function<bool(const std::string& at)> lay;
        mode_t table = 0660;  // LIEF.dbf's, which Anna gives it first
    };
    auto note = [](mode_t mode, std::string bytes = kNameNoted) {
        return [mode, bytes](const std::string& at) {
            writeFile(at, bytes);
            return ::chmod(at.c_str(), mode) == 0;
        };
    };
    const Case cases[] = {
        {"a note only he may read", note(0600)},
        {"a folder", [](const std::string& at) { return ::mkdir(at.c_str(), 0700) == 0; }},
        {"a pipe", [](const std::string& at) { return ::mkfifo(at.c_str(), 0600) == 0; }},
        {"a link to a note",
         [&](const std::string& at) {
             return note(0660)(at + ".his") && ::symlink((at + ".his").c_str(), at.c_str()) == 0;
         }},
        {"a file larger than any note", note(0640, std::string(2 << 20, 'x') + kNameNoted)},
        {"a note others may write", note(0666)},
        {"a note the group may read, of a table he may not write", note(0644), 0640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeDataDirectory(03770);
        ASSERT_TRUE(
            as(kAnna, [&] { return makeTable(c.table); }));
        const std::string at = data_ + "/LIEF.dbf-stale";
        ASSERT_TRUE(as(kBernd, [&] { return c.lay(at); }));
        Pipe said;
        EXPECT_TRUE(as(kAnna, [&] {
            said.closeRead();
            said.putLine("add: " + outcome([] { return addIndex("LIEFNAME"); }));
            said.putLine("build: " + outcome([] { return buildNamesAgain(); }));
            said.putLine("note: " + outcome([&] {
                             StaleIndexes::add(data_ + "/LIEF.dbf", {data_ + "/LIEFORT.ntx"});
                             return true;
                         }));
            return true;
        }));
        said.closeWrite();
        EXPECT_EQ(said.getLine(), "add: done");
        EXPECT_EQ(said.getLine(), "build: done");
        std::string noting = said.getLine().value_or("");
        EXPECT_TRUE(noting.starts_with("note: 20 1 cannot note an index to build again")) << noting;
        EXPECT_NE(noting.find("laid by user 61002 (uid 61002)"), std::string::npos) << noting;
        EXPECT_TRUE(noting.ends_with("; ask 61002, or whoever keeps the data folder, to remove it"))
            << noting;
        fs::remove_all(data_);
        if (HasFailure())
            return;
    }
}

// Bernd's station notes two indexes, with the table's access as every note has it; the folder has
// the sticky bit, so only he may replace or remove the note. Anna's station honours it, and her build
// of one index clears that one in his note, which goes on naming the other; what her station notes
// goes into his note too. A note of his she may read but not write she cannot clear: her build says
// so, naming him and what he can do.
TEST_F(StaleNoteMembersTest, AMembersNoteIsHonouredAndClearedByAnotherMembersBuild) {
    makeDataDirectory(03770);
    ASSERT_TRUE(as(kAnna, [] { return makeTable(); }));
    const std::string table = data_ + "/LIEF.dbf";
    ASSERT_TRUE(as(kBernd, [&] {
        StaleIndexes::add(table, {data_ + "/LIEFNAME.ntx", data_ + "/LIEFORT.ntx"});
        return true;
    }));
    ASSERT_EQ(statOf("LIEF.dbf-stale").st_uid, kBernd.uid);
    Pipe said;
    EXPECT_TRUE(as(kAnna, [&] {
        said.closeRead();
        said.putLine("add: " + outcome([] { return addIndex("LIEFNAME"); }));
        said.putLine("build: " + outcome([] { return buildNamesAgain(); }));
        said.putLine("add again: " + outcome([] { return addIndex("LIEFNAME"); }));
        said.putLine("the other: " + outcome([] { return addIndex("LIEFORT"); }));
        said.putLine("note: " + outcome([&] {
                         StaleIndexes::add(table, {data_ + "/BYPLZ.ntx"});
                         return true;
                     }));
        return true;
    }));
    said.closeWrite();
    EXPECT_TRUE(said.getLine().value_or("").starts_with("add: " + kRefused));
    EXPECT_EQ(said.getLine(), "build: done");
    EXPECT_EQ(said.getLine(), "add again: done");
    EXPECT_TRUE(said.getLine().value_or("").starts_with("the other: " + kRefused));
    EXPECT_EQ(said.getLine(), "note: done");
    EXPECT_EQ(statOf("LIEF.dbf-stale").st_uid, kBernd.uid);
    EXPECT_TRUE(as(kBernd, [] { return addIndex("LIEFNAME"); }));
    EXPECT_EQ(StaleIndexes::read(table), (std::vector<std::string>{"LIEFORT.ntx", "BYPLZ.ntx"}));

    // His note she may read, not write: she cannot clear it, and says whom to ask for what. Once the
    // group may write it, her build clears it.
    ASSERT_TRUE(as(kBernd, [&] {
        StaleIndexes::add(table, {data_ + "/LIEFNAME.ntx"});
        return ::chmod((table + "-stale").c_str(), 0640) == 0;
    }));
    Pipe told;
    EXPECT_TRUE(as(kAnna, [&] {
        told.closeRead();
        told.putLine(outcome([] { return buildNamesAgain(); }));
        told.putLine(outcome([] { return addIndex("LIEFNAME"); }));
        return true;
    }));
    told.closeWrite();
    std::string building = told.getLine().value_or("");
    EXPECT_TRUE(
        building.starts_with("24 1 the index was built again, but the note of indexes to build again still "
                             "names it, and this station may not change it"))
        << building;
    EXPECT_NE(
        building.find("laid by user 61002 (uid 61002), mode rw-r-----; ask 61002, or whoever keeps the data "
                      "folder, to let the group write it (chmod g+w), and build the index again"),
        std::string::npos)
        << building;
    EXPECT_TRUE(told.getLine().value_or("").starts_with(kRefused));
    ASSERT_TRUE(as(kBernd, [&] { return ::chmod((table + "-stale").c_str(), 0660) == 0; }));
    EXPECT_TRUE(as(kAnna, [] { return buildNamesAgain() && addIndex("LIEFNAME"); }));
    EXPECT_EQ(StaleIndexes::read(table), (std::vector<std::string>{"LIEFORT.ntx", "BYPLZ.ntx"}));
}

}  // namespace
}  // namespace host::db::test
