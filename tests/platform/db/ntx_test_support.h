#pragma once
// Helpers of the index tests: a temporary directory, a model of an index's order, key makers.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/db/collation.h"
#include "platform/db/ntx_index.h"
#include "tests/platform/sys/scratch_dir.h"

namespace host::db {

inline void PrintTo(const IndexEntry& e, std::ostream* os) {
    *os << "{\"" << e.key << "\", " << e.recno << "}";
}

}  // namespace host::db

namespace host::db::test {

class NtxTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir_ / name; }

    testing_files::ScratchDir dir_{"ntxtest"};
};

// Orders entries as an index must: by the collation, then by record number.
struct EntryOrder {
    const CollationTable* table;
    bool operator()(const IndexEntry& a, const IndexEntry& b) const {
        int c = table->compare(a.key, b.key);
        return c != 0 ? c < 0 : a.recno < b.recno;
    }
};
using Model = std::set<IndexEntry, EntryOrder>;

inline Model makeModel(Collation collation) {
    return Model(EntryOrder{&collationTable(collation)});
}

// Every entry of the index, walking forward.
inline std::vector<IndexEntry> walkForward(NtxIndex& index) {
    std::vector<IndexEntry> out;
    for (auto e = index.first(); e; e = index.next(*e))
        out.push_back(*e);
    return out;
}

inline std::vector<IndexEntry> walkBackward(NtxIndex& index) {
    std::vector<IndexEntry> out;
    for (auto e = index.last(); e; e = index.prev(*e))
        out.push_back(*e);
    return out;
}

// A new index at file built in one go from records 1 to count, record r under keyOf(r); left open
// for a caller that goes on with it, closed where the caller drops it.
template <class KeyOf>
std::unique_ptr<NtxIndex> buildIndex(const std::string& file, const NtxOptions& options, uint32_t count,
                                     KeyOf keyOf) {
    auto index = NtxIndex::create(file, options);
    std::vector<IndexEntry> entries;
    for (uint32_t r = 1; r <= count; ++r)
        entries.push_back({keyOf(r), r});
    index->build(std::move(entries));
    return index;
}

}  // namespace host::db::test
