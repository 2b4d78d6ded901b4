#pragma once
// The keys of a bulk index build: fixed-width keys with their record numbers in one block of
// memory, sorted in place of a heap string per key. A million 16-byte keys take about 45 MB at the
// peak of the sort.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/collation.h"

namespace host::db {

class NtxBuildKeys {
public:
    explicit NtxBuildKeys(int keyLength) : keyLength_(size_t(keyLength)) {}

    void reserve(size_t count);
    // A key of another length is cut or blank-padded.
    void add(std::string_view key, uint32_t recno);

    size_t size() const { return recnos_.size(); }
    int keyLength() const { return int(keyLength_); }

    // Puts the keys in the collation's order, equal keys by record number; a unique index keeps the
    // first record of each key only.
    void sort(const CollationTable& collation, bool unique);

    // Entry i, in the order added, or in sorted order after sort().
    const char* key(size_t i) const { return bytes_.data() + i * keyLength_; }
    uint32_t recno(size_t i) const { return recnos_[i]; }

private:
    size_t keyLength_;
    std::string bytes_;  // keyLength_ bytes an entry
    std::vector<uint32_t> recnos_;
};

}  // namespace host::db
