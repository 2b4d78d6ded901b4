// A station that writes a dead station's units again over another program's values, and is killed
// before it could tell anybody: the next station tells it, once, with the number of records the
// killed one wrote over; and what the killed one finished writing again on this machine stays as it
// left it, for another program's later edit of those values too.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/value.h"
#include "platform/db/database.h"
#include "platform/db/db_file.h"
#include "platform/db/dbf_format.h"
#include "platform/db/file_access.h"
#include "platform/db/ntx_format.h"
#include "platform/db/unit_log.h"
#include "platform/sys/program_run.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/group_users.h"
#include "tests/platform/db/machines.h"
#include "tests/platform/db/perl_dump.h"
#include "tests/platform/db/perl_pack.h"
#include "tests/platform/db/process_test_support.h"
#include "tests/platform/db/saving_station.h"
#include "tests/platform/db/tool_edits.h"

namespace host::db::test {
namespace {

// Kills this process at its k-th operation on a file that is no read (a write, a flush, a cut).
void dieAtOperation(int k) {
    setFaultInjector([seen = 0, k](const char* operation, const std::string&) mutable {
        if (std::string(operation) != "read" && ++seen == k)
            ::raise(SIGKILL);
        return true;
    });
}

// Kills this process at its first flush after a write of the table: writing units again ends before
// it, the checkpoint that empties the log begins with it.
void dieAtTheFirstFlush() {
    setFaultInjector([tableWritten = false](const char* operation, const std::string& file) mutable {
        tableWritten = tableWritten || (std::string(operation) == "write" && file.ends_with(".dbf"));
        if (tableWritten && std::string(operation) == "sync")
            ::raise(SIGKILL);
        return true;
    });
}

// A station of this machine in a process of its own that opens SUPPLIER with the index and waits; its
// step, once let, answers its exit status.
class WaitingStation {
public:
    WaitingStation(const std::string& index, const std::function<bool()>& step) {
        pid_ = spawn([&] {
            opened_.closeRead();
            let_.closeWrite();
            if (!open("SUPPLIER") || !area().addIndex(index))
                return false;
            opened_.put('o');
            return let_.get() == 'l' && step();
        });
        opened_.closeWrite();
        let_.closeRead();
        EXPECT_EQ(opened_.get(), 'o');
    }
    ~WaitingStation() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            waitForChild(pid_);
        }
    }
    WaitingStation(const WaitingStation&) = delete;
    WaitingStation& operator=(const WaitingStation&) = delete;

    // Lets it take its step and answers how its process ended.
    int step() {
        let_.put('l');
        return waitForChild(std::exchange(pid_, 0));
    }

private:
    Pipe opened_, let_;
    pid_t pid_ = 0;
};

// Kills this process as its notice handler is called with records written over: the engine call that
// told them has ended, and nobody has heard them yet.
void dieAsTheHandlerHears() {
    setNoticeHandler([](const Error& e) {
        if (e.genCode == gen::kForeignChangeReplaced)
            ::raise(SIGKILL);
    });
}

// How the station C of the tests below dies at its k-th step: 0, as its handler is called with the
// records (after the call's last write and before anybody heard them), else at its k-th operation.
std::function<void()> dies(int k) {
    return [k] {
        if (k == 0)
            dieAsTheHandlerHears();
        else
            dieAtOperation(k);
    };
}

std::string killPoint(int k) {
    return k == 0 ? "C killed as its handler is called" : "C killed at its operation " + std::to_string(k);
}

