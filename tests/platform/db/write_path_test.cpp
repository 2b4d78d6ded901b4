// What the write path does to the files, seen through the file seam's hook: what a commit writes and
// flushes, that reading writes nothing, and how the log grows and is emptied.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <string>

#include "platform/core/dates.h"
#include "platform/db/dbf_format.h"
#include "platform/db/unit_log.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/process_test_support.h"

namespace host::db::test {
namespace {

class WritePathTest : public DbTest {
protected:
    // SUPPLIER.DBF with n records and the indexes BYNAME (LIEFNAME) and BYPLZ (PLZ), closed.
    void makeSuppliers(int n) {
        ASSERT_TRUE(createTable("SUPPLIER", supplierFields()));
        ASSERT_TRUE(open("SUPPLIER", OpenOptions().setShared(false)));
        for (int i = 1; i <= n; ++i) {
            ASSERT_TRUE(area().appendBlank());
            ASSERT_TRUE(area().fieldPut("LIEFNAME", "N" + std::to_string(i * 7919 % 10007)));
            ASSERT_TRUE(area().fieldPut("PLZ", std::to_string(10000 + i)));
        }
        ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME"));
        ASSERT_TRUE(area().createIndex("BYPLZ", "BYPLZ", "PLZ"));
        ASSERT_TRUE(close());
    }

    void openWithIndexes(bool shared) {
        ASSERT_TRUE(open("SUPPLIER", OpenOptions().setShared(shared)));
        ASSERT_TRUE(area().addIndex("BYNAME"));
        ASSERT_TRUE(area().addIndex("BYPLZ"));
    }

    // Counts every write, flush and cut by operation and file name ("sync SUPPLIER.dbf").
    void countOperations() {
        operations_.clear();
        setFaultInjector([this](const char* op, const std::string& p) {
            if (std::string(op) != "opened" && std::string(op) != "checked")  // an open writes nothing
                ++operations_[std::string(op) + " " + std::filesystem::path(p).filename().string()];
            return true;
        });
    }
    int count(const std::string& key) const {
        auto it = operations_.find(key);
        return it == operations_.end() ? 0 : it->second;
    }

