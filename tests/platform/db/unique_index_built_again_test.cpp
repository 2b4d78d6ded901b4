// A unique index another program laid over a table (one entry a key, the first record of each) that
// this engine builds again, because that program appended records without it or for any other fault,
// stays the index that program laid: unique, one entry a key, its key expression as it wrote it.
// Otherwise the other program's next seek of a key finds whichever record of it the build filed
// first, and its next insert of a key already there adds a second entry its own checks refuse.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/process_test_support.h"

namespace host::db::test {
namespace {

// python3 -c kLayUniqueIndex TABLE INDEX EXPRESSION [twice]: another program's unique NTX index on
// the table's first field (ten characters), one leaf: each key once, under the first record that has
// it, in byte order; no byte of the header beyond what that program knows. With "twice", a damaged
// one: every record under its key, the last key left out.
constexpr const char* kLayUniqueIndex = R"PY(
import struct, sys
table, index, expression = sys.argv[1], sys.argv[2], sys.argv[3]
b = open(table, 'rb').read()
count = struct.unpack_from('<I', b, 4)[0]
header, length = struct.unpack_from('<HH', b, 8)
first = {}
every = []
for r in range(1, count + 1):
    key = b[header + (r - 1) * length + 1:header + (r - 1) * length + 11]
    first.setdefault(key, r)
    every.append((key, r))
keys = sorted(first.items())
if sys.argv[4:] == ['twice']:
    keys = [e for e in sorted(every) if e[0] != keys[-1][0]]
size = 18
most = 1022 // (10 + 10) - 1
if most % 2 and most > 2:
    most -= 1
h = bytearray(1024)
struct.pack_into('<HHIIHHHHH', h, 0, 6, 1, 1024, 0, size, 10, 0, most, most // 2)
h[22:22 + len(expression)] = expression.encode()
h[278] = 1
p = bytearray(1024)
struct.pack_into('<H', p, 0, len(keys))
items = 2 + 2 * (most + 1)
for i in range(most + 1):
    struct.pack_into('<H', p, 2 + 2 * i, items + i * size)
for i, (key, r) in enumerate(keys):
    struct.pack_into('<II', p, items + i * size, 0, r)
    p[items + i * size + 8:items + i * size + 18] = key
open(index, 'wb').write(bytes(h) + bytes(p))
)PY";

// python3 -c kHeaderAsRead INDEX: the unique flag and the key expression as another program reads
// them from the header ("unique EXPRESSION").
constexpr const char* kHeaderAsRead = R"PY(
import sys
h = open(sys.argv[1], 'rb').read(1024)
print(h[278], h[22:278].split(b'\0')[0].decode(), end='')
)PY";

// perl -e kEntriesAsRead INDEX: every entry of the index in its order, as Perl's XBase walks it
// ("KEY=RECNO ...").
constexpr const char* kEntriesAsRead = R"PERL(
use strict; use XBase::Index;
my $x = XBase::Index->new($ARGV[0], type => 'C') or die XBase::Index->errstr;
$x->prepare_select or die $x->errstr;
my @entries;
while (my ($k, $n) = $x->fetch) { $k =~ s/ +$//; push @entries, "$k=$n"; }
print join(' ', @entries);
)PERL";

// perl -e kAppendAsPerl TABLE NAME...: appends a supplier of each name, the other fields those of
// the first record, and touches no index.
constexpr const char* kAppendAsPerl = R"PERL(
use strict; use XBase;
my $t = XBase->new(shift @ARGV) or die XBase->errstr;
my (undef, @first) = $t->get_record(0);
$t->set_record($t->last_record + 1, $_, @first[1 .. $#first]) or die $t->errstr for @ARGV;
$t->close or die $t->errstr;
)PERL";

class UniqueIndexBuiltAgainTest : public DbTest {
protected:
    // LIEF with MEIER, ALPHA, MEIER, ZETA, closed; BYNAME laid over it by another program, unique
    // on LIEFNAME (damaged: MEIER twice, ZETA left out).
    void makeSuppliersWithAnotherProgramsIndex(bool damaged = false) {
        ASSERT_TRUE(createTable("LIEF", supplierFields()));
        ASSERT_TRUE(open("LIEF"));
        for (const char* name : {"MEIER", "ALPHA", "MEIER", "ZETA"})
            ASSERT_TRUE(area().appendBlank() && area().fieldPut("LIEFNAME", std::string(name)));
        ASSERT_TRUE(area().commit() && close());
        runProgram({"/usr/bin/python3", "-c", kLayUniqueIndex, path("LIEF.dbf"), path("BYNAME.ntx"), "LIEFNAME",
                    damaged ? "twice" : "once"});
        ASSERT_EQ(headerAsRead(), "1 LIEFNAME");
        ASSERT_EQ(entriesAsRead(), damaged ? "ALPHA=2 MEIER=1 MEIER=3" : "ALPHA=2 MEIER=1 ZETA=4");
    }

    // The same, and then that program appends ALPHA and BRAUN without the index; the index, refused,
    // is built again here as the program builds it (no word of uniqueness from the caller).
    void buildAgainAfterAnotherProgramsAppend() {
        ASSERT_NO_FATAL_FAILURE(makeSuppliersWithAnotherProgramsIndex());
        runProgram({"perl", "-e", kAppendAsPerl, path("LIEF.dbf"), "ALPHA", "BRAUN"});
        EXPECT_NE(openWithIndexError("LIEF", "BYNAME"), "") << "the appended records have no keys";
        ASSERT_TRUE(open("LIEF"));
        ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME"));
        ASSERT_TRUE(close());
    }

    // Record recno renamed and committed in the current work area.
    static bool rename(uint32_t recno, const char* name) {
        WorkArea& a = area();
        bool saved = a.goTo(recno) && a.lockRecord(recno) && a.fieldPut("LIEFNAME", std::string(name)) && a.commit();
        a.unlockAll();
        return saved;
    }

    std::string headerAsRead() const {
        return runProgram({"/usr/bin/python3", "-c", kHeaderAsRead, path("BYNAME.ntx")});
    }
    std::string entriesAsRead() const { return runProgram({"perl", "-e", kEntriesAsRead, path("BYNAME.ntx")}); }

    // Each key once, under the first record of it, walked by the engine along the index.
    static std::string walked() {
        std::string names;
        int steps = 0;
        for (area().goTop(); !area().eof() && ++steps < 50; area().skip()) {
            std::string name = area().fieldGet("LIEFNAME").text();
            names += name.substr(0, name.find_last_not_of(' ') + 1) + "=" + std::to_string(area().recno()) + " ";
        }
        return names;
    }
};

// Built again where the open refused it: the file keeps the flag and the expression the other
// program wrote, holds each key once under its first record, as that program and Perl's XBase read
// it, and is taken up as it is at the next open. This engine's saves keep it so: a record of a key
// already there gets no entry, and one renamed that had none (its key filed under another record)
// gets its new key.
TEST_F(UniqueIndexBuiltAgainTest, AnotherProgramsUniqueIndexStaysUniqueWhenBuiltAgain) {
    ASSERT_NO_FATAL_FAILURE(buildAgainAfterAnotherProgramsAppend());
    EXPECT_EQ(headerAsRead(), "1 LIEFNAME");
    EXPECT_EQ(entriesAsRead(), "ALPHA=2 BRAUN=6 MEIER=1 ZETA=4");

    EXPECT_EQ(openWithIndexError("LIEF", "BYNAME"), "");
    ASSERT_TRUE(open("LIEF"));
    ASSERT_TRUE(area().addIndex("BYNAME"));
    EXPECT_EQ(walked(), "ALPHA=2 BRAUN=6 MEIER=1 ZETA=4 ");
    ASSERT_TRUE(area().appendBlank() && area().fieldPut("LIEFNAME", std::string("MEIER")) && area().commit());
    EXPECT_TRUE(rename(3, "MUELLER"));
    EXPECT_TRUE(area().seek(Value(std::string("MEIER"))));
    EXPECT_EQ(area().recno(), 1u);
    EXPECT_EQ(area().checkOrders(), "");
    ASSERT_TRUE(close());
    EXPECT_EQ(headerAsRead(), "1 LIEFNAME");
    EXPECT_EQ(entriesAsRead(), "ALPHA=2 BRAUN=6 MEIER=1 MUELLER=3 ZETA=4");
    EXPECT_EQ(openWithIndexError("LIEF", "BYNAME"), "");
}

// The other program's unique index, where it fits the table (every key the records give, once, under
// a record of it), is taken up at the first open as that program laid it: nothing built again. One
// that holds a key twice and lacks another, as many entries as keys all the same, is refused.
TEST_F(UniqueIndexBuiltAgainTest, AnotherProgramsUniqueIndexIsTakenUpWhereItFits) {
    for (bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "a key twice, another left out" : "every key once");
        ASSERT_NO_FATAL_FAILURE(makeSuppliersWithAnotherProgramsIndex(damaged));
        const std::string laid = readFile(path("BYNAME.ntx"));
        if (damaged) {
            EXPECT_EQ(openWithIndexError("LIEF", "BYNAME"),
                      std::to_string(gen::kCorruption) + " " + std::to_string(ESTALE));
        } else {
            EXPECT_EQ(openWithIndexError("LIEF", "BYNAME"), "");
            ASSERT_TRUE(open("LIEF"));
            ASSERT_TRUE(area().addIndex("BYNAME"));
            EXPECT_EQ(walked(), "ALPHA=2 MEIER=1 ZETA=4 ");
            EXPECT_EQ(area().checkOrders(), "");
            ASSERT_TRUE(close());
            EXPECT_EQ(readFile(path("BYNAME.ntx")).substr(0, 960), laid.substr(0, 960));
            EXPECT_EQ(entriesAsRead(), "ALPHA=2 MEIER=1 ZETA=4");
        }
        closeAll();
        for (const char* f : {"LIEF.dbf", "BYNAME.ntx", "LIEF.dbf-stale", "LIEF.dbf-state", "LIEF.dbf-log"})
            std::filesystem::remove(path(f));
        if (HasFailure())
            return;
    }
}

// A station that has the unique index open while another builds it again takes up the new file at its
// next read, and finds every key in it.
TEST_F(UniqueIndexBuiltAgainTest, AStationHoldingTheIndexTakesUpTheOneBuiltAgain) {
    ASSERT_NO_FATAL_FAILURE(buildAgainAfterAnotherProgramsAppend());
    select(2);
    ASSERT_TRUE(open("LIEF", OpenOptions().setNewArea(false)) && area().addIndex("BYNAME"));
    EXPECT_EQ(walked(), "ALPHA=2 BRAUN=6 MEIER=1 ZETA=4 ");
    select(1);
    ASSERT_TRUE(open("LIEF", OpenOptions().setNewArea(false)));
    ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME"));
    select(2);
    ErrorLog errors;
    setErrorHandler(errors.handler());
    EXPECT_TRUE(area().seek(Value(std::string("BRAUN"))));
    EXPECT_EQ(area().recno(), 6u);
    EXPECT_EQ(walked(), "ALPHA=2 BRAUN=6 MEIER=1 ZETA=4 ");
    setErrorHandler({});
    EXPECT_TRUE(errors.errors.empty()) << errors.errors.front().description;
    closeAll();
    EXPECT_EQ(openWithIndexError("LIEF", "BYNAME"), "");
    EXPECT_EQ(entriesAsRead(), "ALPHA=2 BRAUN=6 MEIER=1 ZETA=4");
}

// An index this engine laid without the flag stays without it when built again: a key of two records
// keeps both.
TEST_F(UniqueIndexBuiltAgainTest, AnIndexWithoutTheFlagStaysWithoutIt) {
    ASSERT_TRUE(createTable("LIEF", supplierFields()));
    ASSERT_TRUE(open("LIEF"));
    ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME"));
    for (const char* name : {"MEIER", "ALPHA", "MEIER"})
        ASSERT_TRUE(area().appendBlank() && area().fieldPut("LIEFNAME", std::string(name)));
    ASSERT_TRUE(area().commit());
    ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME"));
    EXPECT_EQ(walked(), "ALPHA=2 MEIER=1 MEIER=3 ");
    ASSERT_TRUE(close());
    EXPECT_EQ(headerAsRead(), "0 LIEFNAME");
}

// A save that renames the record a key of the unique index is filed under, where another record
// still gives that key (MEIER: record 1 holds the entry, record 3 has none), files the key under that
// other record, as a build files it under the first record that gives it: the other supplier is still
// found by its name, walked in the index's order, and the index fits its table. Record 3 renamed too,
// in a save of its own or in one unit with record 1 under the file lock, takes the key out. (Before,
// the key went with the entry: "MEIER" was not found although record 3 gives it, the engine's own
// check refused the index it had just written, "record 3 has no key", and record 3's rename was
// refused as a save into a damaged index, "the key record 3 had is not in it".)
TEST_F(UniqueIndexBuiltAgainTest, ARecordOfAKeyWhoseEntryWasRenamedAwayIsFiledUnderItsKey) {
    enum class Renamed { One, BothOneByOne, BothInOneUnit };
    struct Case {
        const char* what;
        Renamed renamed;
        const char* walked;
        const char* rebuilt;  // walked once built again after another program's append
    };
    const Case cases[] = {
        {"the record holding the entry renamed", Renamed::One, "ALPHA=2 BRAUN=6 MEIER=3 MUELLER=1 ZETA=4 ",
         "ALPHA=2 BRAUN=6 MEIER=3 MUELLER=1 ZANDER=7 ZETA=4 "},
        {"then the other record of the key renamed", Renamed::BothOneByOne,
         "ALPHA=2 BRAUN=6 MOSER=3 MUELLER=1 ZETA=4 ", "ALPHA=2 BRAUN=6 MOSER=3 MUELLER=1 ZANDER=7 ZETA=4 "},
        {"both records of the key renamed in one unit", Renamed::BothInOneUnit,
         "ALPHA=2 BRAUN=6 MOSER=3 MUELLER=1 ZETA=4 ", "ALPHA=2 BRAUN=6 MOSER=3 MUELLER=1 ZANDER=7 ZETA=4 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* f : {"LIEF.dbf", "LIEF.dbf-log", "LIEF.dbf-stale", "LIEF.dbf-state", "BYNAME.ntx"})
            std::filesystem::remove(path(f));
        ASSERT_NO_FATAL_FAILURE(buildAgainAfterAnotherProgramsAppend());
        ASSERT_TRUE(open("LIEF"));
        ASSERT_TRUE(area().addIndex("BYNAME"));
        WorkArea& a = area();
        if (c.renamed == Renamed::BothInOneUnit) {
            ASSERT_TRUE(a.lockFile());
            EXPECT_TRUE(a.goTo(1) && a.fieldPut("LIEFNAME", std::string("MUELLER")));
            EXPECT_TRUE(a.goTo(3) && a.fieldPut("LIEFNAME", std::string("MOSER")) && a.commit());
            a.unlockAll();
        } else {
            EXPECT_TRUE(rename(1, "MUELLER"));
            if (c.renamed == Renamed::BothOneByOne) {
                EXPECT_TRUE(rename(3, "MOSER"));
            }
        }
        const bool meierLeft = c.renamed == Renamed::One;
        EXPECT_EQ(a.seek(Value(std::string("MEIER"))), meierLeft);
        EXPECT_EQ(a.eof() ? 0u : a.recno(), meierLeft ? 3u : 0u);
        EXPECT_EQ(walked(), c.walked);
        EXPECT_EQ(a.checkOrders(), "");
        ASSERT_TRUE(close());
        // As another program reads it: the walk's entries, still unique.
        std::string entries = c.walked;
        entries.pop_back();
        EXPECT_EQ(entriesAsRead(), entries);
        EXPECT_EQ(headerAsRead(), "1 LIEFNAME");
        // Another program's append has the next open compare the index whole with its table.
        runProgram({"perl", "-e", kAppendAsPerl, path("LIEF.dbf"), "ZANDER"});
        EXPECT_NE(openWithIndexError("LIEF", "BYNAME"), "") << "the appended record has no key";
        ASSERT_TRUE(open("LIEF"));
        ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "LIEFNAME"));
        EXPECT_EQ(walked(), c.rebuilt);
        ASSERT_TRUE(close());
    }
}

