// Another program that writes back the table's header as it read it at its own open (as tools that
// rewrite the whole header when they close a table do), after a station's save and together with an
// edit of its own: the header then names a unit before the station's. A station that closed the table,
// or that was killed after its save returned, finished its unit, and the other program's edit of its
// value stays; a unit a killed station left unfinished is completed all the same.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/db/database.h"
#include "platform/db/dbf_format.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/process_test_support.h"
#include "tests/platform/db/saving_station.h"
#include "tests/platform/db/tool_edits.h"

namespace host::db::test {
namespace {

class HeaderWrittenBackTest : public StationsTest {
protected:
    // The other program writes back the table's header it read.
    void writeBack(const std::string& header) {
        int fd = ::open(table().c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::pwrite(fd, header.data(), header.size(), 0), ssize_t(header.size()));
        ::close(fd);
    }
    std::string header() { return readFile(table()).substr(0, dbf::kHeaderSize); }
};

// How the log is met after station A was killed: station K, open all along, closes the table last (its
// checkpoint meets A's units); K is killed too and this process opens the table next (the first
// opener); or K saves record 5's price first (its unit's record goes where the header names the next
// one) and then closes.
enum class Keeper { Closes, Killed, SavesAndCloses };

const char* keeperEnd(Keeper end) {
    return end == Keeper::Closes   ? "K closes last"
           : end == Keeper::Killed ? "K killed, the table opened next"
                                   : "K saves again, then closes";
}

// Station K saves record 2's price; the other program reads the table's header; station A saves
// record 10's price 1111. The other program then sets that price to 2222 and writes back the header
// it read. A closes the table and K closes it last, or K is killed and the table opened next; or K
// closes and A closes it last. The 2222 stays, nobody is told that anything was written over, the
// index fits, no log is left.
TEST_F(HeaderWrittenBackTest, AUnitOfAStationAliveOrThatClosedIsNotTakenForUnfinished) {
    enum class End { KeeperCloses, KeeperKilled, ACloses };
    for (End end : {End::KeeperCloses, End::KeeperKilled, End::ACloses}) {
        SCOPED_TRACE(end == End::KeeperCloses   ? "A closes, K closes last"
                     : end == End::KeeperKilled ? "A closes, K killed, the table opened next"
                                                : "K closes, A closes last");
        ASSERT_NO_FATAL_FAILURE(makeTable());
        auto keeper = std::make_unique<SavingStation>(thisMachineNow(), index());
        auto a = std::make_unique<SavingStation>(thisMachineNow(), index());
        ASSERT_TRUE(keeper->save(2, "PREIS", "22"));
        const std::string readAtItsOpen = readFile(table()).substr(0, dbf::kHeaderSize);
        ASSERT_TRUE(a->save(10, "PREIS", "1111"));
        if (end != End::ACloses) {
            EXPECT_EQ(a->close(), 0);
        }
        changeFieldAsAnotherTool(table(), 10, kPreisAt, "  2222.00");
        int fd = ::open(table().c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::pwrite(fd, readAtItsOpen.data(), readAtItsOpen.size(), 0), ssize_t(readAtItsOpen.size()));
        ::close(fd);
        NoticeLog notices;
        if (end == End::KeeperCloses) {
            EXPECT_EQ(keeper->close(), 0);
        } else if (end == End::KeeperKilled) {
            keeper->kill();
            ASSERT_TRUE(open("SUPPLIER"));
            ASSERT_TRUE(close());
        } else {
            EXPECT_EQ(keeper->close(), 0);
            EXPECT_EQ(a->close(), 0);
        }
        EXPECT_EQ(notices.recordsWrittenOver(), 0u);
        EXPECT_FALSE(logLeftAt(path("SUPPLIER.dbf-log")));
        EXPECT_EQ(recordBytes(table(), 10).substr(kPreisAt, 9), "  2222.00");
        EXPECT_EQ(recordBytes(table(), 2).substr(kPreisAt, 9), "    22.00");
        EXPECT_EQ(fieldOf(10, "PREIS"), "2222");
        if (HasFailure())
            return;
    }
}


// The same edit of the other program, but A is killed after its save returned, before it closed: its
// session lock is gone and its entry stands in the log's registry. A, of this machine in this run,
// finished the unit: the 2222 stays (also as python3-dbf reads it), nobody is told, the index fits.
TEST_F(HeaderWrittenBackTest, AUnitOfAStationKilledAfterItsSaveIsNotWrittenAgain) {
    for (Keeper end : {Keeper::Closes, Keeper::Killed, Keeper::SavesAndCloses}) {
        SCOPED_TRACE(keeperEnd(end));
        ASSERT_NO_FATAL_FAILURE(makeTable());
        auto keeper = std::make_unique<SavingStation>(thisMachineNow(), index());
        auto a = std::make_unique<SavingStation>(thisMachineNow(), index());
        ASSERT_TRUE(keeper->save(2, "PREIS", "22"));
        const std::string readAtItsOpen = header();
        ASSERT_TRUE(a->save(10, "PREIS", "1111"));
        a->kill();
        setFieldAsTool(Tool::Python, table(), 10, "PREIS", "2222");
        ASSERT_NO_FATAL_FAILURE(writeBack(readAtItsOpen));
        NoticeLog notices;
        if (end == Keeper::Closes) {
            EXPECT_EQ(keeper->close(), 0);
        } else if (end == Keeper::Killed) {
            keeper->kill();
            ASSERT_TRUE(open("SUPPLIER"));
            ASSERT_TRUE(close());
        } else {
            EXPECT_TRUE(keeper->save(5, "PREIS", "555"));
            EXPECT_EQ(keeper->close(), 0);
            EXPECT_EQ(fieldOf(5, "PREIS"), "555");
        }
        EXPECT_EQ(notices.recordsWrittenOver(), 0u);
        EXPECT_FALSE(logLeftAt(path("SUPPLIER.dbf-log")));
        EXPECT_EQ(fieldAsPythonReadsIt(table(), 10, "PREIS"), "2222.0");
        EXPECT_EQ(fieldOf(10, "PREIS"), "2222");
        EXPECT_EQ(fieldOf(2, "PREIS"), "22");
        if (HasFailure())
            return;
    }
}

// A saves record 9's price 999 (or, first, does not), the other program reads the table's header, and
// A renames record 10 and is killed at that unit's first write to the index: the table holds the new
// name, the index the old key, and the table's header the unit's mark. The program sets record 9's
// price to 2222 and writes back the header it read, which takes the mark out and names the unit before
// A's. Whoever meets the log next completes A's unfinished unit: the index fits its table, the name is
// A's, as Perl's XBase reads it too; the program's 2222 stays, and nobody is told.
TEST_F(HeaderWrittenBackTest, AUnitAKilledStationLeftUnfinishedIsCompleted) {
    for (bool savedBefore : {false, true})
        for (Keeper end : {Keeper::Closes, Keeper::Killed, Keeper::SavesAndCloses}) {
            SCOPED_TRACE(keeperEnd(end));
            SCOPED_TRACE(savedBefore ? "A saved record 9 before" : "A's only unit");
            ASSERT_NO_FATAL_FAILURE(makeTable());
            auto keeper = std::make_unique<SavingStation>(thisMachineNow(), index());
            auto a = std::make_unique<SavingStation>(thisMachineNow(), index());
            ASSERT_TRUE(keeper->save(2, "PREIS", "22"));
            if (savedBefore) {
                ASSERT_TRUE(a->save(9, "PREIS", "999"));
            }
            const std::string readAtItsOpen = header();
            ASSERT_EQ(a->order("die 0"), "set");
            ASSERT_EQ(a->order("save 10 LIEFNAME ZZZ10"), "killed");
            a->kill();
            ASSERT_NE(readFile(table())[dbf::kOffIncomplete], '\0') << "A's unit left no mark";
            setFieldAsTool(Tool::Bytes, table(), 9, "PREIS", "2222");
            ASSERT_NO_FATAL_FAILURE(writeBack(readAtItsOpen));
            ASSERT_EQ(readFile(table())[dbf::kOffIncomplete], '\0');
            NoticeLog notices;
            if (end == Keeper::Closes) {
                EXPECT_EQ(keeper->close(), 0);
            } else if (end == Keeper::Killed) {
                keeper->kill();
                ASSERT_TRUE(open("SUPPLIER"));
                ASSERT_TRUE(close());
            } else {
                EXPECT_TRUE(keeper->save(5, "PREIS", "555"));
                EXPECT_EQ(keeper->close(), 0);
                EXPECT_EQ(fieldOf(5, "PREIS"), "555");
            }
            EXPECT_EQ(notices.recordsWrittenOver(), 0u);
            EXPECT_FALSE(logLeftAt(path("SUPPLIER.dbf-log")));
            EXPECT_EQ(fieldOf(10, "LIEFNAME"), "ZZZ10");
            EXPECT_EQ(fieldAsPerlReadsIt(table(), 10, "LIEFNAME"), "ZZZ10");
            EXPECT_EQ(fieldOf(9, "PREIS"), "2222");
            EXPECT_EQ(fieldOf(2, "PREIS"), "22");
            if (HasFailure())
                return;
        }
}


// A saves record 10's price 1111 and is killed at its k-th operation on a file, for every k until its
// save returns (then it is killed after it); the other program had read the table's header before the
// save, sets the price to 2222 and writes the header back; K closes last, or is killed and the table
// opened next. A unit A noted finished (killed at its header's write or after) is not written again:
// 2222 stays, nobody is told. One A did not note is completed where it was logged (1111 over the
// program's 2222, told once) or is not there (2222); either way the table is whole, as Perl's XBase
// reads it too, the index fits and no log is left.
TEST_F(HeaderWrittenBackTest, AStationKilledAtEveryWriteOfItsSaveLeavesAFinishedUnitAsItIs) {
    for (Keeper end : {Keeper::Closes, Keeper::Killed}) {
        bool saved = false;
        for (int k = 1; !saved; ++k) {
            SCOPED_TRACE(keeperEnd(end));
            SCOPED_TRACE("A killed at its operation " + std::to_string(k));
            ASSERT_NO_FATAL_FAILURE(makeTable());
            auto keeper = std::make_unique<SavingStation>(thisMachineNow(), index());
            auto a = std::make_unique<SavingStation>(thisMachineNow(), index());
            ASSERT_TRUE(keeper->save(2, "PREIS", "22"));
            const std::string readAtItsOpen = header();
            ASSERT_EQ(a->order("die " + std::to_string(k)), "set");
            const std::string answer = a->order("save 10 PREIS 1111");
            ASSERT_TRUE(answer == "saved" || answer.starts_with("killed")) << answer;
            saved = answer == "saved";
            const bool noted = saved || answer == "killed noted";
            a->kill();
            setFieldAsTool(Tool::Perl, table(), 10, "PREIS", "2222");
            ASSERT_NO_FATAL_FAILURE(writeBack(readAtItsOpen));
            NoticeLog notices;
            int told = 0;
            if (end == Keeper::Closes) {
                told = keeper->close();
            } else {
                keeper->kill();
                ASSERT_TRUE(open("SUPPLIER"));
                ASSERT_TRUE(close());
                told = int(notices.recordsWrittenOver());
            }
            EXPECT_FALSE(logLeftAt(path("SUPPLIER.dbf-log")));
            const std::string price = fieldOf(10, "PREIS");
            if (noted) {
                EXPECT_EQ(price, "2222") << "a unit A finished was written again";
                EXPECT_EQ(told, 0);
            } else {
                EXPECT_TRUE(price == "2222" || price == "1111") << price;
                EXPECT_EQ(told, price == "1111" ? 1 : 0);
            }
            EXPECT_EQ(fieldAsPerlReadsIt(table(), 10, "PREIS"), price);
            EXPECT_EQ(fieldOf(2, "PREIS"), "22");
            if (HasFailure())
                return;
        }
    }
}

// When the other program, which read the table's header before A's first save, writes it back: after
// that save, before A begins its second; or once A was killed in its second save.
enum class WrittenBack { BeforeTheSecondSave, AfterTheKill };

// K saves record 2's price; the other program reads the table's header; A saves record 9's price 999
// and then renames record 10 and sets its price 1010 in one save, killed at its k-th operation on a
// file, for every k until that save returns. The program sets record 9's price to 2222 and record
// 10's postcode to P7777 and writes back the header it read, before A's second save (A then refuses
// that save: the header names a unit before the last one it saw, as an older copy would) or after its
// kill, when the second save lies two past the header's unit. Whoever meets the log next (K's close,
// the next first open, K's next save) completes A's second save where its station left it unfinished:
// record 10 holds both of its fields or neither (as Perl's XBase reads it too), the index fits, and
// the program's edits stay (A's first save was finished in this machine's run, and the second did not
// write the postcode); nobody is told, as nothing the program wrote is written over.
TEST_F(HeaderWrittenBackTest, ASaveKilledTwoPastAHeaderWrittenBackIsCompletedWhole) {
    for (WrittenBack when : {WrittenBack::BeforeTheSecondSave, WrittenBack::AfterTheKill})
        for (Keeper end : {Keeper::Closes, Keeper::Killed, Keeper::SavesAndCloses}) {
            bool done = false;
            for (int k = 1; !done; ++k) {
                SCOPED_TRACE(keeperEnd(end));
                SCOPED_TRACE(when == WrittenBack::BeforeTheSecondSave ? "written back before A's second save"
                                                                      : "written back after A's kill");
                SCOPED_TRACE("A killed at its operation " + std::to_string(k));
                ASSERT_NO_FATAL_FAILURE(makeTable());
                auto keeper = std::make_unique<SavingStation>(thisMachineNow(), index());
                auto a = std::make_unique<SavingStation>(thisMachineNow(), index());
                ASSERT_TRUE(keeper->save(2, "PREIS", "22"));
                const std::string readAtItsOpen = header();
                ASSERT_TRUE(a->save(9, "PREIS", "999"));
                auto programWritesBack = [&] {
                    setFieldAsTool(Tool::Bytes, table(), 9, "PREIS", "2222");
                    setFieldAsTool(Tool::Bytes, table(), 10, "PLZ", "P7777");
                    writeBack(readAtItsOpen);
                };
                if (when == WrittenBack::BeforeTheSecondSave) {
                    ASSERT_NO_FATAL_FAILURE(programWritesBack());
                }
                ASSERT_EQ(a->order("die " + std::to_string(k)), "set");
                const std::string answer = a->order("save 10 LIEFNAME ZZZ10 PREIS 1010");
                ASSERT_TRUE(answer == "saved" || answer == "failed" || answer.starts_with("killed")) << answer;
                // Written back before it, the header names a unit before the last one A saw: A takes
                // the table for an older copy put in its place and refuses the save, writing nothing.
                if (when == WrittenBack::BeforeTheSecondSave) {
                    EXPECT_EQ(answer, "failed");
                }
                done = !answer.starts_with("killed");
                a->kill();
                if (when == WrittenBack::AfterTheKill) {
                    ASSERT_NO_FATAL_FAILURE(programWritesBack());
                }
                NoticeLog notices;
                int told = 0;
                if (end == Keeper::Closes) {
                    told = keeper->close();
                } else if (end == Keeper::Killed) {
                    keeper->kill();
                    ASSERT_TRUE(open("SUPPLIER"));
                    ASSERT_TRUE(close());
                    told = int(notices.recordsWrittenOver());
                } else {
                    EXPECT_TRUE(keeper->save(5, "PREIS", "555"));
                    told = keeper->close() + int(notices.recordsWrittenOver());
                }
                EXPECT_EQ(told, 0);
                EXPECT_FALSE(logLeftAt(path("SUPPLIER.dbf-log")));
                // A save A finished, the header that ends it written (or all but that header), before
                // the program wrote its header back: the index holds a key of a table state that header
                // takes back, and is refused as after another program's write, then built again. Any
                // other way the index fits.
                const bool finished = answer == "saved" || answer == "killed noted";
                const std::string indexOpened = openWithIndexError("SUPPLIER", index());
                if (finished && when == WrittenBack::AfterTheKill) {
                    EXPECT_EQ(indexOpened.substr(0, indexOpened.find(' ')), std::to_string(gen::kCorruption));
                    ASSERT_TRUE(open("SUPPLIER") && area().createIndex(index(), "BYNAME", "LIEFNAME"));
                    ASSERT_TRUE(close());
                } else {
                    EXPECT_EQ(indexOpened, "") << "the index does not fit the table";
                }
                if (HasFailure())
                    return;
                const std::string name = fieldOf(10, "LIEFNAME");
                const std::string price = fieldOf(10, "PREIS");
                EXPECT_TRUE((name == "ZZZ10" && price == "1010") || (name == "INIT10" && price == "0"))
                    << "record 10 holds " << name << " " << price << ": a save half written";
                if (finished) {
                    EXPECT_EQ(name, "ZZZ10") << "a save A finished was lost";
                }
                EXPECT_EQ(fieldAsPerlReadsIt(table(), 10, "LIEFNAME"), name);
                EXPECT_EQ(fieldOf(10, "PLZ"), "P7777");
                EXPECT_EQ(fieldOf(9, "PREIS"), "2222");
                EXPECT_EQ(fieldOf(2, "PREIS"), "22");
                if (end == Keeper::SavesAndCloses) {
                    EXPECT_EQ(fieldOf(5, "PREIS"), "555");
                }
                if (HasFailure())
                    return;
            }
        }
}

// A copy of the table (with its index, or alone) taken after K's save is put back, renamed over the
// table or written over it in place, as a user restores one after the program ended badly: since the
// copy, A appended a supplier, then renamed record 10 and set its price in one save, killed at its
// k-th operation on a file, for every k until that save returns; K is killed too and the table opened
// next. Nothing of A's saves is written over the copy: it stays as it was put back, nobody is told, no
// log is left, and an index not put back with it (it holds keys the copy lacks) is refused and built
// again.
TEST_F(HeaderWrittenBackTest, ACopyPutBackOverASaveKilledTwoPastItsHeaderStaysAsPutBack) {
    enum class PutBack { RenamedOver, InPlace, TableAloneInPlace };
    namespace fs = std::filesystem;
    for (PutBack way : {PutBack::RenamedOver, PutBack::InPlace, PutBack::TableAloneInPlace}) {
        bool done = false;
        for (int k = 1; !done; ++k) {
            SCOPED_TRACE(way == PutBack::RenamedOver ? "table and index renamed over"
                         : way == PutBack::InPlace   ? "table and index written over in place"
                                                     : "the table alone written over in place");
            SCOPED_TRACE("A killed at its operation " + std::to_string(k));
            ASSERT_NO_FATAL_FAILURE(makeTable());
            auto keeper = std::make_unique<SavingStation>(thisMachineNow(), index());
            auto a = std::make_unique<SavingStation>(thisMachineNow(), index());
            ASSERT_TRUE(keeper->save(2, "PREIS", "22"));
            const std::string tableCopy = readFile(table());
            const std::string indexCopy = readFile(index());
            ASSERT_EQ(a->order("append LIEFNAME NEW11"), "saved");
            ASSERT_EQ(a->order("die " + std::to_string(k)), "set");
            const std::string answer = a->order("save 10 LIEFNAME ZZZ10 PREIS 1010");
            ASSERT_TRUE(answer == "saved" || answer.starts_with("killed")) << answer;
            done = answer == "saved";
            a->kill();
            keeper->kill();
            auto putBack = [&](const std::string& file, const std::string& copy) {
                if (way == PutBack::RenamedOver) {
                    writeFile(file + ".restored", copy);
                    fs::rename(file + ".restored", file);
                } else {
                    writeFile(file, copy);
                }
            };
            putBack(table(), tableCopy);
            if (way != PutBack::TableAloneInPlace) {
                putBack(index(), indexCopy);
            }
            NoticeLog notices;
            ASSERT_TRUE(open("SUPPLIER"));
            ASSERT_TRUE(close());
            EXPECT_EQ(notices.recordsWrittenOver(), 0u);
            EXPECT_FALSE(logLeftAt(path("SUPPLIER.dbf-log")));
            EXPECT_EQ(readFile(table()).substr(dbf::kHeaderSize), tableCopy.substr(dbf::kHeaderSize))
                << "the copy put back was written over";
            const std::string indexOpened = openWithIndexError("SUPPLIER", index());
            if (way == PutBack::TableAloneInPlace) {
                EXPECT_EQ(indexOpened.substr(0, indexOpened.find(' ')), std::to_string(gen::kCorruption));
                ASSERT_TRUE(open("SUPPLIER") && area().createIndex(index(), "BYNAME", "LIEFNAME"));
                ASSERT_TRUE(close());
            } else {
                EXPECT_EQ(indexOpened, "") << "the index put back with its table does not fit it";
            }
            if (HasFailure())
                return;
            EXPECT_EQ(fieldOf(10, "LIEFNAME"), "INIT10");
            EXPECT_EQ(fieldAsPerlReadsIt(table(), 10, "LIEFNAME"), "INIT10");
            EXPECT_EQ(fieldOf(2, "PREIS"), "22");
            ASSERT_TRUE(open("SUPPLIER"));
            EXPECT_EQ(area().lastRec(), 10u);
            ASSERT_TRUE(close());
            if (HasFailure())
                return;
        }
    }
}

// Station A renames record 10 and is killed in that save after the table's mark of its unit and
// before its record, while the keeper works with the table; another program then renames the record
// too and writes back the header it read before A's save, the mark gone. The next station finds the
// index unfit for the other program's name and builds it under the table's file lock, as a window
// does: the build completes A's unit before it reads the keys, so that the table holds A's name, told,
// and the new index files the record under it, not under the other program's.
TEST_F(HeaderWrittenBackTest, AnIndexBuiltBesideAStationCompletesAKilledSaveBeforeItReadsTheKeys) {
    ASSERT_NO_FATAL_FAILURE(makeTable());
    SavingStation keeper(thisMachineNow(), index());
    const std::string readBefore = header();
    pid_t a = spawn([this] {
        if (!open("SUPPLIER") || !area().addIndex(index()))
            return false;
        WorkArea& w = area();
        if (!w.goTo(10) || !w.lockRecord(10) || !w.fieldPut("LIEFNAME", Value("KILLED10")))
            return false;
        // The unit's first write of the table is its mark; the second, its record.
        setFaultInjector([tableWrites = 0](const char* operation, const std::string& file) mutable {
            if (std::string(operation) == "write" && file.ends_with(".dbf") && ++tableWrites == 2)
                ::raise(SIGKILL);
            return true;
        });
        w.commit();
        return false;
    });
    ASSERT_EQ(exitStatus(a), -1) << "A was not killed";
    ASSERT_EQ(recordBytes(table(), 10).substr(1, 10), "INIT10    ") << "A wrote its record";
    changeFieldAsAnotherTool(table(), 10, 1, "OTHER10   ");
    ASSERT_NO_FATAL_FAILURE(writeBack(readBefore));
    ASSERT_EQ(readFile(table())[dbf::kOffIncomplete], '\0');

    NoticeLog notices;
    ASSERT_TRUE(open("SUPPLIER"));
    setErrorHandler([](const Error&) { return false; });
    EXPECT_FALSE(area().addIndex(index())) << "the index taken without the other program's name";
    setErrorHandler({});
    ASSERT_TRUE(area().lockFile());
    ASSERT_TRUE(area().createIndex(index(), "BYNAME", "LIEFNAME"));
    area().unlockAll();
    EXPECT_EQ(notices.recordsWrittenOver(), 1u);
    EXPECT_EQ(area().checkOrders(), "");
    EXPECT_TRUE(area().seek(Value("KILLED10")));
    EXPECT_EQ(area().recno(), 10u);
    EXPECT_FALSE(area().seek(Value("OTHER10")));
    ASSERT_TRUE(close());
    EXPECT_EQ(keeper.close(), 0);
    EXPECT_EQ(fieldOf(10, "LIEFNAME"), "KILLED10");
}

}  // namespace
}  // namespace host::db::test