    std::map<std::string, int> operations_;
};

TEST_F(WritePathTest, ATableThatIsOnlyReadWritesAndFlushesNothing) {
    makeSuppliers(300);
    for (bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared" : "exclusive");
        const std::string table = readFile(path("SUPPLIER.dbf"));
        const std::string byName = readFile(path("BYNAME.ntx"));
        countOperations();
        openWithIndexes(shared);
        WorkArea& a = area();
        int seen = 0;
        for (a.goTop(); !a.eof(); a.skip())
            ++seen;
        EXPECT_EQ(seen, 300);
        EXPECT_TRUE(a.seek(Value("N7919")));
        EXPECT_TRUE(a.commit());
        ASSERT_TRUE(close());
        EXPECT_TRUE(operations_.empty()) << operations_.begin()->first;
        EXPECT_EQ(readFile(path("SUPPLIER.dbf")), table);
        EXPECT_EQ(readFile(path("BYNAME.ntx")), byName);
    }
}

// One committed change: the log is flushed once, and nothing else; the indexes the change touched
// are written, the others only where they carry the unit's tag (one write of their header's binding
// to the table), so that each holds the table's last state.
TEST_F(WritePathTest, ACommitFlushesTheLogOnceAndNoOtherFile) {
    makeSuppliers(300);
    struct Case {
        const char* field;
        const char* value;
        bool byNameWritten;
        bool byPlzWritten;
    };
    const Case cases[] = {
        {"PREIS", "", false, false},
        {"LIEFNAME", "CHANGED", true, false},
        {"PLZ", "9999", false, true},
    };
    for (bool shared : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(shared ? "shared " : "exclusive ") + c.field);
            openWithIndexes(shared);
            WorkArea& a = area();
            ASSERT_TRUE(a.goTo(17));
            ASSERT_TRUE(a.lockRecord());
            Value value = std::string(c.field) == "PREIS"
                              ? Value(Number{shared ? 17.5 : 18.5, 2})
                              : Value(std::string(c.value) + (shared ? "S" : "X"));
            ASSERT_TRUE(a.fieldPut(c.field, value));
            countOperations();
            ASSERT_TRUE(a.commit());
            EXPECT_EQ(count("sync SUPPLIER.dbf-log"), 1);
            EXPECT_EQ(count("sync SUPPLIER.dbf"), 0);
            EXPECT_EQ(count("sync BYNAME.ntx"), 0);
            EXPECT_EQ(count("sync BYPLZ.ntx"), 0);
            EXPECT_EQ(count("write BYNAME.ntx") > 1, c.byNameWritten);
            EXPECT_EQ(count("write BYPLZ.ntx") > 1, c.byPlzWritten);
            EXPECT_GE(count("write BYNAME.ntx"), 1);
            EXPECT_GE(count("write BYPLZ.ntx"), 1);
            // With keys: the mark with the unit's tag, the record, the header that clears the mark.
            // A single record and no key: the record and the header, no mark.
            EXPECT_EQ(count("write SUPPLIER.dbf"), c.byNameWritten || c.byPlzWritten ? 3 : 2);

            // A second commit with nothing new touches no file.
            countOperations();
            ASSERT_TRUE(a.commit());
            EXPECT_TRUE(operations_.empty()) << operations_.begin()->first;
            // The last to close flushes the files the unit changed and removes the log; an index
            // it only bound is not flushed.
            countOperations();
            ASSERT_TRUE(close());
            EXPECT_EQ(count("sync SUPPLIER.dbf"), 1);
            EXPECT_EQ(count("sync BYNAME.ntx"), c.byNameWritten ? 1 : 0);
            EXPECT_EQ(count("sync BYPLZ.ntx"), c.byPlzWritten ? 1 : 0);
            setFaultInjector({});
            EXPECT_FALSE(logLeftAt(UnitLog::pathFor(path("SUPPLIER.dbf"))));
            openWithIndexes(true);
            EXPECT_EQ(area().checkOrders(), "");
            ASSERT_TRUE(close());
        }
    }
}

