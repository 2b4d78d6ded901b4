// Faults from outside the engine's control: files shrunk or damaged under it, locks another program
// never releases, failed flushes, error handlers that throw. Each must end in a clear error, never
// a crash, a hang or a success that is not one.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/core/value.h"
#include "platform/db/dbf_format.h"
#include "platform/db/ntx_format.h"
#include "platform/db/ntx_index.h"
#include "platform/db/stale_indexes.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/process_test_support.h"

namespace host::db::test {
namespace {

class EngineFaultsTest : public DbTest {
protected:
    void TearDown() override {
        setLockWaitLimit(std::chrono::milliseconds(5000));
        DbTest::TearDown();
    }

    // SUPPLIER.DBF with n records named N1..Nn and the index BYNAME on LIEFNAME, closed.
    void makeSuppliers(int n) {
        ASSERT_TRUE(createTable("SUPPLIER", supplierFields()));
        ASSERT_TRUE(open("SUPPLIER", OpenOptions().setShared(false)));
        for (int i = 1; i <= n; ++i) {
            ASSERT_TRUE(area().appendBlank());
            ASSERT_TRUE(area().fieldPut("LIEFNAME", "N" + std::to_string(i * 7919 % 10007)));
        }
        ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME"));
        ASSERT_TRUE(close());
    }
    // 2,000 of them opened shared with BYNAME, the engine's errors going to `log`.
    void openSuppliersByName(ErrorLog& log) {
        ASSERT_NO_FATAL_FAILURE(makeSuppliers(2000));
        setErrorHandler(log.handler());
        ASSERT_TRUE(open("SUPPLIER"));
        ASSERT_TRUE(area().addIndex("BYNAME"));
    }
};

TEST_F(EngineFaultsTest, AFailedIndexCreationReleasesTheFileLockWhenTheHandlerThrows) {
    makeSuppliers(3);
    ASSERT_TRUE(open("SUPPLIER"));
    WorkArea& a = area();
    // The library's open group throws from its handler to leave the whole group.
    setErrorHandler([](const Error&) -> bool { throw Break{Value(0.0)}; });
    EXPECT_THROW(a.createIndex("BAD", "BAD", "NOSUCHFIELD"), Break);
    setErrorHandler({});
    ASSERT_TRUE(open("SUPPLIER", OpenOptions().setAlias("OTHER")));
    EXPECT_TRUE(area().lockFile()) << "the failed creation kept the table's file lock";
}

TEST_F(EngineFaultsTest, ALockNobodyReleasesEndsInTheRetryableErrorAfterTheWaitLimit) {
    makeSuppliers(3);
    // Another program holds every lock of the table but the presence byte a shared opener tests.
    DbFile holder = DbFile::open(path("SUPPLIER.dbf"), OpenMode::ReadWrite);
    ASSERT_TRUE(holder.tryLock(dbf::kLockBase, dbf::kFileLockLength + 1));
    setLockWaitLimit(std::chrono::milliseconds(100));
    ErrorLog log;
    setErrorHandler(log.handler());
    ASSERT_TRUE(open("SUPPLIER"));
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(area().appendBlank());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    ASSERT_FALSE(log.errors.empty());
    EXPECT_EQ(log.errors.back().genCode, gen::kSharing);
    EXPECT_TRUE(log.errors.back().canRetry);
    EXPECT_TRUE(area().appendFailed());
    holder.unlock(dbf::kLockBase, dbf::kFileLockLength + 1);
    EXPECT_TRUE(area().appendBlank());
}

// A station closing a table holds its presence byte for a moment to see whether it is the last
// one: an opener meeting that waits for it (bounded), and refuses at once only an exclusive opener.
TEST_F(EngineFaultsTest, AnOpenWaitsForAClosingStationButNotForAnExclusiveOne) {
    makeSuppliers(1);
    setLockWaitLimit(std::chrono::milliseconds(100));
    ErrorLog log;
    setErrorHandler(log.handler());
    {
        DbFile closing = DbFile::open(path("SUPPLIER.dbf"), OpenMode::ReadWrite);
        ASSERT_TRUE(closing.tryLock(dbf::kHeaderLock, 1));
        ASSERT_TRUE(closing.tryLock(dbf::kPresenceLock, 1));
        // One that never lets go ends in the wait's retryable error.
        EXPECT_FALSE(open("SUPPLIER"));
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_NE(log.errors[0].description.find("lock wait timed out"), std::string::npos);
        EXPECT_TRUE(log.errors[0].canRetry);
        // One that lets go while the opener waits, or before it looks, lets the open succeed.
        std::thread release([&] { closing.unlock(dbf::kPresenceLock, 1); });
        EXPECT_TRUE(open("SUPPLIER"));
        release.join();
        closeAll();
    }
    DbFile exclusive = DbFile::open(path("SUPPLIER.dbf"), OpenMode::ReadWrite);
    ASSERT_TRUE(exclusive.tryLock(dbf::kExclusiveStart, dbf::kExclusiveLength));
    EXPECT_FALSE(open("SUPPLIER"));
    EXPECT_NE(log.errors.back().description.find("open exclusively"), std::string::npos);
}

TEST_F(EngineFaultsTest, AFileShrunkWhileOpenGivesAnErrorNotABusFault) {
    ErrorLog log;
    ASSERT_NO_FATAL_FAILURE(openSuppliersByName(log));
    WorkArea& a = area();
    ASSERT_TRUE(a.goTo(1500));

    // A backup of an empty table copied over the files: both shrink under the mappings.
    cutByAnotherProgram(path("SUPPLIER.dbf"), dbf::kHeaderSize);
    EXPECT_FALSE(a.goTo(1990));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0].genCode, gen::kRead) << log.errors[0].description;
    EXPECT_EQ(log.errors[0].fileName, path("SUPPLIER.dbf"));