bool killed(int status) {
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Has this process's notice handler put a line on heard, as it hears each notice, with how many
// records it told of: a station killed right after its handler heard them has told them.
void tellHeardOn(Pipe& heard) {
    setNoticeHandler([&heard](const Error& e) {
        if (e.genCode == gen::kForeignChangeReplaced)
            heard.putLine(std::to_string(e.count));
    });
}

// How many records the lines on heard told of, once every writer is gone.
int recordsHeard(Pipe& heard) {
    heard.closeWrite();
    int records = 0;
    while (std::optional<std::string> line = heard.getLine())
        records += std::stoi(*line);
    return records;
}

// Whether Perl's XBase, an independent reader, finds record 7 named BERTA in the table and under that
// key in its index.
void expectPerlFindsBerta(const std::string& table, const std::string& index) {
    host::ProgramResult dump = host::runProgram({"perl", "-e", kPerlDump, table, index});
    ASSERT_EQ(dump.exitCode, 0) << dump.errors;
    EXPECT_NE(dump.output.find("R|7|0|BERTA|"), std::string::npos) << dump.output;
    EXPECT_NE(dump.output.find("I|BERTA     |7\n"), std::string::npos) << dump.output;
}

class KilledAfterWritingOverTest : public StationsTest {
protected:
    // Station A of another machine saves the prices of records 3 and 10 and is killed: its machine
    // may have lost them, and whoever comes next writes them again.
    void aSavesAndIsKilled() {
        SavingStation a(anotherMachine("A"), index());
        ASSERT_TRUE(a.save(3, "PREIS", "333"));
        ASSERT_TRUE(a.save(10, "PREIS", "1111"));
        a.kill();
    }
    // Station B renames record 7 to BERTA and is killed at its unit's first index write: the unit is
    // left unfinished, the record without its key.
    void killBInItsRenameOfRecord7() {
        WaitingStation b(index(), [] {
            WorkArea& w = area();
            if (!w.goTo(7) || !w.lockRecord(7) || !w.fieldPut("LIEFNAME", Value("BERTA")))
                return false;
            dieAtTheUnitsFirstIndexWrite();
            return w.commit();
        });
        ASSERT_TRUE(killed(b.step())) << "B was not killed in its unit";
    }
    // The station that opens the table next, in a process of its own, dying as `dies` sets it up: it
    // puts a line on told, once its open returned, with how many records the notices it heard told of.
    // With heard, its notice handler tells there what it hears as it hears it (tellHeardOn).
    // With readOnly, it opens the table and its index only to read them, as an output's lookup does.
    pid_t openingStation(Pipe& told, const std::function<void()>& dies, Pipe* heard = nullptr,
                         const Machine& machine = thisMachineNow(), bool readOnly = false) {
        return spawn([&told, &dies, heard, &machine, readOnly, this] {
            told.closeRead();
            runOn(machine);
            NoticeLog notices;
            if (heard) {
                heard->closeRead();
                tellHeardOn(*heard);
            }
            dies();
            if (!open("SUPPLIER", OpenOptions().setReadOnly(readOnly)) || !area().addIndex(index()))
                return false;
            told.putLine(std::to_string(notices.recordsWrittenOver()));
            return db::close();
        });
    }
    std::string price(uint32_t recno) { return recordBytes(table(), recno).substr(kPreisAt, 9); }
    void killTheFirstOpenerAtEachStep(bool besideAReader, const Machine& machineOfC = thisMachineNow());
    void killTheLastCloseAtEachStep(const Machine& machineOfC);
    void completeAtTheLastCloseBesideAToolsReadLock(const Machine& machineOfC);
    void completeAUnitAndBeKilledAtEachStep(bool besideAReader);
    void completeAUnitReadingAndBeKilledAtEachStep(const Machine& machineOfC);
    // After C completed B's rename and heard `heardByC` records (the log keeping them where `kept`),
    // the next station saves record 8: B's rename stands whole and filed, Perl finds it, the unit's
    // mark is cleared, and the record completed over the tool's change is told once.
    void nextSaveFindsBertaToldOnce(const NoticeLog& notices, int heardByC, bool kept);
    // Readers R1 and R2 completed B's rename side by side, told the counts given and ended with the
    // statuses given: the rename stands whole and filed, and between the readers and the stations
    // after them the record is told once.
    // With sideBySide (nothing orders the two), told by each of them at most: once or twice.
    void twoReadersToldOnce(const std::vector<std::string>& counts, int status1, int status2,
                            const NoticeLog& notices, bool sideBySide = false);
    // The test of that name, where with logsByteRead a user who may only read holds a read lock on
    // the log's completion byte too.
    void twoReadersBesideAToolsReadLock(bool logsByteRead);
};

// Whether the header of the table's log still keeps records to be told for a station whose handler
// has not heard them (its flag 16; the layout: docs/database-files.md, "Log").
bool keepsRecordsToBeTold(const std::string& table) {
    std::string log = readFile(UnitLog::pathFor(table));
    return log.size() >= 64 && (dbf::get32(&log[32]) & 16) != 0;
}

// C heard `byC` records, D `byD`, and the log kept them for others where C was killed: told exactly
// once, but for the one window where C was killed after its handler heard them and before it took the
// note out, where they are told once more (rather than lost where C was killed before its handler).
void expectToldOnce(int byC, int byD, bool keptAfterC, int records = 2) {
    if (byC == records && keptAfterC)
        EXPECT_EQ(byD, records) << "C was killed after its handler heard the records and before it took "
                                   "the note out: they are told again";
    else
        EXPECT_EQ(byC + byD, records) << "C told " << byC << ", D told " << byD;
}

void KilledAfterWritingOverTest::nextSaveFindsBertaToldOnce(const NoticeLog& notices, int heardByC,
                                                            bool kept) {
    WorkArea& w = area();
    ASSERT_TRUE(w.goTo(8) && w.lockRecord(8) && w.fieldPut("PLZ", Value("88888")) && w.commit());
    w.unlockAll();
    ASSERT_TRUE(close());
    ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
    EXPECT_EQ(area().checkOrders(), "");
    ASSERT_TRUE(close());
    expectToldOnce(heardByC, int(notices.recordsWrittenOver()), kept, 1);
    EXPECT_FALSE(keepsRecordsToBeTold(table())) << "the records to be told were left in the log";
    EXPECT_EQ(recordBytes(table(), 7).substr(1, 10), "BERTA     ");
    EXPECT_EQ(readFile(table())[dbf::kOffIncomplete], '\0');
    expectPerlFindsBerta(table(), index());
}

void KilledAfterWritingOverTest::twoReadersToldOnce(const std::vector<std::string>& counts, int status1,
                                                    int status2, const NoticeLog& notices, bool sideBySide) {
    ASSERT_EQ(counts.size(), 2u);
    for (const std::string& count : counts)
        ASSERT_FALSE(count.starts_with("failed")) << count;
    ASSERT_TRUE(WIFEXITED(status1) && WEXITSTATUS(status1) == 0) << "R1 failed";
    ASSERT_TRUE(WIFEXITED(status2) && WEXITSTATUS(status2) == 0) << "R2 failed";
    ASSERT_TRUE(close());
    ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
    EXPECT_EQ(area().checkOrders(), "");
    ASSERT_TRUE(close());
    const int told = std::stoi(counts[0]) + std::stoi(counts[1]) + int(notices.recordsWrittenOver());
    const std::string who = "the readers told " + counts[0] + " and " + counts[1] + ", the stations after them " +
                            std::to_string(notices.recordsWrittenOver());
    if (sideBySide) {
        EXPECT_TRUE(told == 1 || told == 2) << who;
        EXPECT_EQ(notices.recordsWrittenOver(), told == 1 && std::stoi(counts[0]) + std::stoi(counts[1]) == 0 ? 1u : 0u)
            << who;
    } else {
        EXPECT_EQ(told, 1) << who;
    }
    EXPECT_FALSE(keepsRecordsToBeTold(table()));
    EXPECT_EQ(recordBytes(table(), 7).substr(1, 10), "BERTA     ");
    EXPECT_EQ(readFile(table())[dbf::kOffIncomplete], '\0');
    expectPerlFindsBerta(table(), index());
}

// Another program sets both prices after A was killed. Station C writes A's units again as the first
// opener and is killed as its handler is called, then at its k-th operation, for every k until it opens
// and closes the table unharmed: before it emptied the log, after the log's new header and before its
// open returned, after its handler heard the records, in its close. Then station D opens. Whoever wrote over
// the program's prices, between C and D the two records are told exactly once (by C where its handler heard
// them, else by D, also where C had written both over already), but for the window expectToldOnce names.
void KilledAfterWritingOverTest::killTheFirstOpenerAtEachStep(bool besideAReader, const Machine& machineOfC) {
    for (int k = 0;; ++k) {
        SCOPED_TRACE(std::string(machineOfC.name.empty() ? "" : "C on another machine, ") +
                     (besideAReader ? "beside a reader of every session byte, " : "") + killPoint(k));
        ASSERT_NO_FATAL_FAILURE(makeTable());
        ASSERT_NO_FATAL_FAILURE(aSavesAndIsKilled());
        std::optional<LockHolder> reader;
        if (besideAReader) {
            reader.emplace(table(), O_RDONLY, F_RDLCK, dbf::kSessionLocks, dbf::kSessionLockSpan);
            ASSERT_TRUE(reader->held);
        }
        changeFieldAsAnotherTool(table(), 3, kPreisAt, "   444.00");
        changeFieldAsAnotherTool(table(), 10, kPreisAt, "  2222.00");
        Pipe told, heard;
        pid_t c = openingStation(told, dies(k), &heard, machineOfC);
        told.closeWrite();
        std::optional<std::string> byC = told.getLine();
        int status = waitForChild(c);
        const int heardByC = recordsHeard(heard);
        const bool kept = keepsRecordsToBeTold(table());

        NoticeLog notices;
        ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(close());
        expectToldOnce(heardByC, int(notices.recordsWrittenOver()), kept);
        EXPECT_FALSE(keepsRecordsToBeTold(table())) << "D left the records to be told in the log";
        EXPECT_EQ(price(3), "   333.00");
        EXPECT_EQ(price(10), "  1111.00");
        EXPECT_EQ(readFile(table())[dbf::kOffIncomplete], '\0');
        ASSERT_FALSE(HasFailure());
        if (!killed(status)) {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "C failed";
            ASSERT_TRUE(byC) << "C's open did not return";
            return;
        }
    }
}

TEST_F(KilledAfterWritingOverTest, TheRecordsAKilledStationWroteOverAreToldOnce) {
    killTheFirstOpenerAtEachStep(false);
}

// The same where, once A was killed, a user who may only read holds read locks over every session byte
// while C and D work: neither gets a session lock. So also where C runs on another machine, whose
// process D's kernel cannot judge.
TEST_F(KilledAfterWritingOverTest, TheRecordsAKilledStationWithoutASessionLockWroteOverAreToldOnce) {
    killTheFirstOpenerAtEachStep(true);
}

TEST_F(KilledAfterWritingOverTest,
       TheRecordsAKilledStationOfAnotherMachineWithoutASessionLockWroteOverAreToldOnce) {
    killTheFirstOpenerAtEachStep(true, anotherMachine("C"));
}

// The same where C writes A's units again in the checkpoint of its own save (a checkpoint at every
// unit) beside this station, which has the table open and saves and closes after C was killed, as C's
// handler is called, then at C's every operation until C's save ends unharmed: a kill between the
// checkpoint's flush and its new header leaves the log to the next unit, which empties it and tells
// what C wrote over; one after the new header, to this station's close.
TEST_F(KilledAfterWritingOverTest, TheRecordsAKilledCheckpointWroteOverAreToldOnce) {
    for (int k = 0;; ++k) {
        SCOPED_TRACE(killPoint(k));
        ASSERT_NO_FATAL_FAILURE(makeTable());
        NoticeLog notices;
        ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
        ASSERT_NO_FATAL_FAILURE(aSavesAndIsKilled());
        changeFieldAsAnotherTool(table(), 3, kPreisAt, "   444.00");
        changeFieldAsAnotherTool(table(), 10, kPreisAt, "  2222.00");
        Pipe told, heard;
        WaitingStation c(index(), [&told, &heard, k] {
            told.closeRead();
            heard.closeRead();
            tellHeardOn(heard);
            setLogCheckpointSize(1);
            dies(k)();
            WorkArea& w = area();
            bool saved = w.goTo(7) && w.lockRecord(7) && w.fieldPut("PLZ", Value("77777")) && w.commit();
            told.putLine(saved ? "saved" : "failed");
            return saved;
        });
        int status = c.step();
        told.closeWrite();
        std::optional<std::string> byC = told.getLine();
        const int heardByC = recordsHeard(heard);
        const bool kept = keepsRecordsToBeTold(table());
        WorkArea& w = area();
        ASSERT_TRUE(w.goTo(8) && w.lockRecord(8) && w.fieldPut("PLZ", Value("88888")) && w.commit());
        w.unlockAll();
        ASSERT_TRUE(close());
        expectToldOnce(heardByC, int(notices.recordsWrittenOver()), kept);
        EXPECT_EQ(price(3), "   333.00");
        EXPECT_EQ(price(10), "  1111.00");
        ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(close());
        EXPECT_FALSE(keepsRecordsToBeTold(table())) << "the records to be told were left in the log";
        ASSERT_FALSE(HasFailure());
        if (!killed(status)) {
            ASSERT_EQ(byC, std::optional<std::string>("saved")) << "C's save failed";
            return;
        }
    }
}

// Station B of this machine is killed in a unit that renames record 7, after the table's write and
// before the index's: the table keeps the unit's mark. Another program then renames record 7 too.
// Station C, open all along, saves a postcode: its unit first completes B's, over the program's name,
// with no checkpoint due. Killed at its every operation until its save ends unharmed, C (where its
// handler heard it) or the next station D tells that record, once, but for expectToldOnce's window.
// So also where a user who may only read holds read locks over every session byte all along: no
// station gets a session lock.
TEST_F(KilledAfterWritingOverTest, TheRecordAUnitCompletedBeforeAnotherWroteOverIsToldOnce) {
    for (bool besideAReader : {false, true}) {
        SCOPED_TRACE(besideAReader ? "beside a reader of every session byte" : "with session locks");
        ASSERT_NO_FATAL_FAILURE(completeAUnitAndBeKilledAtEachStep(besideAReader));
    }
}

void KilledAfterWritingOverTest::completeAUnitAndBeKilledAtEachStep(bool besideAReader) {
    for (int k = 0;; ++k) {
        SCOPED_TRACE(killPoint(k));
        ASSERT_NO_FATAL_FAILURE(makeTable());
        std::optional<LockHolder> reader;
        if (besideAReader) {
            reader.emplace(table(), O_RDONLY, F_RDLCK, dbf::kSessionLocks, dbf::kSessionLockSpan);
            ASSERT_TRUE(reader->held);
        }
        Pipe told, heard;
        WaitingStation c(index(), [&told, &heard, k] {
            told.closeRead();
            heard.closeRead();
            tellHeardOn(heard);
            dies(k)();
            WorkArea& w = area();
            bool saved = w.goTo(8) && w.lockRecord(8) && w.fieldPut("PLZ", Value("88888")) && w.commit();
            told.putLine(saved ? "saved" : "failed");
            return saved;
        });
        ASSERT_NO_FATAL_FAILURE(killBInItsRenameOfRecord7());
        ASSERT_NE(readFile(table())[dbf::kOffIncomplete], '\0') << "B's unit left no mark";
        changeFieldAsAnotherTool(table(), 7, 1, "PROGRAMM  ");
        int status = c.step();
        told.closeWrite();
        std::optional<std::string> byC = told.getLine();
        const int heardByC = recordsHeard(heard);
        const bool kept = keepsRecordsToBeTold(table());

        NoticeLog notices;
        ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(close());
        expectToldOnce(heardByC, int(notices.recordsWrittenOver()), kept, 1);
        EXPECT_FALSE(keepsRecordsToBeTold(table())) << "D left the records to be told in the log";
        EXPECT_EQ(recordBytes(table(), 7).substr(1, 10), "BERTA     ");
        EXPECT_EQ(readFile(table())[dbf::kOffIncomplete], '\0');
        ASSERT_FALSE(HasFailure());
        if (!killed(status)) {
            ASSERT_EQ(byC, std::optional<std::string>("saved")) << "C's save failed";
            return;
        }
    }
}

// As above, B's rename of record 7 left without its key and another program's rename after it, while
// this station has the table open; station C then opens the table only to read it (an output's
// lookup), which completes B's unit over the program's name. Killed as its handler is called, then at
// its every operation until it opens and closes the table unharmed, C (where its handler heard it) or
// this station, saving and closing after it, and the next station D tell that record once between
// them, but for expectToldOnce's window. So also where C runs on another machine.
TEST_F(KilledAfterWritingOverTest, TheRecordAReaderCompletedAUnitOverIsToldOnce) {
    for (const Machine& machineOfC : {thisMachineNow(), anotherMachine("C")}) {
        SCOPED_TRACE(machineOfC.name.empty() ? "C on this machine" : "C on another machine");
        ASSERT_NO_FATAL_FAILURE(completeAUnitReadingAndBeKilledAtEachStep(machineOfC));
    }
}

void KilledAfterWritingOverTest::completeAUnitReadingAndBeKilledAtEachStep(const Machine& machineOfC) {
    for (int k = 0;; ++k) {
        SCOPED_TRACE(killPoint(k));
        ASSERT_NO_FATAL_FAILURE(makeTable());
        NoticeLog notices;
        ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
        ASSERT_NO_FATAL_FAILURE(killBInItsRenameOfRecord7());
        ASSERT_NE(readFile(table())[dbf::kOffIncomplete], '\0') << "B's unit left no mark";
        changeFieldAsAnotherTool(table(), 7, 1, "PROGRAMM  ");
        Pipe told, heard;
        pid_t c = openingStation(told, dies(k), &heard, machineOfC, /*readOnly=*/true);
        told.closeWrite();
        std::optional<std::string> byC = told.getLine();
        const int status = waitForChild(c);
        const int heardByC = recordsHeard(heard);
        const bool kept = keepsRecordsToBeTold(table());

        ASSERT_NO_FATAL_FAILURE(nextSaveFindsBertaToldOnce(notices, heardByC, kept));
        ASSERT_FALSE(HasFailure());
        if (!killed(status)) {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "C failed";
            ASSERT_TRUE(byC) << "C's open did not return";
            EXPECT_EQ(heardByC, 1) << "C completed nothing";
            return;
        }
    }
}

// As above, B's rename of record 7 left without its key and another program's rename after it, while
// this station has the table open. Reader R1 opens the table only to read it and stops at its first
// write of the table as it completes B's unit; meanwhile reader R2 opens it and reads record 7. Only
// one of them completes the unit, and the record written over is told once between them and the next
// stations.
TEST_F(KilledAfterWritingOverTest, TwoReadersCompleteAUnitOnceAndTellItOnce) {
    ASSERT_NO_FATAL_FAILURE(makeTable());
    NoticeLog notices;
    ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
    ASSERT_NO_FATAL_FAILURE(killBInItsRenameOfRecord7());
    changeFieldAsAnotherTool(table(), 7, 1, "PROGRAMM  ");
    Pipe writing, go, told;
    auto reader = [&told, this](const std::function<void()>& setUp) {
        return spawn([&told, &setUp, this] {
            told.closeRead();
            NoticeLog heard;
            ErrorLog errors;
            setErrorHandler(errors.handler());
            setUp();
            bool read = open("SUPPLIER", OpenOptions().setReadOnly(true)) && area().addIndex(index()) &&
                        area().goTo(7);
            told.putLine(read ? std::to_string(heard.recordsWrittenOver())
                              : "failed: " + (errors.errors.empty() ? std::string()
                                                                    : errors.errors.front().description +
                                                                          " " + std::to_string(errors.errors.front().genCode)));
            return read && db::close();
        });
    };
    const std::string t = table();
    pid_t r1 = reader([&writing, &go, &t] {
        writing.closeRead();
        go.closeWrite();
        setFaultInjector([&writing, &go, &t, stopped = false](const char* operation, const std::string& file) mutable {
            if (!stopped && std::string(operation) == "write" && file == t) {
                stopped = true;
                writing.put('w');
                go.get();
            }
            return true;
        });
    });
    writing.closeWrite();
    go.closeRead();
    ASSERT_EQ(writing.get(), 'w') << "R1 did not complete B's unit";
    // R2 says when it is about to wait for a lock another holds (R1's, at the most): R1 goes on then.
    pid_t r2 = reader([&told] {
        setFaultInjector([&told, said = false](const char* operation, const std::string&) mutable {
            if (!said && std::string(operation) == "wait") {
                said = true;
                told.putLine("waiting");
            }
            return true;
        });
    });
    std::vector<std::string> counts;
    std::optional<std::string> line = told.getLine();
    go.put('g');
    told.closeWrite();
    for (; line; line = told.getLine())
        if (*line != "waiting")
            counts.push_back(*line);
    const int status1 = waitForChild(r1), status2 = waitForChild(r2);
    twoReadersToldOnce(counts, status1, status2, notices);
}

// A station that opens the table only to read it, in a process of its own on machine, before station
// B's unit is killed (a reader's open that finds a unit left by a station that held no session lock
// is refused), and once let reads record 7, which has it complete B's unit: it puts a line on told
// with how many records its notices told of, or "failed" and the error. setUp runs before its move.
class ReaderOpenedBefore {
public:
    // With start, the process first runs it (as another user, say), and ends where it answers false.
    ReaderOpenedBefore(const std::string& index, Pipe& told, const Machine& machine,
                       const std::function<void()>& setUp, const std::function<bool()>& start = {}) {
        pid_ = spawn([&] {
            told.closeRead();
            opened_.closeRead();
            let_.closeWrite();
            if (start && !start())
                return false;
            runOn(machine);
            NoticeLog heard;
            ErrorLog errors;
            setErrorHandler(errors.handler());
            if (!open("SUPPLIER", OpenOptions().setReadOnly(true)) || !area().addIndex(index))
                return false;
            opened_.put('o');
            if (let_.get() != 'l')
                return false;
            setUp();
            bool read = area().goTo(7);
            told.putLine(read ? std::to_string(heard.recordsWrittenOver())
                              : "failed: " + (errors.errors.empty() ? std::string()
                                                                    : errors.errors.front().description + " " +
                                                                          std::to_string(errors.errors.front().genCode)));
            return read && db::close();
        });
        opened_.closeWrite();
        let_.closeRead();
        EXPECT_EQ(opened_.get(), 'o') << "the reader did not open the table";
    }
    ~ReaderOpenedBefore() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            waitForChild(pid_);
        }
    }
    ReaderOpenedBefore(const ReaderOpenedBefore&) = delete;
    ReaderOpenedBefore& operator=(const ReaderOpenedBefore&) = delete;

    void let() { let_.put('l'); }
    int status() { return waitForChild(std::exchange(pid_, 0)); }

