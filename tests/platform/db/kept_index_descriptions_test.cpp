// A table closed and opened again in one process (a record window closed and opened again): the
// close keeps each index's open description for the next open of the same index by the same name.
// The close gives up everything a close gives up (another process takes the index's locks and opens
// it without waiting for a lease at once), and the next open takes the kept description only where
// an open made afresh would open the very same file with the same access: a file renamed over the
// index, removed, given a second name or replaced by a link, and an access taken away, are found as
// a process that kept nothing finds them. A forked child never takes its parent's descriptions.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/value.h"
#include "platform/db/db_path.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/group_users.h"
#include "tests/platform/db/process_test_support.h"

namespace host::db::test {
namespace {

namespace fs = std::filesystem;

// The descriptors of this process open on the file (device, inode).
std::vector<int> descriptorsOn(const struct stat& file) {
    std::vector<int> fds;
    DIR* d = ::opendir("/proc/self/fd");
    if (!d)
        return fds;
    while (dirent* e = ::readdir(d)) {
        int fd = std::atoi(e->d_name);
        struct stat st {};
        if (e->d_name[0] != '.' && fd != ::dirfd(d) && ::fstat(fd, &st) == 0 && st.st_dev == file.st_dev &&
            st.st_ino == file.st_ino)
            fds.push_back(fd);
    }
    ::closedir(d);
    return fds;
}

struct stat statOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

// The outcome of opening LIEF with its index as a station that may write and seeking the name.
std::string openAndSeek(const std::string& name) {
    std::string said = outcome([&] {
        return open("LIEF") && area().addIndex("LIEFNAME") && area().seek(Value(name)) && area().recno() == 1;
    });
    closeAll();
    return said;
}

// A marker in the description's file position, which the engine never moves (it reads and writes
// at offsets): the same description shows it again.
constexpr off_t kMarker = 4242;

class KeptIndexDescriptionsTest : public DbTest {
protected:
    // LIEF with one record and its index, closed: the index's description kept.
    void SetUp() override {
        DbTest::SetUp();
        ASSERT_TRUE(makeOneSupplierTable());
        ASSERT_EQ(openAndSeek("Anna"), "done");
    }