    std::filesystem::resize_file(path("BYNAME.ntx"), 0);
    EXPECT_FALSE(a.goTop());
    ASSERT_GE(log.errors.size(), 2u);
    EXPECT_EQ(log.errors.back().fileName, path("BYNAME.ntx")) << log.errors.back().description;
}

// The read of an index shrunk under its mapping is answered with an error, and the station goes on
// as before: every signal it let through before still comes (a break of its lease, the timer of a
// lock wait), so another station that opens the table finds the record lock held.
TEST_F(EngineFaultsTest, AStationThatReadAnIndexShrunkUnderItStillAnswersAnotherStationsOpen) {
    ErrorLog log;
    ASSERT_NO_FATAL_FAILURE(openSuppliersByName(log));
    WorkArea& a = area();
    ASSERT_TRUE(a.goTop());
    ASSERT_TRUE(a.lockRecord());
    const uint32_t held = a.recno();
    auto blocked = [] {
        sigset_t set;
        ::pthread_sigmask(SIG_BLOCK, nullptr, &set);
        std::string listed;
        for (int signal = 1; signal < NSIG; ++signal)
            if (::sigismember(&set, signal) == 1)
                listed += std::to_string(signal) + " ";
        return listed;
    };
    const std::string before = blocked();

    // Another program leaves the index three pages long, its header as it was: the pages the walk
    // reads next are gone from the mapping.
    std::filesystem::resize_file(path("BYNAME.ntx"), 3 * 1024);
    while (a.skip(1) && !a.eof()) {
    }
    ASSERT_FALSE(log.errors.empty()) << "walked an index whose pages are gone";
    EXPECT_EQ(log.errors.back().fileName, path("BYNAME.ntx")) << log.errors.back().description;
    EXPECT_EQ(blocked(), before) << "signals blocked since the fault";
    EXPECT_EQ(exitStatus(spawn([held] {
                  return open("SUPPLIER") && !area().lockRecord(held) && area().lockRecord(held + 1);
              })),
              0)
        << "the other station got the record held here";
}