// Another station (another process) commits a change with both indexes open and closes while this
// one still has the table open; this one's close is the last: it flushes the table and, of the files
// the other station's unit wrote, the index whose keys it changed, not an index it only bound.
TEST_F(WritePathTest, TheLastCloseFlushesOfAnotherStationsUnitsOnlyTheIndexesTheyChanged) {
    makeSuppliers(300);
    struct Case {
        const char* field;
        bool byNameWritten;
    } cases[] = {{"PREIS", false}, {"LIEFNAME", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        openWithIndexes(true);
        pid_t other = spawn([&] {
            if (!open("SUPPLIER") || !area().addIndex("BYNAME") || !area().addIndex("BYPLZ"))
                return false;
            Value value = std::string(c.field) == "PREIS" ? Value(Number{27.5, 2}) : Value(std::string("OTHER"));
            bool saved = area().goTo(27) && area().lockRecord() && area().fieldPut(c.field, value) &&
                         area().commit();
            area().unlockAll();
            return close() && saved;
        });
        ASSERT_EQ(exitStatus(other), 0);
        countOperations();
        ASSERT_TRUE(close());
        setFaultInjector({});
        EXPECT_EQ(count("sync SUPPLIER.dbf"), 1);
        EXPECT_EQ(count("sync BYNAME.ntx"), c.byNameWritten ? 1 : 0);
        EXPECT_EQ(count("sync BYPLZ.ntx"), 0) << "an index the other station's unit only bound";
        EXPECT_FALSE(logLeftAt(UnitLog::pathFor(path("SUPPLIER.dbf"))));
        openWithIndexes(true);
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(close());
    }
}

// A shared change of one record and no key, ended by the unlock, is one write in place (no log, no
// header lock) while the log holds no unit: another station reads it at once, and the next commit
// makes it durable by a flush of the table alone. While the log holds units (one of them an image of
// the record), the change goes through the log too, unsynced: written again after a crash, the log
// brings back its newest image, never an older one.
TEST_F(WritePathTest, AnUnlockedChangeOfOneRecordAndNoKeyIsOneWriteInPlace) {
    makeSuppliers(300);
    for (bool unitsInTheLog : {true, false}) {
        SCOPED_TRACE(unitsInTheLog ? "units in the log" : "an empty log");
        openWithIndexes(true);
        const int reader = selected();
        openWithIndexes(true);
        const int writer = selected();
        WorkArea& a = area();
        if (unitsInTheLog) {
            ASSERT_TRUE(a.goTo(17));
            ASSERT_TRUE(a.lockRecord());
            ASSERT_TRUE(a.fieldPut("LIEFNAME", std::string("LOGGED")));
            a.unlockRecord(17);
        }
        ASSERT_TRUE(a.goTo(17));
        ASSERT_TRUE(a.lockRecord());
        ASSERT_TRUE(a.fieldPut("PREIS", Value(Number{unitsInTheLog ? 17.5 : 18.5, 2})));
        countOperations();
        a.unlockRecord(17);
        if (unitsInTheLog) {
            // The log: the unit's record, and the note after it that the unit was finished.
            EXPECT_EQ(operations_, (std::map<std::string, int>{{"write BYNAME.ntx", 1},
                                                               {"write BYPLZ.ntx", 1},
                                                               {"write SUPPLIER.dbf", 2},
                                                               {"write SUPPLIER.dbf-log", 2}}));
        } else {
            EXPECT_EQ(operations_, (std::map<std::string, int>{{"write SUPPLIER.dbf", 1}}));
        }
        ASSERT_TRUE(select(reader));
        ASSERT_TRUE(area().goTo(17));
        EXPECT_EQ(area().fieldGet("PREIS").number(), unitsInTheLog ? 17.5 : 18.5);
        ASSERT_TRUE(area().lockRecord(17)) << "the lock went with the write";
        area().unlockRecord(17);

        ASSERT_TRUE(select(writer));
        countOperations();
        ASSERT_TRUE(a.commit());
        // Units in the log: the log flushed, the last of them a commit; none: the table flushed.
        EXPECT_EQ(count("sync SUPPLIER.dbf"), unitsInTheLog ? 0 : 1);
        EXPECT_EQ(count("sync SUPPLIER.dbf-log"), unitsInTheLog ? 1 : 0);
        countOperations();
        ASSERT_TRUE(a.commit());
        EXPECT_TRUE(operations_.empty()) << operations_.begin()->first;
        setFaultInjector({});
        ASSERT_TRUE(a.close());
        ASSERT_TRUE(select(reader));
        ASSERT_TRUE(close());
    }
}

// While the log holds units, a change of a record none of them wrote is still one write in place; a
// record one of them wrote (this station's or another's, also one logged after this station last read
// the log) goes through a unit, as its newest image. A copy of the folder taken then, whose first
// opener writes the log's units again, holds every change: no unit is written over a write in place.
TEST_F(WritePathTest, WhileTheLogHoldsUnitsOnlyTheRecordsTheyWroteGoThroughAUnit) {
    makeSuppliers(300);
    openWithIndexes(true);
    const int other = selected();
    openWithIndexes(true);
    const int writer = selected();
    // A change of a key is a unit; one of a price, ended by the unlock, is written in place or not.
    auto change = [&](int station, uint32_t recno, const char* field, const Value& value) {
        ASSERT_TRUE(select(station));
        ASSERT_TRUE(area().goTo(recno));
        ASSERT_TRUE(area().lockRecord());
        ASSERT_TRUE(area().fieldPut(field, value));
        countOperations();
        area().unlockRecord(recno);
        setFaultInjector({});
    };
    const std::map<std::string, int> inPlace{{"write SUPPLIER.dbf", 1}};
    // A unit writes the indexes' bindings to the table's state too, and the log the note after its
    // record that it was finished.
    const std::map<std::string, int> throughAUnit{{"write BYNAME.ntx", 1},
                                                  {"write BYPLZ.ntx", 1},
                                                  {"write SUPPLIER.dbf", 2},
                                                  {"write SUPPLIER.dbf-log", 2}};
    change(writer, 17, "LIEFNAME", Value(std::string("OWN")));
    change(other, 19, "LIEFNAME", Value(std::string("OTHER")));
    struct Case {
        const char* what;
        uint32_t otherStationsUnit;  // the record another station changes a key of just before; 0: none
        uint32_t recno;
        bool throughAUnit;
    };
    const Case cases[] = {
        {"this station's unit wrote it", 0, 17, true},
        {"another station's unit wrote it", 0, 19, true},
        {"no unit wrote it", 0, 18, false},
        {"no unit wrote the last record", 0, 300, false},
        {"another station's unit wrote it since this station last read the log", 21, 21, true},
        {"no unit wrote it, another station's unit wrote another since", 23, 22, false},
    };
    std::map<uint32_t, double> prices;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.otherStationsUnit != 0)
            change(other, c.otherStationsUnit, "LIEFNAME", Value(std::string("LATER")));
        prices[c.recno] = 100 + c.recno;
        change(writer, c.recno, "PREIS", Value(Number{prices[c.recno], 2}));
        EXPECT_EQ(operations_, c.throughAUnit ? throughAUnit : inPlace);
    }

    std::string copy = dir_ + "/copy";
    std::filesystem::create_directories(copy);
    for (const char* f : {"SUPPLIER.dbf", "BYNAME.ntx", "BYPLZ.ntx", "SUPPLIER.dbf-log"})
        std::filesystem::copy_file(path(f), copy + "/" + f);
    ASSERT_TRUE(close());
    ASSERT_TRUE(select(other));
    ASSERT_TRUE(close());
    settings::setDefaultPath(copy);
    openWithIndexes(false);
    EXPECT_EQ(area().checkOrders(), "");
    for (const auto& [recno, price] : prices) {
        ASSERT_TRUE(area().goTo(recno));
        EXPECT_EQ(area().fieldGet("PREIS").number(), price) << "record " << recno;
    }
    const std::map<uint32_t, std::string> names{{17, "OWN"}, {19, "OTHER"}, {21, "LATER"}, {23, "LATER"}};
    for (const auto& [recno, name] : names) {
        ASSERT_TRUE(area().goTo(recno));
        std::string got = area().fieldGet("LIEFNAME").text();
        EXPECT_EQ(got.substr(0, got.find_last_not_of(' ') + 1), name) << "record " << recno;
    }
    ASSERT_TRUE(close());
    settings::setDefaultPath(dir_);
}

