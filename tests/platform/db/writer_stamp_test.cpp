// Whether a program other than the engine wrote a table since the engine last did: one read of the
// header, which a start makes instead of walking every table against its indexes. Other programs
// are Perl's XBase and Python's dbf module, writing the files as they do.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/db/dbf_format.h"
#include "platform/db/unit_log.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/process_test_support.h"

namespace host::db::test {
namespace {

class WriterStampTest : public DbTest {
protected:
    // SUPPLIER.dbf with three suppliers and an index on the name, open shared in area 1.
    void makeSuppliers() {
        ASSERT_TRUE(createTable(path("SUPPLIER.dbf"), supplierFields()));
        ASSERT_TRUE(open(path("SUPPLIER.dbf")));
        ASSERT_TRUE(area().createIndex(path("BYNAME.ntx"), "BYNAME", "LIEFNAME"));
        for (const char* name : {"MEIER", "ALPHA", "ZETA"}) {
            ASSERT_TRUE(area().appendBlank());
            ASSERT_TRUE(area().fieldPut("LIEFNAME", name));
        }
        ASSERT_TRUE(area().commit());
        area().unlockAll();
    }
    // Perl's XBase runs the script on $t, the table, and closes it.
    void perl(const std::string& script) {
        runProgram({"perl", "-e",
                    "use strict; use XBase; my $t = XBase->new($ARGV[0]) or die XBase->errstr; " + script +
                        "; $t->close;",
                    path("SUPPLIER.dbf")});
    }
    static bool allFit(const std::vector<std::string>& faults) {
        return std::all_of(faults.begin(), faults.end(), [](const std::string& f) { return f.empty(); });
    }
};

TEST_F(WriterStampTest, EveryWriteOfTheEngineKeepsTheTableItsOwn) {
    makeSuppliers();
    EXPECT_FALSE(area().writtenByOthers());
    // A change of a key (a unit), of a field alone (written in place), an append and a delete,
    // committed or not, by two work areas, and the table closed and opened again.
    ASSERT_TRUE(area().goTo(2) && area().lockRecord(2));
    ASSERT_TRUE(area().fieldPut("LIEFNAME", "BETA"));
    area().unlockRecord(2);
    ASSERT_TRUE(area().goTo(1) && area().lockRecord(1));
    ASSERT_TRUE(area().fieldPut("PLZ", "20095"));
    area().unlockRecord(1);
    int second = selectFree();
    ASSERT_TRUE(open(path("SUPPLIER.dbf"), OpenOptions().setNewArea(false)));
    ASSERT_TRUE(area(second).addIndex(path("BYNAME.ntx")));
    ASSERT_TRUE(area(second).appendBlank());
    ASSERT_TRUE(area(second).fieldPut("LIEFNAME", "NEU"));
    ASSERT_TRUE(area(second).deleteMark());
    ASSERT_TRUE(area(second).commit());
    area(second).unlockAll();
    EXPECT_FALSE(area(1).writtenByOthers());
    EXPECT_FALSE(area(second).writtenByOthers());
    closeAll();
    ASSERT_TRUE(open(path("SUPPLIER.dbf")));
    EXPECT_FALSE(area().writtenByOthers());
}

TEST_F(WriterStampTest, AnotherProgramsWriteIsToldUntilACheckFindsEveryIndexFitting) {
    struct Case {
        const char* what;
        std::function<void()> write;
        bool indexFits;     // the index still fits the table afterwards
        const char* count;  // the records Perl's XBase counts at the end
    };
    const Case cases[] = {
        {"a supplier appended",
         [&] {
             perl(
                 "$t->set_record($t->last_record + 1, 'NEU', '50667', 1.5, '20240301', 1) or die $t->errstr");
         },
         false, "4"},
        {"a supplier's name changed in place",
         [&] { perl("$t->update_record_hash(1, LIEFNAME => 'OMEGA') or die $t->errstr"); }, false, "3"},
        {"a field outside the key changed in place",
         [&] { perl("$t->update_record_hash(0, PLZ => '99999') or die $t->errstr"); }, true, "3"},
        {"the table written anew by a tool that knows nothing of the engine",
         [&] {
             runProgram(
                 {"/usr/bin/python3", "-c",
                  "import dbf, sys\n"
                  "t = dbf.Table(sys.argv[1], 'LIEFNAME C(10); PLZ C(5); PREIS N(9,2); DATUM D; AKTIV L',"
                  " codepage='cp850')\n"
                  "t.open(dbf.READ_WRITE)\n"
                  "for n in ('ZETA', 'ALPHA', 'MEIER'): t.append((n, '', 0, None, False))\n"
                  "t.close()\n",
                  path("SUPPLIER.dbf")});
         },
         false, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeSuppliers();
        closeAll();
        // Written while another station has the table open: one beside no station is found by the
        // table's state the last close recorded, and the index refused at the first open.
        StationBeside station(path("SUPPLIER.dbf"));
        ASSERT_TRUE(station.opened());
        c.write();
        ASSERT_TRUE(open(path("SUPPLIER.dbf")));
        EXPECT_TRUE(area().writtenByOthers());
        ASSERT_TRUE(area().addIndex(path("BYNAME.ntx")));
        // A unit of the engine writes the header anew, and keeps what the other program did known.
        ASSERT_TRUE(area().goTo(1) && area().lockRecord(1));
        ASSERT_TRUE(area().fieldPut("AKTIV", true));
        ASSERT_TRUE(area().commit());
        area().unlockAll();
        EXPECT_TRUE(area().writtenByOthers());

        EXPECT_EQ(allFit(area().checkEachOrder(WorkArea::OwnHeader::whenAllFit)), c.indexFits);
        EXPECT_EQ(area().writtenByOthers(), !c.indexFits);
        if (!c.indexFits) {
            // A plain check says nothing of the header; a check after the index was built again does.
            area().clearOrders();
            ASSERT_TRUE(area().createIndex(path("BYNAME.ntx"), "BYNAME", "LIEFNAME"));
            EXPECT_TRUE(allFit(area().checkEachOrder()));
            EXPECT_TRUE(area().writtenByOthers());
            // Without a walk only where no other station can have written meanwhile.
            EXPECT_FALSE(area().ownHeader());
            EXPECT_TRUE(area().writtenByOthers());
            closeAll();
            ASSERT_TRUE(open(path("SUPPLIER.dbf"), OpenOptions().setShared(false)));
            EXPECT_TRUE(area().ownHeader());
            EXPECT_FALSE(area().writtenByOthers());
        }
        closeAll();
        // Perl's XBase reads the header the engine marked as before.
        std::string count = runProgram(
            {"perl", "-e",
             "use XBase; my $t = XBase->new($ARGV[0]) or die XBase->errstr; print $t->last_record + 1;",
             path("SUPPLIER.dbf")});
        EXPECT_EQ(count, c.count);
        std::filesystem::remove(path("SUPPLIER.dbf"));
        std::filesystem::remove(path("BYNAME.ntx"));
    }
}

// The header counts as the engine's own again only when every index of the table was checked to its
// end and fits: one index that no longer fits beside one that does, in either order, or a check that
// another process's header lock held past the wait kept from running, leave the other program's
// write told.
TEST_F(WriterStampTest, TheHeaderIsOwnAgainOnlyWhenEveryIndexWasCheckedAndFits) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> indexes;  // file, key, in the order added
        const char* write;                                         // Perl's write
        bool lockHeld;  // another process holds the header lock during the check
    };
    const Case cases[] = {
        {"the first index fits, the second not",
         {{"BYPLZ.ntx", "PLZ"}, {"BYNAME.ntx", "LIEFNAME"}},
         "$t->update_record_hash(1, LIEFNAME => 'OMEGA') or die $t->errstr",
         false},
        {"the first index does not fit, the second does",
         {{"BYNAME.ntx", "LIEFNAME"}, {"BYPLZ.ntx", "PLZ"}},
         "$t->update_record_hash(1, LIEFNAME => 'OMEGA') or die $t->errstr",
         false},
        {"every index fits, but another process holds the header lock",
         {{"BYPLZ.ntx", "PLZ"}, {"BYNAME.ntx", "LIEFNAME"}},
         "$t->update_record_hash(0, AKTIV => 1) or die $t->errstr",
         true},
    };
    auto limit = setLockWaitLimit(std::chrono::milliseconds(50));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeSuppliers();
        ASSERT_TRUE(area().createIndex(path("BYPLZ.ntx"), "BYPLZ", "PLZ"));
        closeAll();
        // Written while another station has the table open (see above).
        StationBeside station(path("SUPPLIER.dbf"));
        ASSERT_TRUE(station.opened());
        perl(c.write);
        ASSERT_TRUE(open(path("SUPPLIER.dbf")));
        for (const auto& [file, key] : c.indexes)
            ASSERT_TRUE(area().addIndex(path(file)));
        ASSERT_TRUE(area().writtenByOthers());

