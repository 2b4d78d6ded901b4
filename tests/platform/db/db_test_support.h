#pragma once
// Shared fixture of the database engine tests: a fresh temporary data directory as the default
// path, the settings at their defaults, no error handler, every work area closed afterwards.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/settings.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/db_file.h"
#include "platform/db/file_facts.h"
#include "platform/db/table_state.h"
#include "platform/db/unit_log.h"
#include "tests/platform/child_programs.h"
#include "tests/platform/sys/scratch_dir.h"

namespace host::db::test {

class DbTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings::reset();
        settings::setDefaultPath(dir_);
        setErrorHandler({});
        setNoticeHandler({});
        setFaultInjector({});
        host::test::takeIndexesAsKnownToFit(false);
        host::test::coarseChangeTimes({});
        select(1);
    }
    void TearDown() override {
        setFaultInjector({});
        host::test::takeIndexesAsKnownToFit(false);
        host::test::coarseChangeTimes({});
        setErrorHandler({});
        setNoticeHandler({});
        closeAll();
        select(1);
        settings::reset();
    }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // A table of suppliers: LIEFNAME C10, PLZ C5, PREIS N9.2, DATUM D, AKTIV L.
    static std::vector<FieldDefinition> supplierFields() {
        return {{"LIEFNAME", 'C', 10, 0},
                {"PLZ", 'C', 5, 0},
                {"PREIS", 'N', 9, 2},
                {"DATUM", 'D', 8, 0},
                {"AKTIV", 'L', 1, 0}};
    }

    testing_files::ScratchDir scratch_{"dbtest"};
    // The data directory: the scratch directory unless a test moved it.
    std::string dir_ = scratch_.path();
};

// readFile and writeFile stand for another program reading or writing a file in place. They open it
// without hanging on a lease this process holds on a table (openWithoutHanging has it given up at
// once): a plain open there would wait for this very thread's answer to the break, which a thread
// sanitizer's runtime gives only once the open has returned, so after the kernel's lease break time.

// The whole file; "" when there is none.
inline std::string readFile(const std::string& file) {
    int fd = openWithoutHanging(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string bytes;
    char buffer[1 << 16];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, size_t(n));
    ::close(fd);
    return bytes;
}

// Writes the file whole, made when there is none; a failure leaves it as the write left it.
inline void writeFile(const std::string& file, const std::string& bytes) {
    int fd = openWithoutHanging(file, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
        fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    ::close(fd);
}

using child_programs::waitForChild;
using child_programs::waitUntilReadable;
using child_programs::runProgram;

// Whether a log with units, or any file but the log the last close keeps, stands at the log's name
// logPath (the table's file name plus "-log"): what a station that ended without closing the table
// leaves, and what the last close never does.
inline bool logLeftAt(const std::string& logPath) {
    return UnitLog::lookAt(logPath.substr(0, logPath.size() - 4)) == UnitLog::AtName::Left;
}

// Whether the file at path is a log the last close kept for the next session: it holds no change,
// and is the engine's own, as the record of a table's files is.
inline bool keptLog(const std::string& path) {
    return path.ends_with("-log") &&
           UnitLog::lookAt(path.substr(0, path.size() - 4)) == UnitLog::AtName::Kept;
}

// Cuts the file at path to length as another program does it: from another process, whose cut
// breaks a lease this process holds on the file like any other station's (answered at once, as
// the wait is in poll). A cut made in this process would be held back by its own lease, and under a
// thread sanitizer, which runs the break's handler only once the cut returns, until the kernel
// ends the lease by itself.
inline void cutByAnotherProgram(const std::string& file, uint64_t length) {
    pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(::truncate(file.c_str(), off_t(length)) == 0 ? 0 : 1);
    int status = waitForChild(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "cutting " << file;
}

// Makes the n-th operation op ("write", "sync", "truncate") on the file at path fail, until the
// injector is reset.
inline void failNthOperation(const std::string& path, const std::string& op, int n) {
    setFaultInjector([path, op, n, seen = 0](const char* o, const std::string& p) mutable {
        return !(p == path && o == op && ++seen == n);
    });
}

// A station that has the table open beside the test, to read it (as an output's lookup does), in a
// work area of its own, for as long as it lives (or until the test closes every area): the test's
// stations are not alone with the table, and a write the test makes as another program meanwhile is
// one made while a station has the table open.
class StationBeside {
public:
    explicit StationBeside(const std::string& table) {
        int before = selected();
        select(kArea);
        opened_ = open(table, OpenOptions().setNewArea(false).setReadOnly(true));
        select(before);
    }
    ~StationBeside() { close(kArea); }
    StationBeside(const StationBeside&) = delete;
    StationBeside& operator=(const StationBeside&) = delete;
    bool opened() const { return opened_; }

private:
    static constexpr int kArea = 900;
    bool opened_ = false;
};

// An error handler that records each error and answers false (the engine's default handling).
struct ErrorLog {
    std::vector<Error> errors;
    ErrorHandler handler() {
        return [this](const Error& e) {
            errors.push_back(e);
            return false;
        };
    }
};

// The first error of opening a table with one index as a station that may write: "code oscode", ""
// when it opened.
inline std::string openWithIndexError(const std::string& table, const std::string& index) {
    ErrorLog log;
    setErrorHandler(log.handler());
    bool opened = open(table) && area().addIndex(index);
    setErrorHandler({});
    closeAll();
    if (log.errors.empty())
        return opened ? "" : "failed without an error";
    return std::to_string(log.errors.front().genCode) + " " + std::to_string(log.errors.front().osCode);
}

// Records every notice the engine tells while it lives (the notice handler installed, and the one
// before put back at its end).
struct NoticeLog {
    std::vector<Error> notices;
    NoticeHandler previous = setNoticeHandler([this](const Error& e) { notices.push_back(e); });
    ~NoticeLog() { setNoticeHandler(std::move(previous)); }
    NoticeLog() = default;
    NoticeLog(const NoticeLog&) = delete;
    NoticeLog& operator=(const NoticeLog&) = delete;
    // The records the notices said were written over, in all.
    uint32_t recordsWrittenOver() const {
        uint32_t records = 0;
        for (const Error& e : notices)
            records += e.genCode == gen::kForeignChangeReplaced ? e.count : 0;
        return records;
    }
};

// LIEF: a name and its index LIEFNAME, one supplier of that name, closed: the last close made the
// record of its files.
inline bool makeOneSupplierTable(const char* name = "Anna") {
    return createTable("LIEF", {{"NAME", 'C', 10, 0}}) && open("LIEF") &&
           area().createIndex("LIEFNAME", "N", "NAME") && area().appendBlank() &&
           area().fieldPut("NAME", Value(name)) && area().commit() && close();
}

}  // namespace host::db::test