// The kind of lock another description of the file meets on its byte: F_WRLCK, F_RDLCK or F_UNLCK.
short lockMetAt(const std::string& file, uint64_t byte) {
    int fd = openWithoutHanging(file, O_RDONLY | O_CLOEXEC);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(byte);
    fl.l_len = 1;
    bool asked = fd >= 0 && ::fcntl(fd, F_OFD_GETLK, &fl) == 0;
    ::close(fd);
    return asked ? fl.l_type : -1;
}

constexpr uint64_t kWrittenInPlaceByte = 2'000'000'003;

// A station that writes a record in place tells every other station so by an exclusive lock on a
// byte of the table, 2,000,000,003 or the first one free after it, from that write until its next
// flush. Stations of any build meet there: each takes the byte it finds free.
TEST_F(WritePathTest, AStationWritingInPlaceHoldsTheFirstFreeByteFrom2000000003) {
    makeSuppliers(30);
    const std::string table = path("SUPPLIER.dbf");
    struct Case {
        const char* what;
        uint64_t takenBefore;  // a byte another station holds already; 0: none
        uint64_t held;
    };
    double price = 7;
    for (const Case& c : {Case{"no other station writes in place", 0, kWrittenInPlaceByte},
                          Case{"another station writes in place", kWrittenInPlaceByte, kWrittenInPlaceByte + 1}}) {
        SCOPED_TRACE(c.what);
        ++price;
        std::optional<LockHolder> other;
        if (c.takenBefore != 0) {
            other.emplace(table, O_RDWR, F_WRLCK, c.takenBefore, 1);
            ASSERT_TRUE(other->held);
        }
        openWithIndexes(true);
        ASSERT_TRUE(area().goTo(7));
        ASSERT_TRUE(area().lockRecord());
        ASSERT_TRUE(area().fieldPut("PREIS", Value(Number{price, 2})));
        EXPECT_EQ(lockMetAt(table, c.held), F_UNLCK) << "before the write";
        countOperations();
        area().unlockRecord(7);
        EXPECT_EQ(operations_, (std::map<std::string, int>{{"write SUPPLIER.dbf", 1}})) << "written in place";
        EXPECT_EQ(lockMetAt(table, c.held), F_WRLCK);
        ASSERT_TRUE(area().commit());
        EXPECT_EQ(lockMetAt(table, c.held), F_UNLCK) << "after the flush";
        setFaultInjector({});
        ASSERT_TRUE(close());
    }
}