        Pipe says, go;
        pid_t holder = -1;
        if (c.lockHeld) {
            holder = spawn([&] {
                says.closeRead();
                go.closeWrite();
                // The short lock wait is the checker's; this open waits for the checker to give
                // up its lease, which a busy machine may take longer for.
                setLockWaitLimit(std::chrono::seconds(60));
                DbFile table = DbFile::open(path("SUPPLIER.dbf"), OpenMode::ReadWrite);
                if (!table.tryLock(dbf::kHeaderLock, 1))
                    return false;
                says.putLine("held");
                return go.get() == 'g';
            });
            says.closeWrite();
            go.closeRead();
            ASSERT_EQ(says.getLine().value_or("gone"), "held");
        }
        ErrorLog log;
        setErrorHandler(log.handler());
        std::vector<std::string> faults = area().checkEachOrder(WorkArea::OwnHeader::whenAllFit);
        setErrorHandler({});
        EXPECT_EQ(faults.size(), c.indexes.size());
        EXPECT_FALSE(allFit(faults));
        EXPECT_TRUE(area().writtenByOthers());
        if (c.lockHeld) {
            for (const std::string& f : faults)
                EXPECT_EQ(f.rfind("could not check: ", 0), 0u) << f;
            go.put('g');
            EXPECT_EQ(exitStatus(holder), 0);
            // The same check, once it can run, finds every index fitting and owns the header.
            EXPECT_TRUE(allFit(area().checkEachOrder(WorkArea::OwnHeader::whenAllFit)));
            EXPECT_FALSE(area().writtenByOthers());
        }
        closeAll();
        ASSERT_TRUE(open(path("SUPPLIER.dbf")));
        EXPECT_EQ(area().writtenByOthers(), !c.lockHeld);
        closeAll();
        for (const char* f : {"SUPPLIER.dbf", "BYNAME.ntx", "BYPLZ.ntx"})
            std::filesystem::remove(path(f));
        if (HasFailure())
            break;
    }
    setLockWaitLimit(limit);
}

