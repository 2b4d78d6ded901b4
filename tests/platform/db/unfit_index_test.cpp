// An index found unfit for its table: damaged in any page, an older copy written back in place, a
// file made huge. Each is refused with a clear error, never a crash, and noted to be built again,
// and no save files a key into it once it was found so.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/value.h"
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

    // The names a walk of the index gives, in its order, up to the first error (kept in log).
    static std::vector<std::string> walkedNames() {
        std::vector<std::string> names;
        WorkArea& a = area();
        for (bool more = a.goTop(); more && !a.eof(); more = a.skip())
            names.push_back(trimmed(a.fieldGet("LIEFNAME").text()));
        return names;
    }

    static std::string trimmed(std::string s) {
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }

    // Saves record r under a new name; false when the save was refused.
    static bool saveName(uint32_t r, const std::string& name) {
        WorkArea& a = area();
        bool saved = a.goTo(r) && a.lockRecord(r) && a.fieldPut("LIEFNAME", name) && a.commit();
        a.unlockAll();
        return saved;
    }

    // Record r's name as the table's file holds it.
    std::string nameInFile(uint32_t r) {
        std::string bytes = readFile(table_);
        size_t at = dbf::get16(&bytes[dbf::kOffHeaderLength]) + (r - 1) * dbf::get16(&bytes[dbf::kOffRecordLength]);
        return trimmed(bytes.substr(at + 1, 10));
    }

    std::vector<std::string> noted() const { return StaleIndexes::read(table_); }

    // Builds the index again in the table in use; every record is then found once under its name.
    void buildAgainFindingEveryRecord() {
        ASSERT_TRUE(area().createIndex(index_, "BYNAME", "LIEFNAME"));
        EXPECT_EQ(area().checkOrders(), "");
        EXPECT_EQ(walkedNames().size(), area().lastRec());
        EXPECT_TRUE(noted().empty());
    }

    std::string table_;
    std::string index_;
};

// Where an index's pages lie, read from its bytes.
struct Pages {
    const std::string& bytes;