// A unit a station makes durable flushes the table first where another station holds a lock of
// those bytes (it wrote records in place that no flush has reached), so that a crash cannot keep
// their older sectors under the unit's bytes. A reader's lock there needs no write access to the
// table, writes nothing, and costs no commit a flush.
TEST_F(WritePathTest, ACommitFlushesTheTableWhereAnotherStationHoldsAWrittenInPlaceLock) {
    makeSuppliers(30);
    const std::string table = path("SUPPLIER.dbf");
    struct Case {
        const char* what;
        int flags;
        short type;
        uint64_t start;
        uint64_t length;  // 0: no holder
        int tableFlushes;
    };
    const Case cases[] = {
        {"nobody", O_RDWR, F_WRLCK, 0, 0, 0},
        {"a station at the first byte", O_RDWR, F_WRLCK, kWrittenInPlaceByte, 1, 1},
        {"a station at a later byte", O_RDWR, F_WRLCK, kWrittenInPlaceByte + 5, 1, 1},
        {"a reader at the first byte", O_RDONLY, F_RDLCK, kWrittenInPlaceByte, 1, 0},
        {"a reader at every byte", O_RDONLY, F_RDLCK, kWrittenInPlaceByte, 1000, 0},
        {"a station at the byte before", O_RDWR, F_WRLCK, kWrittenInPlaceByte - 1, 1, 0},
    };
    double price = 9;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++price;
        std::optional<LockHolder> holder;
        if (c.length != 0) {
            holder.emplace(table, c.flags, c.type, c.start, c.length);
            ASSERT_TRUE(holder->held);
        }
        openWithIndexes(true);
        ASSERT_TRUE(area().goTo(9));
        ASSERT_TRUE(area().lockRecord());
        ASSERT_TRUE(area().fieldPut("PREIS", Value(Number{price, 2})));
        countOperations();
        ASSERT_TRUE(area().commit());
        EXPECT_EQ(count("sync SUPPLIER.dbf-log"), 1);
        EXPECT_EQ(count("sync SUPPLIER.dbf"), c.tableFlushes);
        setFaultInjector({});
        ASSERT_TRUE(close());
    }
}

// Readers holding every byte a station could tell its writes in place by leave it none: its change
// goes through a unit, which the log keeps, and is neither refused nor left unknown to the others.
TEST_F(WritePathTest, AChangeGoesThroughAUnitWhereReadersHoldEveryWrittenInPlaceByte) {
    makeSuppliers(30);
    LockHolder readers(path("SUPPLIER.dbf"), O_RDONLY, F_RDLCK, kWrittenInPlaceByte, 0);
    ASSERT_TRUE(readers.held);
    openWithIndexes(true);
    ASSERT_TRUE(area().goTo(11));
    ASSERT_TRUE(area().lockRecord());
    ASSERT_TRUE(area().fieldPut("PREIS", Value(Number{11.5, 2})));
    countOperations();
    area().unlockRecord(11);
    EXPECT_EQ(count("write SUPPLIER.dbf"), 2) << "the record and the header of a unit";
    EXPECT_GT(count("write SUPPLIER.dbf-log"), 0);
    setFaultInjector({});
    ASSERT_TRUE(close());
    ASSERT_TRUE(open("SUPPLIER"));
    ASSERT_TRUE(area().goTo(11));
    EXPECT_EQ(area().fieldGet("PREIS").number(), 11.5);
    ASSERT_TRUE(close());
}