// A station commits and is killed, its log left; then a tool that knows nothing of the engine
// changes a key in place (of a record no unit wrote) and writes the header with its own date, the
// stamp bytes as they were. The table holds every unit of the log, so the next opener keeps the
// table as the tool left it, the tool's header with it, and empties the log: the tool's write stays
// told to the start, which walks the table only when it is told, and the index, whose keys the tool
// did not change, is noted to be built again.
TEST_F(WriterStampTest, AToolsWriteAfterACrashStaysToldThroughTheReplay) {
    makeSuppliers();
    closeAll();
    pid_t station = ::fork();
    if (station == 0) {
        selectFree();
        if (open(path("SUPPLIER.dbf")) && area().addIndex(path("BYNAME.ntx")) && area().goTo(2) &&
            area().lockRecord(2) && area().fieldPut("LIEFNAME", "BETA") && area().commit())
            ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = waitForChild(station);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_TRUE(std::filesystem::exists(UnitLog::pathFor(path("SUPPLIER.dbf"))));

    // The tool: MEIER (record 1, which no unit wrote) becomes OMEGA, and the header gets 2025-01-02.
    int fd = ::open(path("SUPPLIER.dbf").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    char head[dbf::kHeaderSize];
    ASSERT_EQ(::pread(fd, head, sizeof head, 0), ssize_t(sizeof head));
    ASSERT_EQ(dbf::get16(head + dbf::kOffWriterStamp), dbf::writerStamp(head));
    const char name[] = "OMEGA     ";
    ASSERT_EQ(::pwrite(fd, name, 10, off_t(dbf::get16(head + dbf::kOffHeaderLength)) + 1), 10);
    const char date[] = {125, 1, 2};
    ASSERT_EQ(::pwrite(fd, date, 3, dbf::kOffDate), 3);
    ::close(fd);

    ErrorLog log;
    setErrorHandler(log.handler());
    ASSERT_TRUE(open(path("SUPPLIER.dbf")));
    EXPECT_TRUE(area().writtenByOthers());
    EXPECT_FALSE(area().addIndex(path("BYNAME.ntx")));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_TRUE(log.errors.front().description.ends_with("create the index again"))
        << log.errors.front().description;
    setErrorHandler({});
    for (auto [recno, expected] : {std::pair{1u, "OMEGA     "}, std::pair{2u, "BETA      "}}) {
        ASSERT_TRUE(area().goTo(recno));
        EXPECT_EQ(area().fieldGet("LIEFNAME").text(), expected);
    }
    ASSERT_TRUE(area().createIndex(path("BYNAME.ntx"), "BYNAME", "LIEFNAME"));
    EXPECT_TRUE(area().seek(Value(std::string("OMEGA"))));
    closeAll();
    EXPECT_FALSE(std::filesystem::exists(UnitLog::pathFor(path("SUPPLIER.dbf"))));
    ASSERT_TRUE(open(path("SUPPLIER.dbf")));
    EXPECT_TRUE(area().writtenByOthers());
}

}  // namespace
}  // namespace host::db::test