// A shared change written in place goes into the file's mapping once its page has had a dozen such
// writes since the last flush (write calls before): a file shrunk between the read of the record and
// that store is reported too, and the program goes on.
TEST_F(EngineFaultsTest, AFileShrunkJustBeforeAWriteInPlaceGivesAnErrorNotABusFault) {
    makeSuppliers(2000);
    ErrorLog log;
    setErrorHandler(log.handler());
    ASSERT_TRUE(open("SUPPLIER", OpenOptions().setShared(true)));
    WorkArea& a = area();
    ASSERT_TRUE(a.goTo(1500));
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(a.lockRecord());
        ASSERT_TRUE(a.fieldPut("PREIS", Value(Number{double(i), 2})));
        a.unlockRecord(1500);
    }
    ASSERT_TRUE(a.lockRecord());
    ASSERT_TRUE(a.fieldPut("PREIS", Value(Number{15.25, 2})));
    const std::string table = path("SUPPLIER.dbf");
    int writes = 0;
    setFaultInjector([&](const char* operation, const std::string& file) {
        if (file == table && std::string(operation) == "write" && ++writes == 1)
            cutByAnotherProgram(table, dbf::kHeaderSize);
        return true;
    });
    a.unlockRecord(1500);
    setFaultInjector({});
    EXPECT_EQ(writes, 1) << "one write in place";
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0].genCode, gen::kRead) << log.errors[0].description;
    EXPECT_EQ(log.errors[0].fileName, table);
    EXPECT_FALSE(a.goTo(1990));
}

