// A station is killed in the middle of a change after two saves; before anybody opens the table again,
// a backup of it taken when the stations last closed it is put back, as a user restores one after
// the program ended badly. The log still holds the killed station's units, the backup's header names
// the log's base: by the bytes alone the backup looks like a table whose writer died after logging
// every unit and naming none. But only the last unit of a log can be one its writer logged and never
// named (the next writer logs after the unit the header names): the two saves were finished, and the
// header before them is the other program's. So the backup stays as it was put back, never its
// saves written over it, and an index that does not fit it is refused and built again.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/platform/db/process_test_support.h"

namespace host::db::test {
namespace {

namespace fs = std::filesystem;

class RestoredAfterAKillTest : public DbTest {
protected:
    // LIEF (NAME) with its index LIEFNAME and the suppliers Anna, Bert and Cleo, closed; a copy of
    // both files in "backup".
    void makeSuppliersAndBackup() {
        ASSERT_TRUE(makeOneSupplierTable("Anna"));
        ASSERT_TRUE(open("LIEF") && area().addIndex("LIEFNAME"));
        for (const char* name : {"Bert", "Cleo"})
            ASSERT_TRUE(area().appendBlank() && area().fieldPut("NAME", Value(name)) && area().commit());
        ASSERT_TRUE(close());
        fs::create_directories(path("backup"));
        for (const char* file : {"LIEF.dbf", "LIEFNAME.ntx"})
            fs::copy_file(path(file), path("backup/") + file);
    }

    // A station renames Bert to Berta and appends Dora, each saved, and is killed in the middle of its
    // change of Anna to Kurt.
    void killedAfterTwoSaves() {
        pid_t station = spawn([] {
            if (!open("LIEF") || !area().addIndex("LIEFNAME"))
                return false;
            if (!area().goTo(2) || !area().lockRecord(2) || !area().fieldPut("NAME", Value("Berta")) ||
                !area().commit())
                return false;
            if (!area().appendBlank() || !area().fieldPut("NAME", Value("Dora")) || !area().commit())
                return false;
            dieInAChange("Kurt");
            return false;
        });
        int status = waitForChild(station);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the station was not killed";
    }

    // The backup's copy of file put back: written over it in place (cp) or renamed over it.
    void putBack(const std::string& file, bool inPlace) {
        if (inPlace) {
            writeFile(path(file), readFile(path("backup/") + file));
        } else {
            fs::copy_file(path("backup/") + file, path(file + ".restored"));
            fs::rename(path(file + ".restored"), path(file));
        }
    }

    // The names in the order of the records.
    static std::string names() {
        std::string all;
        for (area().goTop(); !area().eof(); area().skip())
            all += area().fieldGet("NAME").text().substr(0, 5) + "|";
        return all;
    }
};

TEST_F(RestoredAfterAKillTest, ABackupPutBackOverAKilledStationsSavesStaysAsItWasPutBack) {
    const std::string refused = std::to_string(gen::kCorruption);
    // The code of the first error of an open with the index, "" where it opened.
    auto openedWithIndex = [] {
        std::string error = openWithIndexError("LIEF", "LIEFNAME");
        return error.substr(0, error.find(' '));
    };
    struct Case {
        const char* what;
        std::function<void()> restore;
        std::string records;  // the table's records at the next open
        std::string index;    // the code of the next open with the index, "" where it opened
    };
    const Case cases[] = {
        {"nothing put back: the unfinished change completed", [] {},
         "Kurt |Berta|Cleo |Dora |", ""},
        {"table and index written over in place",
         [this] {
             putBack("LIEF.dbf", true);
             putBack("LIEFNAME.ntx", true);
         },
         "Anna |Bert |Cleo |", ""},
        {"table and index renamed over",
         [this] {
             putBack("LIEF.dbf", false);
             putBack("LIEFNAME.ntx", false);
         },
         "Anna |Bert |Cleo |", ""},
        {"the table alone written over in place", [this] { putBack("LIEF.dbf", true); },
         "Anna |Bert |Cleo |", refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        closeAll();
        for (const fs::directory_entry& e : fs::directory_iterator(dir_))
            fs::remove_all(e.path());
        ASSERT_NO_FATAL_FAILURE(makeSuppliersAndBackup());
        ASSERT_NO_FATAL_FAILURE(killedAfterTwoSaves());
        c.restore();

        NoticeLog notices;
        ErrorLog log;
        setErrorHandler(log.handler());
        ASSERT_TRUE(open("LIEF"));
        EXPECT_EQ(names(), c.records);
        closeAll();
        setErrorHandler({});
        EXPECT_TRUE(log.errors.empty()) << (log.errors.empty() ? "" : log.errors.front().description);
        EXPECT_EQ(notices.recordsWrittenOver(), 0u);
        EXPECT_EQ(openedWithIndex(), c.index);
        EXPECT_EQ(openedWithIndex(), c.index) << "the second time";
        if (!c.index.empty()) {
            ASSERT_TRUE(open("LIEF") && area().createIndex("LIEFNAME", "N", "NAME"));
            ASSERT_TRUE(close());
        }
        ASSERT_TRUE(open("LIEF") && area().addIndex("LIEFNAME"));
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(area().setOrder(0));
        EXPECT_EQ(names(), c.records);
        ASSERT_TRUE(close());
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace host::db::test
