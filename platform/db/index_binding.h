#pragma once
// What ties an index file to the state of its table (docs/database-files.md, "Index (NTX)"): every
// unit writes, into every index its work area has open, the table's identity, the unit's tag and a
// mark of the unit's own, in bytes other tools leave unused. An index holds its table's last state
// when it carries the tag the table's header carries; one that carries an older tag missed a unit
// (an older copy put back, or a station wrote the table without it), and one of another identity
// belongs to another table. Copies of a folder share identities and tags alike: the marks, random for
// each unit, tell their units apart where a log's units are written again.

#include <cstdint>
#include <string>

#include "platform/db/ntx_format.h"

namespace host::db {

struct IndexBinding {
    uint32_t table = 0;     // the table's identity (its header's bytes 24-27); 0: never bound
    uint32_t tag = 0;       // the tag of the table's unit that wrote the binding last
    uint32_t mark = 0;      // that unit's own, random
    uint32_t previous = 0;  // the mark the header held before that unit

    // From and into its kBindingSize bytes.
    static IndexBinding at(const char* b) {
        return {ntx::get32(b), ntx::get32(b + 4), ntx::get32(b + 8), ntx::get32(b + 12)};
    }
    void putAt(char* b) const {
        ntx::put32(b, table);
        ntx::put32(b + 4, tag);
        ntx::put32(b + 8, mark);
        ntx::put32(b + 12, previous);
    }
    // From and into a header's bytes.
    static IndexBinding of(const char* header) { return at(header + ntx::kBindingAt); }
    void put(char* header) const { putAt(header + ntx::kBindingAt); }
    bool bound() const { return table != 0; }
};

// What a table's header says of its units now: its identity, the last unit's tag, and whether a
// unit is unfinished (being written, rolled back or written again, or its writer died).
struct TableMark {
    uint32_t identity = 0;
    uint32_t tag = 0;
    bool incomplete = false;
};

// Why an index whose header carries binding does not hold the last state of the table, whose header
// was read as before ahead of the index's and as after behind it; empty when it does, or when nothing
// tells (the index never bound, the table without an identity). A unit writes the indexes before the
// table's header, so that between the two reads the index may carry the tag of one unit more than
// the table, never one less.
std::string tableStateFault(const IndexBinding& binding, const TableMark& before, const TableMark& after);
// Whether nothing tells against it (tableStateFault empty), without building the words: the check of
// every open and every read of an index.
inline bool holdsTableState(const IndexBinding& binding, const TableMark& before, const TableMark& after) {
    return !binding.bound() || after.identity == 0 ||
           (binding.table == after.identity && int32_t(binding.tag - before.tag) >= 0 &&
            int32_t(binding.tag - after.tag) <= 1);
}

// A mark for a unit: random, never 0.
uint32_t newUnitMark();

}  // namespace host::db
