// The record of a table's files (NAME.DBF-state) as the user's world meets it: another program or
// user writing it in place or renaming another file over it while stations work, cutting it short
// under their mapping, and a station killed while it writes it. Whatever lies there, what the next
// open cannot tell from it is compared, never taken for fitting, and no station dies of it.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/db/state_file.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/index_station.h"
#include "tests/platform/db/perl_pack.h"
#include "tests/platform/db/process_test_support.h"
#include "tests/platform/db/state_record.h"

namespace host::db::test {
namespace {

namespace fs = std::filesystem;

class FilesRecordTest : public RecordedSuppliersTest {
protected:
    void removeFiles() {
        for (const auto& e : fs::directory_iterator(dir_))
            fs::remove_all(e.path());
    }
    std::string statePath() const { return path("LIEF.dbf-state"); }

    const std::string refused_ = std::to_string(gen::kCorruption) + " " + std::to_string(ESTALE);
};

// A station works with the table (in a process of its own) and changes a price; Perl's XBase renames
// a supplier in place, the header put back, and the station's next change finds the table's change
// time no station explains. Then another program or user puts other bytes at the record's name: the
// record of the table's last close copied back (a backup restored while the station works), in place
// or renamed over it, another table's record, junk of the record's size, a shorter file, nothing.
// The station changes another price and closes, the last: it answers every step, and the next open
// compares the index and refuses it.
TEST_F(FilesRecordTest, WhatAnotherProgramPutsAtTheRecordWhileAStationWorksIsNeverTakenForFits) {
    struct Case {
        const char* what;
        // lays bytes at the record's name (state), from the record of the last close and another table's
        std::function<void(const std::string& state, const std::string& earlier, const std::string& other)> lay;
    };
    const Case cases[] = {
        {"the table's record of its last close, copied back in place",
         [](const std::string& state, const std::string& earlier, const std::string&) { writeFile(state, earlier); }},
        {"the table's record of its last close, renamed over it",
         [](const std::string& state, const std::string& earlier, const std::string&) {
             writeFile(state + ".copy", earlier);
             ASSERT_EQ(std::rename((state + ".copy").c_str(), state.c_str()), 0);
         }},
        {"another table's record, copied in place",
         [](const std::string& state, const std::string&, const std::string& other) { writeFile(state, other); }},
        {"junk of the record's size, in place",
         [](const std::string& state, const std::string& earlier, const std::string&) {
             writeFile(state, std::string(earlier.size(), 'J'));
         }},
        {"a shorter file, in place",
         [](const std::string& state, const std::string& earlier, const std::string&) {
             writeFile(state, earlier.substr(0, 4096));
         }},
        {"nothing, cut in place",
         [](const std::string& state, const std::string&, const std::string&) { cutByAnotherProgram(state, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(createTable("ART", {{"ARTNR", 'C', 8, 0}}));
        ASSERT_TRUE(open("ART") && area().createIndex("ARTNR", "ARTNR", "ARTNR") && area().appendBlank() &&
                    area().commit() && close());
        const std::string other = readFile(path("ART.dbf-state"));
        ASSERT_NO_FATAL_FAILURE(makeSuppliers());
        const std::string earlier = readFile(statePath());

        Station station(path("LIEF.dbf"), "BYNAME");
        ASSERT_TRUE(station.opened());
        EXPECT_EQ(station.ask("price 3"), "done");
        renameFifthByPerlKeepingTheHeader(path("LIEF.dbf"));
        EXPECT_EQ(station.ask("price 4"), "done");
        c.lay(statePath(), earlier, other);
        EXPECT_EQ(station.ask("price 6"), "done");
        EXPECT_EQ(station.ask("close"), "done");
        EXPECT_EQ(station.end(), 0);

        EXPECT_EQ(openWithIndexError("LIEF", "BYNAME"), refused_) << "the index taken unchecked";
        removeFiles();
        if (HasFailure())
            return;
    }
}

// A crash of the machine tears the record a close wrote without a sync, sector by sector: the disk
// keeps some sectors of the new record and the rest of the one before it. LIEF with BYNAME closed,
// Perl's XBase renames a supplier in place (the index no longer fits), and a record is laid that
// names the files as they are now, as a close after a comparison would; the crash image then keeps
// its entries with the earlier record's sum, or a sector past its entries holds other bytes. What
// the sum does not vouch for is no record: the next open compares BYNAME and refuses it. The record
// kept whole takes BYNAME as it is (the comparison is what the record spares).
TEST_F(FilesRecordTest, ARecordTornPerSectorIsNoRecord) {
    constexpr size_t kSector = 512;
    const size_t sumSector = (state::kRecordAt + state::kRecordSize - 8) / kSector * kSector;
    const size_t pastEntries = sumSector - 8 * kSector;
    struct Case {
        const char* what;
        size_t sector;  // the sector of the laid record the crash image holds other bytes in
        bool earlier;   // the earlier record's sector; else one of other bytes
        const char* expected;
    };
    const Case cases[] = {
        {"the entries new, the sum the earlier record's", sumSector, true, refused_.c_str()},
        {"a sector past the entries of other bytes", pastEntries, false, refused_.c_str()},
        {"the record whole", 0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(makeSuppliers());
        const std::string earlier = readFile(statePath());
        renameFifthByPerlKeepingTheHeader(path("LIEF.dbf"));
        {
            DbFile table = DbFile::open(path("LIEF.dbf"), OpenMode::ReadOnly);
            StateFile kept = StateFile::openFor(path("LIEF.dbf"), table, false);
            ASSERT_TRUE(kept.isOpen());
            std::optional<StateRecord> record = kept.record();
            ASSERT_TRUE(record.has_value());
            record->table.facts = factsAt(path("LIEF.dbf").c_str());
            for (StateRecord::Entry& e : record->indexes)
                e.facts = factsAt(path(e.name).c_str());
            record->takenAt = INT64_MAX / 2;
            kept.writeRecord(*record);
        }
        std::string image = readFile(statePath());
        ASSERT_EQ(image.size(), earlier.size());
        ASSERT_NE(image.substr(sumSector, kSector), earlier.substr(sumSector, kSector));
        if (c.sector != 0)
            image.replace(c.sector, kSector, c.earlier ? earlier.substr(c.sector, kSector) : std::string(kSector, 'J'));
        writeFile(statePath(), image);

        EXPECT_EQ(openWithIndexError("LIEF", "BYNAME"), c.expected);
        removeFiles();
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace host::db::test