    uint32_t root() const { return ntx::get32(bytes.data() + ntx::kRootAt); }
    int count(uint32_t page) const { return ntx::get16(bytes.data() + page + ntx::kCountAt); }
    // The i-th item of the page.
    uint32_t item(uint32_t page, int i) const {
        return page + ntx::get16(bytes.data() + page + ntx::kOffsetsAt + 2 * i);
    }
    uint32_t child(uint32_t page, int i) const { return ntx::get32(bytes.data() + item(page, i) + ntx::kItemChildAt); }
    // The page in the middle of the root's children, and the one in the middle of its children: pages
    // the outer paths, all an open reads, never pass.
    uint32_t middleChild(uint32_t page) const { return child(page, count(page) / 2); }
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

// The file made longer than its page offsets reach while no station had the table open (another
// program, a copy gone wrong): nothing noted it, and the next open finds it by its length alone,
// refusing it with the damage error whether or not the open's check reads a page near the end.
TEST_F(UnfitIndexTest, AnIndexMadeLongerThanFourGigabytesWhileTheTableWasClosedIsRefusedAtTheOpen) {
    testing_files::ScratchDir memory("dbtest", "/dev/shm");
    std::string folder = roomForTerabytes(memory);
    if (folder.empty())
        GTEST_SKIP() << "no file system here keeps a sparse file of 177 TB";
    ASSERT_NO_FATAL_FAILURE(makeSuppliers(folder, 300));
    const std::string built = readFile(index_);
    for (uint64_t size : {(uint64_t(1) << 32) + ntx::kPageSize, uint64_t(177) << 40}) {
        SCOPED_TRACE(std::to_string(size) + " bytes");
        writeFile(index_, built);
        ASSERT_EQ(::truncate(index_.c_str(), off_t(size)), 0);
        ASSERT_TRUE(noted().empty());
        EXPECT_EQ(firstError([&] { EXPECT_FALSE(openIndexed()); }), std::to_string(gen::kCorruption) + " " + index_);
        closeAll();
    }
}

// Every kind of damage a page can show, in a page no open reads (the outer paths look sound): a key
// count or an item past the page, a child page unaligned or past the file, a page cut short by the
// file's end, a key twice, keys out of order. The walk that meets it is told the damage error naming
// the index; from then on the station refuses every use of the index, a save of a key into it
// included (the record stays as it was), the index is noted to be built again, so that the next open
// refuses it too, and building it again finds every record once.
TEST_F(UnfitIndexTest, EachKindOfDamageInAPageIsNotedRefusedAndBuiltAgain) {
    // Damage the disk made under a record of the table's files that still fits: no comparison at the
    // open finds it, the index's own checks do.
    host::test::takeIndexesAsKnownToFit(true);
    using Damage = std::function<void(std::string& bytes, const Pages& pages, uint32_t branch, uint32_t leaf)>;
    struct Case {
        const char* what;
        Damage damage;
        const char* told;
    };
    const Case cases[] = {
        {"a key count past the page",
         [](std::string& b, const Pages&, uint32_t, uint32_t leaf) { ntx::put16(&b[leaf + ntx::kCountAt], 900); },
         "keys in page"},
        {"an item offset past the page",
         [](std::string& b, const Pages&, uint32_t, uint32_t leaf) { ntx::put16(&b[leaf + ntx::kOffsetsAt], 1020); },
         "item offset"},
        {"a child page offset unaligned",
         [](std::string& b, const Pages& p, uint32_t branch, uint32_t) {
             ntx::put32(&b[p.item(branch, 1) + ntx::kItemChildAt], 3000);
         },
         "child page offset"},
        {"a child page past the file",
         [](std::string& b, const Pages& p, uint32_t branch, uint32_t) {
             ntx::put32(&b[p.item(branch, 1) + ntx::kItemChildAt], 1u << 30);
         },
         "outside the file"},
        {"a page cut short by the file's end",
         [](std::string& b, const Pages& p, uint32_t branch, uint32_t) {
             uint32_t end = uint32_t(b.size());
             b.append(b.substr(p.child(branch, 1), 512));
             ntx::put32(&b[p.item(branch, 1) + ntx::kItemChildAt], end);
         },
         "cut short"},
        {"a key twice",
         [](std::string& b, const Pages& p, uint32_t, uint32_t leaf) {
             b.replace(p.item(leaf, 3) + ntx::kItemRecnoAt, 14, b.substr(p.item(leaf, 2) + ntx::kItemRecnoAt, 14));
         },
         "out of order"},
        {"keys out of order",
         [](std::string& b, const Pages& p, uint32_t, uint32_t leaf) {
             std::string first = b.substr(p.item(leaf, 0) + ntx::kItemKeyAt, 10);
             b.replace(p.item(leaf, 0) + ntx::kItemKeyAt, 10, b.substr(p.item(leaf, 1) + ntx::kItemKeyAt, 10));
             b.replace(p.item(leaf, 1) + ntx::kItemKeyAt, 10, first);
         },
         "out of order"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        closeAll();
        for (const char* f : {"SUPPLIER.dbf", "SUPPLIER.dbf-log", "SUPPLIER.dbf-stale", "BYNAME.ntx"})
            fs::remove(path(f));
        ASSERT_NO_FATAL_FAILURE(makeSuppliers(dir_, 6000));
        std::string bytes = readFile(index_);
        Pages pages{bytes};
        uint32_t branch = pages.middleChild(pages.root());
        ASSERT_NE(pages.child(branch, 0), 0u) << "a tree of three levels";
        uint32_t leaf = pages.middleChild(branch);
        c.damage(bytes, pages, branch, leaf);
        writeFile(index_, bytes);

        ASSERT_TRUE(openIndexed()) << "the outer paths look sound";
        ErrorLog log;
        setErrorHandler(log.handler());
        std::vector<std::string> walked = walkedNames();
        ASSERT_FALSE(log.errors.empty()) << walked.size() << " records walked";
        EXPECT_EQ(log.errors.front().genCode, gen::kCorruption);
        EXPECT_EQ(log.errors.front().fileName, index_);
        EXPECT_NE(log.errors.front().description.find(c.told), std::string::npos) << log.errors.front().description;
        EXPECT_EQ(noted(), std::vector<std::string>{"BYNAME.ntx"});

        const std::string before = nameInFile(1);
        log.errors.clear();
        EXPECT_FALSE(saveName(1, "SAVED"));
        ASSERT_FALSE(log.errors.empty());
        EXPECT_EQ(log.errors.front().fileName, index_);
        EXPECT_EQ(nameInFile(1), before) << "saved beside an index found damaged";
        log.errors.clear();
        EXPECT_FALSE(area().seek(Value(before)));
        EXPECT_FALSE(log.errors.empty()) << "a seek in an index found damaged";
        setErrorHandler({});
        ASSERT_TRUE(close());

        EXPECT_EQ(firstError([&] { EXPECT_FALSE(openIndexed()); }), std::to_string(gen::kCorruption) + " " + index_);
        ASSERT_NO_FATAL_FAILURE(buildAgainFindingEveryRecord());
        ASSERT_TRUE(close());
        if (HasFailure())
            return;
    }
}

// An older copy of the index written back over it in place (a backup restored), after a station
// changed a name and added a record. With no station running, the next open finds that it does not
// hold the table's last state and refuses it (the damage error, OS code ESTALE), noted, before any
// key is looked up in it; with a station running, that station's next save is refused (nothing
// written, no key filed twice) and the index noted. Built again, it holds every record once.
TEST_F(UnfitIndexTest, AnOlderCopyWrittenBackInPlaceIsRefusedBeforeAnyKeyIsLookedUpInIt) {
    for (bool running : {false, true}) {
        SCOPED_TRACE(running ? "while a station has it open" : "while no station runs");
        closeAll();
        for (const char* f : {"SUPPLIER.dbf", "SUPPLIER.dbf-log", "SUPPLIER.dbf-stale", "BYNAME.ntx"})
            fs::remove(path(f));
        ASSERT_NO_FATAL_FAILURE(makeSuppliers(dir_, 300));
        const std::string older = readFile(index_);
        ASSERT_TRUE(openIndexed());
        ASSERT_TRUE(saveName(3, "BERTA"));
        ASSERT_TRUE(area().appendBlank() && area().fieldPut("LIEFNAME", std::string("CARLA")) && area().commit());
        area().unlockAll();
        ErrorLog log;
        if (!running) {
            ASSERT_TRUE(close());
            writeFile(index_, older);
            setErrorHandler(log.handler());
            EXPECT_FALSE(openIndexed());
            setErrorHandler({});
            ASSERT_FALSE(log.errors.empty());
            EXPECT_EQ(log.errors.front().genCode, gen::kCorruption);
            EXPECT_EQ(log.errors.front().osCode, ESTALE);
        } else {
            ASSERT_TRUE(area().seek(Value(std::string("BERTA"))));
            writeFile(index_, older);
            setErrorHandler(log.handler());
            EXPECT_FALSE(saveName(3, "DORA"));
            setErrorHandler({});
            ASSERT_FALSE(log.errors.empty());
            EXPECT_EQ(nameInFile(3), "BERTA");
        }
        EXPECT_EQ(log.errors.front().fileName, index_);
        EXPECT_TRUE(readFile(index_) == older) << "written into the older copy";
        EXPECT_EQ(noted(), std::vector<std::string>{"BYNAME.ntx"});
        closeAll();

        EXPECT_EQ(firstError([&] { EXPECT_FALSE(openIndexed()); }), std::to_string(gen::kCorruption) + " " + index_);
        ASSERT_NO_FATAL_FAILURE(buildAgainFindingEveryRecord());
        EXPECT_TRUE(area().seek(Value(std::string("BERTA"))));
        EXPECT_TRUE(area().seek(Value(std::string("CARLA"))));
        ASSERT_TRUE(close());
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace host::db::test
