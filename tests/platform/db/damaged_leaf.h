#pragma once
// A damaged index page where an open does not look: a leaf between the index's two outer paths,
// which the quick check at an open reads, gets a key count beyond what a page holds. The index must
// have a branch root with three children or more.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "platform/db/ntx_format.h"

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
    f.seekp(middle + ntx::kCountAt);
    ASSERT_TRUE(f.write("\xff\x7f", 2));
}
