// Another program's write while no station has the table open is found at the first open, whatever
// bytes it left: the last close of a station that may write records in each index what the kernel
// keeps of the table (inode, size, change time), and the first opener refuses an index whose record
// the table no longer fits. A station killed, or the machine crashing, leaves no such record behind
// that would pass for another program's write.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/db/dbf_format.h"
#include "platform/db/ntx_format.h"
#include "platform/db/stale_indexes.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/index_station.h"
#include "tests/platform/db/perl_pack.h"
#include "tests/platform/db/process_test_support.h"

namespace host::db::test {
namespace {

class WrittenWhileClosedTest : public DbTest {
protected:
    // LIEF.dbf with ten suppliers, written today, and BYNAME.ntx on LIEFNAME, closed.
    void makeSuppliers() {
        ASSERT_NO_FATAL_FAILURE(makePackedSuppliers(supplierFields()));
        ASSERT_TRUE(close());
    }

    // Perl's XBase appends ENDX, deletes record 3 and packs: the records after it move up, the
    // count is ten again and the file as long as before.
    void appendDeleteAndPackByPerl() {
        runProgram({"perl", "-e", kPerlAppendDeleteAndPack, path("LIEF.dbf")});
    }

    // The first error of opening the table with its index: "code oscode", "" when it opened.
    static std::string openError() {
        ErrorLog log;
        setErrorHandler(log.handler());
        bool opened = open("LIEF") && area().addIndex("BYNAME");
        setErrorHandler({});
        closeAll();
        if (log.errors.empty())
            return opened ? "" : "failed without an error";
        return std::to_string(log.errors.front().genCode) + " " + std::to_string(log.errors.front().osCode);
    }

    // Every name once, in order, by a walk of the index, and the index as Perl's XBase reads it.
    void expectEveryNameOnce(const std::string& names) {
        ASSERT_TRUE(open("LIEF"));
        ASSERT_TRUE(area().addIndex("BYNAME"));
        std::string walked;
        int steps = 0;
        for (area().goTop(); !area().eof() && ++steps < 50; area().skip()) {
            std::string name = area().fieldGet("LIEFNAME").text();
            walked += name.substr(0, name.find_last_not_of(' ') + 1) + " ";
        }
        EXPECT_EQ(walked, names);
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(close());
        EXPECT_EQ(perlDisagreement(path("LIEF.dbf"), path("BYNAME.ntx")), "");
    }

