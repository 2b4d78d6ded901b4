// Making the data model's tables and index files on disk, read back by Perl's XBase.

#include "program/shell/check_index.h"

#include <fstream>

#include "data_dir_fixture.h"
#include "platform/core/dates.h"
#include "platform/core/literal.h"
#include "platform/sys/files.h"
#include "program/shell/tables.h"

namespace vorovoz {
namespace {

// Every field of every table as Perl's XBase reports it: "field FILE NAME TYPE LEN DEC".
const char* const kFields[] = {
    "ANFRNR.DBF ANFRNR N 6 0",      "ANGEBOT.DBF ANFRNR C 6 0",     "ANGEBOT.DBF MATNR C 10 0",
    "ANGEBOT.DBF BEN C 40 0",       "ANGEBOT.DBF MENGE_VGL N 10 0", "ANGEBOT.DBF LIEFNAME C 10 0",
    "ANGEBOT.DBF DATUM D 8 0",      "ANGEBOT.DBF PREIS N 9 2",      "ANGEBOT.DBF MENGE N 10 0",
    "ANGEBOT.DBF WKZKOST N 10 2",   "ANGEBOT.DBF WKZFACH N 3 0",    "ANGEBOT.DBF BEDZAHL C 10 0",
    "ANGEBOT.DBF BEDLIEF C 10 0",   "ANGEBOT.DBF TERMIN D 8 0",     "ANGEBOT.DBF BEM C 40 0",
    "LIEF.DBF LIEFNAME C 10 0",     "LIEF.DBF NAME1 C 30 0",        "LIEF.DBF NAME2 C 30 0",
    "LIEF.DBF STRASSE C 30 0",      "LIEF.DBF LKZ C 3 0",           "LIEF.DBF PLZ C 5 0",
    "LIEF.DBF ORT C 20 0",          "LIEFGRP1.DBF CODE C 4 0",      "LIEFGRP1.DBF BEN1 C 30 0",
    "LIEFGRP1.DBF BEN2 C 30 0",     "LIEFGRP2.DBF CODE C 4 0",      "LIEFGRP2.DBF LIEFNAME C 10 0",
    "USER.DBF NAME C 20 0",         "USER.DBF ANREDE C 4 0",        "USER.DBF TELEFON C 20 0",
    "USER.DBF TELEFAX C 20 0",      "USER.DBF EMAIL C 30 0",        "VOROVOZ.DBF ANFRNR C 6 0",
    "VOROVOZ.DBF DATUM D 8 0",      "VOROVOZ.DBF NAME C 20 0",      "VOROVOZ.DBF PROJEKT C 10 0",
    "VOROVOZ.DBF TERMIN D 8 0",     "VOROVOZ.DBF MATNR C 10 0",     "VOROVOZ.DBF BEN C 40 0",
    "VOROVOZ.DBF ZEICHNUNG C 10 0", "VOROVOZ.DBF SERIE C 10 0",     "VOROVOZ.DBF MENGE_VGL N 10 0",
    "VOROVOZ.DBF CODE C 4 0",       "VOROVOZ.DBF BEM C 294 0",
};

// Every index file with its key length and key expression: "index FILE LEN EXPRESSION".
const char* const kIndexes[] = {
    "ANGEBOT1.NTX 16 MATNR + ANFRNR",
    "ANGEBOT2.NTX 16 ANFRNR + LIEFNAME",
    "ANGEBOT3.NTX 16 LIEFNAME + ANFRNR",
    "ANGEBOT4.NTX 14 dtos(DATUM) + ANFRNR",
    "ANGEBOT5.NTX 40 BEM",
    "ANGEBOT6.NTX 20 MATNR + LIEFNAME",
    "LGRP11.NTX 4 CODE",
    "LGRP12.NTX 34 BEN1 + CODE",
    "LGRP21.NTX 14 CODE + LIEFNAME",
    "LGRP22.NTX 10 LIEFNAME",
    "LIEF1.NTX 10 LIEFNAME",
    "LIEF2.NTX 30 NAME1",
    "LIEF3.NTX 15 PLZ + LIEFNAME",
    "LIEF4.NTX 30 ORT + LIEFNAME",
    "USER1.NTX 20 NAME",
    "VOROVOZ1.NTX 6 ANFRNR",
    "VOROVOZ2.NTX 16 MATNR + ANFRNR",
    "VOROVOZ3.NTX 14 dtos(DATUM) + ANFRNR",
    "VOROVOZ4.NTX 26 NAME + ANFRNR",
    "VOROVOZ5.NTX 10 CODE + ANFRNR",
};

std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

std::vector<std::string> prefixed(const char* prefix, const auto& items) {
    std::vector<std::string> out;
    for (const char* item : items)
        out.push_back(std::string(prefix) + item);
    return out;
}

using CheckIndexTest = DataDirTest;

TEST_F(CheckIndexTest, EmptyDirectoryGetsEveryTableAndIndexWithOneBlankCounterRecord) {
    CHECKINDEX();
    EXPECT_TRUE(errors.empty());
    std::string d = describeDirectory(dir);
    // Perl lists fields in file order; the expected list is in that order within each table.
    EXPECT_EQ(linesStartingWith(d, "field "), prefixed("field ", kFields));
    EXPECT_EQ(sorted(linesStartingWith(d, "index ")), sorted(prefixed("index ", kIndexes)));
    EXPECT_EQ(linesStartingWith(d, "table ").size(), 7u);
    EXPECT_EQ(linesStartingWith(d, "row "), std::vector<std::string>{"row ANFRNR.DBF 0"});
    EXPECT_TRUE(linesStartingWith(d, "entry ").empty());
    EXPECT_EQ(host::db::selected(), 1);
    for (int n = 1; n <= 10; ++n)
        EXPECT_FALSE(host::db::used(n)) << n;
}

TEST_F(CheckIndexTest, ASecondRunTouchesNothingAndOnlyAMissingFileIsMade) {
    CHECKINDEX();
    auto before = fileStamps();
    CHECKINDEX();
    EXPECT_EQ(fileStamps(), before);

    ASSERT_TRUE(host::files::erase(path("LIEF3.NTX")));
    CHECKINDEX();
    auto after = fileStamps();
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [name, stamp] : before) {
        SCOPED_TRACE(name);
        if (name == "LIEF3.NTX")
            EXPECT_NE(after[name], stamp);
        else
            EXPECT_EQ(after[name], stamp);
    }
    EXPECT_EQ(linesStartingWith(describeDirectory(dir), "index LIEF3.NTX"),
              std::vector<std::string>{"index LIEF3.NTX 15 PLZ + LIEFNAME"});
}

// Appends requests {number, date (empty for none)} to VOROVOZ.DBF through its five indexes.
void addRequests(const std::vector<std::pair<std::string, std::string>>& requests) {
    ASSERT_TRUE(host::db::open("VOROVOZ"));
    host::db::WorkArea& a = host::db::area();
    for (int i = 1; i <= 5; ++i)
        ASSERT_TRUE(a.addIndex("VOROVOZ" + std::to_string(i)));
    for (const auto& [number, date] : requests) {
        ASSERT_TRUE(a.appendBlank());
        a.fieldPut("ANFRNR", number);
        a.fieldPut("DATUM", host::dateFromDtos(date));
        a.fieldPut("MATNR", "M-1");
    }
    a.commit();
    host::db::close();
}

TEST_F(CheckIndexTest, AnEmptyDateKeysAsEightBlanksAndSortsFirst) {
    CHECKINDEX();
    addRequests({{"000001", "20240305"}, {"000002", ""}, {"000003", "19991231"}});
    auto entries = linesStartingWith(describeDirectory(dir), "entry VOROVOZ3.NTX ");
    EXPECT_EQ(entries, (std::vector<std::string>{"entry VOROVOZ3.NTX         000002\t2",
                                                 "entry VOROVOZ3.NTX 19991231000003\t3",
                                                 "entry VOROVOZ3.NTX 20240305000001\t1"}));
}

TEST_F(CheckIndexTest, ATableMadeAgainGetsItsIndexesRebuiltNotTheStaleOnes) {
    CHECKINDEX();
    addRequests({{"000001", "20240305"}, {"000002", "20240306"}});
    ASSERT_EQ(linesStartingWith(describeDirectory(dir), "entry VOROVOZ1.NTX").size(), 2u);
    ASSERT_TRUE(host::files::erase(path("VOROVOZ.DBF")));
    CHECKINDEX();
    std::string d = describeDirectory(dir);
    EXPECT_EQ(linesStartingWith(d, "row VOROVOZ.DBF").size(), 0u);
    EXPECT_TRUE(linesStartingWith(d, "entry VOROVOZ").empty());
    EXPECT_EQ(linesStartingWith(d, "index VOROVOZ").size(), 5u);
    // The table opens with its indexes and finds nothing.
    ASSERT_TRUE(host::db::open("VOROVOZ"));
    ASSERT_TRUE(host::db::area().addIndex("VOROVOZ1"));
    EXPECT_FALSE(host::db::area().seek("000001"));
    EXPECT_EQ(host::db::area().checkOrders(), "");
}

// Sets the counter table's records: {value, deleted}.
void setCounter(const std::vector<std::pair<int, bool>>& records) {
    ASSERT_TRUE(host::db::createTable("ANFRNR", {{"ANFRNR", 'N', 6, 0}}));
    ASSERT_TRUE(host::db::open("ANFRNR"));
    host::db::WorkArea& a = host::db::area();
    for (auto [value, deleted] : records) {
        ASSERT_TRUE(a.appendBlank());
        a.fieldPut("ANFRNR", value);
        if (deleted)
            a.deleteMark();
    }
    host::db::close();
}

TEST_F(CheckIndexTest, TheCounterKeepsOneVisibleRecordAndItsLastNumber) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, bool>> records;
        std::vector<std::string> rows;  // ANFRNR.DBF afterwards, as Perl reads it
    };
    const Case cases[] = {
        {"an existing counter gets no record", {{41, false}}, {"row ANFRNR.DBF 41"}},
        {"a deleted counter is recalled with the highest value",
         {{3, true}, {41, true}},
         {"row ANFRNR.DBF *3", "row ANFRNR.DBF 41"}},
        {"an empty counter continues after the highest request", {}, {"row ANFRNR.DBF 7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHECKINDEX();
        addRequests({{"000007", "20240101"}, {"000002", "20240102"}});
        setCounter(c.records);
        CHECKINDEX();
        EXPECT_EQ(linesStartingWith(describeDirectory(dir), "row ANFRNR.DBF"), c.rows);
        EXPECT_TRUE(errors.empty());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directory(dir);
    }
}

TEST_F(CheckIndexTest, AMissingDataDirectoryIsReportedAndNotMade) {
    host::settings::setDefaultPath(dir + "/missing/");
    CHECKINDEX();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].description, "Datenverzeichnis nicht gefunden"_cp);
    EXPECT_FALSE(std::filesystem::exists(dir + "/missing"));
}

TEST_F(CheckIndexTest, ATableHeldExclusivelyOrDamagedIsReportedAndLeftAsItWas) {
    CHECKINDEX();
    ASSERT_TRUE(host::files::erase(path("LIEF3.NTX")));
    ASSERT_TRUE(host::db::open("LIEF", host::db::OpenOptions().setShared(false)));
    int holder = host::db::selected();
    CHECKINDEX();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].genCode, host::gen::kSharing);
    EXPECT_FALSE(std::filesystem::exists(path("LIEF3.NTX")));
    host::db::close(holder);

    errors.clear();
    {
        std::ofstream out(path("LIEF.DBF"), std::ios::binary | std::ios::trunc);
        out << "this is no table";
    }
    CHECKINDEX();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].genCode, host::gen::kCorruption);
    std::ifstream in(path("LIEF.DBF"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "this is no table");
    EXPECT_FALSE(std::filesystem::exists(path("LIEF3.NTX")));
}

}  // namespace
}  // namespace vorovoz
