// What the last close has on the disk before its log says "closed": every file a unit of the session
// wrote more than an index's binding into, flushed. The disk keeps only what a flush of its cache
// found completed: a file is durable after its own flush, or after it was written out and waited for
// and another file's flush then emptied the cache. The system calls a station makes are recorded by
// strace, as the kernel received them, and judged by that rule up to the log's closing write.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <linux/magic.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/db/dbf_format.h"
#include "platform/db/ntx_format.h"
#include "tests/platform/child_programs.h"
#include "tests/platform/db/process_test_support.h"

namespace host::db::test {
namespace {

// One system call of the station as strace shows it with the file's path (-y).
struct Call {
    std::string name;
    std::string file;  // the file name of the first argument, "" where it names none
    std::string args;  // what follows the path
};

std::vector<Call> parse(const std::string& trace) {
    static const std::regex line(R"(^\d+\s+(\w+)\(\d+<([^>]*)>(.*)\) = \d+.*$)");
    std::vector<Call> calls;
    std::istringstream in(trace);
    for (std::string l; std::getline(in, l);) {
        std::smatch m;
        if (std::regex_match(l, m, line))
            calls.push_back({m[1], std::filesystem::path(m[2].str()).filename().string(), m[3]});
    }
    return calls;
}

bool findInPath(const std::string& program) {
    std::istringstream dirs(std::getenv("PATH") ? std::getenv("PATH") : "");
    for (std::string d; std::getline(dirs, d, ':');)
        if (::access((d + "/" + program).c_str(), X_OK) == 0)
            return true;
    return false;
}

// Runs work in a child station under strace and answers the calls it made that write or flush.
std::vector<Call> tracedStation(const std::string& dir, const std::function<bool()>& work) {
    Pipe go;
    pid_t station = spawn([&] {
        // Where only a parent may trace its children, strace is let in all the same.
        ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY);
        go.get();
        return work();
    });
    int said[2];
    EXPECT_EQ(::pipe(said), 0);
    const std::string out = dir + "/trace";
    const std::string pid = std::to_string(station);
    pid_t tracer = ::fork();
    if (tracer == 0) {
        ::dup2(said[1], 2);
        ::close(said[0]);
        ::close(said[1]);
        ::execlp("strace", "strace", "-f", "-y", "-o", out.c_str(), "-e",
                 "trace=pwrite64,pwritev,pwritev2,ftruncate,fdatasync,fsync,sync_file_range", "-p",
                 pid.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(said[1]);
    // strace says so once it holds the station; only then may the station begin.
    std::string told;
    char c;
    while (told.find("attached") == std::string::npos && (waitUntilReadable(said[0]), ::read(said[0], &c, 1) == 1))
        told += c;
    EXPECT_NE(told.find("attached"), std::string::npos) << told;
    go.put('g');
    EXPECT_EQ(exitStatus(station), 0);
    waitForChild(tracer);
    ::close(said[0]);
    return parse(readFile(out));
}

// The files a flush has not made durable at the log's closing write (the close's last write at
// the log's start), judged call by call: a write makes its file dirty (left out: an index's binding
// alone, never flushed for it, and the table's position of its last unit, which tells the process
// that wrote it only), a write-out that waits for the disk makes it waiting, a
// flush makes its own file and every waiting one durable. Also answers how many flushes of the
// cache the close made before its closing write, since the commit's flush of the log.
struct Judged {
    std::vector<std::string> notDurable;
    int closeFlushes = 0;
    std::map<std::string, int> ownFlushes;  // at the close, by file
    bool closingWriteSeen = false;
};

Judged judge(const std::vector<Call>& calls) {
    size_t closing = calls.size();
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].name == "pwrite64" && calls[i].file.ends_with("-log") && calls[i].args.ends_with(", 0"))
            closing = i;
    Judged j;
    j.closingWriteSeen = closing < calls.size();
    size_t lastLogFlush = 0;
    for (size_t i = 0; i < closing; ++i)
        if (calls[i].name == "fdatasync" && calls[i].file.ends_with("-log"))
            lastLogFlush = i;
    enum State { Durable, Dirty, Waiting };
    std::map<std::string, State> files;
    const std::string binding = ", " + std::to_string(ntx::kBindingSize) + ", " + std::to_string(ntx::kBindingAt);
    const std::string position = ", 4, " + std::to_string(dbf::kOffUnitAt);
    for (size_t i = 0; i < closing; ++i) {
        const Call& c = calls[i];
        if (c.file.ends_with("-log"))
            continue;
        if (c.name == "pwrite64" || c.name == "pwritev" || c.name == "pwritev2" || c.name == "ftruncate") {
            if (!(c.file.ends_with(".ntx") && c.args.ends_with(binding)) &&
                !(c.file.ends_with(".dbf") && c.args.ends_with(position)))
                files[c.file] = Dirty;
        } else if (c.name == "sync_file_range" && c.args.find("WAIT_AFTER") != std::string::npos) {
            if (files[c.file] == Dirty && c.args.find("SYNC_FILE_RANGE_WRITE") != std::string::npos)
                files[c.file] = Waiting;
        } else if (c.name == "fdatasync" || c.name == "fsync") {
            files[c.file] = Durable;
            for (auto& [name, state] : files)
                if (state == Waiting)
                    state = Durable;
            if (i > lastLogFlush) {
                ++j.closeFlushes;
                ++j.ownFlushes[c.file];
            }
        }
    }
    for (const auto& [name, state] : files)
        if (state != Durable)
            j.notDurable.push_back(name);
    return j;
}

class FlushBeforeClosedMarkTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (!findInPath("strace"))
            GTEST_SKIP() << "needs strace (package strace)";
        ASSERT_TRUE(createTable("SUPPLIER", supplierFields()));
        ASSERT_TRUE(open("SUPPLIER", OpenOptions().setShared(false)));
        for (int i = 1; i <= 200; ++i)
            ASSERT_TRUE(area().appendBlank() && area().fieldPut("LIEFNAME", Value("NAME" + std::to_string(i))) &&
                        area().fieldPut("PLZ", Value(std::to_string(10000 + i))));
        ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME"));
        ASSERT_TRUE(area().createIndex("BYPLZ", "BYPLZ", "PLZ"));
        ASSERT_TRUE(close());
    }

    // Whether the data folder's file system lets one flush carry the others (ext4).
    bool oneFlushCarriesAll() const {
        struct statfs fs {};
        return ::statfs(dir_.c_str(), &fs) == 0 && fs.f_type == EXT4_SUPER_MAGIC;
    }
};

