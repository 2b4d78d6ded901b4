// Which of the log's units may be written again into an index, from the headers the units wrote and
// the header the file holds now; and whether the table's header is one a crash of the machine may
// have kept, or another program's.

#include "platform/db/replay_fit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/db_error.h"
#include "platform/db/dbf_format.h"
#include "tests/platform/sys/scratch_dir.h"

namespace host::db {
namespace {

TEST(ReplayFitTest, UnitsAreWrittenOnlyIntoTheFileTheyLeftAndFromTheLastBreakOn) {
    // Units 0 and 1 wrote one file (version 10, 11; change count 20, 21), unit 2 wrote none of its
    // header (pages only), unit 3 the same file again after a rollback between (a gap of two).
    const std::vector<IndexStamp> line = {{0, 10, 20}, {1, 11, 21}, {3, 13, 23}};
    // Another program built the file again after unit 1, and a station took up the new one (the
    // count written anew): units 3 and 4 belong to it.
    const std::vector<IndexStamp> broken = {{0, 10, 20}, {1, 11, 21}, {3, 2, 1}, {4, 3, 2}};
    // A station wrote the units again between units 0 and 1 (after a writer died in its unit), which
    // moved the change count by one a record, the version by one.
    const std::vector<IndexStamp> writtenAgain = {{0, 10, 20}, {1, 12, 31}};
    // Units of a file of identity 7; then another program built it again in place after unit 1,
    // leaving the bytes it does not know as they were (version 12, identity 7, count 21, a stamp that
    // no longer fits), and a station that took up its file gave it identity 9 before its first unit,
    // moving version and count on (13, 22): the identity did not stay.
    const std::vector<IndexStamp> identified = {{0, 10, 20, 7}, {1, 11, 21, 7}, {3, 13, 23, 7}};
    // A file another program wrote with a header of its own (version 1, the rest zeros), taken up.
    const std::vector<IndexStamp> zeroTakenUp = {{0, 3, 2, 5}, {1, 4, 3, 5}};
    const std::vector<IndexStamp> takenUp = {{0, 10, 20, 7}, {1, 11, 21, 7}, {3, 14, 23, 9}, {4, 15, 24, 9}};
    struct Case {
        const char* what;
        const std::vector<IndexStamp>* stamps;
        uint16_t version;
        uint32_t changes;
        std::optional<size_t> first;
        // Whether the file's pages hold images the units wrote (asked only where the header alone
        // cannot tell our own moves from another program's).
        bool pagesAsLogged = true;
        uint32_t identity = 0;  // the file's
    };
    const std::vector<IndexStamp> none;
    const Case cases[] = {
        {"no unit wrote the header", &none, 7, 3, 0},
        {"as the last unit left it", &line, 13, 23, 0},
        {"as a unit before left it (a crash lost the later writes)", &line, 11, 21, 0},
        {"as it was before the first unit", &line, 9, 19, 0},
        {"moved on by writing the units again", &line, 14, 26, 0},
        {"a writing again ended between its two writes of the header", &line, 14, 23, 0},
        {"the version moved by one, the count kept, pages no unit wrote (another program rebuilt it in "
         "place)",
         &line, 14, 23, std::nullopt, false},
        {"the count moved on, pages no unit wrote", &line, 14, 26, std::nullopt, false},
        {"torn by a crash: the last unit's version, an earlier unit's count", &line, 13, 21, 0, false},
        {"torn by a crash: an earlier unit's version, the last unit's count", &line, 11, 23, 0, false},
        {"torn by a crash: the version before the first unit, the last unit's count", &line, 9, 23, 0, false},
        {"the version moved by another program past what a writing again moves", &line, 16, 23, std::nullopt},
        {"built again by another program (no change count of ours)", &line, 1, 0, std::nullopt},
        {"a count from before the units", &line, 9, 12, std::nullopt},
        {"after a break, as the last unit left it", &broken, 3, 2, 3},
        {"after a break, as before the first unit after it", &broken, 1, 0, 3},
        {"after a break, as a unit before the break left it", &broken, 11, 21, std::nullopt},
        {"after a break, torn between a unit before it and one after", &broken, 11, 2, std::nullopt},
        {"written again between units, as the last unit left it", &writtenAgain, 12, 31, 0},
        {"written again between units, as the unit before left it", &writtenAgain, 10, 20, 0},
        {"written again since the last unit", &writtenAgain, 13, 40, 0},
        {"identified, as the last unit left it", &identified, 13, 23, 0, false, 7},
        {"identified, torn by a crash", &identified, 11, 23, 0, false, 7},
        {"identified, moved on by writing the units again", &identified, 14, 26, 0, true, 7},
        {"another identity with a count of theirs", &identified, 13, 23, std::nullopt, true, 5},
        {"another identity with the header before the first unit", &identified, 9, 19, std::nullopt, true, 5},
        {"another identity moved on as a writing again would", &identified, 14, 26, std::nullopt, true, 5},
        {"built again in place, the bytes it does not know zeroed", &identified, 1, 0, std::nullopt, true, 0},
        {"taken up after another program, as the last unit left it", &takenUp, 15, 24, 3, false, 9},
        {"taken up after another program, as the taking up left it", &takenUp, 13, 22, 3, false, 9},
        {"taken up, torn by a crash: a unit's version, the taking up's count", &takenUp, 14, 22, 3, false, 9},
        {"taken up, the other program's header written over it again", &takenUp, 12, 21, std::nullopt, true,
         7},
        {"taken up, a header of its own written over it (version 1, the rest zeros)", &takenUp, 1, 0,
         std::nullopt, true, 0},
        {"taken up, a unit before it written over it", &takenUp, 11, 21, std::nullopt, true, 7},
        {"a file taken up from a count of zeros, that program's header written again", &zeroTakenUp, 1, 0,
         std::nullopt, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        size_t askedFrom = 99;
        auto pages = [&](size_t first) {
            askedFrom = first;
            return c.pagesAsLogged;
        };
        EXPECT_EQ(firstRecordToWrite(*c.stamps, 5, c.version, c.changes, c.identity, pages), c.first);
        if (askedFrom != 99 && c.first) {
            EXPECT_EQ(askedFrom, *c.first);
        }
    }
}

// A table of 40-byte records after a header of 64 bytes.
constexpr uint32_t kHeader = 64;
constexpr uint32_t kLength = 40;
constexpr uint64_t at(uint32_t recno) {
    return kHeader + uint64_t(recno - 1) * kLength;
}

// A record: its deletion flag and its text.
std::string record(const std::string& text) {
    std::string r = " " + text;
    r.resize(kLength, ' ');
    return r;
}

// A header of this engine (its stamp fitting, unless stamped says otherwise) counting count records.
std::string header(uint32_t count, bool stamped = true, char day = 1) {
    std::string h(dbf::kHeaderSize, '\0');
    h[dbf::kOffVersion] = char(dbf::kVersion);
    h[dbf::kOffDate] = 126;
    h[dbf::kOffDate + 1] = 5;
    h[dbf::kOffDate + 2] = day;
    dbf::put32(&h[dbf::kOffCount], count);
    dbf::put16(&h[dbf::kOffHeaderLength], kHeader);
    dbf::put16(&h[dbf::kOffRecordLength], kLength);
    dbf::put16(&h[dbf::kOffWriterStamp], stamped ? dbf::writerStamp(h.data()) : 0);
    return h;
}

// The table's bytes: a header's 64 bytes, then the records given, then the end-of-file byte.
std::string tableOf(const std::vector<std::string>& records, bool endOfFile = true) {
    std::string t = header(uint32_t(records.size()));
    t.resize(kHeader, '\0');
    for (const std::string& r : records)
        t += r;
    if (endOfFile)
        t += dbf::kEndOfFile;
    return t;
}

// Appends: each unit writes its records and the end-of-file byte after them, where the next one's
// first record begins. The last one's end-of-file byte is written again where the file ends before
// it or holds a zero there (a crash kept the length, not the bytes), never over another byte: the
// first byte of a record another program appended after the units.
TEST(ReplayFitTableTest, TheEndOfFileByteIsWrittenOnlyWhereTheFileEndsOrHoldsAZero) {
    std::vector<std::string> before;
    for (uint32_t i = 1; i <= 10; ++i)
        before.push_back(record("INIT" + std::to_string(i)));
    std::string all = tableOf(before, false);
    for (uint32_t n = 11; n <= 15; ++n)
        all += record("B" + std::to_string(n));
    std::string withEnd = all + dbf::kEndOfFile;
    struct Case {
        const char* what;
        std::string held;
        bool kept;
    };
    const Case cases[] = {
        {"every append written", withEnd, true},
        {"the length kept, the bytes lost", tableOf(before) + std::string(5 * kLength + 1, '\0'), false},
        {"the file ending right before the byte", all, false},
        {"another program's record appended there", all + record("TOOL") + char(dbf::kEndOfFile), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_files::ScratchDir dir("replay-fit");
        std::string table = dir.path() + "/T.dbf";
        std::ofstream(table, std::ios::binary) << c.held;
        DbFile file = DbFile::open(table, OpenMode::ReadOnly);
        ReplayFit fit;
        for (uint32_t n = 11; n <= 15; ++n) {
            fit.wroteTableHeader(n - 10, header(n));
            fit.wroteTableRange(n - 10, at(n), kLength + 1);
        }
        ASSERT_EQ(fit.endOfFileByte(5), at(16));
        EXPECT_EQ(fit.keepsEndOfFileByte(5, file), c.kept);
    }
}

// What the table's header tells of the units. One this engine wrote (its stamp fitting, or a unit's
// bytes 0-11 and stamp, or the header before the first of them) is one a crash may have kept, whatever
// it counts: the units are written again. One whose writer stamp does not fit and that no unit wrote
// is another program's: the table is kept as it is where it counts at least what the last of them to be
// written again left and holds every value they wrote, or where none is to be written again (their
// writes are in the files, and the program's pack or append came after them); any other is refused,
// also where its bytes 0-11 are a unit's (a pack on the same day) beside another unit's stamp.
TEST(ReplayFitTableTest, AHeaderNoUnitWroteWithAStampThatDoesNotFitIsAnotherProgramsAndItsCountStands) {
    // Three units: 11 (changes), 11, 13 (two appends).
    auto units = [](ReplayFit& fit, bool firstStamped) {
        std::string first = header(11, firstStamped);
        fit.wroteTableHeader(1, first);
        fit.wroteTableHeader(2, header(11));
        fit.wroteTableHeader(3, header(13));
    };
    auto foreign = [](uint32_t count, char day = 2) {
        std::string h = header(count, true, 1);
        h[dbf::kOffDate + 2] = day;  // another program's date; the stamp left as it was
        return h;
    };
    // Another program's count and date a unit wrote, beside the last unit's stamp, or beside zeros.
    std::string packedToday = header(11);
    std::copy_n(&header(13)[dbf::kOffWriterStamp], 2, &packedToday[dbf::kOffWriterStamp]);
    std::string packedTodayWithoutStamp = header(11, false);
    enum Outcome { kAsLeft, kWrittenAfter, kRefused };
    struct Case {
        const char* what;
        std::string now;
        Outcome outcome;
        bool holdsEveryUnit = true;
        bool firstStamped = true;
        bool incomplete = false;
        std::optional<uint32_t> lastAgain = 3;  // the last unit written again
    };
    const Case cases[] = {
        {"the last unit's header", header(13), kAsLeft},
        {"an earlier unit's header: the crash lost the later ones", header(11), kAsLeft},
        {"the header before the units", header(11, true, 0), kAsLeft},
        {"the first unit's header with the stamp 0 it wrote", header(11, false), kAsLeft, true, false},
        {"this engine's header counting fewer than the units: a crash kept the one before", header(10),
         kAsLeft},
        {"this engine's header counting what no unit left: a later unit's, its log record lost", header(12),
         kAsLeft},
        {"this engine's header counting past the units, a unit unfinished", header(20), kAsLeft, false, true,
         true},
        {"another program's date on the last unit's count", foreign(13), kWrittenAfter},
        {"another program's date on the last unit's count, a unit's bytes missing", foreign(13), kRefused,
         false},
        {"another program's pack: fewer records", foreign(12, 3), kRefused},
        {"another program's pack on the same day, the last unit's stamp left", packedToday, kRefused},
        {"another program's pack on the same day, the stamp's bytes zeros", packedTodayWithoutStamp,
         kRefused},
        {"another program's count of the first unit", foreign(11), kRefused},
        {"another program's count below the units'", foreign(10), kRefused},
        {"another program's records appended after every unit", foreign(14), kWrittenAfter},
        {"appended after, a unit's bytes missing", foreign(14), kRefused, false},
        {"appended after, a unit unfinished", foreign(14), kRefused, true, true, true},
        {"the header before the units, already another program's", foreign(11), kAsLeft, true, false},
        {"another program's pack, no unit to write again", foreign(12, 3), kWrittenAfter, true, true, false,
         std::nullopt},
        {"another program's pack on the same day, no unit to write again", packedToday, kWrittenAfter, true,
         true, false, std::nullopt},
        {"another program's pack, a unit unfinished", foreign(12, 3), kRefused, true, true, true,
         std::nullopt},
        {"another program's count of the first unit, only the first written again", foreign(11), kWrittenAfter,
         true, true, false, 1},
        {"another program's count below the first unit's, only the first written again", foreign(10),
         kRefused, true, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReplayFit fit;
        units(fit, c.firstStamped);
        std::optional<Outcome> outcome;
        try {
            outcome = fit.judgeTable("T.dbf", "T.dbf-log", c.now, c.incomplete, c.lastAgain,
                                     [&] { return c.holdsEveryUnit; }) == ReplayFit::TableFit::AsLeft
                          ? kAsLeft
                          : kWrittenAfter;
        } catch (const Error& e) {
            // A code of its own, with the number of the log's changes, for the program's box.
            EXPECT_EQ(e.genCode, gen::kWrittenAfterLog);
            EXPECT_EQ(e.count, 3u);
            EXPECT_NE(e.description.find("remove T.dbf-log"), std::string::npos) << e.description;
            EXPECT_NE(e.description.find("open it again"), std::string::npos) << e.description;
            outcome = kRefused;
        }
        EXPECT_EQ(outcome, c.outcome);
    }
}

// A replay about to write a unit's appended records (three of 100 bytes from offset 464, past the end
// the file had: what it found there counts as zeros) counts the records whose bytes, judged a sector
// of 512 at a time, are neither what the unit wrote nor what it found: another program's change. A
// sector the crash kept from before the unit, or as the unit left it, is nobody's; a record torn
// across two sectors by another program is one record; two records another program changed within
// one sector are two, whichever record the sector's piece begins in.
TEST(OverwrittenRecordsTest, CountsEachRecordAnotherProgramChangedOnce) {
    const uint64_t at = 464;
    std::string image(300, 'u');
    struct Case {
        const char* what;
        std::vector<std::pair<uint64_t, char>> changed;  // offset, byte the file now holds there
        bool zeros = false;                              // the file holds zeros there (kept from before)
        uint32_t records;
    };
    const Case cases[] = {
        {"as the unit left them", {}, false, 0},
        {"zeros, the sectors a crash kept from before", {}, true, 0},
        {"one record, changed on both sides of a sector's end", {{500, 'x'}, {520, 'x'}}, false, 1},
        {"two records within one sector", {{600, 'x'}, {700, 'x'}}, false, 2},
        {"the last record set back to zeros, the one before left", {{700, '\0'}, {701, '\0'}}, false, 1},
        {"all three records", {{470, 'x'}, {600, 'x'}, {760, 'x'}}, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string held = c.zeros ? std::string(image.size(), '\0') : image;
        for (auto [offset, byte] : c.changed)
            held[size_t(offset - at)] = byte;
        OverwrittenRecords overwritten(RecordValues(64, 100, {0}));
        overwritten.look({at, image, 0, 0, {}}, at, held);
        EXPECT_EQ(overwritten.records(), c.records);
    }
}

}  // namespace
}  // namespace host::db