// A record that crosses a page of memory: a change whose bytes lie within one page is still one write
// in place (of those bytes; a writer killed during it leaves the record old or new), one whose bytes
// cross the page goes through the log. Another station reads every change.
TEST_F(WritePathTest, ARecordAcrossAPageIsWrittenInPlaceWhenTheBytesThatChangeLieInOnePage) {
    makeSuppliers(300);
    // Records of 34 bytes after a header of 193: record 115 holds the page's end after 27 bytes, in
    // DATUM (bytes 25-32); PREIS (16-24) lies before it, AKTIV (33) after it. PREIS is stored with
    // bytes before it (16 bytes from 16 would cross the page), AKTIV with a write (7 bytes of the
    // record lie in its page).
    constexpr uint32_t kAcross = 115;
    static_assert((193 + (kAcross - 1) * 34) / 4096 != (193 + kAcross * 34 - 1) / 4096);
    ASSERT_EQ(::sysconf(_SC_PAGESIZE), 4096);
    openWithIndexes(true);
    const int reader = selected();
    openWithIndexes(true);
    const int writer = selected();
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, Value>> fields;
        bool inPlace;
    };
    const Case cases[] = {
        {"a field before the page's end", {{"PREIS", Value(Number{11.25, 2})}}, true},
        {"a field after it", {{"AKTIV", Value(true)}}, true},
        {"a field across it", {{"DATUM", Value(makeDate(2024, 5, 17))}}, false},
        {"fields on both sides", {{"PREIS", Value(Number{12.5, 2})}, {"AKTIV", Value(false)}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(select(writer));
        WorkArea& a = area();
        ASSERT_TRUE(a.goTo(kAcross));
        ASSERT_TRUE(a.lockRecord());
        for (const auto& [name, value] : c.fields)
            ASSERT_TRUE(a.fieldPut(name, value));
        const std::vector<Value> written = a.values();
        countOperations();
        a.unlockRecord(kAcross);
        setFaultInjector({});
        EXPECT_EQ(count("write SUPPLIER.dbf-log") > 0, !c.inPlace) << "through the log";
        if (c.inPlace) {
            EXPECT_EQ(operations_, (std::map<std::string, int>{{"write SUPPLIER.dbf", 1}}));
        }
        ASSERT_TRUE(select(reader));
        ASSERT_TRUE(area().goTo(kAcross));
        for (const auto& [name, value] : c.fields)
            EXPECT_EQ(area().fieldGet(name), value) << name;
        // The bytes stored with the change around it are the record's own.
        EXPECT_EQ(area().values(), written);
    }
    EXPECT_EQ(area().checkOrders(), "");
    ASSERT_TRUE(close());
    ASSERT_TRUE(select(writer));
    ASSERT_TRUE(close());
}

// The log grows by a record a unit while the table is open anywhere; past its limit a checkpoint
// flushes the files and starts it again, so that it stays small whatever the number of units.
// The last station to close checkpoints and removes the log; one that opened the table just then may
// hold the removed file open. Its next unit must go to a log under the table's name, where recovery
// looks.
TEST_F(WritePathTest, AStationWhoseLogWasRemovedLogsItsNextUnitUnderTheLogsName) {
    makeSuppliers(20);
    openWithIndexes(true);
    WorkArea& a = area();
    const std::string log = UnitLog::pathFor(path("SUPPLIER.dbf"));
    auto rename = [&](uint32_t r, const std::string& name) {
        ASSERT_TRUE(a.goTo(r));
        ASSERT_TRUE(a.lockRecord());
        ASSERT_TRUE(a.fieldPut("LIEFNAME", name));
        ASSERT_TRUE(a.commit());
        a.unlockAll();
    };
    rename(3, "BEFORE");
    ASSERT_NE(readFile(log).find("BEFORE"), std::string::npos);
    // What the last closer leaves: the files whole, no unit named in the table's header, no log.
    std::string table = readFile(path("SUPPLIER.dbf"));
    std::fill_n(table.begin() + dbf::kOffUnitAt, 4, '\0');
    writeFile(path("SUPPLIER.dbf"), table);
    ASSERT_TRUE(std::filesystem::remove(log));
    rename(4, "AFTER");
    EXPECT_NE(readFile(log).find("AFTER"), std::string::npos) << "logged in the removed file";
    ASSERT_TRUE(close());
    ASSERT_TRUE(open("SUPPLIER", OpenOptions().setShared(true)));
    ASSERT_TRUE(area().goTo(4));
    EXPECT_EQ(area().fieldGet("LIEFNAME"), Value(std::string("AFTER     ")));
}

TEST_F(WritePathTest, TheLogIsEmptiedAtACheckpointAndRemovedByTheLastToClose) {
    makeSuppliers(50);
    openWithIndexes(true);
    const int other = selected();
    openWithIndexes(true);
    WorkArea& a = area();
    const std::string log = UnitLog::pathFor(path("SUPPLIER.dbf"));
    uint64_t limit = setLogCheckpointSize(1 << 20);
    countOperations();
    uintmax_t largest = 0;
    for (int i = 1; i <= 4000; ++i) {
        uint32_t r = uint32_t(i % 50 + 1);
        ASSERT_TRUE(a.goTo(r));
        ASSERT_TRUE(a.lockRecord());
        ASSERT_TRUE(a.fieldPut("LIEFNAME", "L" + std::to_string(i)));
        ASSERT_TRUE(a.commit());
        a.unlockAll();
        largest = std::max(largest, std::filesystem::file_size(log));
    }
    EXPECT_EQ(count("sync SUPPLIER.dbf-log"), 4000 + count("sync SUPPLIER.dbf"));
    EXPECT_GE(count("sync SUPPLIER.dbf"), 1) << "no checkpoint";
    EXPECT_EQ(count("sync BYNAME.ntx"), count("sync SUPPLIER.dbf"));
    EXPECT_LT(largest, uintmax_t(2 << 20));
    setFaultInjector({});
    setLogCheckpointSize(limit);
    ASSERT_TRUE(close());
    EXPECT_TRUE(logLeftAt(log)) << "removed while another station has the table open";
    ASSERT_TRUE(select(other));
    ASSERT_TRUE(area().goTo(7));
    EXPECT_EQ(area().fieldGet("LIEFNAME"), Value(std::string("L3956     ")));
    EXPECT_EQ(area().checkOrders(), "");
    ASSERT_TRUE(close());
    EXPECT_FALSE(logLeftAt(log));
}

// A load into a new table, named relative to the working directory as a program may name it: each
// index file is flushed once before it takes its name, the load's bytes past the files' old ends
// once before its record, the log once for the commit, and each file once more at the close.
TEST_F(WritePathTest, ALoadIntoANewTableFlushesEachFileOnlyAsACrashRequires) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    uint64_t directSize = setLogDirectSize(4096);
    ASSERT_TRUE(createTable("./LOAD", supplierFields()));
    ASSERT_TRUE(open("./LOAD", OpenOptions().setShared(false)));
    WorkArea& a = area();
    countOperations();
    ASSERT_TRUE(a.createIndex("./LOADNAME", "LOADNAME", "LIEFNAME"));
    ASSERT_TRUE(a.createIndex("./LOADPLZ", "LOADPLZ", "PLZ"));
    int tempSyncs = 0;
    for (const auto& [op, n] : operations_)
        if (op.rfind("sync LOADNAME.ntx.tmp", 0) == 0 || op.rfind("sync LOADPLZ.ntx.tmp", 0) == 0)
            tempSyncs += n;
    EXPECT_EQ(tempSyncs, 2);
    for (int i = 1; i <= 500; ++i) {
        ASSERT_TRUE(a.appendBlank());
        ASSERT_TRUE(a.fieldPut("LIEFNAME", "N" + std::to_string(i * 7919 % 10007)));
        ASSERT_TRUE(a.fieldPut("PLZ", std::to_string(10000 + i)));
    }
    countOperations();
    ASSERT_TRUE(a.commit());
    EXPECT_EQ(count("sync LOAD.dbf"), 1);
    EXPECT_EQ(count("sync LOADNAME.ntx"), 1);
    EXPECT_EQ(count("sync LOADPLZ.ntx"), 1);
    EXPECT_EQ(count("sync LOAD.dbf-log"), 1);
    countOperations();
    ASSERT_TRUE(close());
    EXPECT_EQ(count("sync LOAD.dbf"), 1);
    EXPECT_EQ(count("sync LOADNAME.ntx"), 1);
    EXPECT_EQ(count("sync LOADPLZ.ntx"), 1);
    EXPECT_EQ(count("sync LOAD.dbf-log"), 1);
    setFaultInjector({});
    setLogDirectSize(directSize);
    std::filesystem::current_path(before);
    ASSERT_TRUE(open("LOAD", OpenOptions().setShared(true)));
    ASSERT_TRUE(area().addIndex("LOADNAME"));
    ASSERT_TRUE(area().addIndex("LOADPLZ"));
    EXPECT_EQ(area().lastRec(), 500u);
    EXPECT_EQ(area().checkOrders(), "");
    ASSERT_TRUE(close());
}

