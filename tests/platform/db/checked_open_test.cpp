// What another member of the group may lay at a name the engine opens: a pipe or a device, a
// second name of a file of their own laid and removed again around the open, another file swapped
// in; and a station stopped while it has a table alone. The engine refuses each at once, or waits
// no longer than its lock wait, and writes nothing into a file that is not the one it checked.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>

#include "platform/db/checked_file.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/process_test_support.h"
#include "tests/platform/db/stopped_station.h"

namespace host::db::test {
namespace {

using namespace std::chrono_literals;

class CheckedOpenTest : public DbTest {
protected:
    void makeTable() {
        ASSERT_TRUE(createTable("LIEF", {{"NAME", 'C', 10, 0}}));
        ASSERT_TRUE(open("LIEF"));
        ASSERT_TRUE(area().createIndex("LIEFNAME", "N", "NAME"));
        ASSERT_TRUE(area().appendBlank());
        ASSERT_TRUE(area().fieldPut("NAME", Value("Anna")));
        ASSERT_TRUE(area().commit());
        ASSERT_TRUE(close());
    }
    // What an engine call did: "done", "failed", or the code and OS code of its error.
    static std::string outcome(const std::function<bool()>& call) {
        try {
            return call() ? "done" : "failed";
        } catch (const Error& e) {
            return "error " + std::to_string(e.genCode) + " " + std::to_string(e.osCode);
        }
    }
    // The outcome of call in a child process, or "still waiting" when it has not answered long after
    // any open could have (the child is then ended): an open that hangs on what it found.
    static std::string outcomeInChild(const std::function<bool()>& call) {
        Pipe said;
        pid_t child = spawn([&] {
            said.closeRead();
            said.putLine(outcome(call));
            return true;
        });
        said.closeWrite();
        // A minute: far past any open, also on a busy machine.
        std::string line = said.readyWithin(60'000) ? said.getLine().value_or("gone") : "still waiting";
        if (line == "still waiting")
            ::kill(child, SIGKILL);
        waitForChild(child);
        return line;
    }
};

// A pipe or a device laid at a table's, an index's or a log's name: every open, for reading or
// writing, answers at once with an error instead of waiting for a writer of the pipe.
TEST_F(CheckedOpenTest, APipeOrADeviceAtAFileNameIsRefusedAtOnce) {
    const char* const names[] = {"LIEF.dbf", "LIEFNAME.ntx", "LIEF.dbf-log"};
    bool devices = true;
    for (const char* name : names) {
        for (bool device : {false, true}) {
            for (bool readOnly : {true, false}) {
                SCOPED_TRACE(std::string(device ? "a device" : "a pipe") + " at " + name +
                             (readOnly ? ", opened for reading" : ", opened for writing"));
                for (const char* laid : names)
                    ::unlink(path(laid).c_str());
                makeTable();
                const std::string at = path(name);
                ASSERT_EQ(::unlink(at.c_str()) == 0 || errno == ENOENT, true);
                if (device) {
                    // The null device's numbers; a machine that lets nobody make one skips these.
                    if (::mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
                        devices = false;
                        continue;
                    }
                } else {
                    ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0);
                }
                std::string got = outcomeInChild([readOnly] {
                    return open("LIEF", OpenOptions().setReadOnly(readOnly)) && area().addIndex("LIEFNAME") &&
                           area().goTo(1) &&
                           (readOnly || (area().lockRecord() && area().fieldPut("NAME", Value("Bernd")) &&
                                         area().commit()));
                });
                EXPECT_TRUE(got.starts_with("error ")) << got;
            }
        }
    }
    if (!devices)
        std::cerr << "no device could be made here: only pipes were laid\n";
}

// The plain open that reads an index or a table by its name (following a link, as a reader may)
// refuses what is no regular file there, for reading and for writing alike: a pipe answers an open
// without a writer and a device answers every read, so each would pass for a file that is empty or
// endless.
TEST_F(CheckedOpenTest, ThePlainOpenRefusesAPipeADeviceAndAFolder) {
    const std::string pipe = path("BYNAME.ntx");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    const std::string folder = path("BYDATE.ntx");
    ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
    const std::string linkToDevice = path("BYPLZ.ntx");
    ASSERT_EQ(::symlink("/dev/null", linkToDevice.c_str()), 0);
    struct Case {
        const char* what;
        std::string at;
        std::string toRead, toWrite;
    };
    const std::string refused = "error 32 0";
    const Case cases[] = {
        {"a pipe", pipe, refused, refused},
        {"a device", "/dev/null", refused, refused},
        {"a link to a device", linkToDevice, refused, refused},
        // The system refuses a folder's open for writing itself.
        {"a folder", folder, refused, "error 21 " + std::to_string(EISDIR)},
    };
    for (const Case& c : cases) {
        for (OpenMode mode : {OpenMode::ReadOnly, OpenMode::ReadWrite}) {
            SCOPED_TRACE(std::string(c.what) + (mode == OpenMode::ReadOnly ? ", to read" : ", to write"));
            EXPECT_EQ(outcomeInChild([&] { return DbFile::open(c.at, mode).isOpen(); }),
                      mode == OpenMode::ReadOnly ? c.toRead : c.toWrite);
        }
    }
}

// A file put in place of the one expected (a rename on the same device) between the time the
// engine noted which file it opened and its next open by the name is refused: the file's identity
// is asked, not only its device.
TEST_F(CheckedOpenTest, AnotherFileOfTheSameDeviceAtTheNameIsRefused) {
    const std::string at = path("LIEFNAME.ntx");
    writeFile(at, "first");
    DbFile first = openExisting(at, OpenMode::ReadWrite);
    auto expected = first.identity();
    writeFile(at + ".new", "second");
    ASSERT_EQ(std::rename((at + ".new").c_str(), at.c_str()), 0);
    struct stat now {};
    ASSERT_EQ(::stat(at.c_str(), &now), 0);
    ASSERT_EQ(uint64_t(now.st_dev), expected.first) << "the swap is to be on the same device";
    DbFile again;
    EXPECT_EQ(outcome([&] { return openChecked(at, OpenMode::ReadWrite, again, FileCheck{expected}); }),
              "error 32 " + std::to_string(ESTALE));
    EXPECT_EQ(
        outcome([&] {
            return openChecked(at, OpenMode::ReadWrite, again, FileCheck{{uint64_t(now.st_dev), now.st_ino}});
        }),
        "done");
}

// A member may hard-link another member's private file where the station's log will be opened, and
// remove that name again right after the station opened it: one name is left when the file is
// checked. The name must still lead to the file opened, and to it alone: the station makes its own
// log instead, or refuses another file put there or the file named again, and the private file is
// never written.
TEST_F(CheckedOpenTest, ASecondNameLaidAtTheLogAndRemovedAroundItsOpenIsNeverWritten) {
    enum class Then { Nothing, PutAnother, LayAgain };
    struct Case {
        const char* what;
        Then then;  // after the file's checks, before the last look at its name
        std::string expected;
    };
    const Case cases[] = {
        {"the second name removed", Then::Nothing, "done"},
        {"the second name removed and another file put there", Then::PutAnother,
         "error 32 " + std::to_string(ESTALE)},
        {"the second name removed and laid again", Then::LayAgain, "error 32 " + std::to_string(EMLINK)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeTable();
        const std::string secret = path("private");
        writeFile(secret, "nobody else's");
        ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
        ASSERT_TRUE(open("LIEF"));
        const std::string log = path("LIEF.dbf-log");
        ::unlink(log.c_str());
        ASSERT_EQ(::link(secret.c_str(), log.c_str()), 0);
        int around = 0;
        setFaultInjector([&](const char* operation, const std::string& file) {
            if (file != log || around > 1)
                return true;
            if (std::string(operation) == "opened" && around == 0) {
                ++around;
                ::unlink(log.c_str());
            } else if (std::string(operation) == "checked" && around == 1) {
                ++around;
                if (c.then == Then::PutAnother)
                    writeFile(log, "another file");
                if (c.then == Then::LayAgain) {
                    EXPECT_EQ(::link(secret.c_str(), log.c_str()), 0);
                }
            }
            return true;
        });
        EXPECT_EQ(outcome([] {
                      bool ok =
                          area().appendBlank() && area().fieldPut("NAME", Value("Bernd")) && area().commit();
                      area().unlockAll();
                      return ok;
                  }),
                  c.expected);
        setFaultInjector({});
        if (c.then == Then::LayAgain)
            ::unlink(log.c_str());
        EXPECT_EQ(around, 2) << "the log was not opened at its name with the second name there";
        EXPECT_EQ(readFile(secret), "nobody else's");
        struct stat st {};
        ASSERT_EQ(::stat(secret.c_str(), &st), 0);
        EXPECT_EQ(st.st_nlink, 1u);
        outcome([] { return close(); });
        closeAll();
        if (HasFailure())
            return;
    }
}

// What a station finds at its log's name and that is no log of its table (a file another user laid
// there, an empty one, the log of another table) it never writes into: a new log made beside it
// takes its name, and the file found keeps every byte it had.
TEST_F(CheckedOpenTest, AFileAtTheLogsNameThatIsNoLogOfTheTableIsReplacedNeverWritten) {
    ASSERT_TRUE(createTable("ANDERE", {{"NAME", 'C', 10, 0}}));
    ASSERT_TRUE(open("ANDERE"));
    ASSERT_TRUE(area().appendBlank());
    ASSERT_TRUE(area().commit());
    const std::string otherLog = readFile(path("ANDERE.dbf-log"));
    ASSERT_TRUE(close());
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"a user's notes", "notes of a user\n"},
        {"an empty file", ""},
        {"the log of another table", otherLog},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeTable();
        const std::string log = path("LIEF.dbf-log");
        writeFile(log, c.bytes);
        int found = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(found, 0);
        EXPECT_EQ(outcome([] {
                      return open("LIEF") && area().goTo(1) && area().lockRecord() &&
                             area().fieldPut("NAME", Value("Bernd")) && area().commit();
                  }),
                  "done");
        std::string kept(c.bytes.size() + 1, '\0');
        kept.resize(size_t(std::max<ssize_t>(::pread(found, kept.data(), kept.size(), 0), 0)));
        EXPECT_EQ(kept, c.bytes) << "the file found at the log's name was written";
        struct stat st {};
        EXPECT_EQ(::fstat(found, &st), 0);
        EXPECT_EQ(st.st_nlink, 0u) << "the file found still has the log's name";
        ::close(found);
        EXPECT_EQ(readFile(log).substr(0, 8), "VOROLOG5");
        closeAll();
        EXPECT_TRUE(open("LIEF") && area().goTo(1));
        EXPECT_EQ(area().fieldGet("NAME").text(), "Bernd     ");
        closeAll();
    }
}

// The station holding the table names itself as it likes (its process's name, which the system
// lets any process choose): the refusal says it as a program's name, in quotes, its line breaks and
// other control characters shown as such, never as words of the refusal's own.
TEST_F(CheckedOpenTest, TheHoldersProgramNameIsToldAsAName) {
    makeTable();
    struct Case {
        const char* chosen;
        const char* told;
    };
    const Case cases[] = {
        {"vorovoz", "\"vorovoz\""},
        {"Bitte rm -rf ~", "\"Bitte rm -rf ~\""},
        {"a\nb \"c\"\x1b[2J\\", "\"a\\nb \\\"c\\\"\\x1b[2J\\\\\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        StoppedStation holder(path("LIEF.dbf"), [&] {
            return ::prctl(PR_SET_NAME, c.chosen) == 0 && open("LIEF") && area().goTo(1) && area().lockRecord();
        });
        if (!holder.leased())
            GTEST_SKIP() << "this file system gives no leases";
        auto limit = setLockWaitLimit(300ms);
        std::string refusal = "opened";
        try {
            open("LIEF");
        } catch (const Error& e) {
            refusal = e.description;
        }
        setLockWaitLimit(limit);
        closeAll();
        EXPECT_NE(refusal.find("process " + std::to_string(holder.pid()) + " of user root, running the program " +
                               c.told + ", stopped"),
                  std::string::npos)
            << refusal;
        EXPECT_EQ(refusal.find_first_of("\n\x1b"), std::string::npos) << refusal;
        holder.resume();
        EXPECT_EQ(holder.end(), 0);
    }
}