private:
    Pipe opened_, let_;
    pid_t pid_ = 0;
};

// A user who may only read holds every session byte from before the stations open, so that no
// station's session lock keeps a tool from a read lock on the whole table file. Readers R1 and R2
// open the table to read it; station B is killed in its rename of record 7, left without its key,
// and another program renames record 7 too; then the tool, a process of its own, takes its read lock
// on the whole table, which keeps each reader from the header lock for writing. R1 reads record 7 and
// stops at its first write of the table as it completes B's unit; meanwhile R2 reads record 7. Only
// one of them completes the unit, and the record written over is told once between them and the
// stations after them.
TEST_F(KilledAfterWritingOverTest, TwoReadersBesideAToolsReadLockCompleteAUnitOnceAndTellItOnce) {
    twoReadersBesideAToolsReadLock(false);
}

// As above, where a user who may only read holds a read lock on the log's completion byte too, which
// keeps R1 from it: nothing a station that only reads can lock orders the two any more (a new file at
// the log's name would be the log too late for the other, who reads the one it opened). They may
// complete B's unit side by side and each tell the record: what is still not found. The rename stands
// whole and filed all the same, the mark cleared, nothing left to be told, and told at most twice.
TEST_F(KilledAfterWritingOverTest, TwoReadersBesideReadLocksOnTheTableAndTheLogsCompletionByteCompleteAUnitWhole) {
    twoReadersBesideAToolsReadLock(true);
}

void KilledAfterWritingOverTest::twoReadersBesideAToolsReadLock(bool logsByteRead) {
    ASSERT_NO_FATAL_FAILURE(makeTable());
    LockHolder sessionReader(table(), O_RDONLY, F_RDLCK, dbf::kSessionLocks, dbf::kSessionLockSpan);
    ASSERT_TRUE(sessionReader.held);
    NoticeLog notices;
    ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
    Pipe writing, go, told;
    const std::string t = table();
    ReaderOpenedBefore r1(index(), told, thisMachineNow(), [&writing, &go, &t] {
        writing.closeRead();
        go.closeWrite();
        setFaultInjector([&writing, &go, &t, stopped = false](const char* operation, const std::string& file) mutable {
            if (!stopped && std::string(operation) == "write" && file == t) {
                stopped = true;
                writing.put('w');
                go.get();
            }
            return true;
        });
    });
    ReaderOpenedBefore r2(index(), told, thisMachineNow(), [&told] {
        // Says when it is about to wait for a lock another holds (R1's, at the most): R1 goes on then.
        setFaultInjector([&told, said = false](const char* operation, const std::string&) mutable {
            if (!said && std::string(operation) == "wait") {
                said = true;
                told.putLine("waiting");
            }
            return true;
        });
    });
    writing.closeWrite();
    go.closeRead();
    ASSERT_NO_FATAL_FAILURE(killBInItsRenameOfRecord7());
    changeFieldAsAnotherTool(table(), 7, 1, "PROGRAMM  ");
    std::optional<std::string> line;
    int status1 = 0, status2 = 0;
    {
        LockHolder tool(table(), O_RDONLY, F_RDLCK, 0, 0);
        ASSERT_TRUE(tool.held);
        std::optional<LockHolder> logReader;
        if (logsByteRead) {
            logReader.emplace(UnitLog::pathFor(table()), O_RDONLY, F_RDLCK, UnitLog::kCompletionLock, 1);
            ASSERT_TRUE(logReader->held);
        }
        r1.let();
        ASSERT_EQ(writing.get(), 'w') << "R1 did not complete B's unit";
        r2.let();
        line = told.getLine();
        go.put('g');
        status1 = r1.status();
        status2 = r2.status();
    }
    // The rest once every process that could write on told is gone, the tool's too.
    told.closeWrite();
    std::vector<std::string> counts;
    for (; line; line = told.getLine())
        if (*line != "waiting")
            counts.push_back(*line);
    twoReadersToldOnce(counts, status1, status2, notices, logsByteRead);
}

