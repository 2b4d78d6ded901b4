// The writer stamp: every header the engine writes carries a hash of its bytes 0-11, which another
// program's write of the header no longer fits; a replay judges by it whose header the table holds.
// And another program's write while a reader has the table open, found at the next open that may
// write whatever the header says. Other programs are Perl's XBase and Python's dbf module, writing
// the files as they do.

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
    // Whether the table's header on the disk carries the stamp of its bytes: the engine wrote it last.
    bool ownHeader() const { return dbf::ownStamp(readFile(path("SUPPLIER.dbf")).data()); }
};

TEST_F(WriterStampTest, EveryWriteOfTheEngineKeepsTheTableItsOwn) {
    makeSuppliers();
    EXPECT_TRUE(ownHeader());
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
    EXPECT_TRUE(ownHeader());
    closeAll();
    EXPECT_TRUE(ownHeader());
}

// Another program writes the table while a station only reads it (an output's lookup): the next
// station that may write compares the index with the table before it takes it up, whoever opened
// first, and refuses it only where it no longer fits (ESTALE); a unit of the engine after it keeps
// the other program's header known as such.
TEST_F(WriterStampTest, AnotherProgramsWriteBesideAReaderIsFoundByTheNextStationThatMayWrite) {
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
        StationBeside reader(path("SUPPLIER.dbf"));
        ASSERT_TRUE(reader.opened());
        c.write();
        EXPECT_FALSE(ownHeader());
        ErrorLog log;
        setErrorHandler(log.handler());
        ASSERT_TRUE(open(path("SUPPLIER.dbf")));
        EXPECT_EQ(area().addIndex(path("BYNAME.ntx")), c.indexFits);
        setErrorHandler({});
        if (!c.indexFits) {
            ASSERT_FALSE(log.errors.empty());
            EXPECT_EQ(log.errors.front().genCode, gen::kCorruption);
            EXPECT_EQ(log.errors.front().osCode, ESTALE);
            ASSERT_TRUE(area().createIndex(path("BYNAME.ntx"), "BYNAME", "LIEFNAME"));
        }
        EXPECT_EQ(area().checkOrders(), "");
        // A unit of the engine writes the header anew, and keeps what the other program did known.
        ASSERT_TRUE(area().goTo(1) && area().lockRecord(1));
        ASSERT_TRUE(area().fieldPut("AKTIV", true));
        ASSERT_TRUE(area().commit());
        area().unlockAll();
        EXPECT_FALSE(ownHeader());
        closeAll();
        // Perl's XBase reads the header the engine wrote as before.
        std::string count = runProgram(
            {"perl", "-e",
             "use XBase; my $t = XBase->new($ARGV[0]) or die XBase->errstr; print $t->last_record + 1;",
             path("SUPPLIER.dbf")});
        EXPECT_EQ(count, c.count);
        std::filesystem::remove(path("SUPPLIER.dbf"));
        std::filesystem::remove(path("BYNAME.ntx"));
        if (HasFailure())
            return;
    }
}

// A station commits and is killed, its log left; then a tool that knows nothing of the engine
// changes a key in place (of a record no unit wrote) and writes the header with its own date, the
// stamp bytes as they were. The table holds every unit of the log, so the next opener keeps the
// table as the tool left it, the tool's header with it, and empties the log, and the index, whose
// keys the tool did not change, is noted to be built again.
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
    ASSERT_TRUE(logLeftAt(UnitLog::pathFor(path("SUPPLIER.dbf"))));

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
    EXPECT_FALSE(ownHeader()) << "the tool's header";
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
    EXPECT_FALSE(logLeftAt(UnitLog::pathFor(path("SUPPLIER.dbf"))));
}

}  // namespace
}  // namespace host::db::test