    const std::string index_ = path("LIEFNAME.ntx");
};

TEST_F(KeptIndexDescriptionsTest, TheCloseKeepsTheDescriptionHoldingNoLockNorLeaseAndTheNextOpenTakesIt) {
    // Written in an exclusive open twice: the index's own lease taken, and its lock.
    ASSERT_TRUE(open("LIEF", OpenOptions().setShared(false)) && area().addIndex("LIEFNAME"));
    for (const char* name : {"Berta", "Carla", "Anna"})
        ASSERT_TRUE(area().goTo(1) && area().fieldPut("NAME", Value(name)) && area().commit());
    ASSERT_TRUE(close());
    struct stat file = statOf(index_);
    std::vector<int> kept = descriptorsOn(file);
    ASSERT_EQ(kept.size(), 1u);
    ASSERT_EQ(::lseek(kept[0], kMarker, SEEK_SET), kMarker);
    // Another process opens it for writing without waiting for a lease, and locks all of it.
    EXPECT_EQ(exitStatus(spawn([&] {
                  int fd = ::open(index_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                  struct flock fl {};
                  fl.l_type = F_WRLCK;
                  fl.l_whence = SEEK_SET;
                  return fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
              })),
              0);
    ASSERT_TRUE(open("LIEF") && area().addIndex("LIEFNAME") && area().seek(Value("Anna")));
    std::vector<int> taken = descriptorsOn(file);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(::lseek(taken[0], 0, SEEK_CUR), kMarker);
    ASSERT_TRUE(close());
}

TEST_F(KeptIndexDescriptionsTest, AnIndexNamedInAnotherCaseIsKeptOnceAndTakenAgain) {
    struct stat file = statOf(index_);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(open("LIEF") && area().addIndex("liefname") && area().seek(Value("Anna")) && close());
        EXPECT_EQ(descriptorsOn(file).size(), 1u) << "after close " << i + 1;
    }
}

TEST_F(KeptIndexDescriptionsTest, ALockStillHeldAtTheCloseIsReleasedBeforeTheDescriptionIsKept) {
    struct stat file = statOf(index_);
    {
        DbFile f = openDbPath("LIEFNAME", ".ntx", OpenMode::ReadWrite, AtClose::KeepForNextOpen);
        ASSERT_TRUE(f.tryLock(0, 0));
        f.close();
    }
    ASSERT_EQ(descriptorsOn(file).size(), 1u);
    EXPECT_EQ(exitStatus(spawn([&] {
                  int fd = ::open(index_.c_str(), O_RDWR | O_CLOEXEC);
                  struct flock fl {};
                  fl.l_type = F_WRLCK;
                  fl.l_whence = SEEK_SET;
                  return fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
              })),
              0);
}

TEST_F(KeptIndexDescriptionsTest, WhatStandsAtTheNameNowIsFoundAsAProcessThatKeptNothingFindsIt) {
    struct Case {
        const char* what;
        void (*change)(const std::string& index);
        bool opens;
    };
    const Case cases[] = {
        {"a copy renamed over it",
         [](const std::string& i) {
             fs::copy_file(i, i + ".copy");
             fs::rename(i + ".copy", i);
         },
         true},
        {"removed", [](const std::string& i) { fs::remove(i); }, false},
        {"a second name", [](const std::string& i) { fs::create_hard_link(i, i + ".second"); }, false},
        {"a link in its place",
         [](const std::string& i) {
             fs::rename(i, i + ".moved");
             fs::create_symlink(i + ".moved", i);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(openAndSeek("Anna"), "done");
        struct stat before = statOf(index_);
        ASSERT_EQ(descriptorsOn(before).size(), 1u);
        c.change(index_);
        std::string fresh;
        {
            Pipe said;
            EXPECT_EQ(exitStatus(spawn([&] {
                          said.putLine(openAndSeek("Anna"));
                          return true;
                      })),
                      0);
            said.closeWrite();
            fresh = said.getLine().value_or("no answer");
        }
        std::string here = openAndSeek("Anna");
        EXPECT_EQ(here, fresh);
        EXPECT_EQ(here == "done", c.opens) << here;
        // The description of the file that left the name is closed, not kept on.
        if (c.opens || ::lstat(index_.c_str(), &before) != 0 || S_ISLNK(before.st_mode)) {
            EXPECT_TRUE(descriptorsOn(before).empty() || c.opens);
        }
        if (c.opens) {
            struct stat now = statOf(index_);
            std::vector<int> on = descriptorsOn(now);
            EXPECT_EQ(on.size(), 1u);
        }
        // The index put back as it was, alone at its name.
        for (const char* extra : {".second", ".copy"})
            fs::remove(index_ + extra);
        if (fs::exists(index_ + ".moved")) {
            fs::remove(index_);
            fs::rename(index_ + ".moved", index_);
        }
        if (!fs::exists(index_)) {
            ASSERT_TRUE(open("LIEF") && area().createIndex("LIEFNAME", "N", "NAME") && close());
        }
    }
}

TEST_F(KeptIndexDescriptionsTest, AnIndexWrittenInPlaceByAnotherProgramIsToldThroughTheKeptDescription) {
    // The index as it was with Anna, written back in place by another program once Anna is Berta:
    // every key it holds is one the table no longer gives.
    const std::string older = readFile(index_);
    ASSERT_TRUE(open("LIEF") && area().addIndex("LIEFNAME") && area().goTo(1) && area().lockRecord(1) &&
                area().fieldPut("NAME", Value("Berta")) && area().commit() && close());
    struct stat file = statOf(index_);
    std::vector<int> kept = descriptorsOn(file);
    ASSERT_EQ(kept.size(), 1u);
    // A second descriptor of the kept description: the engine moves a description's position where
    // it asks for the file's end, and the two show the same position only while they share one.
    int same = ::fcntl(kept[0], F_DUPFD_CLOEXEC, 0);
    ASSERT_GE(same, 0);
    ASSERT_EQ(::lseek(same, kMarker, SEEK_SET), kMarker);
    EXPECT_EQ(exitStatus(spawn([&] {
                  writeFile(index_, older);
                  return readFile(index_) == older;
              })),
              0);
    // Its change time against the last close's record tells the write: the index is not taken as
    // fitting, whatever description reaches it.
    ASSERT_TRUE(open("LIEF"));
    EXPECT_NE(outcome([&] { return area().addIndex("LIEFNAME") && area().seek(Value("Anna")); }), "done");
    std::vector<int> taken = descriptorsOn(file);
    bool shared = false;
    for (int fd : taken)
        shared = shared || (fd != same && ::lseek(fd, 0, SEEK_CUR) == ::lseek(same, 0, SEEK_CUR));
    EXPECT_TRUE(shared) << "opened afresh: the kept description was not tried";
    closeAll();
    ::close(same);
}

TEST_F(KeptIndexDescriptionsTest, AtMostSixtyFourAreKeptTheOldestClosedFirst) {
    std::vector<struct stat> files;
    for (int i = 0; i < 70; ++i) {
        std::string name = "I" + std::to_string(i);
        ASSERT_TRUE(open("LIEF") && area().createIndex(name, "N", "NAME") && close());
        ASSERT_TRUE(open("LIEF") && area().addIndex(name) && close());
        files.push_back(statOf(path(name + ".ntx")));
    }
    size_t open = 0;
    for (const struct stat& f : files)
        open += descriptorsOn(f).size();
    EXPECT_EQ(open, 64u);
    EXPECT_TRUE(descriptorsOn(files.front()).empty());
    EXPECT_EQ(descriptorsOn(files.back()).size(), 1u);
}

TEST_F(KeptIndexDescriptionsTest, AForkedChildOpensTheIndexAfreshAndNeverTakesItsParentsDescription) {
    struct stat file = statOf(index_);
    std::vector<int> kept = descriptorsOn(file);
    ASSERT_EQ(kept.size(), 1u);
    ASSERT_EQ(::lseek(kept[0], kMarker, SEEK_SET), kMarker);
    EXPECT_EQ(exitStatus(spawn([&] {
                  // The parent's copy is gone before the child opens anything.
                  if (!descriptorsOn(file).empty())
                      return false;
                  if (!open("LIEF") || !area().addIndex("LIEFNAME") || !area().seek(Value("Anna")))
                      return false;
                  std::vector<int> own = descriptorsOn(file);
                  return own.size() == 1 && ::lseek(own[0], 0, SEEK_CUR) == 0;
              })),
              0);
    // The parent's description is still its own to take.
    ASSERT_TRUE(open("LIEF") && area().addIndex("LIEFNAME"));
    std::vector<int> taken = descriptorsOn(file);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(::lseek(taken[0], 0, SEEK_CUR), kMarker);
}

// Bernd, a buyer, writes a table of Anna's through the group or through an entry of the index's
// access list; that access is taken away while his process keeps the index's description.
class KeptIndexAccessTest : public GroupUsersTest {};

TEST_F(KeptIndexAccessTest, AnAccessTakenAwayBetweenCloseAndOpenRefusesTheOpenAsItWouldAFreshOne) {
    struct Case {
        const char* what;
        std::vector<std::string> before;  // what gives the index its access while Bernd first opens it
        std::vector<std::string> after;   // what takes it away
    };
    const Case cases[] = {
        {"the group's write taken away by the mode", {"chmod", "0660"}, {"chmod", "0640"}},
        {"Bernd's entry taken out of the access list",
         {"setfacl", "-m", "u:61002:rw"},
         {"setfacl", "-x", "u:61002"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeDataDirectory(02770);
        ASSERT_TRUE(makeOneSupplierTable());
        closeAll();
        for (const char* f : {"LIEF.dbf", "LIEFNAME.ntx"}) {
            std::string p = data_ + "/" + f;
            ASSERT_EQ(::chown(p.c_str(), kAnna.uid, kBuyers), 0);
            ASSERT_EQ(::chmod(p.c_str(), 0660), 0);
        }
        std::string index = data_ + "/LIEFNAME.ntx";
        if (c.before[0] == "setfacl") {
            ASSERT_EQ(::chown(index.c_str(), kAnna.uid, kAnna.ownGroup), 0);
            ASSERT_EQ(::chmod(index.c_str(), 0600), 0);
        }
        auto run = [&](std::vector<std::string> argv) {
            argv.push_back(index);
            runProgram(argv);
        };
        run(c.before);
        Pipe said;
        Pipe changed;
        pid_t bernd = spawn([&] {
            if (!become(kBernd))
                return false;
            said.putLine(openAndSeek("Anna"));
            changed.get();
            said.putLine(openAndSeek("Anna"));
            return true;
        });
        ASSERT_EQ(said.getLine().value_or("no answer"), "done");
        run(c.after);
        changed.put('c');
        std::string again = said.getLine().value_or("no answer");
        EXPECT_EQ(exitStatus(bernd), 0);
        EXPECT_NE(again, "done");
        EXPECT_NE(again.find(" 13 "), std::string::npos) << again;
        fs::remove_all(data_);
    }
}

}  // namespace
}  // namespace host::db::test
