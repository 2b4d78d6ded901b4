// Lookups by key, the price comparison and the lists after another program (an import, Perl's
// XBase) appended records without their keys while the program has the table open: the indexes
// lack them, and the table is read for them. What that read found is taken again while the table's
// file is as it was: each lookup and walk still finds what the table holds after every later write,
// of another program (an append, a delete, a key changed in place, a pack) or of another station.

#include <chrono>
#include <string>
#include <vector>

#include "output_fixture.h"
#include "platform/core/text.h"
#include "platform/db/file_facts.h"
#include "program/output/output_values.h"
#include "program/output/text_output.h"
#include "program/services/table_walk.h"
#include "tests/platform/db/index_station.h"
#include "tests/program/shell/xbase_files.h"

namespace vorovoz::testing {
namespace {

class LookupsAfterImportTest : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        add("LIEF", {{{"LIEFNAME", "ALPHA"}, {"NAME1", "Alpha"}}, {{"LIEFNAME", "BETA"}, {"NAME1", "Beta"}}});
    }
    void TearDown() override {
        host::test::coarseChangeTimes(std::chrono::nanoseconds(0));
        OutputTest::TearDown();
    }

    // The short name of the supplier the lookup of the name finds in the area, "" where none.
    std::string lookUp(int area, const std::string& name) {
        host::db::WorkArea& a = host::db::area(area);
        if (!seekKey(a, host::Value(name + std::string(10 - name.size(), ' '))))
            return "";
        return host::text::trimRight(a.fieldGet("LIEFNAME").text());
    }

    // Perl's XBase runs the script on the table (its path; the script closes $t), as another program
    // writes it while the program works.
    void perl(const std::string& table, const std::string& script) {
        host::ProgramResult r = host::runProgram(
            {"perl", "-MXBase", "-e", "my $t = XBase->new($ARGV[0]) or die XBase->errstr; " + script, table});
        ASSERT_EQ(r.exitCode, 0) << r.errors;
    }
};

// A pack as a user's script does it: records not deleted moved up over deleted ones, the count set,
// the file cut after the end-of-file byte.
const char* const kPack =
    "my $to = 0; for my $i (0 .. $t->last_record) { my ($deleted, @f) = $t->get_record($i); next if $deleted;"
    " $t->set_record($to, @f) or die $t->errstr if $to != $i; $to++; }"
    " $t->update_last_record($to - 1); my $end = $t->{'header_len'} + $to * $t->{'record_len'};"
    " $t->write_to($end, \"\\x1a\"); $t->close; truncate($ARGV[0], $end + 1) or die \"truncate: $!\";";

