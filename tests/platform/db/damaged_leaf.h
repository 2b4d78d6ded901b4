#pragma once
// A damaged index page where an open does not look: a leaf between the index's two outer paths,
// which the quick check at an open reads, gets a key count beyond what a page holds. The index must
// have a branch root with three children or more. Laid as the disk lays damage, under a record of the
// table's files that still fits the index (state_record.h): no open compares it with its table.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/db/ntx_format.h"
#include "tests/platform/db/state_record.h"

namespace damaged_leaf_detail {

inline void damagePage(std::fstream& f, uint32_t page) {
    f.seekp(page + host::db::ntx::kCountAt);
    ASSERT_TRUE(f.write("\xff\x7f", 2));
}

}  // namespace damaged_leaf_detail

inline void damageMiddleLeaf(const std::string& file) {
    namespace ntx = host::db::ntx;
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    char header[ntx::kPageSize], root[ntx::kPageSize];
    ASSERT_TRUE(f.read(header, sizeof header));
    f.seekg(ntx::get32(header + ntx::kRootAt));
    ASSERT_TRUE(f.read(root, sizeof root));
    int keys = ntx::get16(root + ntx::kCountAt);
    ASSERT_GE(keys, 3) << "the root has too few children for a middle one";
    uint16_t item = ntx::get16(root + ntx::kOffsetsAt + 2 * (keys / 2));
    uint32_t middle = ntx::get32(root + item + ntx::kItemChildAt);
    ASSERT_NE(middle, 0u) << "the root is a leaf";
    damaged_leaf_detail::damagePage(f, middle);
    f.close();
    host::db::test::keepRecordOver(file);
}

// The same for the leaf a seek of the key (a text key, filled up with blanks) reaches from the
// root: the left child of the first item whose key is not below it, down to a leaf. That leaf must
// lie between the outer paths, where an open does not look.
inline void damageLeafSoughtFor(const std::string& file, std::string key) {
    namespace ntx = host::db::ntx;
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    char header[ntx::kPageSize], page[ntx::kPageSize];
    ASSERT_TRUE(f.read(header, sizeof header));
    const int keyLength = ntx::get16(header + ntx::kKeyLengthAt);
    key.resize(std::size_t(keyLength), ' ');
    uint32_t at = ntx::get32(header + ntx::kRootAt);
    bool leftmost = true, rightmost = true;
    for (bool root = true;; root = false) {
        f.seekg(at);
        ASSERT_TRUE(f.read(page, sizeof page));
        const int count = ntx::get16(page + ntx::kCountAt);
        int i = 0;
        while (i < count && std::memcmp(page + ntx::get16(page + ntx::kOffsetsAt + 2 * i) + ntx::kItemKeyAt,
                                        key.data(), std::size_t(keyLength)) < 0)
            ++i;
        uint32_t child = ntx::get32(page + ntx::get16(page + ntx::kOffsetsAt + 2 * i) + ntx::kItemChildAt);
        if (child == 0) {
            ASSERT_FALSE(root) << "the root is a leaf";
            ASSERT_FALSE(leftmost || rightmost) << "the key's leaf lies on an outer path, which an open reads";
            damaged_leaf_detail::damagePage(f, at);
            f.close();
            host::db::test::keepRecordOver(file);
            return;
        }
        leftmost = leftmost && i == 0;
        rightmost = rightmost && i == count;
        at = child;
    }
}
