// Tables and indexes cross-read by DBF readers nobody here wrote: Perl's XBase (records and NTX
// walks) and Python's dbf module (records, and tables it writes for the engine to read).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "platform/core/cp850.h"
#include "platform/core/dates.h"
#include "platform/core/literal.h"
#include "platform/core/numbers.h"
#include "tests/platform/db/db_test_support.h"

namespace host::db::test {
using namespace std::string_literals;
namespace {

// Debian's interpreter, where python3-dbf lives (not a python3 earlier on the PATH).
const char* kPython = "/usr/bin/python3";

const char* kPerlDump = R"(
use XBase;
my $t = XBase->new($ARGV[0]) or die XBase->errstr;
for my $i (0 .. $t->last_record) {
    my ($del, @f) = $t->get_record($i);
    $f[2] = sprintf("%.2f", $f[2]) if defined $f[2];
    $f[4] = defined $f[4] ? ($f[4] ? 1 : 0) : 0;
    print join("|", $del ? 1 : 0, map { defined $_ ? $_ : "" } @f), "\n";
}
)";

const char* kPerlWalk = R"(
use XBase::Index;
my $i = XBase::Index->new($ARGV[0], type => "C") or die XBase::Index->errstr;
$i->prepare_select;
while (my ($key, $recno) = $i->fetch) { print "$key|$recno\n"; }
)";

const char* kPythonDump = R"(
import dbf, sys
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
for r in t:
    name, plz, preis, datum, aktiv = list(r)[:5]
    print("|".join([str(int(dbf.is_deleted(r))), name.rstrip(), plz.rstrip(), "%.2f" % preis,
                    datum.strftime("%Y%m%d") if datum else "", str(int(bool(aktiv)))]))
t.close()
)";

const char* kPythonWrite = R"(
import dbf, sys, datetime
t = dbf.Table(sys.argv[1], "NAME C(10); PREIS N(9,2); DATUM D; AKTIV L", codepage="cp850")
t.open(dbf.READ_WRITE)
rows = [("Zeta", 12.5, datetime.date(2024, 1, 2), True),
        ("Müller", -3.25, None, False),
        ("Mueller", 0, datetime.date(1999, 12, 31), None),
        ("Abel", 99999.99, None, True),
        ("Muster", 1.05, datetime.date(2000, 2, 29), False)]
for row in rows:
    t.append(row)
dbf.delete(t[2])
t.close()
)";

// Writes a table of names and towns in the code page given (python's name for it), as another
// tool of the dBASE family would.
const char* kPythonWriteInCodePage = R"py(
import dbf, sys
t = dbf.Table(sys.argv[1], "NAME C(10); ORT C(12)", codepage=sys.argv[2])
t.open(dbf.READ_WRITE)
for row in [("Weiß", "Köln"), ("Ärger", "Zürich"), ("Abel", "Öhringen"), ("Muße", "Graz")]:
    t.append(row)
t.close()
)py";

// Every record as "deleted|field|field..." with trailing blanks cut, as python's dbf reads it.
const char* kPythonDumpAll = R"py(
import dbf, sys
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
for r in t:
    print("|".join([str(int(dbf.is_deleted(r)))] + [str(v).rstrip() if v is not None else "" for v in r]))
t.close()
)py";

