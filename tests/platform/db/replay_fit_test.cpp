// Which of the log's units may be written again into an index, from the headers the units wrote and
// the header the file holds now.

#include "platform/db/replay_fit.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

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
    struct Case {
        const char* what;
        const std::vector<IndexStamp>* stamps;
        uint16_t version;
        uint32_t changes;
        std::optional<size_t> first;
        // Whether the file's pages hold images the units wrote (asked only where the header alone
        // cannot tell our own moves from another program's).
        bool pagesAsLogged = true;
    };
    const std::vector<IndexStamp> none;
    const Case cases[] = {
        {"no unit wrote the header", &none, 7, 3, 0},
        {"as the last unit left it", &line, 13, 23, 0},
        {"as a unit before left it (a crash lost the later writes)", &line, 11, 21, 0},
        {"as it was before the first unit", &line, 9, 19, 0},
        {"moved on by writing the units again", &line, 14, 26, 0},
        {"a writing again ended between its two writes of the header", &line, 14, 23, 0},
        {"the version moved by one, the count kept, pages no unit wrote (another program rebuilt it in place)",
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        size_t askedFrom = 99;
        auto pages = [&](size_t first) {
            askedFrom = first;
            return c.pagesAsLogged;
        };
        EXPECT_EQ(firstRecordToWrite(*c.stamps, 5, c.version, c.changes, pages), c.first);
        if (askedFrom != 99 && c.first) {
            EXPECT_EQ(askedFrom, *c.first);
        }
    }
}

}  // namespace
}  // namespace host::db