// Another station renames the record holding MEIER's entry while this one has the index open, or is
// killed at that unit's first write to the index (its record in the log): this station finds MEIER
// under record 3 all the same, and the index fits its table.
TEST_F(UniqueIndexBuiltAgainTest, AnotherStationsRenameOfTheKeysHolderFilesItsKeyUnderTheOtherRecord) {
    for (bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed at its first index write" : "the station saves");
        for (const char* f : {"LIEF.dbf", "LIEF.dbf-log", "LIEF.dbf-stale", "LIEF.dbf-state", "BYNAME.ntx"})
            std::filesystem::remove(path(f));
        ASSERT_NO_FATAL_FAILURE(buildAgainAfterAnotherProgramsAppend());
        ASSERT_TRUE(open("LIEF"));
        ASSERT_TRUE(area().addIndex("BYNAME"));
        ASSERT_TRUE(area().seek(Value(std::string("MEIER"))));
        ASSERT_EQ(area().recno(), 1u);
        pid_t station = spawn([&] {
            if (!open("LIEF") || !area().addIndex("BYNAME"))
                return false;
            if (killed)
                dieAtTheUnitsFirstIndexWrite();
            return rename(1, "MUELLER") && db::close();
        });
        int status = waitForChild(station);
        if (killed) {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        } else {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        EXPECT_TRUE(area().seek(Value(std::string("MEIER"))));
        EXPECT_EQ(area().eof() ? 0u : area().recno(), 3u);
        EXPECT_EQ(walked(), "ALPHA=2 BRAUN=6 MEIER=3 MUELLER=1 ZETA=4 ");
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(close());
        EXPECT_EQ(entriesAsRead(), "ALPHA=2 BRAUN=6 MEIER=3 MUELLER=1 ZETA=4");
        if (HasFailure())
            return;
    }
}

// A station renames the record holding MEIER's entry in one unit under the file lock with a delete of
// the other record of MEIER and an append (of ANTON, or of a third MEIER, before or after the rename),
// and is killed at its every write, flush and cut until the unit ends unharmed. The next station finds
// the unit whole or not at all: the index fits its table, MEIER is found under a record that gives it,
// and Perl's XBase reads each key of the table once, nothing filed twice or nowhere.
TEST_F(UniqueIndexBuiltAgainTest, AStationKilledInAUnitThatRenamesTheKeysHolderLeavesEachKeyFiledOnce) {
    struct Case {
        const char* what;
        const char* appended;
        bool appendFirst;
        const char* after;  // the entries once the unit is in
    };
    const Case cases[] = {
        {"renamed, the other deleted, another key appended", "ANTON", false,
         "ALPHA=2 ANTON=7 BRAUN=6 MEIER=3 MUELLER=1 ZETA=4"},
        {"another key appended first", "ANTON", true, "ALPHA=2 ANTON=7 BRAUN=6 MEIER=3 MUELLER=1 ZETA=4"},
        {"a third record of the key appended", "MEIER", false, "ALPHA=2 BRAUN=6 MEIER=3 MUELLER=1 ZETA=4"},
        {"a third record of the key appended first", "MEIER", true,
         "ALPHA=2 BRAUN=6 MEIER=3 MUELLER=1 ZETA=4"},
    };
    const std::string before = "ALPHA=2 BRAUN=6 MEIER=1 ZETA=4";
    for (const Case& c : cases) {
        for (int k = 1;; ++k) {
            SCOPED_TRACE(std::string(c.what) + ", killed at its operation " + std::to_string(k));
            for (const char* f :
                 {"LIEF.dbf", "LIEF.dbf-log", "LIEF.dbf-stale", "LIEF.dbf-state", "BYNAME.ntx"})
                std::filesystem::remove(path(f));
            ASSERT_NO_FATAL_FAILURE(buildAgainAfterAnotherProgramsAppend());
            pid_t station = spawn([&] {
                if (!open("LIEF") || !area().addIndex("BYNAME"))
                    return false;
                WorkArea& a = area();
                auto append = [&] {
                    return a.appendBlank() && a.fieldPut("LIEFNAME", std::string(c.appended));
                };
                if (!a.lockFile())
                    return false;
                setFaultInjector([seen = 0, k](const char* operation, const std::string&) mutable {
                    if (std::string(operation) != "read" && ++seen == k)
                        ::raise(SIGKILL);
                    return true;
                });
                if (c.appendFirst && !append())
                    return false;
                if (!a.goTo(1) || !a.fieldPut("LIEFNAME", std::string("MUELLER")) || !a.goTo(3) ||
                    !a.deleteMark())
                    return false;
                if (!c.appendFirst && !append())
                    return false;
                return a.commit() && db::close();
            });
            const int status = waitForChild(station);
            const bool wasKilled = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            ASSERT_TRUE(wasKilled || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "the station failed";

            ErrorLog errors;
            setErrorHandler(errors.handler());
            ASSERT_TRUE(open("LIEF"));
            ASSERT_TRUE(area().addIndex("BYNAME"));
            setErrorHandler({});
            for (const Error& e : errors.errors)
                ADD_FAILURE() << e.genCode << " " << e.description;
            const bool in = area().lastRec() == 7;
            std::string entries = in ? c.after : before;
            EXPECT_EQ(walked(), entries + " ");
            EXPECT_TRUE(area().seek(Value(std::string("MEIER"))));
            EXPECT_EQ(area().eof() ? 0u : area().recno(), in ? 3u : 1u);
            EXPECT_EQ(area().checkOrders(), "");
            ASSERT_TRUE(area().goTo(1));
            EXPECT_EQ(area().fieldGet("LIEFNAME").text().substr(0, 7), in ? "MUELLER" : "MEIER  ");
            ASSERT_TRUE(area().goTo(3));
            EXPECT_EQ(area().isDeleted(), in);
            ASSERT_TRUE(close());
            EXPECT_EQ(entriesAsRead(), entries);
            EXPECT_EQ(openWithIndexError("LIEF", "BYNAME"), "");
            if (HasFailure())
                return;
            if (!wasKilled) {
                EXPECT_TRUE(in) << "the unit ended unharmed and is not in";
                break;
            }
        }
    }
}

}  // namespace
}  // namespace host::db::test