// Another program cuts the table short under an open work area: the records past the cut are gone,
// and every kind of write fails with the error their read gives, writing nothing: no record past a
// hole of zero bytes, no key for a record that is gone. A record written in place is refused when
// the cut took the page of the last record, or when it lies in the page the cut went through.
TEST_F(EngineFaultsTest, ATableCutShortRefusesWritesWithTheErrorReadsGive) {
    struct Case {
        const char* what;
        std::function<bool(WorkArea&)> write;
        uint32_t kept = 1000;  // records the cut leaves whole; 5 bytes of the next stay
        uint32_t gone = 1500;  // a record in a page the cut took, whose read fails; 0: none
    };
    auto changeInPlace = [](uint32_t recno) {
        return [recno](WorkArea& a) {
            a.goTo(recno);
            a.lockRecord();
            a.fieldPut("PREIS", Value(Number{15.25, 2}));
            a.unlockRecord(recno);
            return a.fieldGet("PREIS").number() == 15.25 && a.skip(0) &&
                   a.fieldGet("PREIS").number() == 15.25;
        };
    };
    const Case cases[] = {
        {"an append", [](WorkArea& a) { return a.appendBlank(); }},
        {"a change of a field outside every key", changeInPlace(10)},
        {"a change outside every key, within the page the cut went through", changeInPlace(1999), 1999, 0},
        {"a change of a key",
         [](WorkArea& a) {
             a.goTo(10);
             a.lockRecord();
             a.fieldPut("LIEFNAME", std::string("NEU"));
             a.unlockRecord(10);
             return a.seek(std::string("NEU"));
         }},
        {"a committed batch under the file lock",
         [](WorkArea& a) {
             a.lockFile();
             a.goTo(10);
             a.fieldPut("LIEFNAME", std::string("NEU"));
             a.appendBlank();
             bool committed = a.commit();
             a.unlockAll();
             return committed;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ErrorLog log;
        ASSERT_NO_FATAL_FAILURE(openSuppliersByName(log));
        WorkArea& a = area();
        // Not at a record's end, and not at a page's.
        const std::string table = path("SUPPLIER.dbf");
        uint64_t cut = 6 * 32 + 1 + c.kept * 34 + 5;
        cutByAnotherProgram(table, cut);
        const std::string index = readFile(path("BYNAME.ntx"));

        // A record whose page the cut took is a read error (the part of a page past the cut reads
        // as zeros, as the mapping shows it).
        if (c.gone != 0) {
            EXPECT_FALSE(a.goTo(c.gone));
            ASSERT_EQ(log.errors.size(), 1u);
        }
        const std::string shrunk =
            "another program cut the file short while in use (a pack, or a copy written over it); open the table "
            "again";
        for (const Error& e : log.errors)
            EXPECT_EQ(e.description, shrunk);
        size_t reads = log.errors.size();

        EXPECT_FALSE(c.write(a));
        ASSERT_GT(log.errors.size(), reads);
        for (const Error& e : log.errors) {
            EXPECT_EQ(e.genCode, gen::kRead) << e.description;
            EXPECT_EQ(e.osCode, ESTALE) << e.description;
            EXPECT_EQ(e.description, shrunk);
            EXPECT_EQ(e.fileName, table);
        }
        closeAll();
        setErrorHandler({});
        EXPECT_EQ(std::filesystem::file_size(table), cut);
        EXPECT_EQ(readFile(path("BYNAME.ntx")), index);
    }
}

// A close whose last write fails leaves the area free all the same, also when the error handler
// leaves by throwing: the table is not kept open with its locks and its alias.
TEST_F(EngineFaultsTest, AFailedCloseReleasesTheAreaWhenTheHandlerThrows) {
    makeSuppliers(2000);
    ASSERT_TRUE(open("SUPPLIER", OpenOptions().setShared(true)));
    WorkArea& a = area();
    ASSERT_TRUE(a.goTo(1500));
    ASSERT_TRUE(a.lockRecord());
    ASSERT_TRUE(a.fieldPut("PREIS", Value(Number{15.25, 2})));
    cutByAnotherProgram(path("SUPPLIER.dbf"), dbf::kHeaderSize);
    setErrorHandler([](const Error&) -> bool { throw Break{Value(0.0)}; });
    EXPECT_THROW(a.close(), Break);
    setErrorHandler({});
    EXPECT_FALSE(a.used());
    EXPECT_EQ(areaOf("SUPPLIER"), 0);
    makeSuppliers(3);
    ASSERT_TRUE(open("SUPPLIER", OpenOptions().setShared(false)))
        << "a lock of the failed close is still held";
    EXPECT_EQ(area().alias(), "SUPPLIER");
}

// A commit flushes the log: when that fails, no later commit of the table says otherwise until it is
// opened again, as the data the failed flush should have written may be lost.
TEST_F(EngineFaultsTest, AFailedFlushStaysFailedUntilTheTableIsOpenedAgain) {
    makeSuppliers(3);
    ErrorLog log;
    setErrorHandler(log.handler());
    ASSERT_TRUE(open("SUPPLIER"));
    WorkArea& a = area();
    ASSERT_TRUE(a.addIndex("BYNAME"));
    ASSERT_TRUE(a.goTo(1));
    ASSERT_TRUE(a.lockRecord(1));
    ASSERT_TRUE(a.fieldPut("LIEFNAME", std::string("CHANGED")));
    failNthOperation(path("SUPPLIER.dbf-log"), "sync", 1);
    EXPECT_FALSE(a.commit());
    setFaultInjector({});
    ASSERT_TRUE(a.fieldPut("PLZ", "12345"));
    EXPECT_FALSE(a.commit());
    close();
    ASSERT_TRUE(open("SUPPLIER"));
    ASSERT_TRUE(area().addIndex("BYNAME"));
    EXPECT_TRUE(area().commit());
    EXPECT_EQ(area().checkOrders(), "");
    ASSERT_TRUE(close());
}

// The files are flushed at a checkpoint (here the last close): when that fails, the close says so
// and the log keeps every unit, which the next opener writes again and flushes.
TEST_F(EngineFaultsTest, AFailedCheckpointKeepsTheUnitsInTheLog) {
    makeSuppliers(3);
    ErrorLog log;
    setErrorHandler(log.handler());
    for (const char* file : {"SUPPLIER.dbf", "BYNAME.ntx"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(open("SUPPLIER"));
        WorkArea& a = area();
        ASSERT_TRUE(a.addIndex("BYNAME"));
        ASSERT_TRUE(a.goTo(2));
        ASSERT_TRUE(a.lockRecord(2));
        ASSERT_TRUE(a.fieldPut("LIEFNAME", std::string("KEPT") + file[0]));
        ASSERT_TRUE(a.commit());
        failNthOperation(path(file), "sync", 1);
        log.errors.clear();
        EXPECT_FALSE(close());
        setFaultInjector({});
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_EQ(log.errors[0].fileName, path(file));
        EXPECT_TRUE(logLeftAt(path("SUPPLIER.dbf-log")));
        ASSERT_TRUE(open("SUPPLIER"));
        ASSERT_TRUE(area().addIndex("BYNAME"));
        EXPECT_TRUE(area().seek(Value(std::string("KEPT") + file[0])));
        EXPECT_EQ(area().recno(), 2u);
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(close());
        EXPECT_FALSE(logLeftAt(path("SUPPLIER.dbf-log")));
    }
}

TEST_F(EngineFaultsTest, ACreatedIndexIsInItsDirectoryOnDisk) {
    makeSuppliers(3);
    ASSERT_TRUE(open("SUPPLIER"));
    std::vector<std::string> operations;
    setFaultInjector([&](const char* op, const std::string& p) {
        // The new index opened to be used and checked there: no write.
        if (std::string(op) != "opened" && std::string(op) != "checked")
            operations.push_back(std::string(op) + " " + p);
        return true;
    });
    ASSERT_TRUE(area().createIndex("BYPLZ", "BYPLZ", "PLZ"));
    setFaultInjector({});
    ASSERT_FALSE(operations.empty());
    EXPECT_EQ(operations.back(), "syncdir " + dir_);

    // A directory that cannot be flushed makes the creation fail, not succeed silently.
    ErrorLog log;
    setErrorHandler(log.handler());
    failNthOperation(dir_, "syncdir", 1);
    EXPECT_FALSE(area().createIndex("BYPLZ2", "BYPLZ2", "PLZ"));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0].genCode, gen::kWrite);
}

TEST_F(EngineFaultsTest, ACacheNoticesAnIndexChangedExactlyAWrapOfTheVersionTimes) {
    std::string file = path("WRAP.ntx");
    NtxIndex::create(file, {"NAME", 8, 0, false, Collation::Bytes});
    auto reader = NtxIndex::open(file, true, Collation::Bytes);
    EXPECT_EQ(reader->count(), 0u);  // caches the empty root at the current version
    auto writer = NtxIndex::open(file, false, Collation::Bytes);
    for (uint32_t i = 1; i <= 65536; ++i) {
        char key[9];
        std::snprintf(key, sizeof key, "%08u", i);
        writer->insert(key, i);
    }
    EXPECT_EQ(reader->count(), 65536u);
    EXPECT_EQ(reader->first()->recno, 1u);
}

// Indexes that open and look plausible but would show only part of the table.
TEST_F(EngineFaultsTest, APlausibleButDamagedIndexIsRefusedWhenAdded) {
    // Damage the disk made under a record of the table's files that still fits: no comparison at the
    // open finds it, the index's own checks do.
    host::test::takeIndexesAsKnownToFit(true);
    makeSuppliers(3000);
    const std::string sound = readFile(path("BYNAME.ntx"));
    using namespace ntx;
    auto root = [](std::string& b) { return b.data() + get32(b.data() + kRootAt); };
    auto item = [](char* page, int i) { return page + get16(page + kOffsetsAt + 2 * i); };
    auto firstLeaf = [&](std::string& b) {
        char* p = root(b);
        while (get32(item(p, 0) + kItemChildAt) != 0)
            p = b.data() + get32(item(p, 0) + kItemChildAt);
        return p;
    };
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        const char* expected;
    };
    const Case cases[] = {
        {"root pointing at a leaf",
         [&](std::string& b) { put32(b.data() + kRootAt, uint32_t(firstLeaf(b) - b.data())); }, "levels"},
        {"root with no keys", [&](std::string& b) { put16(root(b) + kCountAt, 0); }, "no key"},
        {"record number 0", [&](std::string& b) { put32(item(firstLeaf(b), 1) + kItemRecnoAt, 0); },
         "record 0"},
        {"record number past the end", [&](std::string& b) { put32(item(root(b), 0) + kItemRecnoAt, 3001); },
         "record 3001"},
        {"record number past the end in the last leaf",
         [&](std::string& b) {
             char* p = root(b);
             while (get32(item(p, get16(p + kCountAt)) + kItemChildAt) != 0)
                 p = b.data() + get32(item(p, get16(p + kCountAt)) + kItemChildAt);
             put32(item(p, get16(p + kCountAt) - 1) + kItemRecnoAt, 3002);
         },
         "record 3002"},
        {"item outside its page on the left path",
         [&](std::string& b) { put16(b.data() + get32(item(root(b), 0) + kItemChildAt) + kOffsetsAt, 1020); },
         "item offset 1020"},
        // The root's last link leading past its branch straight to that branch's last leaf: every
        // page is sound, the leaf's keys lie beyond the root's last key as the link wants, and the
        // left path is deep enough for every record. Only the depths of the two paths tell; no later
        // read would (a seek of a key of the skipped leaves answers "not found", a save files its key
        // into the shortened tree).
        {"the right path's link skipping a level",
         [&](std::string& b) {
             char* r = root(b);
             char* link = item(r, get16(r + kCountAt)) + kItemChildAt;
             char* branch = b.data() + get32(link);
             uint32_t leaf = get32(item(branch, get16(branch + kCountAt)) + kItemChildAt);
             ASSERT_NE(leaf, 0u) << "a tree of three levels";
             ASSERT_EQ(get32(item(b.data() + leaf, 0) + kItemChildAt), 0u) << "a tree of three levels";
             put32(link, leaf);
         },
         "leaves at depths 3 and 2"},
    };
    ErrorLog log;
    setErrorHandler(log.handler());
    // From a cold disk the open first asks the disk for what it will read, trusting nothing it reads.
    auto dropFromMemory = [&] {
        for (const char* file : {"BYNAME.ntx", "SUPPLIER.dbf"}) {
            int fd = ::open(path(file).c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ::fsync(fd);
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    };
    for (const Case& c : cases) {
        for (bool cold : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (cold ? ", cold" : ""));
            std::string damaged = sound;
            c.damage(damaged);
            writeFile(path("BYNAME.ntx"), damaged);
            if (cold)
                dropFromMemory();
            ASSERT_TRUE(open("SUPPLIER"));
            log.errors.clear();
            EXPECT_FALSE(area().addIndex("BYNAME"));
            ASSERT_EQ(log.errors.size(), 1u);
            EXPECT_EQ(log.errors[0].genCode, gen::kCorruption);
            EXPECT_EQ(log.errors[0].fileName, path("BYNAME.ntx"));
            EXPECT_NE(log.errors[0].description.find(c.expected), std::string::npos)
                << log.errors[0].description;
            EXPECT_EQ(area().orderCount(), 0);
            ASSERT_TRUE(close());
            // Noted to be built again, whatever the next open's paths show; the next case's file is
            // another, as one built again would be.
            EXPECT_EQ(StaleIndexes::read(path("SUPPLIER.dbf")), std::vector<std::string>{"BYNAME.ntx"});
            StaleIndexes::forget(path("SUPPLIER.dbf"), path("BYNAME.ntx"));
        }
    }
    writeFile(path("BYNAME.ntx"), sound);
    ASSERT_TRUE(open("SUPPLIER"));
    EXPECT_TRUE(area().addIndex("BYNAME"));
    uint32_t first = area().recno();
    ASSERT_TRUE(close());
    dropFromMemory();
    ASSERT_TRUE(open("SUPPLIER"));
    EXPECT_TRUE(area().addIndex("BYNAME"));
    EXPECT_EQ(area().recno(), first);
}

// A small table's index is one leaf, its root: without keys beside a table with records it would
// show an empty table, and is refused like a branch root without keys.
TEST_F(EngineFaultsTest, AnIndexWhoseLeafRootHoldsNoKeysBesideRecordsIsRefused) {
    // Damage the disk made under a record of the table's files that still fits: no comparison at the
    // open finds it, the index's own checks do.
    host::test::takeIndexesAsKnownToFit(true);
    makeSuppliers(3);
    std::string bytes = readFile(path("BYNAME.ntx"));
    char* root = bytes.data() + ntx::get32(bytes.data() + ntx::kRootAt);
    const char* firstItem = root + ntx::get16(root + ntx::kOffsetsAt);
    ASSERT_EQ(ntx::get32(firstItem + ntx::kItemChildAt), 0u) << "the root is a leaf";
    ASSERT_EQ(ntx::get16(root + ntx::kCountAt), 3);
    ntx::put16(root + ntx::kCountAt, 0);
    writeFile(path("BYNAME.ntx"), bytes);
    ErrorLog log;
    setErrorHandler(log.handler());
    ASSERT_TRUE(open("SUPPLIER"));
    EXPECT_FALSE(area().addIndex("BYNAME"));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0].genCode, gen::kCorruption);
    EXPECT_NE(log.errors[0].description.find("no keys for a table of 3 records"), std::string::npos)
        << log.errors[0].description;
    EXPECT_EQ(area().orderCount(), 0);
}

