// The buffer of a unit's appended records: what was appended stays as appended while the buffer
// grows by remapping, also across many growths and after it was emptied.

#include "platform/db/append_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace host::db::test {
namespace {

TEST(AppendBufferTest, KeepsEveryByteAcrossGrowthAndAfterBeingEmptied) {
    AppendBuffer buffer;
    for (size_t total : {size_t(3) << 20, size_t(95), size_t(5) << 20}) {
        buffer.clear();
        EXPECT_TRUE(buffer.empty());
        std::string expected;
        for (size_t i = 0; expected.size() < total; ++i) {
            std::string record(94, char('a' + i % 26));
            record.replace(0, std::to_string(i).size(), std::to_string(i));
            buffer.append(record);
            expected += record;
            // Changed in place, as a record the unit appended takes a later change.
            if (i % 1000 == 7) {
                buffer.data()[buffer.size() - 1] = '*';
                expected.back() = '*';
            }
        }
        buffer.push_back(0x1A);
        expected.push_back(0x1A);
        ASSERT_EQ(buffer.size(), expected.size());
        EXPECT_TRUE(buffer.view() == expected) << "after " << total << " bytes";
    }
}

}  // namespace
}  // namespace host::db::test