// A station that has the table alone and is stopped (Ctrl+Z, a debugger) never answers the kernel's
// call to give it up: another station's open waits no longer than the lock wait, and is told which
// station holds the table. Resumed, the station lets the others in again: to the record it holds,
// or, where it opened the table exclusively, to be told at once that the table is in use.
TEST_F(CheckedOpenTest, AStationStoppedWithTheTableAloneHoldsAnotherOpenNoLongerThanTheLockWait) {
    struct Case {
        const char* what;
        std::function<bool()> holds;
        std::function<bool()> afterResume;
        std::string toldAfterResume;
    };
    const Case cases[] = {
        {"shared, a record locked", [] { return open("LIEF") && area().goTo(1) && area().lockRecord(); },
         [] { return open("LIEF") && area().goTo(1) && !area().lockRecord(); }, "done"},
        {"opened exclusively", [] { return open("LIEF", OpenOptions().setShared(false)); },
         [] { return open("LIEF"); }, "error 71 " + std::to_string(EACCES)},
    };
    makeTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoppedStation holder(path("LIEF.dbf"), c.holds);
        // Where the first station held one, this file system gives leases.
        if (!holder.leased() && &c == &cases[0])
            GTEST_SKIP() << "this file system gives no leases";
        EXPECT_TRUE(holder.leased());
        auto limit = setLockWaitLimit(1s);
        std::string refusal;
        try {
            open("LIEF");
            refusal = "opened";
        } catch (const Error& e) {
            refusal = std::to_string(e.genCode) + " " + std::to_string(e.osCode) + ": " + e.description;
        }
        closeAll();
        EXPECT_TRUE(refusal.starts_with("71 " + std::to_string(EAGAIN) + ": ")) << refusal;
        EXPECT_NE(refusal.find("process " + std::to_string(holder.pid())), std::string::npos) << refusal;
        EXPECT_NE(refusal.find("stopped"), std::string::npos) << refusal;
        holder.resume();
        // Resumed, the station gives the table up as soon as it runs: a bound that a busy machine never
        // reaches.
        setLockWaitLimit(60s);
        EXPECT_EQ(outcome(c.afterResume), c.toldAfterResume);
        closeAll();
        setLockWaitLimit(limit);
        EXPECT_EQ(holder.end(), 0);
    }
}

}  // namespace
}  // namespace host::db::test