// Damage that passes every check a page gets when it is first read: only the open's walk down the
// root and the two outer paths shows it, and no later seek, skip or save would (a seek answers "not
// found", a save files its key into the part of the tree still reached). So the walk stays for an
// index known to fit also where the area does not move by it next and keeps none of its pages: added
// after another, in an open that may write, shared or exclusive.
TEST_F(EngineFaultsTest, DamageOnlyTheOpensWalkShowsRefusesAnIndexKnownToFitAddedAfterAnother) {
    // Damage the disk made under a record of the table's files that still fits.
    host::test::takeIndexesAsKnownToFit(true);
    using namespace ntx;
    auto root = [](std::string& b) { return b.data() + get32(b.data() + kRootAt); };
    auto item = [](char* page, int i) { return page + get16(page + kOffsetsAt + 2 * i); };
    auto lastLink = [&](char* page) { return item(page, get16(page + kCountAt)) + kItemChildAt; };
    struct Case {
        const char* what;
        int records;
        std::function<void(std::string&)> damage;
        const char* told;
    };
    const Case cases[] = {
        {"the root pointing at the last leaf", 3000,
         [&](std::string& b) {
             char* p = root(b);
             while (get32(lastLink(p)) != 0)
                 p = b.data() + get32(lastLink(p));
             put32(b.data() + kRootAt, uint32_t(p - b.data()));
         },
         "levels"},
        {"a branch root without keys", 3000, [&](std::string& b) { put16(root(b) + kCountAt, 0); }, "no key"},
        {"a leaf root without keys", 3, [&](std::string& b) { put16(root(b) + kCountAt, 0); },
         "no keys for a table of 3 records"},
        {"a record past the end in the last leaf", 3000,
         [&](std::string& b) {
             char* p = root(b);
             while (get32(lastLink(p)) != 0)
                 p = b.data() + get32(lastLink(p));
             put32(item(p, get16(p + kCountAt) - 1) + kItemRecnoAt, 3002);
         },
         "record 3002"},
        {"the root's last link skipping a level", 3000,
         [&](std::string& b) {
             char* link = lastLink(root(b));
             char* branch = b.data() + get32(link);
             ASSERT_NE(get32(lastLink(branch)), 0u) << "a tree of three levels";
             put32(link, get32(lastLink(branch)));
         },
         "leaves at depths 3 and 2"},
    };
    ErrorLog log;
    setErrorHandler(log.handler());
    for (const Case& c : cases) {
        for (bool shared : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (shared ? ", shared" : ", exclusive"));
            closeAll();
            for (const char* f : {"SUPPLIER.dbf", "BYNAME.ntx", "BYPLZ.ntx", "SUPPLIER.dbf-stale"})
                std::filesystem::remove(path(f));
            ASSERT_NO_FATAL_FAILURE(makeSuppliers(c.records));
            ASSERT_TRUE(open("SUPPLIER", OpenOptions().setShared(false)));
            ASSERT_TRUE(area().createIndex("BYPLZ", "BYPLZ", "PLZ"));
            ASSERT_TRUE(close());
            std::string bytes = readFile(path("BYNAME.ntx"));
            c.damage(bytes);
            if (HasFatalFailure())
                return;
            writeFile(path("BYNAME.ntx"), bytes);
            const std::string table = readFile(path("SUPPLIER.dbf"));

            ASSERT_TRUE(open("SUPPLIER", OpenOptions().setShared(shared)));
            ASSERT_TRUE(area().addIndex("BYPLZ"));
            log.errors.clear();
            EXPECT_FALSE(area().addIndex("BYNAME"));
            ASSERT_EQ(log.errors.size(), 1u);
            EXPECT_EQ(log.errors[0].genCode, gen::kCorruption);
            EXPECT_EQ(log.errors[0].fileName, path("BYNAME.ntx"));
            EXPECT_NE(log.errors[0].description.find(c.told), std::string::npos) << log.errors[0].description;
            EXPECT_EQ(area().orderCount(), 1);
            ASSERT_TRUE(close());
            EXPECT_TRUE(readFile(path("BYNAME.ntx")) == bytes) << "written into the index";
            EXPECT_TRUE(readFile(path("SUPPLIER.dbf")) == table) << "written into the table";
            EXPECT_EQ(StaleIndexes::read(path("SUPPLIER.dbf")), std::vector<std::string>{"BYNAME.ntx"});
            if (HasFailure())
                return;
        }
    }
}