std::string trim(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

class InteropTest : public DbTest {
protected:
    // The engine's view of every record in record order, as the dump scripts print it.
    static std::string engineDump(WorkArea& a, bool utf8, bool withBem) {
        std::string out;
        bool filter = settings::setDeleted(false);
        int order = a.order();
        a.setOrder(0);
        for (a.goTop(); !a.eof(); a.skip()) {
            std::string name = trim(a.fieldGet("LIEFNAME").text());
            Date d = a.fieldGet("DATUM").date();
            out += std::string(a.isDeleted() ? "1" : "0") + "|" + (utf8 ? cp850::toUtf8(name) : name) + "|" +
                   trim(a.fieldGet("PLZ").text()) + "|" + fixed(a.fieldGet("PREIS").number(), 2) + "|" +
                   (d.isEmpty() ? "" : dtos(d)) + "|" + (a.fieldGet("AKTIV").logical() ? "1" : "0");
            if (withBem)
                out += "|" + trim(a.fieldGet("BEM").text());
            out += "\n";
        }
        a.setOrder(order);
        settings::setDeleted(filter);
        return out;
    }

    // "key|recno" lines of the index file in the engine's order.
    static std::string engineWalk(const std::string& file) {
        std::unique_ptr<NtxIndex> index = NtxIndex::open(file, true);
        std::string out;
        for (auto e = index->first(); e; e = index->next(*e))
            out += e->key + "|" + std::to_string(e->recno) + "\n";
        return out;
    }
};

// Appended one by one, each record a unit of its own, or under the file lock in one batch, whose
// keys make new trees at its end.
class InteropAppendTest : public InteropTest, public ::testing::WithParamInterface<bool> {};

TEST_P(InteropAppendTest, PerlAndPythonReadWhatTheEngineWrites) {
    bool batch = GetParam();
    std::vector<FieldDefinition> fields = supplierFields();
    fields.push_back({"BEM", 'C', 294, 0});
    ASSERT_TRUE(createTable("SUPPLIER", fields));
    ASSERT_TRUE(open("SUPPLIER"));
    WorkArea& a = area();
    ASSERT_TRUE(a.createIndex("BYNAME", "BYNAME", "LIEFNAME"));
    ASSERT_TRUE(a.createIndex("BYPLZ", "BYPLZ", "PLZ + LIEFNAME"));
    ASSERT_TRUE(a.createIndex("BYDATE", "BYDATE", "dtos(DATUM) + LIEFNAME"));
    if (batch) {
        ASSERT_TRUE(a.lockFile());
    }
    // Enough records for branch pages in every index; names with umlauts and equal keys.
    const std::vector<std::string> syllables = {"Ma"_cp, "Mü"_cp, "Mu"_cp, "Ä"_cp, "Ab"_cp,
                                                "Zo"_cp, "ß"_cp,  "Sa"_cp, "ö"_cp, "O"_cp};
    for (int i = 0; i < 1200; ++i) {
        ASSERT_TRUE(a.appendBlank());
        std::string name =
            syllables[size_t(i) % 10] + syllables[size_t(i / 10) % 10] + syllables[size_t(i / 100) % 10];
        ASSERT_TRUE(a.fieldPut("LIEFNAME", name));
        ASSERT_TRUE(a.fieldPut("PLZ", std::to_string(10000 + (i * 37) % 500)));
        ASSERT_TRUE(a.fieldPut("PREIS", Number{i * 1.25 - 500, 2}));
        if (i % 7 != 0) {
            ASSERT_TRUE(a.fieldPut("DATUM", makeDate(1990 + i % 30, 1 + i % 12, 1 + i % 28)));
        }
        ASSERT_TRUE(a.fieldPut("AKTIV", i % 2 == 0));
        ASSERT_TRUE(a.fieldPut("BEM", "Bemerkung " + std::to_string(i) + std::string(250, '.') + "Ende"));
        if (i % 13 == 0) {
            ASSERT_TRUE(a.deleteMark());
        }
    }
    if (batch) {
        ASSERT_TRUE(a.commit());
        a.unlockAll();
    }
    // Changes after the appends move keys within the trees.
    ASSERT_TRUE(a.lockFile());
    for (uint32_t r = 5; r <= 1200; r += 50) {
        a.goTo(r);
        ASSERT_TRUE(a.fieldPut("LIEFNAME", "Geändert"_cp + std::to_string(r)));
    }
    ASSERT_TRUE(a.commit());
    a.unlockAll();
    ASSERT_EQ(a.checkOrders(), "");

    std::string perl = runProgram({"perl", "-e", kPerlDump, path("SUPPLIER.dbf")});
    EXPECT_EQ(perl, engineDump(a, false, true));

    for (const char* index : {"BYNAME.ntx", "BYPLZ.ntx", "BYDATE.ntx"}) {
        SCOPED_TRACE(index);
        std::string walk = runProgram({"perl", "-e", kPerlWalk, path(index)});
        EXPECT_EQ(std::count(walk.begin(), walk.end(), '\n'), 1200);
        EXPECT_EQ(walk, engineWalk(path(index)));
    }
    // The engine's skips follow the same order.
    a.setOrder(1);
    std::string recnos, expected;
    for (a.goTop(); !a.eof(); a.skip())
        recnos += std::to_string(a.recno()) + " ";
    std::istringstream lines(engineWalk(path("BYNAME.ntx")));
    for (std::string line; std::getline(lines, line);)
        expected += line.substr(line.rfind('|') + 1) + " ";
    EXPECT_EQ(recnos, expected);

    // Python's reader does not know character fields wider than 255; give it a copy without BEM.
    fields.pop_back();
    ASSERT_TRUE(createTable("NARROW", fields));
    ASSERT_TRUE(open("NARROW", OpenOptions().setAlias("NARROW")));
    WorkArea& n = area();
    settings::setDeleted(false);
    for (a.goTop(); !a.eof(); a.skip()) {
        ASSERT_TRUE(n.appendBlank());
        for (int f = 1; f <= 5; ++f)
            ASSERT_TRUE(n.fieldPut(f, a.fieldGet(f)));
        if (a.isDeleted()) {
            ASSERT_TRUE(n.deleteMark());
        }
    }
    ASSERT_TRUE(n.commit());
    std::string python = runProgram({kPython, "-c", kPythonDump, path("NARROW.dbf")});
    EXPECT_EQ(python, engineDump(n, true, false));
}

INSTANTIATE_TEST_SUITE_P(OneByOneOrInOneBatch, InteropAppendTest, ::testing::Bool());

TEST_F(InteropTest, EngineReadsAndIndexesWhatPythonWrites) {
    runProgram({kPython, "-c", kPythonWrite, path("PYTABLE.DBF")});
    ASSERT_TRUE(open("pytable"));
    WorkArea& a = area();
    EXPECT_EQ(a.alias(), "PYTABLE");
    EXPECT_EQ(a.lastRec(), 5u);
    EXPECT_EQ(a.fieldType(2), 'N');
    EXPECT_EQ(a.fieldDecimals(2), 2);
    std::string dump;
    for (a.goTop(); !a.eof(); a.skip()) {
        Date d = a.fieldGet("DATUM").date();
        dump += std::string(a.isDeleted() ? "*" : " ") + trim(a.fieldGet("NAME").text()) + "|" +
                fixed(a.fieldGet("PREIS").number(), a.fieldGet("PREIS").decimals()) + "|" +
                (d.isEmpty() ? "" : dtos(d)) + "|" + (a.fieldGet("AKTIV").logical() ? "T" : "F") + "\n";
    }
    EXPECT_EQ(dump,
              " Zeta|12.50|20240102|T\n"
              " "s +
                  "Müller"_cp + "|-3.25||F\n" +
                  "*Mueller|0.00|19991231|F\n"
                  " Abel|99999.99||T\n"
                  " Muster|1.05|20000229|F\n");

    ASSERT_TRUE(a.createIndex("PYNAME", "PYNAME", "NAME"));
    settings::setDeleted(true);
    std::string names;
    for (a.goTop(); !a.eof(); a.skip())
        names += trim(a.fieldGet("NAME").text()) + " ";
    EXPECT_EQ(names, "Abel Muster "s + "Müller"_cp + " Zeta ");
    EXPECT_TRUE(a.seek("Mü"_cp));
    EXPECT_EQ(a.recno(), 2u);

    // Changed by the engine, read back by Python.
    ASSERT_TRUE(a.lockRecord());
    ASSERT_TRUE(a.fieldPut("PREIS", Number{7.5, 2}));
    ASSERT_TRUE(a.commit());
    a.unlockAll();
    std::string python = runProgram(
        {kPython, "-c",
         "import dbf,sys\nt=dbf.Table(sys.argv[1]);t.open(dbf.READ_ONLY);print('%.2f' % t[1].preis)",
         path("PYTABLE.DBF")});
    EXPECT_EQ(python, "7.50\n");
    EXPECT_EQ(runProgram({"perl", "-e", kPerlWalk, path("PYNAME.ntx")}), engineWalk(path("PYNAME.ntx")));
}

// A table another tool wrote in the code page its header marks is read in it, kept in it when the
// engine writes, and ordered by its letters: nothing of code page 850 gets into it.
TEST_F(InteropTest, ATableKeepsTheCodePageItsHeaderMarks) {
    struct Case {
        const char* python;
        uint8_t mark;
        const char* sharpS;  // "ß" in the page
    };
    const Case cases[] = {{"cp1252", 0x03, "\xDF"}, {"cp437", 0x01, "\xE1"}, {"cp850", 0x02, "\xE1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.python);
        const std::string file = path(std::string("CP") + c.python + ".DBF");
        runProgram({kPython, "-c", kPythonWriteInCodePage, file, c.python});
        ASSERT_EQ(uint8_t(readFile(file)[29]), c.mark);
        ASSERT_NE(readFile(file).find("Wei"s + c.sharpS), std::string::npos);

        ASSERT_TRUE(open(file));
        WorkArea& a = area();
        std::string read;
        for (a.goTop(); !a.eof(); a.skip())
            read += trim(a.fieldGet("NAME").text()) + "/" + trim(a.fieldGet("ORT").text()) + " ";
        EXPECT_EQ(read, "Weiß/Köln Ärger/Zürich Abel/Öhringen Muße/Graz "_cp);

        // The German order of the page's letters, for keys of the fields' bytes and for evaluated ones.
        ASSERT_TRUE(a.createIndex(path("BYNAME"), "BYNAME", "NAME"));
        ASSERT_TRUE(a.createIndex(path("BYUPPER"), "BYUPPER", "UPPER(ORT)"));
        a.setOrder(1);
        std::string names;
        for (a.goTop(); !a.eof(); a.skip())
            names += trim(a.fieldGet("NAME").text()) + " ";
        EXPECT_EQ(names, "Abel Ärger Muße Weiß "_cp);
        EXPECT_TRUE(a.seek("Mu"_cp));
        EXPECT_EQ(a.recno(), 4u);
        EXPECT_TRUE(a.seek("Är"_cp));
        EXPECT_EQ(a.recno(), 2u);
        a.setOrder(2);
        EXPECT_TRUE(a.seek("ZÜRICH"_cp));
        EXPECT_EQ(a.recno(), 2u);

        // Written by the engine: a change in place, a change of keys, an append.
        ASSERT_TRUE(a.goTo(1));
        ASSERT_TRUE(a.lockRecord());
        ASSERT_TRUE(a.fieldPut("ORT", "Görlitz"_cp));
        a.unlockRecord(1);
        ASSERT_TRUE(a.goTo(3));
        ASSERT_TRUE(a.lockRecord());
        ASSERT_TRUE(a.fieldPut("NAME", "Größe"_cp));
        a.unlockRecord(3);
        ASSERT_TRUE(a.appendBlank());
        ASSERT_TRUE(a.fieldPut("NAME", "Übel"_cp));
        ASSERT_TRUE(a.fieldPut("ORT", "Straße"_cp));
        ASSERT_TRUE(a.commit());
        a.unlockAll();
        EXPECT_EQ(a.checkOrders(), "");
        a.setOrder(1);
        names.clear();
        for (a.goTop(); !a.eof(); a.skip())
            names += trim(a.fieldGet("NAME").text()) + " ";
        EXPECT_EQ(names, "Ärger Größe Muße Übel Weiß "_cp);
        ASSERT_TRUE(close());

        EXPECT_EQ(uint8_t(readFile(file)[29]), c.mark);
        EXPECT_EQ(runProgram({kPython, "-c", kPythonDumpAll, file}),
                  "0|Weiß|Görlitz\n"
                  "0|Ärger|Zürich\n"
                  "0|Größe|Öhringen\n"
                  "0|Muße|Graz\n"
                  "0|Übel|Straße\n");
    }
}

// A mark of a code page the engine does not serve is refused at the open, and the table is left as
// it was.
TEST_F(InteropTest, ATableMarkedForAnUnservedCodePageIsRefused) {
    const std::string file = path("CP852.DBF");
    runProgram({kPython, "-c", kPythonWriteInCodePage, file, "cp852"});
    const std::string before = readFile(file);
    ASSERT_EQ(uint8_t(before[29]), 0x1F);
    ErrorLog log;
    setErrorHandler(log.handler());
    EXPECT_FALSE(open(file));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0].genCode, gen::kUnsupported);
    EXPECT_NE(log.errors[0].description.find("code page mark 0x1F"), std::string::npos)
        << log.errors[0].description;
    EXPECT_EQ(readFile(file), before);
}