    const std::string refused_ = std::to_string(gen::kCorruption) + " " + std::to_string(ESTALE);
};

// The program ended; Perl's XBase appends, deletes and packs the same day, the count back to the
// program's own. Whether its header is as Perl leaves it or byte for byte the one the program left
// (a tool that dates and counts as the engine does), the first open refuses the index before any
// key is looked up, notes it, and built again it holds every supplier once: ENDX found, none twice.
TEST_F(WrittenWhileClosedTest, AnotherProgramsPackIsFoundAtTheFirstOpenWhateverBytesItLeft) {
    for (bool headerAsTheProgramLeftIt : {false, true}) {
        SCOPED_TRACE(headerAsTheProgramLeftIt ? "the program's header bytes" : "Perl's header");
        ASSERT_NO_FATAL_FAILURE(makeSuppliers());
        const std::string header = readFile(path("LIEF.dbf")).substr(0, dbf::kHeaderSize);
        appendDeleteAndPackByPerl();
        std::string table = readFile(path("LIEF.dbf"));
        ASSERT_EQ(dbf::get32(&table[dbf::kOffCount]), 10u);
        if (headerAsTheProgramLeftIt) {
            DbFile file = DbFile::open(path("LIEF.dbf"), OpenMode::ReadWrite);
            file.writeAt(0, header);
        }
        ASSERT_TRUE(open("LIEF"));
        // Nothing in the table's bytes tells the pack from the program's own last state.
        EXPECT_EQ(area().writtenByOthers(), !headerAsTheProgramLeftIt);
        closeAll();

        EXPECT_EQ(openError(), refused_);
        EXPECT_EQ(StaleIndexes::read(path("LIEF.dbf")), std::vector<std::string>{"BYNAME.ntx"});
        EXPECT_EQ(openError(), refused_) << "refused until built again";
        ASSERT_TRUE(open("LIEF"));
        ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME"));
        EXPECT_TRUE(area().seek(Value(std::string("ENDX"))));
        ASSERT_TRUE(close());
        expectEveryNameOnce("ALPHA BRAUN ENDE ENDX FISCH KRAUSE LANGE MEIER OTTO WOLF ");
        EXPECT_EQ(runProgram({"perl", "-e",
                              "use XBase; my $t = XBase->new($ARGV[0]) or die; "
                              "print join(',', map { ($t->get_record($_, 'LIEFNAME'))[1] } 0 .. $t->last_record);",
                              path("LIEF.dbf")}),
                  "MEIER,ALPHA,BRAUN,OTTO,KRAUSE,ENDE,FISCH,LANGE,WOLF,ENDX");
        closeAll();
        for (const char* f : {"LIEF.dbf", "BYNAME.ntx", "LIEF.dbf-stale"})
            std::filesystem::remove(path(f));
        if (HasFailure())
            return;
    }
}

// What the first opener counts as another program's write: any change of what the kernel keeps of
// the table, also one of its permissions or a copy put in its place; a table opened and closed, also
// only read, or an index opened alone, changes nothing.
TEST_F(WrittenWhileClosedTest, EveryChangeOfTheTableBesideNoStationIsFoundAndNothingElse) {
    struct Case {
        const char* what;
        std::function<void(const std::string& table)> change;
        bool found;
    };
    const Case cases[] = {
        {"nothing", [](const std::string&) {}, false},
        {"its permissions", [](const std::string& t) { ::chmod(t.c_str(), 0640); }, true},
        {"a copy of it put in its place",
         [](const std::string& t) {
             writeFile(t + ".copy", readFile(t));
             std::filesystem::rename(t + ".copy", t);
         },
         true},
        {"a field outside every key, in place, by Perl's XBase",
         [](const std::string& t) {
             runProgram({"perl", "-e",
                         "use XBase; my $t = XBase->new($ARGV[0]) or die; "
                         "$t->update_record_hash(4, PLZ => '12345') or die $t->errstr; $t->close;",
                         t});
         },
         true},
        {"the table only read by this engine, and the index opened alone",
         [this](const std::string&) {
             ASSERT_TRUE(open("LIEF", OpenOptions().setReadOnly(true)));
             ASSERT_TRUE(area().addIndex("BYNAME"));
             for (area().goTop(); !area().eof(); area().skip()) {
             }
             closeAll();
             ASSERT_TRUE(open("LIEF"));
             closeAll();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(makeSuppliers());
        c.change(path("LIEF.dbf"));
        EXPECT_EQ(openError(), c.found ? refused_ : "");
        EXPECT_EQ(openError(), c.found ? refused_ : "");
        closeAll();
        for (const char* f : {"LIEF.dbf", "BYNAME.ntx", "LIEF.dbf-stale"})
            std::filesystem::remove(path(f));
        if (HasFailure())
            return;
    }
}

// A station killed after its writes, in place or by a commit, also one that wrote before and after
// another station closed (that close records nothing beside a station that may write), leaves no
// record of the table's state in the index that the table no longer fits: the next first open takes
// the index as it did before (no refusal, nothing to build), and the index fits.
TEST_F(WrittenWhileClosedTest, AStationKilledAfterItsWritesLeavesNoRecordThatPassesForAnotherProgram) {
    struct Case {
        const char* what;
        bool (*write)(uint32_t recno, const char* name);
    };
    const Case cases[] = {
        {"fields written in place, no commit",
         [](uint32_t r, const char*) {
             return area().goTo(r) && area().lockRecord(r) && area().fieldPut("PLZ", std::to_string(10000 + r)) &&
                    (area().unlockRecord(r), true);
         }},
        {"keys changed and committed",
         [](uint32_t r, const char* name) {
             return area().goTo(r) && area().lockRecord(r) && area().fieldPut("LIEFNAME", std::string(name)) &&
                    area().commit() && (area().unlockAll(), true);
         }},
    };
    for (const Case& c : cases)
        for (bool closedBeside : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (closedBeside ? ", another station written and closed between" : ""));
            ASSERT_NO_FATAL_FAILURE(makeSuppliers());
            // The other station opens first, so that the killed one is not the first opener, and
            // closes after a write of its own, between the killed one's first write and its last.
            if (closedBeside) {
                ASSERT_TRUE(open("LIEF"));
                ASSERT_TRUE(area().addIndex("BYNAME"));
            }
            Pipe said, go;
            pid_t victim = spawn([&] {
                if (!open("LIEF") || !area().addIndex("BYNAME") || !c.write(4, "BRAUNE"))
                    return false;
                said.put('w');
                if (go.get() != 'w')
                    return false;
                if (c.write(5, "OTTOKAR"))
                    ::raise(SIGKILL);
                return false;
            });
            ASSERT_EQ(said.get(), 'w');
            if (closedBeside) {
                ASSERT_TRUE(area().goTo(7) && area().lockRecord(7) && area().fieldPut("PLZ", std::string("77777")) &&
                            area().commit());
                ASSERT_TRUE(close());
            }
            go.put('w');
            int status = waitForChild(victim);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the station did not write";
            EXPECT_EQ(openError(), "");
            EXPECT_TRUE(StaleIndexes::read(path("LIEF.dbf")).empty());
            ASSERT_TRUE(open("LIEF"));
            ASSERT_TRUE(area().addIndex("BYNAME"));
            EXPECT_EQ(area().checkOrders(), "");
            closeAll();
            for (const char* f : {"LIEF.dbf", "BYNAME.ntx", "LIEF.dbf-log", "LIEF.dbf-stale"})
                std::filesystem::remove(path(f));
            if (HasFailure())
                return;
        }
}

// Who records: the last station that may write to close, also beside a reader that closes after it;
// not one closing beside another that may write, whose own close records. An index without a record
// (built by an earlier build, or never closed since) is judged as before, and recorded at the close.
TEST_F(WrittenWhileClosedTest, TheLastStationThatMayWriteRecordsAndAnIndexWithoutARecordGetsOne) {
    ASSERT_NO_FATAL_FAILURE(makeSuppliers());
    auto writeOne = [](const char* plz) {
        return area().goTo(2) && area().lockRecord(2) && area().fieldPut("PLZ", std::string(plz)) && area().commit() &&
               (area().unlockAll(), true);
    };
    auto recorded = [&] {
        std::string index = readFile(path("BYNAME.ntx"));
        return index.substr(ntx::kCloseStateAt, ntx::kCloseStateSize) != std::string(ntx::kCloseStateSize, '\0');
    };
    EXPECT_TRUE(recorded());

    // A writer closes beside a reader: it records, and the reader's close leaves the record.
    ASSERT_TRUE(open("LIEF"));
    const int writer = selected();
    ASSERT_TRUE(area().addIndex("BYNAME"));
    ASSERT_TRUE(open("LIEF", OpenOptions().setReadOnly(true)));
    const int reader = selected();
    ASSERT_TRUE(area().addIndex("BYNAME"));
    ASSERT_TRUE(select(writer));
    ASSERT_TRUE(writeOne("22222"));
    EXPECT_FALSE(recorded()) << "taken out before the first write";
    ASSERT_TRUE(close(writer));
    EXPECT_TRUE(recorded());
    ASSERT_TRUE(close(reader));
    appendDeleteAndPackByPerl();
    EXPECT_EQ(openError(), refused_);
    ASSERT_TRUE(open("LIEF"));
    ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME"));
    ASSERT_TRUE(close());

    // Two writers: the first to close leaves the index without a record, the last records.
    ASSERT_TRUE(open("LIEF"));
    const int first = selected();
    ASSERT_TRUE(area().addIndex("BYNAME"));
    ASSERT_TRUE(open("LIEF"));
    const int last = selected();
    ASSERT_TRUE(area().addIndex("BYNAME"));
    ASSERT_TRUE(select(first));
    ASSERT_TRUE(writeOne("33333"));
    ASSERT_TRUE(close(first));
    EXPECT_FALSE(recorded());
    ASSERT_TRUE(close(last));
    EXPECT_TRUE(recorded());

    // Without a record, as an earlier build leaves an index: taken as it is at the first open, even
    // after another program's write (as before: the writer stamp has the start walk it), and given
    // one by the next close.
    {
        DbFile index = DbFile::open(path("BYNAME.ntx"), OpenMode::ReadWrite);
        index.writeAt(ntx::kCloseStateAt, std::string(ntx::kCloseStateSize, '\0'));
    }
    runProgram({"perl", "-e",
                "use XBase; my $t = XBase->new($ARGV[0]) or die; "
                "$t->update_record_hash(4, PLZ => '44444') or die $t->errstr; $t->close;",
                path("LIEF.dbf")});
    EXPECT_EQ(openError(), "");
    EXPECT_TRUE(recorded());
    runProgram({"perl", "-e",
                "use XBase; my $t = XBase->new($ARGV[0]) or die; "
                "$t->update_record_hash(4, PLZ => '55555') or die $t->errstr; $t->close;",
                path("LIEF.dbf")});
    EXPECT_EQ(openError(), refused_);
}

}  // namespace
}  // namespace host::db::test
