// Bytes where a record belongs whose first byte is no deletion flag (' ' or '*'): zeros a cut
// written past or a crash of the machine left in the middle of a table, in a block some write
// reached or on a file system that keeps no holes, or an end-of-file byte before them. They are no
// record: never shown, keyed or changed as a blank one.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/db/dbf_format.h"
#include "tests/platform/db/db_test_support.h"

namespace host::db::test {
namespace {

class RecordFlagTest : public DbTest {
protected:
    static constexpr uint32_t kHeaderLength = 32 + 2 * 32 + 1;
    static constexpr uint32_t kRecordLength = 21;

    // LIEF of `records` records, NAME "S1" ... with the index LIEFNAME, ORT blank.
    void makeTable(uint32_t records) {
        ASSERT_TRUE(createTable("LIEF", {{"NAME", 'C', 10, 0}, {"ORT", 'C', 10, 0}}));
        ASSERT_TRUE(open("LIEF", OpenOptions().setShared(false)));
        for (uint32_t i = 1; i <= records; ++i)
            ASSERT_TRUE(area().appendBlank() && area().fieldPut("NAME", Value("S" + std::to_string(i))));
        ASSERT_TRUE(area().createIndex("LIEFNAME", "N", "NAME"));
        ASSERT_TRUE(close());
    }
    // Writes bytes over the records from `first` on, in place, as another program or a disk does:
    // data, no hole.
    void overwrite(uint32_t first, const std::string& bytes) {
        int fd = ::open(path("LIEF.dbf").c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), off_t(kHeaderLength + (first - 1) * kRecordLength)),
                  ssize_t(bytes.size()));
        ::close(fd);
    }
    // What an engine call did: "done", "failed", or the code of its error and the error's text.
    template <class F>
    static std::string outcome(F call) {
        try {
            return call() ? "done" : "failed";
        } catch (const Error& e) {
            return "error " + std::to_string(e.genCode) + ": " + e.description;
        }
    }
    static bool saveOrt(uint32_t recno, const char* ort) {
        bool ok = area().goTo(recno) && area().lockRecord() && area().fieldPut("ORT", Value(ort)) &&
                  area().commit();
        area().unlockAll();
        return ok;
    }
};

// Records 100-102 of 1,000, far below the last two pages, so that the open cannot tell them without
// reading the whole table. Every read of them answers the damage error naming the first, a walk ends
// there, no index is built over them, and the station writes nothing more to the table until it
// opens it again (a record beside them included).
TEST_F(RecordFlagTest, BytesThatAreNoRecordAreDamageWhereverTheyAreRead) {
    const std::string zeros(3 * kRecordLength, '\0');
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"zeros", zeros},
        {"an end-of-file byte and zeros", std::string(1, dbf::kEndOfFile) + zeros.substr(1)},
        {"zeros before the next record's flag", zeros.substr(0, zeros.size() - 1) + " "},
    };
    const std::string noRecord = "error 32: damaged or foreign table: record 100 holds the byte ";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeTable(1000);
        // Written while the station works with the table: one that adds the index afterwards
        // compares it with the table first, and meets them there.
        ASSERT_TRUE(open("LIEF"));
        ASSERT_TRUE(area().addIndex("LIEFNAME"));
        overwrite(100, c.bytes);
        const std::string before = readFile(path("LIEF.dbf"));
        EXPECT_EQ(outcome([] { return area().goTo(99) && area().fieldGet("NAME").text() == "S99       "; }), "done");
        EXPECT_TRUE(outcome([] { return area().goTo(100); }).starts_with(noRecord));
        EXPECT_TRUE(outcome([] { return area().seek(Value("S101")); }).starts_with("error 32: "));
        area().setOrder(0);
        uint32_t walked = 0;
        std::string end = outcome([&] {
            for (bool on = area().goTop(); on && !area().eof(); on = area().skip(1))
                ++walked;
            return true;
        });
        EXPECT_TRUE(end.starts_with(noRecord)) << end;
        EXPECT_EQ(walked, 99u) << "records walked before the error";
        EXPECT_TRUE(outcome([] { return area().createIndex("LIEFORT", "O", "ORT"); }).starts_with(noRecord));
        EXPECT_TRUE(outcome([] { return saveOrt(5, "Kiel"); }).starts_with(noRecord)) << "a write after it";
        EXPECT_TRUE(readFile(path("LIEF.dbf")) == before) << "written";
        EXPECT_TRUE(close());
        // Found again where it is read; the writes of a station that has not read it yet go on.
        ASSERT_TRUE(open("LIEF"));
        EXPECT_EQ(outcome([] { return saveOrt(5, "Kiel"); }), "done");
        EXPECT_TRUE(outcome([] { return area().goTo(101); }).starts_with("error 32: "));
        closeAll();
        std::filesystem::remove(path("LIEFORT.ntx"));
        if (HasFailure())
            return;
    }
}

// The open reads the flags of the records in the last two pages of memory: the writes under way
// past a cut end there, so zeros a cut left before them lie there too. Zeros written (no hole of the
// file system, which the open asks for apart) in the last record, in the last page or in the page
// before it refuse the open.
TEST_F(RecordFlagTest, TheOpenRefusesBytesThatAreNoRecordInTheLastTwoPages) {
    const uint32_t page = uint32_t(::sysconf(_SC_PAGESIZE));
    const uint32_t records = 1000;
    // The record that starts this many bytes before the records' end.
    auto before = [&](uint32_t bytes) { return records + 1 - (bytes + kRecordLength - 1) / kRecordLength; };
    const struct {
        const char* what;
        uint32_t recno;
        char flag;
    } cases[] = {
        {"the last record", records, '\0'},
        {"in the last page", before(page / 2), '\0'},
        {"in the page before the last", before(page + page / 2), '\0'},
        {"an end-of-file byte in the page before the last", before(2 * page - kRecordLength), dbf::kEndOfFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeTable(records);
        std::string bytes(kRecordLength, '\0');
        bytes[0] = c.flag;
        overwrite(c.recno, bytes);
        EXPECT_EQ(outcome([] { return open("LIEF"); }),
                  "error 32: damaged or foreign table: record " + std::to_string(c.recno) + " holds the byte " +
                      (c.flag == 0 ? "0x00" : "0x1A") +
                      " where its deletion flag belongs (a blank or \"*\"): its bytes are no record's, as where "
                      "the file was cut short and written past the cut, or where a crash kept the file's length "
                      "without the bytes written into it");
        closeAll();
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace host::db::test
