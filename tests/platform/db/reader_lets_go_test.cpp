// Stations without a session lock (a reader's read locks over every session byte kept them from one),
// after the reader lets go while they work: a station that opens then gets its session lock, sees
// none of theirs and closes as the last; they go on writing. Their finished units stay as they are,
// and so does another program's later edit of their values, whatever machine they ran on and
// whether they close or are killed; a unit one of them did not finish is completed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <string>

#include "platform/db/dbf_format.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/process_test_support.h"
#include "tests/platform/db/saving_station.h"
#include "tests/platform/db/tool_edits.h"

namespace host::db::test {
namespace {

using ReaderLetsGoTest = StationsTest;

// A reader holds read locks over the session bytes while A (this machine) and B (another machine)
// open: neither gets a session lock. Each saves a price; the reader lets go; another program sets both
// prices in place. A third station opens (it gets its session lock and sees nobody else), saves with a
// checkpoint and closes as the last. A and B save on, another program changes B's new price again, and
// A and B close or are killed; the third station opens and saves once more. Every finished unit of A
// and B stays as it is, the other program's later values with it, and nobody is told anything.
TEST_F(ReaderLetsGoTest, LocklessStationsFinishedUnitsStayAfterTheReaderLetGo) {
    enum class End { Close, Kill };
    struct Case {
        const char* what;
        End aEnd, bEnd;
    };
    const Case cases[] = {
        {"both close", End::Close, End::Close},
        {"both killed", End::Kill, End::Kill},
        {"A closes, B killed", End::Close, End::Kill},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(makeTable());
        auto reader = std::make_unique<LockHolder>(table(), O_RDONLY, F_RDLCK, dbf::kSessionLocks,
                                                   dbf::kSessionLockSpan);
        ASSERT_TRUE(reader->held);
        auto a = std::make_unique<SavingStation>(thisMachineNow(), index());
        auto b = std::make_unique<SavingStation>(anotherMachine("B"), index());
        ASSERT_TRUE(a->save(9, "PREIS", "999"));
        ASSERT_TRUE(b->save(10, "PREIS", "1111"));
        reader.reset();
        setFieldAsTool(Tool::Bytes, table(), 10, "PREIS", "2222");
        setFieldAsTool(Tool::Bytes, table(), 9, "PREIS", "3333");
        {
            NoticeLog notices;
            ASSERT_NO_FATAL_FAILURE(thirdStationSavesWithACheckpoint());
            EXPECT_EQ(notices.recordsWrittenOver(), 0u);
        }
        ASSERT_TRUE(a->save(2, "PREIS", "22"));
        ASSERT_TRUE(b->save(3, "PREIS", "33"));
        ASSERT_TRUE(b->save(4, "PLZ", "P0004"));
        setFieldAsTool(Tool::Bytes, table(), 3, "PREIS", "4444");
        if (c.aEnd == End::Close) {
            EXPECT_EQ(a->close(), 0);
        } else {
            a->kill();
        }
        if (c.bEnd == End::Close) {
            EXPECT_EQ(b->close(), 0);
        } else {
            b->kill();
        }
        {
            NoticeLog notices;
            ASSERT_NO_FATAL_FAILURE(thirdStationSavesWithACheckpoint());
            EXPECT_EQ(notices.recordsWrittenOver(), 0u);
        }
        EXPECT_EQ(fieldOf(10, "PREIS"), "2222");
        EXPECT_EQ(fieldOf(9, "PREIS"), "3333");
        EXPECT_EQ(fieldOf(2, "PREIS"), "22");
        EXPECT_EQ(fieldOf(3, "PREIS"), "4444");
        EXPECT_EQ(fieldOf(4, "PLZ"), "P0004");
        EXPECT_EQ(fieldOf(5, "PREIS"), "555");
        if (HasFailure())
            return;
    }
}

// A, of this machine, is killed at its unit's first index write after the reader let go and a station
// with its session lock closed as the last; B, of another machine, saves next and so completes A's
// unit; the index fits and every value is whole.
TEST_F(ReaderLetsGoTest, ALocklessStationKilledMidUnitAfterTheReaderLetGoIsCompleted) {
    for (bool bSavesNext : {true, false}) {
        SCOPED_TRACE(bSavesNext ? "B saves next" : "a third station opens next");
        ASSERT_NO_FATAL_FAILURE(makeTable());
        auto reader = std::make_unique<LockHolder>(table(), O_RDONLY, F_RDLCK, dbf::kSessionLocks,
                                                   dbf::kSessionLockSpan);
        ASSERT_TRUE(reader->held);
        auto b = std::make_unique<SavingStation>(anotherMachine("B"), index());
        Pipe opened, go;
        pid_t a = spawnKilledInItsSecondSave(opened, go);
        ASSERT_EQ(opened.getLine().value_or("gone"), "saved");
        reader.reset();
        ASSERT_NO_FATAL_FAILURE(thirdStationSavesWithACheckpoint());
        go.putLine("go");
        int status = waitForChild(a);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        if (bSavesNext) {
            EXPECT_TRUE(b->save(3, "PREIS", "33"));
            EXPECT_EQ(b->close(), 0);
        } else {
            b->kill();
        }
        ASSERT_NO_FATAL_FAILURE(thirdStationSavesWithACheckpoint());
        EXPECT_EQ(fieldOf(10, "LIEFNAME"), "ZZZ10");
        EXPECT_EQ(fieldOf(9, "PREIS"), "999");
        EXPECT_EQ(fieldOf(3, "PREIS"), bSavesNext ? "33" : "0");
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace host::db::test
