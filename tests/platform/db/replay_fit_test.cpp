// Which of the log's units may be written again into an index, from the headers the units wrote and
// the header the file holds now; and which of the table's records a crash of the machine could have
// left as the file holds them, from what each unit found and wrote.

#include "platform/db/replay_fit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <set>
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

// A table of 40-byte records after a header of 64 bytes: record 12 crosses the first sector's end.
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

// A unit's range as the log tells it: where, what it wrote, and what it found there (the bytes it
// changed, from the first that differs to the last; the rest held as written, or past the file's
// end from `held` on).
struct Range {
    uint64_t offset;
    std::string found;
    std::string written;
};

struct Unit {
    uint32_t count;
    std::vector<Range> ranges;
};

// The records the fit takes for another program's, told the units and the table as held.
struct Judged {
    std::set<uint64_t> foreign;  // their offsets
    bool older = false;
    ReplayFit fit;
};

void judge(const std::vector<Unit>& units, const std::string& held, Judged& judged) {
    testing_files::ScratchDir dir("replay-fit");
    std::string table = dir.path() + "/T.dbf";
    std::ofstream(table, std::ios::binary) << held;
    DbFile file = DbFile::open(table, OpenMode::ReadOnly);
    uint32_t tag = 0;
    for (const Unit& u : units) {
        ++tag;
        judged.fit.wroteTableHeader(tag, header(u.count));
        for (const Range& r : u.ranges) {
            size_t from = 0;
            size_t to = std::min(r.found.size(), r.written.size());
            while (from < to && r.found[from] == r.written[from])
                ++from;
            while (to > from && r.found[to - 1] == r.written[to - 1])
                --to;
            FoundBefore before{uint32_t(r.found.size()), uint32_t(from),
                               std::string_view(r.found).substr(from, to - from)};
            judged.fit.wroteTableBytes(tag, r.offset, r.written, before, file);
        }
    }
    ByteRanges foreign = judged.fit.foreignTableBytes();
    for (uint32_t recno = 1; recno <= 20; ++recno)
        if (foreign.overlaps(at(recno), at(recno + 1)))
            judged.foreign.insert(recno);
    judged.older = judged.fit.tookLostWrites();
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

std::vector<std::string> initial(uint32_t n) {
    std::vector<std::string> records;
    for (uint32_t i = 1; i <= n; ++i)
        records.push_back(record("INIT" + std::to_string(i) + "    00000012"));
    return records;
}

TEST(ReplayFitTableTest, WhatACrashLeavesIsOursAndWhatNoMomentExplainsIsAnotherProgramsRecord) {
    const std::vector<std::string> before = initial(14);
    auto with = [&](std::vector<std::pair<uint32_t, std::string>> changed) {
        std::vector<std::string> records = before;
        for (auto& [recno, r] : changed)
            records[recno - 1] = r;
        return records;
    };
    const std::string priceA = record("INIT3    00000034");
    const std::string priceB = record("INIT3    00000050");
    const std::string mixed = record("INIT3    00000014");  // 12 found, 34 written
    const std::string named = record("NEW3     00000012");
    const std::string olderName = record("OLD3     00000012");
    // Record 12 crosses the first sector: its name's first bytes before the sector's end, its price
    // after it.
    const std::string crossing = record("NEWX12    00000077");
    const size_t sectorEnd = 512 - at(12);
    ASSERT_EQ(before[11].substr(0, 5), " INIT");
    ASSERT_EQ(before[11].substr(17, 2), "12");
    std::string torn = before[11].substr(0, sectorEnd) + crossing.substr(sectorEnd);
    std::string tornBack = crossing.substr(0, sectorEnd) + before[11].substr(sectorEnd);
    std::string tornMixed = before[11].substr(0, 18) + crossing.substr(18);  // price 17
    const Unit price{14, {{at(3), before[2], priceA}}};
    const Unit priceAgain{14, {{at(3), priceA, priceB}}};
    const Unit name{14, {{at(3), before[2], named}}};
    const Unit priceOfNamed{14, {{at(3), named, record("NEW3     00000034")}}};
    // The unit found a price written in place before it, which the machine may have lost.
    const Unit nameAfterWriteInPlace{14, {{at(3), record("INIT3    00000099"), record("NEW3     00000099")}}};
    const Unit cross{14, {{at(12), before[11], crossing}}};
    struct Case {
        const char* what;
        std::vector<Unit> units;
        std::vector<std::string> held;
        std::set<uint64_t> foreign;
        bool older = false;
    };
    const Case cases[] = {
        {"as the unit left it", {price}, with({{3, priceA}}), {}},
        {"as before the unit: the machine lost its write", {price}, before, {}},
        {"part of what the unit found and part of what it wrote", {price}, with({{3, mixed}}), {3}},
        {"between two units of the record", {price, priceAgain}, with({{3, priceA}}), {}},
        {"after two units of the record", {price, priceAgain}, with({{3, priceB}}), {}},
        {"part of the first unit's image and part of the second's",
         {price, priceAgain},
         with({{3, record("INIT3    00000030")}}),
         {3}},
        {"a value no unit found or wrote where the unit changed the record",
         {name},
         with({{3, record("ZORRO    00000012")}}),
         {3}},
        {"an older value where the unit changed nothing: a write in place lost",
         {nameAfterWriteInPlace},
         with({{3, record("INIT3    00000012")}}),
         {},
         true},
        {"another value beside the unit's written name: a later unit's, its log record lost",
         {nameAfterWriteInPlace},
         with({{3, record("NEW3     00000012")}}),
         {},
         true},
        {"another value where the last unit changed the byte",
         {price, priceAgain},
         with({{3, record("INIT3    00000077")}}),
         {3}},
        {"another value where the first of two units changed nothing and the second did",
         {name, priceOfNamed},
         with({{3, record("NEW3     00000077")}}),
         {3}},
        {"a record torn at the sector: before it old, after it new", {cross}, with({{12, torn}}), {}},
        {"a record torn at the sector: before it new, after it old", {cross}, with({{12, tornBack}}), {}},
        {"a record mixed within the second sector", {cross}, with({{12, tornMixed}}), {12}},
        {"another record of the sector changed by no unit", {price}, with({{3, priceA}, {4, olderName}}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Judged judged;
        judge(c.units, tableOf(c.held), judged);
        EXPECT_EQ(judged.foreign, c.foreign);
        EXPECT_EQ(judged.older, c.older);
    }
}

// Appends: each unit writes its records and the end-of-file byte after them, where the next one's
// first record begins, finding there the byte the one before wrote. A crash may keep the file's
// length and lose the bytes written into its growth: zeros from the first appended record on.
TEST(ReplayFitTableTest, ZerosWhereTheFileGrewAreTheCrashsAndARecordAppendedOverAnEndOfFileByteIsNot) {
    const std::vector<std::string> before = initial(10);
    std::string end(1, dbf::kEndOfFile);
    std::vector<Unit> appends;
    for (uint32_t n = 11; n <= 15; ++n)
        appends.push_back({n, {{at(n), end, record("B" + std::to_string(n)) + end}}});
    std::string grown = tableOf(before);
    std::string zeros = grown + std::string(5 * kLength, '\0');
    std::string lengthOfThree = grown + std::string(3 * kLength, '\0');
    std::string all = tableOf(before, false);
    for (uint32_t n = 11; n <= 15; ++n)
        all += record("B" + std::to_string(n));
    all += end;
    // Another program appended a record where the first unit's end-of-file byte lay, then the others
    // appended after it: the program's record is its own.
    std::string appendedOver = all;
    appendedOver.replace(at(12), kLength, record("TOOL"));
    struct Case {
        const char* what;
        std::string held;
        std::set<uint64_t> foreign;
    };
    const Case cases[] = {
        {"every append written", all, {}},
        {"the length kept, every byte lost", zeros, {}},
        {"the length of three appends kept, their bytes lost", lengthOfThree, {}},
        {"the file as before the appends", grown, {}},
        {"another program's record over a unit's record", appendedOver, {12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Judged judged;
        judge(appends, c.held, judged);
        EXPECT_EQ(judged.foreign, c.foreign);
        EXPECT_FALSE(judged.older);
    }
    // The end-of-file byte is written again where the file ends before it or holds a zero there.
    Judged judged;
    judge(appends, zeros, judged);
    EXPECT_FALSE(judged.fit.keepsEndOfFileByte(5));
    Judged shorter;
    judge(appends, all.substr(0, all.size() - 1), shorter);
    EXPECT_FALSE(shorter.fit.keepsEndOfFileByte(5));
    Judged whole;
    judge(appends, all, whole);
    EXPECT_TRUE(whole.fit.keepsEndOfFileByte(5));
}

// What the table's header tells of the units: the count one of them left, or the header before the
// first of them, is theirs (a crash may keep any unit's header); a header whose writer stamp does not
// fit and that no unit wrote is another program's, and its count stands: the units are written again
// only where it counts what the last of them left, and the table is kept as it is where it counts
// records appended after all of them; any other count is refused.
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
    std::string replayed = header(13, false);  // the last unit's, written back with the stamp 0
    enum Outcome { kAsLeft, kAppendedAfter, kRefused };
    struct Case {
        const char* what;
        std::string now;
        Outcome outcome;
        bool holdsEveryUnit = true;
        bool firstStamped = true;
        bool incomplete = false;
    };
    const Case cases[] = {
        {"the last unit's header", header(13), kAsLeft},
        {"an earlier unit's header: the crash lost the later ones", header(11), kAsLeft},
        {"the header before the units", header(11, true, 0), kAsLeft},
        {"the last unit's written back with the stamp 0", replayed, kAsLeft},
        {"another program's date on the last unit's count", foreign(13), kAsLeft},
        {"another program's pack: fewer records", foreign(12, 3), kRefused},
        {"another program's count of the first unit", foreign(11), kRefused},
        {"another program's count below the units'", foreign(10), kRefused},
        {"another program's records appended after every unit", foreign(14), kAppendedAfter},
        {"appended after, a unit's bytes missing", foreign(14), kRefused, false},
        {"appended after, a unit unfinished", foreign(14), kRefused, true, true, true},
        {"the header before the units, already another program's", foreign(11), kAsLeft, true, false},
        {"this engine's header counting fewer than the units: a crash kept the one before", header(10),
         kAsLeft},
        {"this engine's header counting between the units", header(12), kRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReplayFit fit;
        units(fit, c.firstStamped);
        std::optional<Outcome> outcome;
        try {
            outcome = fit.judgeTable("T.dbf", "T.dbf-log", c.now, c.incomplete,
                                     [&] { return c.holdsEveryUnit; }) == ReplayFit::TableFit::AsLeft
                          ? kAsLeft
                          : kAppendedAfter;
        } catch (const Error& e) {
            EXPECT_EQ(e.genCode, gen::kCorruption);
            outcome = kRefused;
        }
        EXPECT_EQ(outcome, c.outcome);
    }
}

}  // namespace
}  // namespace host::db