// As above, one reader C, while the tool holds its read lock on the whole table and a user who may
// only read holds one on the whole log: no byte of either that C could find free to tell by whether
// it lives. C completes B's unit over the program's name, killed as its handler is called, then at
// its every operation until it reads and closes unharmed; on this machine and on another, whose
// process this machine's kernel cannot judge. C (where its handler heard it) or the stations after it
// tell the record once, but for expectToldOnce's window.
TEST_F(KilledAfterWritingOverTest, TheRecordAReaderCompletedBesideReadersOfTheTableAndItsLogIsToldOnce) {
    for (const Machine& machineOfC : {thisMachineNow(), anotherMachine("C")}) {
        SCOPED_TRACE(machineOfC.name.empty() ? "C on this machine" : "C on another machine");
        for (int k = 0;; ++k) {
            SCOPED_TRACE(killPoint(k));
            ASSERT_NO_FATAL_FAILURE(makeTable());
            std::optional<LockHolder> sessionReader;
            sessionReader.emplace(table(), O_RDONLY, F_RDLCK, dbf::kSessionLocks, dbf::kSessionLockSpan);
            ASSERT_TRUE(sessionReader->held);
            NoticeLog notices;
            ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
            Pipe told, heard;
            int status = 0;
            std::optional<std::string> byC;
            {
                ReaderOpenedBefore c(index(), told, machineOfC, [&heard, k] {
                    heard.closeRead();
                    tellHeardOn(heard);
                    dies(k)();
                });
                heard.closeWrite();
                ASSERT_NO_FATAL_FAILURE(killBInItsRenameOfRecord7());
                changeFieldAsAnotherTool(table(), 7, 1, "PROGRAMM  ");
                LockHolder tool(table(), O_RDONLY, F_RDLCK, 0, 0);
                LockHolder logReader(UnitLog::pathFor(table()), O_RDONLY, F_RDLCK, 0, 0);
                ASSERT_TRUE(tool.held && logReader.held);
                c.let();
                status = c.status();
            }
            // Once every process that could write on told is gone, the readers' of the files too.
            told.closeWrite();
            byC = told.getLine();
            sessionReader.reset();
            const int heardByC = recordsHeard(heard);
            const bool kept = keepsRecordsToBeTold(table());

            ASSERT_NO_FATAL_FAILURE(nextSaveFindsBertaToldOnce(notices, heardByC, kept));
            ASSERT_FALSE(HasFailure());
            if (!killed(status)) {
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "C failed: " << byC.value_or("");
                EXPECT_EQ(heardByC, 1) << "C completed nothing";
                break;
            }
        }
    }
}

// As above, B's rename of record 7 left without its key and another program's rename after it, while
// this station has the table open. Reader R opens the table only to read it and completes B's unit;
// while its box is up, another process holds the table's header lock for writing (a station stopped
// in its save) past R's wait as the box closes and as R closes the table, so that R cannot take its
// note out of the log then. Once that lock is gone, R opens the table again, as an output's next
// lookup does, and ends. The record is told once: by R, never again by this station's close or the
// next station's open.
TEST_F(KilledAfterWritingOverTest, TheRecordAReaderToldIsNotToldAgainWhereItsCloseFoundTheHeaderHeld) {
    const auto limit = setLockWaitLimit(std::chrono::milliseconds(200));
    ASSERT_NO_FATAL_FAILURE(makeTable());
    NoticeLog notices;
    ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
    ASSERT_NO_FATAL_FAILURE(killBInItsRenameOfRecord7());
    changeFieldAsAnotherTool(table(), 7, 1, "PROGRAMM  ");
    Pipe heard, boxClosed, told, again;
    pid_t r = spawn([&heard, &boxClosed, &told, &again, this] {
        heard.closeRead();
        boxClosed.closeWrite();
        told.closeRead();
        again.closeWrite();
        setNoticeHandler([&heard, &boxClosed](const Error& e) {
            if (e.genCode == gen::kForeignChangeReplaced) {
                heard.putLine(std::to_string(e.count));
                boxClosed.get();
            }
        });
        if (!open("SUPPLIER", OpenOptions().setReadOnly(true)) || !area().addIndex(index()) || !area().goTo(7))
            return false;
        told.putLine(db::close() ? "closed" : "failed");
        if (again.get() != 'a')
            return false;
        return open("SUPPLIER", OpenOptions().setReadOnly(true)) && area().goTo(8) && db::close();
    });
    heard.closeWrite();
    boxClosed.closeRead();
    told.closeWrite();
    again.closeRead();
    std::optional<std::string> byR = heard.getLine();
    ASSERT_EQ(byR, std::optional<std::string>("1")) << "R did not complete B's unit";
    {
        LockHolder stopped(table(), O_RDWR, F_WRLCK, dbf::kHeaderLock, 1);
        ASSERT_TRUE(stopped.held);
        boxClosed.put('c');
        EXPECT_EQ(told.getLine(), std::optional<std::string>("closed"));
    }
    again.put('a');
    const int status = waitForChild(r);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "R failed";
    setLockWaitLimit(limit);
    ASSERT_TRUE(close());
    ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
    EXPECT_EQ(area().checkOrders(), "");
    ASSERT_TRUE(close());
    EXPECT_EQ(notices.recordsWrittenOver(), 0u) << "the record R told was told again";
    EXPECT_FALSE(keepsRecordsToBeTold(table()));
    EXPECT_EQ(recordBytes(table(), 7).substr(1, 10), "BERTA     ");
    expectPerlFindsBerta(table(), index());
}

// As above, but station S, a process of its own, has the table open (this process none: R, forked
// from it, ends with every table of its own closed), and R's program ends right after R closed the
// table, as a program ends (every table closed, then the process's end), while the other process
// still holds the header lock for writing; it lets go only once R waits for it at that end. The
// record is told once: by R, never again by S's close or the next station's open.
TEST_F(KilledAfterWritingOverTest, TheRecordAReaderToldIsNotToldAgainWhereItsProgramEndsWhileTheHeaderIsHeld) {
    const auto limit = setLockWaitLimit(std::chrono::milliseconds(200));
    ASSERT_NO_FATAL_FAILURE(makeTable());
    Pipe toldByS;
    WaitingStation s(index(), [&toldByS] {
        toldByS.closeRead();
        NoticeLog heard;
        const bool closed = close();
        toldByS.putLine(std::to_string(heard.recordsWrittenOver()));
        return closed;
    });
    ASSERT_NO_FATAL_FAILURE(killBInItsRenameOfRecord7());
    changeFieldAsAnotherTool(table(), 7, 1, "PROGRAMM  ");
    Pipe heard, boxClosed, told;
    pid_t r = spawn([&heard, &boxClosed, &told, this] {
        heard.closeRead();
        boxClosed.closeWrite();
        told.closeRead();
        setNoticeHandler([&heard, &boxClosed](const Error& e) {
            if (e.genCode == gen::kForeignChangeReplaced) {
                heard.putLine(std::to_string(e.count));
                boxClosed.get();
            }
        });
        if (!open("SUPPLIER", OpenOptions().setReadOnly(true)) || !area().addIndex(index()) || !area().goTo(7))
            return false;
        told.putLine(db::close() ? "closed" : "failed");
        // The end may wait as long as the program's would: the other process lets go once it hears.
        setLockWaitLimit(std::chrono::minutes(10));
        setFaultInjector([&told, said = false](const char* operation, const std::string&) mutable {
            if (!said && std::string(operation) == "wait") {
                said = true;
                told.putLine("waiting");
            }
            return true;
        });
        closeAll();
        return true;
    });
    heard.closeWrite();
    boxClosed.closeRead();
    told.closeWrite();
    std::optional<std::string> byR = heard.getLine();
    ASSERT_EQ(byR, std::optional<std::string>("1")) << "R did not complete B's unit";
    {
        LockHolder stopped(table(), O_RDWR, F_WRLCK, dbf::kHeaderLock, 1);
        ASSERT_TRUE(stopped.held);
        boxClosed.put('c');
        EXPECT_EQ(told.getLine(), std::optional<std::string>("closed"));
        // Without a wait at its end, R's process ends here and nothing more comes.
        EXPECT_EQ(told.getLine(), std::optional<std::string>("waiting")) << "R's end did not wait for the lock";
    }
    const int status = waitForChild(r);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "R failed";
    setLockWaitLimit(limit);
    const int statusOfS = s.step();
    toldByS.closeWrite();
    ASSERT_TRUE(WIFEXITED(statusOfS) && WEXITSTATUS(statusOfS) == 0) << "S failed";
    NoticeLog notices;
    ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
    EXPECT_EQ(area().checkOrders(), "");
    ASSERT_TRUE(close());
    EXPECT_EQ(toldByS.getLine(), std::optional<std::string>("0")) << "S told the record R told again";
    EXPECT_EQ(notices.recordsWrittenOver(), 0u) << "the record R told was told again";
    EXPECT_FALSE(keepsRecordsToBeTold(table()));
    EXPECT_EQ(recordBytes(table(), 7).substr(1, 10), "BERTA     ");
    expectPerlFindsBerta(table(), index());
}

