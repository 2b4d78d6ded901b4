// The save of all pages by a process that is killed (SIGKILL) at each file operation of the save in
// turn: a new customer on the first page and a changed note on the third. Afterwards each table
// holds its page's record either as it was or whole, never a blank or half-written one, as this
// engine and python3-dbf read the files, and no lock of the dead process is left.

#include <signal.h>

#include <set>

#include "platform/db/db_file.h"
#include "tests/library/data/killed_saver.h"
#include "tests/library/tabs/tab_record_fixture.h"

namespace {

using host::Value;

class WriteAllPagesCrashTest : public TabRecordTest {
protected:
    int runSaver(int killAt) {
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            std::filesystem::remove(entry.path());
        return killed_saver::run("WriteAllPagesCrashTest.Saver", dir_, killAt);
    }

    // The table as this engine reads it after the dead process, one record a line: opening it also
    // finishes or drops what the process left in its journal. Every record can be locked again.
    std::string engineView(const std::string& table) {
        host::db::select(1);
        EXPECT_TRUE(host::db::open(table, host::db::OpenOptions().setNewArea(false)));
        host::db::WorkArea& area = host::db::area();
        std::string out;
        for (area.goTop(); !area.eof(); area.skip()) {
            std::string line;
            for (int i = 1; i <= area.fieldCount(); ++i)
                line += (i > 1 ? "|" : "") + trimmed(area.fieldGet(i).text());
            out += line + "\n";
            EXPECT_TRUE(area.lockRecord(area.recno())) << "record " << area.recno() << " of " << table;
        }
        host::db::closeAll();
        return out;
    }
};

// The saving process: the record dialog, a new customer typed on page 1 and a note on page 3, saved
// with the process dying at the chosen file operation.
TEST_F(WriteAllPagesCrashTest, Saver) {
    int killAt = killed_saver::enter(dir_);
    if (killAt < 0)
        GTEST_SKIP() << "run by the crash test";
    openForm();
    tabs->AppendData(Value(10));
    host::test::settle();
    typeOn(0, "Gamma");
    typeOn(2, "drei");
    ASSERT_TRUE(killed_saver::save(killAt, [&] { return tabs->WriteData(); }));
}

TEST_F(WriteAllPagesCrashTest, AKilledSaveLeavesEachPagesRecordAsItWasOrWhole) {
    const std::set<std::string> customers = {"Alpha|Ahrensburg\nBeta|Bremen\n",
                                             "Alpha|Ahrensburg\nBeta|Bremen\nGamma|\n"};
    const std::set<std::string> notes = {"eins\nzwei\n", "drei\nzwei\n"};

    ASSERT_EQ(runSaver(0), 0);
    int operations = killed_saver::operations(dir_);
    ASSERT_GT(operations, 0);
    EXPECT_EQ(engineView("KUNDE"), *customers.rbegin());
    EXPECT_EQ(engineView("NOTIZ"), "drei\nzwei\n");

    std::set<std::string> outcomes;
    for (int killAt = 1; killAt <= operations; ++killAt) {
        SCOPED_TRACE("killed at file operation " + std::to_string(killAt) + " of " +
                     std::to_string(operations));
        int status = runSaver(killAt);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        std::string customer = engineView("KUNDE"), note = engineView("NOTIZ");
        EXPECT_TRUE(customers.count(customer)) << customer;
        EXPECT_TRUE(notes.count(note)) << note;
        EXPECT_EQ(onDisk("KUNDE"), customer) << "an independent reader sees the same";
        EXPECT_EQ(onDisk("NOTIZ"), note);
        outcomes.insert(customer + note);
    }
    // The kill points reach before, between and after the moments the two records become durable.
    EXPECT_GE(outcomes.size(), 3u);
}

}  // namespace
