// A station alone with its table checks an index it adds without the index's lock: no other station
// can write the index before it has opened the table, which ends the first station's lease. Another
// station that opens the table between two reads of the check and changes a key must not leave the
// first with pages of two states of the index.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/db/ntx_index.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/process_test_support.h"

namespace host::db::test {
namespace {

using IndexCheckUnderLeaseTest = DbTest;

// Name of the i-th record: the records are appended in descending order of their names, so that each
// new key goes into the leftmost leaf and every split leaves that leaf a new page at the file's end.
std::string nameOf(int recno) {
    char name[8];
    std::snprintf(name, sizeof name, "K%04d", 1000 - recno);
    return name;
}

// BYNAME over 207 records: keys of 10 bytes fill a page with 50, and the 207th key split the
// leftmost leaf for the seventh time. So it and its neighbour hold 25 keys each, the least a page
// keeps, and the leftmost lies far from the root, read by the check on its own. A change of the first
// name to the last merges the two leaves and frees the leftmost page; the new key joins the last leaf,
// which has room.
TEST_F(IndexCheckUnderLeaseTest, AnotherStationsWriteBetweenTheChecksReadsIsReadAgainUnderTheLock) {
    constexpr int kRecords = 207;
    ASSERT_TRUE(createTable("LIEF", {{"NAME", 'C', 10, 0}}));
    ASSERT_TRUE(open("LIEF"));
    ASSERT_TRUE(area().createIndex("BYNAME", "BYNAME", "NAME"));
    for (int recno = 1; recno <= kRecords; ++recno) {
        ASSERT_TRUE(area().appendBlank());
        ASSERT_TRUE(area().fieldPut("NAME", Value(nameOf(recno))));
        ASSERT_TRUE(area().commit());
        area().unlockAll();
    }
    ASSERT_TRUE(close());

    Pipe go, done;
    pid_t other = spawn([&] {
        go.closeWrite();
        done.closeRead();
        if (go.get() != 'G')
            return false;
        // The lowest name, the leftmost leaf's first key, becomes the highest.
        bool changed = open("LIEF") && area().addIndex("BYNAME") && area().goTop() &&
                       area().recno() == uint32_t(kRecords) && area().lockRecord() &&
                       area().fieldPut("NAME", Value("Z")) && area().commit();
        closeAll();
        done.put(changed ? 'D' : 'F');
        return changed;
    });
    go.closeRead();
    done.closeWrite();

    ASSERT_TRUE(open("LIEF"));
    // The check's first read beyond the index's first pages reads the root; before the next, the
    // other station opens the table and changes the key.
    int reads = 0;
    char written = 0;
    setCheckReadHook([&](const std::string& file) {
        if (file.ends_with("BYNAME.ntx") && ++reads == 2) {
            go.put('G');
            written = done.get();
        }
    });
    ErrorLog log;
    setErrorHandler(log.handler());
    bool added = area().addIndex("BYNAME");
    setErrorHandler({});
    setCheckReadHook({});
    EXPECT_EQ(exitStatus(other), 0);
    ASSERT_EQ(written, 'D') << "the other station did not change the key between the check's reads";
    EXPECT_TRUE(added);
    for (const Error& e : log.errors)
        ADD_FAILURE() << e.description;
    // The index as the other station left it: the second lowest name first, the changed one last.
    ASSERT_TRUE(area().goTop());
    EXPECT_EQ(area().recno(), uint32_t(kRecords - 1));
    ASSERT_TRUE(area().goBottom());
    EXPECT_EQ(area().recno(), uint32_t(kRecords));
    closeAll();
    // Nothing noted to be built again: a station opening the table takes the index as it is.
    EXPECT_EQ(openWithIndexError("LIEF", "BYNAME"), "");
}

}  // namespace
}  // namespace host::db::test