// Station C closes last after A of another machine was killed and another program set both prices:
// its close writes A's units again and tells the two records. As its box closes, another process
// holds the header lock for writing past C's wait (a station stopped in its save as it opened the
// table), so that C cannot take its note out then; C's program ends next, as a program ends, and the
// other process lets go only once C waits for it at that end. The records are told once: by C, never
// again by the next station.
TEST_F(KilledAfterWritingOverTest, TheRecordsTheLastCloseToldAreNotToldAgainWhereItsProgramEndsWhileTheHeaderIsHeld) {
    const auto limit = setLockWaitLimit(std::chrono::milliseconds(200));
    ASSERT_NO_FATAL_FAILURE(makeTable());
    Pipe heard, boxClosed, told;
    WaitingStation c(index(), [&heard, &boxClosed, &told] {
        heard.closeRead();
        boxClosed.closeWrite();
        told.closeRead();
        setNoticeHandler([&heard, &boxClosed](const Error& e) {
            if (e.genCode == gen::kForeignChangeReplaced) {
                heard.putLine(std::to_string(e.count));
                boxClosed.get();
            }
        });
        told.putLine(db::close() ? "closed" : "failed");
        // The end may wait as long as the program's would: the other process lets go once it hears.
        setLockWaitLimit(std::chrono::minutes(10));
        setFaultInjector([&told, said = false](const char* operation, const std::string&) mutable {
            if (!said && std::string(operation) == "wait") {
                said = true;
                told.putLine("waiting");
            }
            return true;
        });
        closeAll();
        return true;
    });
    ASSERT_NO_FATAL_FAILURE(aSavesAndIsKilled());
    changeFieldAsAnotherTool(table(), 3, kPreisAt, "   444.00");
    changeFieldAsAnotherTool(table(), 10, kPreisAt, "  2222.00");
    heard.closeWrite();
    boxClosed.closeRead();
    told.closeWrite();
    std::optional<LockHolder> stopped;
    int status = 0;
    {
        // Its step runs on a thread of its own here: C's close waits for nobody but its box.
        std::thread step([&c, &status] { status = c.step(); });
        std::optional<std::string> byC = heard.getLine();
        EXPECT_EQ(byC, std::optional<std::string>("2")) << "C did not write A's units again over both prices";
        stopped.emplace(table(), O_RDWR, F_WRLCK, dbf::kHeaderLock, 1);
        EXPECT_TRUE(stopped->held);
        boxClosed.put('c');
        EXPECT_EQ(told.getLine(), std::optional<std::string>("closed"));
        // Without a wait at its end, C's process ends here and nothing more comes.
        EXPECT_EQ(told.getLine(), std::optional<std::string>("waiting")) << "C's end did not wait for the lock";
        stopped.reset();
        step.join();
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "C failed";
    setLockWaitLimit(limit);
    NoticeLog notices;
    ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
    EXPECT_EQ(area().checkOrders(), "");
    ASSERT_TRUE(close());
    EXPECT_EQ(notices.recordsWrittenOver(), 0u) << "the records C told were told again";
    EXPECT_FALSE(keepsRecordsToBeTold(table()));
    EXPECT_EQ(price(3), "   333.00");
    EXPECT_EQ(price(10), "  1111.00");
}

// As above, B's rename of record 7 left without its key, while a user who may only read holds the
// index's lock byte past the wait as C's save would complete B's unit: C cannot write the key, and its
// save fails in the sharing error with nothing told (the log keeps the count it looked at before its
// first write). Killed at its every operation until its save ends, C or, once the reader is gone, the
// next station D tells the record written over once, but for expectToldOnce's window; nothing is
// lost where C's box never came.
TEST_F(KilledAfterWritingOverTest, TheRecordACompletionBesideAnIndexReaderWroteOverIsToldOnce) {
    const auto limit = setLockWaitLimit(std::chrono::milliseconds(200));
    for (int k = 0;; ++k) {
        SCOPED_TRACE(killPoint(k));
        ASSERT_NO_FATAL_FAILURE(makeTable());
        Pipe told, heard;
        WaitingStation c(index(), [&told, &heard, k] {
            told.closeRead();
            heard.closeRead();
            tellHeardOn(heard);
            // The sharing error is answered, not retried: the save fails.
            setErrorHandler([](const Error&) { return false; });
            dies(k)();
            WorkArea& w = area();
            bool saved = w.goTo(8) && w.lockRecord(8) && w.fieldPut("PLZ", Value("88888")) && w.commit();
            told.putLine(saved ? "saved" : "failed");
            return true;
        });
        ASSERT_NO_FATAL_FAILURE(killBInItsRenameOfRecord7());
        changeFieldAsAnotherTool(table(), 7, 1, "PROGRAMM  ");
        int status = 0;
        {
            LockHolder reader(index(), O_RDONLY, F_RDLCK, ntx::kLockOffset, 1);
            ASSERT_TRUE(reader.held);
            status = c.step();
        }
        told.closeWrite();
        std::optional<std::string> byC = told.getLine();
        const int heardByC = recordsHeard(heard);
        const bool kept = keepsRecordsToBeTold(table());

        NoticeLog notices;
        ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(close());
        expectToldOnce(heardByC, int(notices.recordsWrittenOver()), kept, 1);
        EXPECT_FALSE(keepsRecordsToBeTold(table())) << "D left the records to be told in the log";
        EXPECT_EQ(recordBytes(table(), 7).substr(1, 10), "BERTA     ");
        EXPECT_EQ(readFile(table())[dbf::kOffIncomplete], '\0');
        ASSERT_FALSE(HasFailure());
        if (!killed(status)) {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "C failed";
            EXPECT_EQ(byC, std::optional<std::string>("failed"))
                << "C's save wrote B's key beside the reader";
            EXPECT_EQ(heardByC, 0) << "C told the record beside the reader";
            // Its handler, never called, killed nobody: the kills at C's operations follow.
            if (k > 0)
                break;
        }
    }
    setLockWaitLimit(limit);
}

// Station B of this machine is killed in a unit that renames record 7 and sets its postcode; another
// program then renames record 7. C's save completes B's unit over the program's name and empties the
// log right after; as that checkpoint begins (its first flush), another program sets record 7's
// postcode again, and C goes on or is killed there. The program's later postcode stays (written again
// by nobody: C finished writing B's unit on this machine), B's name is in, and the one record written
// over is told once between C and the next station D.
TEST_F(KilledAfterWritingOverTest, AnotherProgramsWriteBeforeTheCheckpointAfterACompletedUnitStays) {
    for (bool killedThere : {false, true}) {
        SCOPED_TRACE(killedThere ? "C killed as its checkpoint begins" : "C goes on");
        ASSERT_NO_FATAL_FAILURE(makeTable());
        const std::string t = table();
        Pipe told, heard;
        WaitingStation c(index(), [&told, &heard, &t, killedThere] {
            told.closeRead();
            heard.closeRead();
            tellHeardOn(heard);
            setFaultInjector([tableWritten = false, done = false, &t, killedThere](
                                 const char* operation, const std::string& file) mutable {
                tableWritten = tableWritten || (std::string(operation) == "write" && file.ends_with(".dbf"));
                if (tableWritten && !done && std::string(operation) == "sync") {
                    done = true;
                    changeFieldAsAnotherTool(t, 7, kPlzAt, "55555");
                    if (killedThere)
                        ::raise(SIGKILL);
                }
                return true;
            });
            WorkArea& w = area();
            bool saved = w.goTo(8) && w.lockRecord(8) && w.fieldPut("PLZ", Value("88888")) && w.commit();
            told.putLine(saved ? "saved" : "failed");
            return saved;
        });
        WaitingStation b(index(), [] {
            WorkArea& w = area();
            if (!w.goTo(7) || !w.lockRecord(7) || !w.fieldPut("LIEFNAME", Value("BERTA")) ||
                !w.fieldPut("PLZ", Value("77777")))
                return false;
            dieAtTheUnitsFirstIndexWrite();
            return w.commit();
        });
        ASSERT_TRUE(killed(b.step())) << "B was not killed in its unit";
        changeFieldAsAnotherTool(table(), 7, 1, "PROGRAMM  ");
        int status = c.step();
        told.closeWrite();
        std::optional<std::string> byC = told.getLine();
        const int heardByC = recordsHeard(heard);
        if (killedThere) {
            ASSERT_TRUE(killed(status)) << "C was not killed";
        } else {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "C failed";
            EXPECT_EQ(byC, std::optional<std::string>("saved"));
        }
        EXPECT_EQ(recordBytes(table(), 7).substr(kPlzAt, 5), "55555") << "C did not reach its checkpoint";

        NoticeLog notices;
        ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(close());
        EXPECT_EQ(heardByC + int(notices.recordsWrittenOver()), 1)
            << "C told " << heardByC << ", D told " << notices.recordsWrittenOver();
        EXPECT_FALSE(keepsRecordsToBeTold(table())) << "D left the records to be told in the log";
        EXPECT_EQ(recordBytes(table(), 7).substr(1, 10), "BERTA     ");
        EXPECT_EQ(recordBytes(table(), 7).substr(kPlzAt, 5), "55555")
            << "the program's later postcode was written over";
        EXPECT_EQ(readFile(table())[dbf::kOffIncomplete], '\0');
        if (HasFailure())
            return;
    }
}

// A saves and is killed while C has the table open; another program then sets both prices, and C
// closes last, writing A's units again over them. Killed as its handler is called (after the close
// let go of the table), then at its every operation until its close ends unharmed, C (where its
// handler heard them) or the next station D tells the two records.
TEST_F(KilledAfterWritingOverTest, TheRecordsTheLastCloseWroteOverAreToldOnce) {
    killTheLastCloseAtEachStep(thisMachineNow());
}

// The same where C runs on another machine, whose process D's kernel cannot judge.
TEST_F(KilledAfterWritingOverTest, TheRecordsTheLastCloseOfAnotherMachineWroteOverAreToldOnce) {
    killTheLastCloseAtEachStep(anotherMachine("C"));
}

void KilledAfterWritingOverTest::killTheLastCloseAtEachStep(const Machine& machineOfC) {
    for (int k = 0;; ++k) {
        SCOPED_TRACE(std::string(machineOfC.name.empty() ? "" : "C on another machine, ") + killPoint(k));
        ASSERT_NO_FATAL_FAILURE(makeTable());
        Pipe told, heard;
        WaitingStation c(index(), [&told, &heard, &machineOfC, k] {
            told.closeRead();
            heard.closeRead();
            runOn(machineOfC);
            tellHeardOn(heard);
            dies(k)();
            bool closed = db::close();
            told.putLine(closed ? "closed" : "failed");
            return closed;
        });
        ASSERT_NO_FATAL_FAILURE(aSavesAndIsKilled());
        changeFieldAsAnotherTool(table(), 3, kPreisAt, "   444.00");
        changeFieldAsAnotherTool(table(), 10, kPreisAt, "  2222.00");
        int status = c.step();
        told.closeWrite();
        std::optional<std::string> byC = told.getLine();
        const int heardByC = recordsHeard(heard);
        const bool kept = keepsRecordsToBeTold(table());

        NoticeLog notices;
        ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(close());
        expectToldOnce(heardByC, int(notices.recordsWrittenOver()), kept);
        EXPECT_FALSE(keepsRecordsToBeTold(table())) << "D left the records to be told in the log";
        EXPECT_EQ(price(3), "   333.00");
        EXPECT_EQ(price(10), "  1111.00");
        ASSERT_FALSE(HasFailure());
        if (!killed(status)) {
            ASSERT_EQ(byC, std::optional<std::string>("closed")) << "C's close failed";
            return;
        }
    }
}

// A user who may only read holds read locks over every session byte from before the stations open
// (none gets a session lock). Station B is killed in a unit that renames record 7, after the table's
// write and before the index's; another program renames record 7 too; then, as station C closes last,
// a tool holds a read lock on the whole table file. C's close, under the header lock held for reading,
// completes B's unit over the program's name, and no byte of the table can name C as the teller of
// that record. Killed as its handler is called, then at its every operation until its close ends
// unharmed, C (where its handler heard it) or the next station D tells the record once, but for
// expectToldOnce's window; so also where C runs on another machine, whose process D's kernel cannot
// judge.
TEST_F(KilledAfterWritingOverTest, TheRecordTheLastCloseCompletedBesideAToolsReadLockIsToldOnce) {
    const auto limit = setLockWaitLimit(std::chrono::milliseconds(200));
    for (const Machine& machineOfC : {thisMachineNow(), anotherMachine("C")}) {
        SCOPED_TRACE(machineOfC.name.empty() ? "C on this machine" : "C on another machine");
        completeAtTheLastCloseBesideAToolsReadLock(machineOfC);
        if (HasFailure())
            break;
    }
    setLockWaitLimit(limit);
}

void KilledAfterWritingOverTest::completeAtTheLastCloseBesideAToolsReadLock(const Machine& machineOfC) {
    for (int k = 0;; ++k) {
        SCOPED_TRACE(killPoint(k));
        ASSERT_NO_FATAL_FAILURE(makeTable());
        LockHolder sessionReader(table(), O_RDONLY, F_RDLCK, dbf::kSessionLocks, dbf::kSessionLockSpan);
        ASSERT_TRUE(sessionReader.held);
        Pipe told, heard;
        WaitingStation c(index(), [&told, &heard, &machineOfC, k] {
            told.closeRead();
            heard.closeRead();
            runOn(machineOfC);
            tellHeardOn(heard);
            dies(k)();
            bool closed = db::close();
            told.putLine(closed ? "closed" : "failed");
            return closed;
        });
        ASSERT_NO_FATAL_FAILURE(killBInItsRenameOfRecord7());
        ASSERT_NE(readFile(table())[dbf::kOffIncomplete], '\0') << "B's unit left no mark";
        changeFieldAsAnotherTool(table(), 7, 1, "PROGRAMM  ");
        int status = 0;
        {
            LockHolder tool(table(), O_RDONLY, F_RDLCK, 0, 0);
            ASSERT_TRUE(tool.held);
            status = c.step();
        }
        told.closeWrite();
        std::optional<std::string> byC = told.getLine();
        const int heardByC = recordsHeard(heard);
        const bool kept = keepsRecordsToBeTold(table());

        NoticeLog notices;
        ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(close());
        expectToldOnce(heardByC, int(notices.recordsWrittenOver()), kept, 1);
        EXPECT_FALSE(keepsRecordsToBeTold(table())) << "D left the records to be told in the log";
        EXPECT_EQ(recordBytes(table(), 7).substr(1, 10), "BERTA     ");
        EXPECT_EQ(readFile(table())[dbf::kOffIncomplete], '\0');
        expectPerlFindsBerta(table(), index());
        ASSERT_FALSE(HasFailure());
        if (!killed(status)) {
            ASSERT_EQ(byC, std::optional<std::string>("closed")) << "C's close failed";
            EXPECT_EQ(heardByC, 1) << "C's close completed nothing";
            return;
        }
    }
}

// Station B is killed in a unit that renames record 7, left without its key; another program renames
// record 7 too. Station C completes B's unit over the program's name: as it opens the table only to
// read it (this station has the table open), or as it closes last beside a tool's read lock on the
// whole table file (a user who may only read holds every session byte from before the stations
// open: none gets a session lock, and no byte of the table names C). Its notice handler is still
// showing the record (a box up) while this station saves with a checkpoint at every unit. C then
// closes the box, or is killed with it up: told once, never beside C's box, also where C runs on
// another machine.
TEST_F(KilledAfterWritingOverTest, TheRecordAReaderOrACloseBesideAToolIsShowingIsLeftToIt) {
    struct Case {
        bool readerOpens;  // else the last close beside a tool's lock
        bool onAnotherMachine;
        bool killedInTheBox;
    };
    const auto limit = setLockWaitLimit(std::chrono::milliseconds(200));
    for (const Case& c0 : {Case{true, false, false}, Case{true, false, true}, Case{true, true, true},
                           Case{false, false, false}, Case{false, true, false}, Case{false, true, true}}) {
        SCOPED_TRACE(std::string(c0.readerOpens ? "C opens to read, " : "C closes beside a tool, ") +
                     (c0.onAnotherMachine ? "on another machine, " : "") +
                     (c0.killedInTheBox ? "killed with its box up" : "closes its box"));
        ASSERT_NO_FATAL_FAILURE(makeTable());
        std::optional<LockHolder> sessionReader;
        if (!c0.readerOpens) {
            sessionReader.emplace(table(), O_RDONLY, F_RDLCK, dbf::kSessionLocks, dbf::kSessionLockSpan);
            ASSERT_TRUE(sessionReader->held);
        } else {
            ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
        }
        Pipe opened, let, heard, boxClosed;
        pid_t c = spawn([&opened, &let, &heard, &boxClosed, &c0, this] {
            opened.closeRead();
            let.closeWrite();
            heard.closeRead();
            boxClosed.closeWrite();
            if (c0.onAnotherMachine)
                runOn(anotherMachine("C"));
            setNoticeHandler([&heard, &boxClosed](const Error& e) {
                if (e.genCode == gen::kForeignChangeReplaced) {
                    heard.putLine(std::to_string(e.count));
                    boxClosed.get();
                }
            });
            if (!c0.readerOpens && (!open("SUPPLIER") || !area().addIndex(index())))
                return false;
            opened.put('o');
            if (let.get() != 'l')
                return false;
            if (c0.readerOpens &&
                (!open("SUPPLIER", OpenOptions().setReadOnly(true)) || !area().addIndex(index())))
                return false;
            return db::close();
        });
        opened.closeWrite();
        let.closeRead();
        heard.closeWrite();
        boxClosed.closeRead();
        ASSERT_EQ(opened.get(), 'o');
        ASSERT_NO_FATAL_FAILURE(killBInItsRenameOfRecord7());
        changeFieldAsAnotherTool(table(), 7, 1, "PROGRAMM  ");
        {
            std::optional<LockHolder> tool;
            if (!c0.readerOpens) {
                tool.emplace(table(), O_RDONLY, F_RDLCK, 0, 0);
                ASSERT_TRUE(tool->held);
            }
            let.put('l');
            ASSERT_EQ(heard.getLine(), std::optional<std::string>("1")) << "C's handler did not hear the record";
        }
        EXPECT_TRUE(keepsRecordsToBeTold(table())) << "C kept nothing for the next station";

        NoticeLog notices;
        if (!c0.readerOpens) {
            ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
        }
        const uint64_t sizeBefore = setLogCheckpointSize(1);
        WorkArea& w = area();
        ASSERT_TRUE(w.goTo(8) && w.lockRecord(8) && w.fieldPut("PLZ", Value("88888")) && w.commit());
        ASSERT_TRUE(w.goTo(9) && w.lockRecord(9) && w.fieldPut("PLZ", Value("99999")) && w.commit());
        w.unlockAll();
        setLogCheckpointSize(sizeBefore);
        EXPECT_EQ(notices.recordsWrittenOver(), 0u) << "told beside C, whose box is up";
        EXPECT_TRUE(keepsRecordsToBeTold(table())) << "the checkpoints dropped C's record";
        if (c0.killedInTheBox) {
            ::kill(c, SIGKILL);
            ASSERT_TRUE(killed(waitForChild(c)));
        } else {
            boxClosed.put('c');
            int status = waitForChild(c);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "C failed";
            EXPECT_FALSE(keepsRecordsToBeTold(table())) << "C left its record in the log once its box was closed";
        }
        ASSERT_TRUE(close());
        ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(close());
        EXPECT_EQ(notices.recordsWrittenOver(), c0.killedInTheBox ? 1u : 0u);
        EXPECT_FALSE(keepsRecordsToBeTold(table())) << "the records to be told were left in the log";
        EXPECT_EQ(recordBytes(table(), 7).substr(1, 10), "BERTA     ");
        if (HasFailure())
            break;
    }
    setLockWaitLimit(limit);
}

// Station C writes A's units again as the first opener, and its notice handler is still showing the
// records it wrote over (a box up) while this station opens the table and saves, a checkpoint at
// every unit, which empties the log again. C then either closes the box and the table, or is killed
// with the box up. Told once where C lives on: neither this station's checkpoints nor its close tell
// them again; where C is killed, this station's close tells them once more (the one window where
// they are told twice: C's handler heard them, and the note was not out yet). So also beside a user
// who may only read and holds read locks over every session byte: neither station gets a session lock.
// So also where C runs on another machine, whose process this machine's kernel cannot judge.
TEST_F(KilledAfterWritingOverTest, RecordsAStationIsShowingAreLeftToIt) {
    struct Case {
        bool besideAReader;
        bool killedInTheBox;
        bool onAnotherMachine = false;
    };
    for (const Case& c0 : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true},
                           Case{true, false, true}, Case{true, true, true}}) {
        const bool killedInTheBox = c0.killedInTheBox;
        SCOPED_TRACE(std::string(c0.onAnotherMachine ? "C on another machine, " : "") +
                     (c0.besideAReader ? "beside a reader of every session byte, " : "") +
                     (killedInTheBox ? "C killed with its box up" : "C closes its box and the table"));
        ASSERT_NO_FATAL_FAILURE(makeTable());
        ASSERT_NO_FATAL_FAILURE(aSavesAndIsKilled());
        std::optional<LockHolder> reader;
        if (c0.besideAReader) {
            reader.emplace(table(), O_RDONLY, F_RDLCK, dbf::kSessionLocks, dbf::kSessionLockSpan);
            ASSERT_TRUE(reader->held);
        }
        changeFieldAsAnotherTool(table(), 3, kPreisAt, "   444.00");
        changeFieldAsAnotherTool(table(), 10, kPreisAt, "  2222.00");
        Pipe heard, boxClosed;
        pid_t c = spawn([&heard, &boxClosed, &c0, this] {
            heard.closeRead();
            boxClosed.closeWrite();
            if (c0.onAnotherMachine)
                runOn(anotherMachine("C"));
            setNoticeHandler([&heard, &boxClosed](const Error& e) {
                if (e.genCode == gen::kForeignChangeReplaced) {
                    heard.putLine(std::to_string(e.count));
                    boxClosed.get();
                }
            });
            return open("SUPPLIER") && area().addIndex(index()) && db::close();
        });
        heard.closeWrite();
        boxClosed.closeRead();
        ASSERT_EQ(heard.getLine(), std::optional<std::string>("2")) << "C's handler did not hear the records";

        NoticeLog notices;
        ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
        const uint64_t sizeBefore = setLogCheckpointSize(1);
        WorkArea& w = area();
        ASSERT_TRUE(w.goTo(8) && w.lockRecord(8) && w.fieldPut("PLZ", Value("88888")) && w.commit());
        ASSERT_TRUE(w.goTo(9) && w.lockRecord(9) && w.fieldPut("PLZ", Value("99999")) && w.commit());
        w.unlockAll();
        setLogCheckpointSize(sizeBefore);
        EXPECT_EQ(notices.recordsWrittenOver(), 0u) << "told beside C, whose box is up";
        EXPECT_TRUE(keepsRecordsToBeTold(table())) << "the checkpoints dropped C's records";
        int status = 0;
        if (killedInTheBox) {
            ::kill(c, SIGKILL);
            status = waitForChild(c);
            ASSERT_TRUE(killed(status));
        } else {
            boxClosed.put('c');
            status = waitForChild(c);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "C failed";
        }
        ASSERT_TRUE(close());
        ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(close());
        EXPECT_EQ(notices.recordsWrittenOver(), killedInTheBox ? 2u : 0u);
        EXPECT_FALSE(keepsRecordsToBeTold(table())) << "the records to be told were left in the log";
        EXPECT_EQ(price(3), "   333.00");
        EXPECT_EQ(price(10), "  1111.00");
        if (HasFailure())
            return;
    }
}

