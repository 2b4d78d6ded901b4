// An index found unfit for its table: damaged in any page, an older copy written back in place, a
// file made huge. Each is refused with a clear error, never a crash, and noted to be built again,
// and no save files a key into it once it was found so.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/dbf_format.h"
#include "platform/db/ntx_format.h"
#include "platform/db/stale_indexes.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/hostile_log.h"
#include "tests/platform/db/process_test_support.h"

namespace host::db::test {
namespace {

namespace fs = std::filesystem;

class UnfitIndexTest : public DbTest {
protected:
    // SUPPLIER in `folder` with n records named N1..Nn in no order and the index BYNAME on LIEFNAME
    // beside it, closed.
    void makeSuppliers(const std::string& folder, int n) {
        table_ = folder + "/SUPPLIER.dbf";
        index_ = folder + "/BYNAME.ntx";
        ASSERT_TRUE(createTable(table_, supplierFields()));
        ASSERT_TRUE(open(table_, OpenOptions().setShared(false)));
        for (int i = 1; i <= n; ++i) {
            ASSERT_TRUE(area().appendBlank());
            ASSERT_TRUE(area().fieldPut("LIEFNAME", "N" + std::to_string(i * 7919 % 10007)));
        }
        ASSERT_TRUE(area().createIndex(index_, "BYNAME", "LIEFNAME"));
        ASSERT_TRUE(close());
    }

    bool openIndexed() { return open(table_) && area().addIndex(index_); }

    // Runs call with the engine's errors kept; answers the first one's code and file, "" when none.
    static std::string firstError(const std::function<void()>& call) {
        ErrorLog log;
        setErrorHandler(log.handler());
        call();
        setErrorHandler({});
        if (log.errors.empty())
            return "";
        return std::to_string(log.errors.front().genCode) + " " + log.errors.front().fileName;
    }

    std::string table_;
    std::string index_;
};

// The data folder on a file system that keeps a sparse file of terabytes (a memory file system),
// else nothing.
std::string roomForTerabytes(const testing_files::ScratchDir& folder) {
    if (folder.path().empty())
        return "";
    std::string probe = folder / "probe";
    writeFile(probe, "");
    bool room = ::truncate(probe.c_str(), off_t(uint64_t(177) << 40)) == 0;
    fs::remove(probe);
    return room ? folder.path() : "";
}

// An index file made huge and sparse, by any program or by a damaged log's entry far past its end,
// is refused with the damage error naming it: by the check of a station that has it open, at the
// next open, and, for the log, before anything of the log is written. Nothing takes memory for the
// pages such a file could hold.
TEST_F(UnfitIndexTest, AnIndexFileMadeHugeIsRefusedNeverAllocatedFor) {
    testing_files::ScratchDir memory("dbtest", "/dev/shm");
    std::string folder = roomForTerabytes(memory);
    if (folder.empty())
        GTEST_SKIP() << "no file system here keeps a sparse file of 177 TB";
    ASSERT_NO_FATAL_FAILURE(makeSuppliers(folder, 300));

    ASSERT_TRUE(openIndexed());
    ASSERT_EQ(::truncate(index_.c_str(), off_t(uint64_t(177) << 40)), 0);
    std::string fault = area().checkOrders();
    EXPECT_NE(fault.find("longer than"), std::string::npos) << fault;
    ASSERT_TRUE(close());
    EXPECT_EQ(firstError([&] { EXPECT_FALSE(openIndexed()); }), std::to_string(gen::kCorruption) + " " + index_);
    closeAll();

    // A huge copy renamed into place while a station has the index open: its next write looks.
    ASSERT_EQ(::truncate(index_.c_str(), 0), 0);
    fs::remove(index_);
    ASSERT_TRUE(open(table_));
    ASSERT_TRUE(area().createIndex(index_, "BYNAME", "LIEFNAME"));
    fs::copy_file(index_, index_ + ".copy");
    ASSERT_EQ(::truncate((index_ + ".copy").c_str(), off_t(uint64_t(177) << 40)), 0);
    fs::rename(index_ + ".copy", index_);
    EXPECT_EQ(firstError([&] { area().appendBlank(); }), std::to_string(gen::kRead) + " " + index_);
    closeAll();

    // A station's unit in the log, the station killed; the log's index entry moved 161 TiB out.
    ASSERT_EQ(::truncate(index_.c_str(), 0), 0);
    fs::remove(index_);
    ASSERT_TRUE(open(table_));
    ASSERT_TRUE(area().createIndex(index_, "BYNAME", "LIEFNAME"));
    ASSERT_TRUE(close());
    Pipe says;
    pid_t station = spawn([&] {
        says.closeRead();
        if (!openIndexed() || !area().goTo(5) || !area().lockRecord(5) ||
            !area().fieldPut("LIEFNAME", std::string("MOVED")) || !area().commit())
            return false;
        says.putLine("saved");
        ::pause();
        return false;
    });
    says.closeWrite();
    ASSERT_EQ(says.getLine().value_or("gone"), "saved");
    ::kill(station, SIGKILL);
    waitForChild(station);
    const std::string log = table_ + "-log";
    ASSERT_NO_FATAL_FAILURE(rewriteFirstRecord(log, [](std::string& body) {
        std::vector<size_t> files = fileTableEntries(body);
        std::vector<char> kinds;
        for (size_t i = 0; i + 1 < files.size(); ++i)
            kinds.push_back(body[files[i]]);
        size_t at = files.back();
        uint32_t entries = 0;
        std::memcpy(&entries, &body[at], 4);
        at += 4;
        for (uint32_t e = 0; e < entries; ++e) {
            uint32_t file = 0, length = 0;
            uint64_t offset = 0;
            std::memcpy(&file, &body[at], 4);
            std::memcpy(&offset, &body[at + 4], 8);
            std::memcpy(&length, &body[at + 12], 4);
            at += 16;
            if (kinds[file] == 0) {
                uint32_t before = 0;
                std::memcpy(&before, &body[at + 8], 4);
                at += 12 + before;
            } else if (offset != 0) {
                uint64_t far = uint64_t(161) << 40;
                std::memcpy(&body[at - 12], &far, 8);
            }
            at += length;
        }
    }));
    const uint64_t size = fs::file_size(index_);
    EXPECT_EQ(firstError([&] { EXPECT_FALSE(open(table_)); }), std::to_string(gen::kCorruption) + " " + log);
    EXPECT_EQ(fs::file_size(index_), size) << "the log's entry was written";
}

}  // namespace
}  // namespace host::db::test