// Between two lookups another program appends, deletes, renames in place and packs; each lookup
// finds what the table holds then, and never a record it no longer holds. Run with the change
// times the file system keeps, and again as one keeps them in whole seconds, where a change within
// the second of the table's read leaves the change time as it was (the rename keeps the size too).
TEST_F(LookupsAfterImportTest, EachLookupFindsWhatTheTableHoldsAfterAnotherProgramsWrite) {
    struct Step {
        const char* change;  // what another program does to LIEF.DBF (records counted from 0)
        std::vector<std::pair<std::string, std::string>> lookups;  // a name and what its lookup finds
    };
    const std::vector<Step> steps = {
        {"", {{"IMP1", "IMP1"}, {"IMP2", "IMP2"}, {"NEU", ""}, {"ALPHA", "ALPHA"}}},
        {"$t->set_record_hash($t->last_record + 1, LIEFNAME => 'NEU') or die $t->errstr; $t->close;",
         {{"NEU", "NEU"}, {"IMP1", "IMP1"}, {"GIBTS", ""}}},
        {"$t->delete_record(2) or die $t->errstr; $t->close;",
         {{"IMP1", ""}, {"IMP2", "IMP2"}, {"NEU", "NEU"}}},
        {"$t->update_record_hash(3, LIEFNAME => 'UMB') or die $t->errstr; $t->close;",
         {{"UMB", "UMB"}, {"IMP2", ""}, {"NEU", "NEU"}}},
        {"$t->update_record_hash(3, LIEFNAME => 'IMP1') or die $t->errstr; $t->close;",
         {{"IMP1", "IMP1"}, {"UMB", ""}}},
        {kPack, {{"IMP1", "IMP1"}, {"NEU", "NEU"}, {"IMP2", ""}, {"UMB", ""}}},
    };
    for (bool coarse : {false, true}) {
        SCOPED_TRACE(coarse ? "change times in whole seconds" : "change times as kept");
        // A data directory of its own for each run.
        const std::string data = dir + (coarse ? "/grob" : "/fein");
        std::filesystem::create_directory(data);
        std::filesystem::current_path(data);
        host::settings::setDefaultPath(data + "/");
        CHECKINDEX();
        add("LIEF", {{{"LIEFNAME", "ALPHA"}}, {{"LIEFNAME", "BETA"}}});
        const int area = openTable("LIEF");
        ASSERT_NO_FATAL_FAILURE(xbase::appendWithoutKeys(data + "/LIEF.DBF", "LIEFNAME => 'IMP1'"));
        ASSERT_NO_FATAL_FAILURE(xbase::appendWithoutKeys(data + "/LIEF.DBF", "LIEFNAME => 'IMP2'"));
        for (const Step& step : steps) {
            SCOPED_TRACE(step.change);
            if (*step.change) {
                // The change lands right after a read of the table. In whole seconds, the read comes
                // within the second of another write (a name written in place), and so does the
                // change, which may then leave the change time as that read found it.
                if (coarse) {
                    host::test::coarseChangeTimes(std::chrono::seconds(1));
                    ASSERT_NO_FATAL_FAILURE(
                        perl(data + "/LIEF.DBF",
                             "$t->update_record_hash(0, NAME1 => 'Alpha') or die; $t->close;"));
                }
                ASSERT_TRUE(lookUp(area, "GIBTS").empty());
                ASSERT_NO_FATAL_FAILURE(perl(data + "/LIEF.DBF", step.change));
            }
            for (const auto& [name, expected] : step.lookups)
                EXPECT_EQ(lookUp(area, name), expected) << name;
        }
        host::test::coarseChangeTimes(std::chrono::nanoseconds(0));
        host::db::closeAll();
        EXPECT_TRUE(errors.empty()) << errors.front();
        errors.clear();
    }
}