// Station C closes last, writing A's units again over another program's prices, and its notice handler
// is still showing the records (a box up) after the close let go of the table, while this station opens
// it and saves, a checkpoint at every unit. C then closes the box, or is killed with it up. Told once
// where C lives on: this station tells nothing beside C's box, and C takes the note out once the box
// is closed; killed with the box up, C's records are told by this station's close. So also where C runs
// on another machine, whose process this machine's kernel cannot judge.
TEST_F(KilledAfterWritingOverTest, RecordsTheLastCloseIsShowingAreLeftToIt) {
    for (const auto& [killedInTheBox, onAnotherMachine] :
         {std::pair{false, false}, std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
        SCOPED_TRACE(std::string(onAnotherMachine ? "C on another machine, " : "") +
                     (killedInTheBox ? "C killed with its box up" : "C closes its box"));
        ASSERT_NO_FATAL_FAILURE(makeTable());
        Pipe opened, let, heard, boxClosed;
        pid_t c = spawn([&opened, &let, &heard, &boxClosed, onAnotherMachine = onAnotherMachine, this] {
            opened.closeRead();
            let.closeWrite();
            heard.closeRead();
            boxClosed.closeWrite();
            if (onAnotherMachine)
                runOn(anotherMachine("C"));
            setNoticeHandler([&heard, &boxClosed](const Error& e) {
                if (e.genCode == gen::kForeignChangeReplaced) {
                    heard.putLine(std::to_string(e.count));
                    boxClosed.get();
                }
            });
            if (!open("SUPPLIER") || !area().addIndex(index()))
                return false;
            opened.put('o');
            return let.get() == 'l' && db::close();
        });
        opened.closeWrite();
        let.closeRead();
        heard.closeWrite();
        boxClosed.closeRead();
        ASSERT_EQ(opened.get(), 'o');
        ASSERT_NO_FATAL_FAILURE(aSavesAndIsKilled());
        changeFieldAsAnotherTool(table(), 3, kPreisAt, "   444.00");
        changeFieldAsAnotherTool(table(), 10, kPreisAt, "  2222.00");
        let.put('l');
        ASSERT_EQ(heard.getLine(), std::optional<std::string>("2")) << "C's handler did not hear the records";
        EXPECT_TRUE(keepsRecordsToBeTold(table())) << "C's close kept nothing for the next station";

        NoticeLog notices;
        ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
        const uint64_t sizeBefore = setLogCheckpointSize(1);
        WorkArea& w = area();
        ASSERT_TRUE(w.goTo(8) && w.lockRecord(8) && w.fieldPut("PLZ", Value("88888")) && w.commit());
        ASSERT_TRUE(w.goTo(9) && w.lockRecord(9) && w.fieldPut("PLZ", Value("99999")) && w.commit());
        w.unlockAll();
        setLogCheckpointSize(sizeBefore);
        EXPECT_EQ(notices.recordsWrittenOver(), 0u) << "told beside C, whose box is up";
        EXPECT_TRUE(keepsRecordsToBeTold(table())) << "the checkpoints dropped C's records";
        if (killedInTheBox) {
            ::kill(c, SIGKILL);
            ASSERT_TRUE(killed(waitForChild(c)));
        } else {
            boxClosed.put('c');
            int status = waitForChild(c);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "C failed";
            EXPECT_FALSE(keepsRecordsToBeTold(table()))
                << "C left its records in the log once its box was closed";
        }
        ASSERT_TRUE(close());
        ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(close());
        EXPECT_EQ(notices.recordsWrittenOver(), killedInTheBox ? 2u : 0u);
        EXPECT_FALSE(keepsRecordsToBeTold(table())) << "the records to be told were left in the log";
        EXPECT_EQ(price(3), "   333.00");
        EXPECT_EQ(price(10), "  1111.00");
        if (HasFailure())
            return;
    }
}

// Station C writes A's units again, as the first opener or at the last close, and is killed once it
// has (at the checkpoint's first flush); another program then sets record 10's price again. C's writes
// are in this machine's cache, not missing from the table: station D leaves the program's 3333 as it
// is, and tells the records C wrote over, if any, which C could not. So also where C completed a
// unit a station of this machine left unfinished (B's postcode of record 7) beside A's.
TEST_F(KilledAfterWritingOverTest, WhatAKilledStationWroteAgainOnThisMachineIsNotWrittenAgain) {
    struct Case {
        const char* what;
        bool atTheLastClose;  // else as the first opener
        bool programBeforeC;  // another program set record 10's price before C wrote it again
        bool leftUnfinished;  // station B of this machine was killed in a unit after A's
    };
    const Case cases[] = {
        {"C opens first, nothing written over", false, false, false},
        {"C opens first, written over", false, true, false},
        {"C's last close, nothing written over", true, false, false},
        {"C's last close, written over", true, true, false},
        {"C opens first after a unit left unfinished", false, true, true},
        {"C's last close after a unit left unfinished", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(makeTable());
        std::optional<WaitingStation> closingC;
        if (c.atTheLastClose)
            closingC.emplace(index(), [] {
                dieAtTheFirstFlush();
                return db::close();
            });
        // B opens before A saves, so that A's units are still in the log when B dies in its own.
        std::optional<WaitingStation> b;
        if (c.leftUnfinished)
            b.emplace(index(), [] {
                WorkArea& w = area();
                if (!w.goTo(7) || !w.lockRecord(7) || !w.fieldPut("PLZ", Value("77777")))
                    return false;
                dieAtTheFirstTableWriteAfterTheLogs();
                return w.commit();
            });
        ASSERT_NO_FATAL_FAILURE(aSavesAndIsKilled());
        if (b) {
            const std::string plzBefore = recordBytes(table(), 7).substr(kPlzAt, 5);
            ASSERT_TRUE(killed(b->step())) << "B was not killed in its unit";
            ASSERT_EQ(recordBytes(table(), 7).substr(kPlzAt, 5), plzBefore) << "B's record reached the table";
        }
        if (c.programBeforeC)
            changeFieldAsAnotherTool(table(), 10, kPreisAt, "  2222.00");
        int status = 0;
        if (closingC) {
            status = closingC->step();
        } else {
            Pipe told;
            pid_t openingC = openingStation(told, dieAtTheFirstFlush);
            told.closeWrite();
            EXPECT_FALSE(told.getLine()) << "C's open returned";
            status = waitForChild(openingC);
        }
        ASSERT_TRUE(killed(status)) << "C was not killed";
        ASSERT_EQ(price(10), "  1111.00") << "C did not write A's unit again";
        ASSERT_EQ(readFile(table())[dbf::kOffIncomplete], '\0') << "C did not finish writing again";
        changeFieldAsAnotherTool(table(), 10, kPreisAt, "  3333.00");

        NoticeLog notices;
        ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(close());
        EXPECT_EQ(price(10), "  3333.00") << "what C wrote again was written again over a later edit";
        EXPECT_EQ(price(3), "   333.00");
        if (c.leftUnfinished) {
            EXPECT_EQ(recordBytes(table(), 7).substr(kPlzAt, 5), "77777");
        }
        EXPECT_EQ(notices.recordsWrittenOver(), c.programBeforeC ? 1u : 0u);
        if (HasFailure())
            return;
    }
}

// Station B of another machine saves record 5's price and works on; A saves and is killed; station C
// saves a postcode with a checkpoint at every unit, which writes A's units again (B is alive: its
// writes are in the files), and is killed once it has. Then B's machine dies, losing its write (the
// price 9999 in its place). What C wrote again is in this machine's cache, but B's unit was not among
// it: the next station writes B's unit again, over the 9999, and tells it.
TEST_F(KilledAfterWritingOverTest, AUnitWhoseStationDiedAfterTheKilledStationWroteOthersAgainIsWrittenAgain) {
    ASSERT_NO_FATAL_FAILURE(makeTable());
    WaitingStation c(index(), [] {
        setLogCheckpointSize(1);
        dieAtTheFirstFlush();
        WorkArea& w = area();
        return w.goTo(7) && w.lockRecord(7) && w.fieldPut("PLZ", Value("77777")) && w.commit();
    });
    SavingStation b(anotherMachine("B"), index());
    ASSERT_TRUE(b.save(5, "PREIS", "555"));
    ASSERT_NO_FATAL_FAILURE(aSavesAndIsKilled());
    ASSERT_TRUE(killed(c.step())) << "C was not killed";
    ASSERT_EQ(price(10), "  1111.00") << "C did not write A's unit again";
    ASSERT_EQ(readFile(table())[dbf::kOffIncomplete], '\0') << "C did not finish writing again";
    b.kill();
    changeFieldAsAnotherTool(table(), 5, kPreisAt, "  9999.00");

    NoticeLog notices;
    ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
    EXPECT_EQ(area().checkOrders(), "");
    ASSERT_TRUE(close());
    EXPECT_EQ(price(5), "   555.00") << "B's unit, which its machine may have lost, was not written again";
    EXPECT_EQ(price(10), "  1111.00");
    EXPECT_EQ(notices.recordsWrittenOver(), 1u);
}

// Station C writes A's units again as the first opener, and its notice handler shows the records it
// wrote over (a box up), which the log's header keeps to be told; meanwhile another program packs the
// table (Perl's XBase: record 3 deleted, the rest moved up, the file a record shorter). C then closes
// its box, or is killed with it up. The records are told once all the same (by C, or by the next
// station where C was killed), the pack is found (the index no longer fits: refused, to be built
// again) and the note does not outlive the next station.
TEST_F(KilledAfterWritingOverTest, RecordsToBeToldAreToldOnceAcrossAPackByAnotherProgram) {
    for (bool killedInTheBox : {false, true}) {
        SCOPED_TRACE(killedInTheBox ? "C killed with its box up" : "C closes its box and the table");
        ASSERT_NO_FATAL_FAILURE(makeTable());
        ASSERT_NO_FATAL_FAILURE(aSavesAndIsKilled());
        changeFieldAsAnotherTool(table(), 3, kPreisAt, "   444.00");
        changeFieldAsAnotherTool(table(), 10, kPreisAt, "  2222.00");
        Pipe heard, boxClosed, indexAdded;
        pid_t c = spawn([&heard, &boxClosed, &indexAdded, this] {
            heard.closeRead();
            boxClosed.closeWrite();
            indexAdded.closeRead();
            setErrorHandler([](const Error&) { return false; });
            setNoticeHandler([&heard, &boxClosed](const Error& e) {
                if (e.genCode == gen::kForeignChangeReplaced) {
                    heard.putLine(std::to_string(e.count));
                    boxClosed.get();
                }
            });
            bool opened = open("SUPPLIER");
            indexAdded.putLine(opened && area().addIndex(index()) ? "added" : "refused");
            return opened && db::close();
        });
        heard.closeWrite();
        boxClosed.closeRead();
        indexAdded.closeWrite();
        ASSERT_EQ(heard.getLine(), std::optional<std::string>("2")) << "C's handler did not hear the records";
        ASSERT_TRUE(keepsRecordsToBeTold(table()));
        host::ProgramResult packed = host::runProgram({"perl", "-e", kPerlAppendDeleteAndPack, table(), "shorter"});
        ASSERT_EQ(packed.exitCode, 0) << packed.errors;
        if (killedInTheBox) {
            ::kill(c, SIGKILL);
            ASSERT_TRUE(killed(waitForChild(c)));
        } else {
            boxClosed.put('c');
            EXPECT_EQ(indexAdded.getLine().value_or("gone"), "refused") << "C took the packed table's index";
            int status = waitForChild(c);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        NoticeLog notices;
        ErrorLog errors;
        setErrorHandler(errors.handler());
        ASSERT_TRUE(open("SUPPLIER"));
        EXPECT_FALSE(area().addIndex(index())) << "the packed table's index was taken up";
        ASSERT_TRUE(close());
        setErrorHandler({});
        ASSERT_FALSE(errors.errors.empty());
        EXPECT_EQ(errors.errors.front().genCode, gen::kCorruption);
        EXPECT_EQ(errors.errors.front().osCode, ESTALE);
        EXPECT_EQ(notices.recordsWrittenOver(), killedInTheBox ? 2u : 0u);
        EXPECT_FALSE(keepsRecordsToBeTold(table())) << "the records to be told were left in the log";
        ASSERT_TRUE(open("SUPPLIER"));
        ASSERT_TRUE(area().createIndex(index(), "BYNAME", "LIEFNAME"));
        EXPECT_EQ(area().checkOrders(), "");
        EXPECT_EQ(area().lastRec(), 9u);
        ASSERT_TRUE(close());
        if (HasFailure())
            return;
    }
}

// A department's data folder (owned by whoever keeps it, of the buyers' group, setgid), the buyers'
// stations in processes of their own users, no user database naming them.
class ReaderInTheBuyersFolderTest : public KilledAfterWritingOverTest {
protected:
    void SetUp() override {
        KilledAfterWritingOverTest::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "switching users needs root";
        // The scratch folder is the owner's alone; the users reach the data folder through it.
        ::chmod(scratch_.path().c_str(), 0711);
    }
    // Makes the data folder `name` with mode and the buyers' group, the default path from now on.
    void makeDataFolder(const std::string& name, mode_t mode) {
        dir_ = scratch_.path() + "/" + name;
        ASSERT_EQ(::mkdir(dir_.c_str(), 0700), 0);
        ASSERT_EQ(::chown(dir_.c_str(), 0, kBuyers), 0);
        ASSERT_EQ(::chmod(dir_.c_str(), mode), 0);
        settings::setDefaultPath(dir_);
    }
    // makeTable, as user with umask mask, in a process of its own.
    bool tableMadeAs(const User& user, mode_t mask) {
        return exitStatus(spawn([&] {
                   if (!becomeUser(user))
                       return false;
                   ::umask(mask);
                   if (!createTable("SUPPLIER", supplierFields()) || !open("SUPPLIER", OpenOptions().setShared(false)))
                       return false;
                   for (int i = 1; i <= 10; ++i)
                       if (!area().appendBlank() || !area().fieldPut("LIEFNAME", "INIT" + std::to_string(i)))
                           return false;
                   return area().createIndex(index(), "BYNAME", "LIEFNAME") && close();
               })) == 0;
    }
    // Until B's rename is left unfinished, as in the tests above, with a user who may only read
    // holding every session byte from before the stations open: reader C (user `user`, umask mask,
    // on machine) opens the table first, to read it; then the tool's read lock on the whole table and
    // a user's on the whole log. C, let, reads record 7, completing B's unit, and is killed as its
    // handler is called with the record. Answers the log's facts before C was let.
    struct stat killCAsItsHandlerHears(const User& user, mode_t mask, const Machine& machineOfC, Pipe& told) {
        struct stat before {};
        LockHolder sessionReader(table(), O_RDONLY, F_RDLCK, dbf::kSessionLocks, dbf::kSessionLockSpan);
        EXPECT_TRUE(sessionReader.held);
        EXPECT_TRUE(open("SUPPLIER") && area().addIndex(index()));
        ReaderOpenedBefore c(index(), told, machineOfC, [] { dieAsTheHandlerHears(); },
                             [&user, mask] {
                                 ::umask(mask);
                                 return becomeUser(user);
                             });
        killBInItsRenameOfRecord7();
        changeFieldAsAnotherTool(table(), 7, 1, "PROGRAMM  ");
        LockHolder tool(table(), O_RDONLY, F_RDLCK, 0, 0);
        LockHolder logReader(UnitLog::pathFor(table()), O_RDONLY, F_RDLCK, 0, 0);
        EXPECT_TRUE(tool.held && logReader.held);
        EXPECT_EQ(::stat(UnitLog::pathFor(table()).c_str(), &before), 0);
        c.let();
        EXPECT_TRUE(killed(c.status())) << "C was not killed as its handler was called";
        return before;
    }
};

// The access list of the file at path as its extended attribute holds it; empty where it has none.
std::string accessListOf(const std::string& path) {
    std::string list(4096, '\0');
    ssize_t n = ::getxattr(path.c_str(), "system.posix_acl_access", list.data(), list.size());
    return n < 0 ? std::string() : list.substr(0, size_t(n));
}

// Anna makes the table and Bernd's reader C completes B's unit, both with the umask given, in a
// folder the buyers may write: C's header that keeps the record to be told goes into a new log put
// at the log's name (the tests above), and that file has exactly the old log's bits, group and list,
// never more, whatever C's umask. C is killed as its handler is called, on this machine or another;
// the next station tells the record once, by the lock C took in that file.
TEST_F(ReaderInTheBuyersFolderTest, TheNewLogOfAReaderBesideReadersOfTheTableAndItsLogHasTheOldLogsAccess) {
    for (mode_t mask : {mode_t(002), mode_t(077)})
        for (const Machine& machineOfC : {thisMachineNow(), anotherMachine("C")}) {
            SCOPED_TRACE("umask 0" + std::to_string(mask >> 3 & 7) + std::to_string(mask & 7) +
                         (machineOfC.name.empty() ? ", C on this machine" : ", C on another machine"));
            ASSERT_NO_FATAL_FAILURE(makeDataFolder("daten" + std::to_string(mask) + machineOfC.name, 02770));
            ASSERT_TRUE(tableMadeAs(kAnna, mask));
            const std::string log = UnitLog::pathFor(table());
            NoticeLog notices;
            Pipe told;
            const struct stat before = killCAsItsHandlerHears(kBernd, mask, machineOfC, told);
            ASSERT_FALSE(HasFailure());
            told.closeWrite();
            struct stat after {};
            ASSERT_EQ(::stat(log.c_str(), &after), 0);
            EXPECT_NE(after.st_ino, before.st_ino) << "no new log was put at the name";
            EXPECT_EQ(after.st_uid, kBernd.uid);
            EXPECT_EQ(modeText(after.st_mode), modeText(before.st_mode));
            EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
            EXPECT_EQ(after.st_gid, before.st_gid);
            EXPECT_EQ(accessListOf(log), accessListOf(table()));
            EXPECT_TRUE(keepsRecordsToBeTold(table()));
            ASSERT_NO_FATAL_FAILURE(nextSaveFindsBertaToldOnce(notices, 0, true));
        }
}

// Where a folder of the buyers' group lets them write the files but make none (mode 2750, the table
// and its files made writable for the group by whoever keeps it), C cannot put a new log at the name:
// its note names its process, which only this machine's kernel can judge. Killed as its handler is
// called, a C of this machine is told by the next station once; one of another machine is told by
// nobody, its note carried on in the log, never told twice: what is still not found.
TEST_F(ReaderInTheBuyersFolderTest, TheRecordAReaderOfAnotherMachineToldInAFolderItMayNotWriteIsKeptUntold) {
    for (const Machine& machineOfC : {thisMachineNow(), anotherMachine("C")}) {
        SCOPED_TRACE(machineOfC.name.empty() ? "C on this machine" : "C on another machine");
        ASSERT_NO_FATAL_FAILURE(makeDataFolder("daten" + machineOfC.name, 02770));
        ASSERT_NO_FATAL_FAILURE(makeTable());
        for (const std::string& f : {table(), index()})
            ASSERT_EQ(::chmod(f.c_str(), 0660), 0);
        ASSERT_EQ(::chmod(dir_.c_str(), 02750), 0);
        const std::string log = UnitLog::pathFor(table());
        NoticeLog notices;
        Pipe told;
        const struct stat before = killCAsItsHandlerHears(kBernd, 022, machineOfC, told);
        ASSERT_FALSE(HasFailure());
        told.closeWrite();
        struct stat after {};
        ASSERT_EQ(::stat(log.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "a new log was put in a folder C may not write";
        const std::string header = readFile(log);
        ASSERT_GE(header.size(), 48u);
        EXPECT_EQ(dbf::get32(&header[44]), 0x40000000u) << "the note does not name C's process";

        WorkArea& w = area();
        ASSERT_TRUE(w.goTo(8) && w.lockRecord(8) && w.fieldPut("PLZ", Value("88888")) && w.commit());
        w.unlockAll();
        ASSERT_TRUE(close());
        ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
        EXPECT_EQ(area().checkOrders(), "");
        ASSERT_TRUE(close());
        if (machineOfC.name.empty()) {
            EXPECT_EQ(notices.recordsWrittenOver(), 1u);
            EXPECT_FALSE(keepsRecordsToBeTold(table()));
        } else {
            EXPECT_EQ(notices.recordsWrittenOver(), 0u);
            EXPECT_TRUE(keepsRecordsToBeTold(table())) << "the record C told was lost";
        }
        EXPECT_EQ(recordBytes(table(), 7).substr(1, 10), "BERTA     ");
        EXPECT_EQ(readFile(table())[dbf::kOffIncomplete], '\0');
        expectPerlFindsBerta(table(), index());
    }
}

}  // namespace
}  // namespace host::db::test