// One code for each condition: damage is 32 for tables and indexes alike, and what is merely not
// supported, read-only or an unknown expression never passes for damage.
TEST_F(EngineFaultsTest, EachConditionHasItsOwnCode) {
    makeSuppliers(3);
    std::string sound = readFile(path("BYNAME.ntx"));
    struct Case {
        const char* name;
        std::function<void(std::string&)> change;
        int code;
    };
    const Case cases[] = {
        {"damaged", [](std::string& b) { ntx::put16(b.data() + ntx::kSignatureAt, 99); }, gen::kCorruption},
        {"descending", [](std::string& b) { b[ntx::kDescendingAt] = 1; }, gen::kUnsupported},
        {"condition", [](std::string& b) { b[ntx::kConditionAt] = 'X'; }, gen::kUnsupported},
        {"unknown expression",
         [](std::string& b) { std::memcpy(b.data() + ntx::kExpressionAt, "FOO(1)\0", 7); }, gen::kExpression},
    };
    ErrorLog log;
    setErrorHandler(log.handler());
    ASSERT_TRUE(open("SUPPLIER"));
    for (const Case& c : cases) {
        std::string changed = sound;
        c.change(changed);
        writeFile(path("BYNAME.ntx"), changed);
        log.errors.clear();
        EXPECT_FALSE(area().addIndex("BYNAME")) << c.name;
        ASSERT_EQ(log.errors.size(), 1u) << c.name;
        EXPECT_EQ(log.errors[0].genCode, c.code) << c.name << ": " << log.errors[0].description;
    }
    writeFile(path("BYNAME.ntx"), sound);
    auto index = NtxIndex::open(path("BYNAME.ntx"), true);
    try {
        index->insert("X", 9);
        ADD_FAILURE() << "a read-only index took a key";
    } catch (const Error& e) {
        EXPECT_EQ(e.genCode, gen::kReadOnly);
    }
}

}  // namespace
}  // namespace host::db::test