// Under the file lock a shared table's changes wait for the unlock and go out as one unit; another
// station meanwhile reads the table and its indexes as they were, without waiting for any lock.
TEST_F(WritePathTest, AFileLockGathersTheChangesIntoOneUnitWhileOthersReadTheFormerState) {
    makeSuppliers(300);
    setLockWaitLimit(std::chrono::milliseconds(200));
    ErrorLog log;
    setErrorHandler(log.handler());
    openWithIndexes(true);
    WorkArea& writer = area();
    auto namesInOrder = [](WorkArea& a) {
        std::string names;
        a.setOrder(1);
        for (a.goTop(); !a.eof(); a.skip())
            names += std::string(a.fieldGet("LIEFNAME").text()) + ",";
        return names;
    };
    const std::string before = namesInOrder(writer);

    countOperations();
    ASSERT_TRUE(writer.lockFile());
    for (int i = 1; i <= 40; ++i) {
        ASSERT_TRUE(writer.appendBlank());
        ASSERT_TRUE(writer.fieldPut("LIEFNAME", "NEW" + std::to_string(i)));
        ASSERT_TRUE(writer.fieldPut("PLZ", std::to_string(20000 + i)));
    }
    for (uint32_t r = 1; r <= 40; ++r) {
        ASSERT_TRUE(writer.goTo(r));
        ASSERT_TRUE(writer.fieldPut("LIEFNAME", "CHG" + std::to_string(r)));
    }
    // The writer sees its own changes through its indexes.
    writer.setOrder(1);
    EXPECT_TRUE(writer.seek(Value("NEW40")));
    EXPECT_EQ(writer.recno(), 340u);
    EXPECT_TRUE(writer.seek(Value("CHG7")));
    EXPECT_EQ(writer.recno(), 7u);
    EXPECT_TRUE(operations_.empty()) << operations_.begin()->first;

    // Opened now, the reader has nothing cached: it reads every page from the files.
    openWithIndexes(true);
    WorkArea& reader = area();
    EXPECT_EQ(namesInOrder(reader), before);
    EXPECT_EQ(reader.lastRec(), 300u);

    writer.unlockAll();
    // The log's new header, its growth ahead of the record, and one record.
    EXPECT_LE(count("write SUPPLIER.dbf-log"), 3) << "more than one unit";
    // Not a commit, but it changes index pages: a disk that kept some of them and lost the others
    // would lose committed keys, so its record is flushed before them.
    EXPECT_EQ(count("sync SUPPLIER.dbf-log"), 1);
    EXPECT_EQ(count("sync SUPPLIER.dbf"), 0);
    setFaultInjector({});
    EXPECT_TRUE(log.errors.empty()) << log.errors.front().description;

    EXPECT_EQ(reader.lastRec(), 340u);
    EXPECT_NE(namesInOrder(reader), before);
    EXPECT_TRUE(reader.seek(Value("CHG7")));
    EXPECT_EQ(reader.recno(), 7u);
    EXPECT_EQ(reader.checkOrders(), "");
    EXPECT_TRUE(log.errors.empty()) << log.errors.front().description;
    setLockWaitLimit(std::chrono::milliseconds(5000));
}

}  // namespace
}  // namespace host::db::test