// A series of lookups of names no record has, after an import, reads the table once, not once
// each: a price comparison's suppliers or a series of typed keys would read a large table at every
// step. The table read again once another program wrote it again.
TEST_F(LookupsAfterImportTest, ASeriesOfMissesAfterAnImportReadsTheTableOnce) {
    const int area = openTable("LIEF");
    ASSERT_NO_FATAL_FAILURE(xbase::appendWithoutKeys(dir + "/LIEF.DBF", "LIEFNAME => 'IMP1'"));
    if (host::db::area(area).tableChangeTimeGranule().count() != 0)
        GTEST_SKIP() << "the file system keeps coarse change times: a read within its granule of the "
                        "import is taken again by nothing";
    const unsigned long before = tableKeysReads();
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(lookUp(area, "FEHLT" + std::to_string(i)), "");
    EXPECT_EQ(lookUp(area, "IMP1"), "IMP1");
    EXPECT_EQ(tableKeysReads() - before, 1u);
    ASSERT_NO_FATAL_FAILURE(xbase::appendWithoutKeys(dir + "/LIEF.DBF", "LIEFNAME => 'IMP2'"));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(lookUp(area, "FEHLT" + std::to_string(i)), "");
    EXPECT_EQ(lookUp(area, "IMP2"), "IMP2");
    EXPECT_EQ(tableKeysReads() - before, 2u);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Another station of the program deletes an imported supplier and takes the mark away again, and
// renames one the index holds, between this station's lookups: each lookup finds what the table
// holds then (deleted records are passed over, as the program sets it).
TEST_F(LookupsAfterImportTest, AnotherStationsWritesBetweenTwoLookupsAreFound) {
    const int area = openTable("LIEF");
    // At work before the import: a station that opens the table after it builds the indexes again.
    host::db::test::Station other("LIEF.DBF", "LIEF1.NTX");
    ASSERT_TRUE(other.opened());
    ASSERT_NO_FATAL_FAILURE(xbase::appendWithoutKeys(dir + "/LIEF.DBF", "LIEFNAME => 'IMP1'"));
    ASSERT_EQ(lookUp(area, "IMP1"), "IMP1");
    struct Case {
        const char* command;
        std::vector<std::pair<std::string, std::string>> lookups;
    } cases[] = {
        {"delete 3", {{"IMP1", ""}}},
        {"recall 3", {{"IMP1", "IMP1"}}},
        {"save 1 OMEGA", {{"ALPHA", ""}, {"OMEGA", "OMEGA"}, {"OMEGAX", "OMEGAX"}, {"IMP1", "IMP1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_EQ(lookUp(area, "GIBTS"), "");
        ASSERT_EQ(other.ask(c.command), "done");
        for (const auto& [name, expected] : c.lookups)
            EXPECT_EQ(lookUp(area, name), expected) << name;
    }
    other.ask("close");
    EXPECT_EQ(other.end(), 0);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// The price comparison and the supplier list after an import, again after a second one: each lists
// every record of the table in the index's order, the imported ones among the others.
TEST_F(LookupsAfterImportTest, TheComparisonAndTheListTakeEachImportInOrder) {
    add("ANGEBOT", {{{"ANFRNR", "000042"}, {"MATNR", "4711"}, {"LIEFNAME", "BETA"}, {"PREIS", 2.0}},
                    {{"ANFRNR", "000042"}, {"MATNR", "4711"}, {"LIEFNAME", "ALPHA"}, {"PREIS", 3.0}},
                    {{"ANFRNR", "000043"}, {"MATNR", "4712"}, {"LIEFNAME", "ALPHA"}, {"PREIS", 4.0}}});
    const int suppliers = openTable("LIEF");
    const int offers = openTable("ANGEBOT");
    // The suppliers' names the list's lines begin with, in their order.
    auto namesListed = [](const output::OutputChoice& choice) {
        auto text = output::listText(choice, {});
        std::vector<std::string> names;
        if (!text)
            return names;
        for (const std::string& line : crlfLines(*text))
            for (const char* name : {"AAAA ", "ALPHA", "BETA ", "CARO ", "DORA ", "ZETA "})
                if (line.starts_with(name))
                    names.push_back(host::text::trimRight(name));
        return names;
    };
    auto compared = [&] {
        host::db::select(offers);
        host::db::area().setOrder(2);
        EXPECT_TRUE(host::db::area().seek(host::Value("000042")));
        output::OutputChoice choice;
        choice.className = "AGLISTE";
        choice.byRequest = true;
        choice.quantity = host::Value("1");
        return namesListed(choice);
    };
    auto listed = [&] {
        host::db::select(suppliers);
        output::OutputChoice choice;
        choice.className = "LILISTE";
        return namesListed(choice);
    };
    auto offer = [](const char* request, const char* supplier) {
        return std::string("ANFRNR => '") + request + "', MATNR => '4711', LIEFNAME => '" + supplier +
               "', PREIS => 1, MENGE_VGL => 1";
    };
    ASSERT_NO_FATAL_FAILURE(xbase::appendWithoutKeys(dir + "/ANGEBOT.DBF", offer("000042", "CARO")));
    ASSERT_NO_FATAL_FAILURE(xbase::appendWithoutKeys(dir + "/ANGEBOT.DBF", offer("000043", "ZETA")));
    ASSERT_NO_FATAL_FAILURE(xbase::appendWithoutKeys(dir + "/LIEF.DBF", "LIEFNAME => 'CARO'"));
    EXPECT_EQ(compared(), (std::vector<std::string>{"ALPHA", "BETA", "CARO"}));
    EXPECT_EQ(listed(), (std::vector<std::string>{"ALPHA", "BETA", "CARO"}));
    ASSERT_NO_FATAL_FAILURE(xbase::appendWithoutKeys(dir + "/ANGEBOT.DBF", offer("000042", "AAAA")));
    ASSERT_NO_FATAL_FAILURE(xbase::appendWithoutKeys(dir + "/LIEF.DBF", "LIEFNAME => 'AAAA'"));
    ASSERT_NO_FATAL_FAILURE(xbase::appendWithoutKeys(dir + "/LIEF.DBF", "LIEFNAME => 'DORA'"));
    EXPECT_EQ(compared(), (std::vector<std::string>{"AAAA", "ALPHA", "BETA", "CARO"}));
    EXPECT_EQ(listed(), (std::vector<std::string>{"AAAA", "ALPHA", "BETA", "CARO", "DORA"}));
    // The second offer of the comparison deleted by another program: compared no more.
    ASSERT_NO_FATAL_FAILURE(perl(dir + "/ANGEBOT.DBF", "$t->delete_record(1) or die $t->errstr; $t->close;"));
    EXPECT_EQ(compared(), (std::vector<std::string>{"AAAA", "BETA", "CARO"}));
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
}  // namespace vorovoz::testing
