// An index in another folder than its table's may lie on another file system, whose change times
// are not the table's: whole seconds (an old disk mounted beside the data), or kept in memory for
// hours (mounted with `lazytime`). The record of the last close must not vouch for it by the
// table's times: an older copy of the index written back in place within the second of the close,
// or after it with its change time lost to a power cut, must be compared at the next open that may
// write, and refused, rather than taken up to answer "not found" for the supplier the copy lacks.
// An index of another folder on the table's own file system is recorded as before.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/stale_indexes.h"
#include "platform/db/state_file.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/loop_mount.h"
#include "tests/platform/db/machines.h"
#include "tests/platform/db/state_record.h"

namespace host::db::test {
namespace {

namespace fs = std::filesystem;

class IndexOnAnotherDiskTest : public LoopMountedDataTest {
protected:
    void TearDown() override {
        runOn(thisMachineNow());
        closeAll();
        other_.reset();
        LoopMountedDataTest::TearDown();
    }

    // The folder of the index: a file system of its own, made and mounted as given, or, with no kind,
    // a folder of the table's.
    bool makeIndexFolder(const std::string& kind, const std::vector<std::string>& mkfsOptions,
                         const std::string& mountOptions) {
        if (kind.empty()) {
            indexFolder_ = path("sub");
            return fs::create_directory(indexFolder_);
        }
        // A disk of its own each time: a mount of the same image would find the file system still
        // held by the descriptions the engine's closes keep, with the options it was mounted with.
        const std::string disk = scratch_.path() + "/other" + std::to_string(++disks_);
        other_.emplace(disk + ".img", disk);
        indexFolder_ = other_->path();
        return other_->mount(kind, mkfsOptions, mountOptions);
    }

    // LIEF with four suppliers and BYNAME in the index folder, closed; then NEUB appended by another
    // session. Answers the index as it was before NEUB, its binding as the index holds it after: a
    // backup of it, written back in place, passes every check but the record of the table's files.
    std::string makeSuppliersAndAnOlderIndex() {
        const std::string index = indexFolder_ + "/BYNAME.ntx";
        for (const char* f : {"LIEF.dbf", "LIEF.dbf-log", "LIEF.dbf-stale", "LIEF.dbf-state"})
            fs::remove(path(f));
        fs::remove(index);
        EXPECT_TRUE(createTable("LIEF", supplierFields()));
        EXPECT_TRUE(open("LIEF"));
        EXPECT_TRUE(area().createIndex(index, "BYNAME", "LIEFNAME"));
        for (const char* name : {"MEIER", "ALPHA", "ZETA", "BRAUN"})
            EXPECT_TRUE(area().appendBlank() && area().fieldPut("LIEFNAME", std::string(name)) && area().commit());
        EXPECT_TRUE(close());
        std::string older = readFile(index);
        EXPECT_TRUE(open("LIEF"));
        EXPECT_TRUE(area().addIndex(index));
        EXPECT_TRUE(area().appendBlank() && area().fieldPut("LIEFNAME", std::string("NEUB")) && area().commit());
        EXPECT_TRUE(close());
        older.replace(960, 48, readFile(index), 960, 48);
        return older;
    }

    std::optional<LoopMount> other_;
    std::string indexFolder_;
    int disks_ = 0;
};

// Where the record names the index, its entry takes the file as it is now: its change time as a
// power cut that kept the write and lost the time leaves it.
void keepEntryOver(const std::string& table, const std::string& index) {
    DbFile file = DbFile::open(table, OpenMode::ReadOnly);
    StateFile state = StateFile::openFor(table, file, false);
    std::optional<StateRecord> record = state.isOpen() ? state.record() : std::nullopt;
    if (!record)
        return;
    for (StateRecord::Entry& e : record->indexes)
        if (e.name == index)
            e.facts = factsAt(index.c_str());
    state.writeRecord(*record);
}

// How the older copy of the index is written back after the last close.
enum class WrittenBack {
    WithinTheSecond,  // within the second of the close: the change time, of whole seconds, as it was
    TimeLost,         // later, its change time lost to a power cut, the machine restarted since
    Not,              // not at all: the index only has to be recorded
};

struct IndexDisk {
    const char* what;
    const char* kind;  // of the index's file system; "": the table's own
    std::vector<std::string> mkfsOptions;
    const char* mountOptions;
    WrittenBack writtenBack;
};

TEST_F(IndexOnAnotherDiskTest, AnIndexIsRecordedOnlyWhereItsFileSystemKeepsTimesAsTheTablesDoes) {
    const IndexDisk cases[] = {
        {"whole seconds beside fine times", "ext4", {"-I", "128"}, "", WrittenBack::WithinTheSecond},
        {"times kept in memory beside times written out", "ext4", {"-I", "256"}, "lazytime", WrittenBack::TimeLost},
        {"another folder of the table's file system", "", {}, "", WrittenBack::Not},
    };
    for (const IndexDisk& c : cases) {
        SCOPED_TRACE(c.what);
        if (!mountData("ext4", {"-I", "256"}))
            GTEST_SKIP() << "cannot mount an ext4 image here";
        if (!makeIndexFolder(c.kind, c.mkfsOptions, c.mountOptions))
            GTEST_SKIP() << "cannot make the index's folder";
        const std::string table = path("LIEF.dbf");
        const std::string index = indexFolder_ + "/BYNAME.ntx";
        {
            writeFile(path("probe"), "x");
            DbFile probe = DbFile::open(path("probe"), OpenMode::ReadOnly);
            if (changeTimeGranule(probe.fd()).count() != 0)
                GTEST_SKIP() << "this kernel keeps no fine change times on ext4";
        }
        switch (c.writtenBack) {
            case WrittenBack::WithinTheSecond: {
                // Tried again with fresh files until the write lands within the close's second (nearly
                // always the first time).
                bool withinTheSecond = false;
                for (int attempt = 0; attempt < 50 && !withinTheSecond; ++attempt) {
                    const std::string older = makeSuppliersAndAnOlderIndex();
                    const FileFacts closed = factsAt(index.c_str());
                    writeFile(index, older);
                    const FileFacts written = factsAt(index.c_str());
                    withinTheSecond = written.changeTime == closed.changeTime && written.inode == closed.inode;
                }
                ASSERT_TRUE(withinTheSecond) << "the copy was never written back within the second of the close";
                break;
            }
            case WrittenBack::TimeLost:
                runOn(thisMachineBeforeARestart());
                writeFile(index, makeSuppliersAndAnOlderIndex());
                keepEntryOver(table, index);
                runOn(thisMachineNow());
                break;
            case WrittenBack::Not:
                makeSuppliersAndAnOlderIndex();
                EXPECT_EQ(recordedFiles(table), "LIEF.dbf " + index) << "an index of the table's disk costs no comparison";
                break;
        }
        if (c.writtenBack != WrittenBack::Not) {
            const std::string refused = std::to_string(gen::kCorruption) + " " + std::to_string(ESTALE);
            EXPECT_EQ(openWithIndexError("LIEF", index), refused);
            EXPECT_EQ(StaleIndexes::read(table), std::vector<std::string>{index});
            ASSERT_TRUE(open("LIEF"));
            ASSERT_TRUE(area().createIndex(index, "BYNAME", "LIEFNAME"));
            EXPECT_TRUE(area().seek(Value(std::string("NEUB")))) << "the supplier the copy lacked";
            EXPECT_EQ(area().checkOrders(), "");
        }
        closeAll();
        other_.reset();
        unmount();
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace host::db::test