// A session that changes one key in place (no index grows) and closes: table and index reach the
// disk before the closed mark does, by one flush of the cache where the file system allows it.
// The same with appends that make the index grow: the index is flushed on its own, as written-out
// bytes of a grown file lie in blocks only its own flush ties to it.
TEST_F(FlushBeforeClosedMarkTest, TheLastCloseHasEveryWrittenFileOnTheDiskBeforeItsLogSaysClosed) {
    struct Case {
        const char* what;
        std::function<bool()> work;
        bool indexGrows;
    };
    const Case cases[] = {
        {"one key changed in place",
         [] {
             return open("SUPPLIER") && area().addIndex("BYPLZ") && area().addIndex("BYNAME") && area().goTo(17) &&
                    area().lockRecord(17) && area().fieldPut("PLZ", Value("10016")) && area().commit() && close();
         },
         false},
        {"appends that grow the index",
         [] {
             if (!open("SUPPLIER") || !area().addIndex("BYPLZ") || !area().addIndex("BYNAME"))
                 return false;
             for (int i = 0; i < 150; ++i)
                 if (!area().appendBlank() || !area().fieldPut("PLZ", Value(std::to_string(20000 + i))) ||
                     !area().fieldPut("LIEFNAME", Value("NEW" + std::to_string(i))) || !area().commit())
                     return false;
             return close();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto sizeOf = [&](const char* f) { return std::filesystem::file_size(path(f)); };
        const uintmax_t indexBefore = sizeOf("BYPLZ.ntx");
        const Judged j = judge(tracedStation(dir_, c.work));
        ASSERT_TRUE(j.closingWriteSeen);
        EXPECT_TRUE(j.notDurable.empty()) << "not on the disk before the closed mark: " << j.notDurable.front();
        EXPECT_EQ(sizeOf("BYPLZ.ntx") > indexBefore, c.indexGrows);
        if (c.indexGrows) {
            EXPECT_GE(j.ownFlushes.count("BYPLZ.ntx"), 1u);
        } else if (oneFlushCarriesAll()) {
            EXPECT_EQ(j.closeFlushes, 1);
        }
    }
}

}  // namespace
}  // namespace host::db::test