// A table of the later version (0x30) keeps a memo as a 4-byte block number: a record the engine
// appends has none (zeros), and the tool that made the table reads every record afterwards, the
// memos of its own records included.
TEST_F(InteropTest, ATableOfTheLaterVersionWithMemosStaysReadableForItsTool) {
    const std::string file = path("LATER.DBF");
    runProgram({kPython, "-c", R"py(
import dbf, sys, datetime
t = dbf.Table(sys.argv[1], "NAME C(10); PREIS N(9,2); DATUM D; BEM M", dbf_type="vfp", codepage="cp1252")
t.open(dbf.READ_WRITE)
t.append(("Weiß", 1.5, datetime.date(2024, 1, 2), "Bemerkung eins"))
t.append(("Müller", 2, None, ""))
t.close()
)py",
                file});
    ASSERT_EQ(uint8_t(readFile(file)[0]), 0x30);
    ASSERT_TRUE(open(file));
    WorkArea& a = area();
    ASSERT_EQ(a.lastRec(), 2u);
    EXPECT_EQ(a.fieldType(4), 'M');
    ASSERT_TRUE(a.goTo(1));
    EXPECT_EQ(trim(a.fieldGet("NAME").text()), "Weiß"_cp);
    EXPECT_EQ(a.fieldGet("PREIS").number(), 1.5);
    ASSERT_TRUE(a.lockRecord());
    ASSERT_TRUE(a.fieldPut("PREIS", Number{7.25, 2}));
    a.unlockRecord(1);
    ASSERT_TRUE(a.appendBlank());
    ASSERT_TRUE(a.fieldPut("NAME", "Neu"s));
    ASSERT_TRUE(a.fieldPut("DATUM", makeDate(2025, 3, 4)));
    ASSERT_TRUE(a.appendBlank());
    ASSERT_TRUE(a.commit());
    a.unlockAll();
    ASSERT_TRUE(close());

    EXPECT_EQ(runProgram({kPython, "-c", kPythonDumpAll, file}),
              "0|Weiß|7.25|2024-01-02|Bemerkung eins\n"
              "0|Müller|2.0||\n"
              "0|Neu||2025-03-04|\n"
              "0||||\n");
}

}  // namespace
}  // namespace host::db::test
