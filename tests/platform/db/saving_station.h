#pragma once
// A station that saves fields of SUPPLIER in a process of its own, on the machine given: for the tests
// where another program edits the table beside the stations, and where stations die or close.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "platform/core/value.h"
#include "platform/db/database.h"
#include "platform/db/db_file.h"
#include "platform/db/unit_log.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/machines.h"
#include "tests/platform/db/process_test_support.h"
#include "tests/platform/db/tool_edits.h"

namespace host::db::test {

// A station in a process of its own, on the machine given: it opens SUPPLIER with the index and then
// follows the orders it is sent, a line each, answering each with a line:
//   "save R FIELD VALUE [FIELD VALUE ...]"
//                         commits the fields of record R in one save (a number for PREIS): "saved" or
//                         "failed";
//   "append FIELD VALUE"  appends a record with the field set, in one save: "saved" or "failed";
//   "close"               closes the table: "closed N", N the records the notices it heard told of;
//   "die K"               from now on it is killed at its K-th operation on a file that is no read (a
//                         write, a flush, a cut), or with K 0 at its next unit's first index write:
//                         "set". Killed, it answers the order it dies in with "killed noted" where a
//                         write of the log followed one of the table before (the note of its unit
//                         finished, written before the unit's header), else "killed".
// Its log reaches a checkpoint from checkpointSize bytes on (0: the engine's own size).
class SavingStation {
public:
    SavingStation(const Machine& machine, const std::string& index, uint64_t checkpointSize = 0) {
        pid_ = spawn([&, machine, index, checkpointSize] {
            orders_.closeWrite();
            answers_.closeRead();
            runOn(machine);
            if (checkpointSize != 0)
                setLogCheckpointSize(checkpointSize);
            NoticeLog notices;
            if (!open("SUPPLIER") || !area().addIndex(index))
                return false;
            answers_.putLine("open");
            while (std::optional<std::string> order = orders_.getLine()) {
                std::istringstream words(*order);
                std::string verb, field, value;
                uint32_t recno = 0;
                words >> verb;
                if (verb != "append")
                    words >> recno;
                words >> field >> value;
                if (verb == "die") {
                    dieAt(recno);
                    answers_.putLine("set");
                    continue;
                }
                if (*order == "close") {
                    bool closed = db::close();
                    answers_.putLine(closed ? "closed " + std::to_string(notices.recordsWrittenOver())
                                            : "failed");
                    return closed;
                }
                WorkArea& a = area();
                bool saved = false;
                // An error the engine raises (a table it takes for replaced) fails the save alone.
                try {
                    saved = verb == "append" ? a.appendBlank() : a.goTo(recno) && a.lockRecord(recno);
                    for (bool more = true; saved && more; more = bool(words >> field >> value))
                        saved = a.fieldPut(field, field == "PREIS" ? Value(Number{std::stod(value), 2})
                                                                   : Value(value));
                    saved = saved && a.commit();
                    a.unlockAll();
                } catch (const std::exception&) {
                    saved = false;
                }
                answers_.putLine(saved ? "saved" : "failed");
            }
            return false;
        });
        orders_.closeRead();
        answers_.closeWrite();
        EXPECT_EQ(answers_.getLine().value_or("gone"), "open");
    }
    ~SavingStation() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            waitForChild(pid_);
        }
    }
    SavingStation(const SavingStation&) = delete;
    SavingStation& operator=(const SavingStation&) = delete;

    // Sends the order and answers the station's answer ("gone" when it ended).
    std::string order(const std::string& line) {
        orders_.putLine(line);
        return answers_.getLine().value_or("gone");
    }
    bool save(uint32_t recno, const std::string& field, const std::string& value) {
        return order("save " + std::to_string(recno) + " " + field + " " + value) == "saved";
    }
    // Closes the table and ends; answers how many records the notices the station heard told of.
    int close() {
        std::string answer = order("close");
        int status = waitForChild(std::exchange(pid_, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << answer;
        return answer.starts_with("closed ") ? std::stoi(answer.substr(7)) : -1;
    }
    // Kills the station: it ends without closing the table, and its locks go with its process.
    void kill() {
        pid_t pid = std::exchange(pid_, 0);
        ::kill(pid, SIGKILL);
        waitForChild(pid);
    }

private:
    // In the station: the kill "die K" sets up (see above).
    void dieAt(uint32_t k) {
        setFaultInjector([this, k, seen = 0u, tableWritten = false, noted = false](
                             const char* operation, const std::string& file) mutable {
            const bool write = std::string(operation) == "write";
            const bool dies = k == 0 ? write && tableWritten && file.ends_with(".ntx")
                                     : std::string(operation) != "read" && ++seen == k;
            if (dies) {
                answers_.putLine(noted ? "killed noted" : "killed");
                ::raise(SIGKILL);
            }
            noted = noted || (write && tableWritten && file.ends_with("-log"));
            tableWritten = tableWritten || (write && file.ends_with(".dbf"));
            return true;
        });
    }

    Pipe orders_;
    Pipe answers_;
    pid_t pid_ = 0;
};

// Where the fields of SUPPLIER lie in a record: LIEFNAME 1-10, PLZ 11-15, PREIS 16-24, AKTIV 33.
inline constexpr size_t kPlzAt = 11;
inline constexpr size_t kPreisAt = 16;
inline constexpr size_t kAktivAt = 33;

// A field's value as the tests compare it: a number's whole part, a logical "T" or "F", a text without
// its trailing blanks.
inline std::string shownText(const Value& v) {
    if (v.isNumber())
        return std::to_string(int(v.number()));
    if (v.isLogical())
        return v.logical() ? "T" : "F";
    std::string text(v.text());
    return text.erase(text.find_last_not_of(' ') + 1);
}

// The other programs that edit SUPPLIER in place beside the stations.
enum class Tool { Python, Perl, Bytes };

// The tool sets the price (PREIS) or the postcode (PLZ) of the recno-th record to value, as shownText
// gives it ("2222", "P0005"); written as bytes, the price is laid out as dBASE stores it.
inline void setFieldAsTool(Tool tool, const std::string& table, uint32_t recno, const std::string& field,
                           const std::string& value) {
    ASSERT_TRUE(field == "PREIS" || field == "PLZ") << field;
    if (tool == Tool::Python) {
        setFieldAsPython(table, recno, field, value);
    } else if (tool == Tool::Perl) {
        setFieldAsPerl(table, recno, field, value);
    } else if (field == "PLZ") {
        changeFieldAsAnotherTool(table, recno, kPlzAt, value);
    } else {
        char bytes[16];
        std::snprintf(bytes, sizeof bytes, "%9.2f", std::stod(value));
        changeFieldAsAnotherTool(table, recno, kPreisAt, bytes);
    }
}

// SUPPLIER with the index BYNAME beside it, saved by stations and edited by other programs.
class StationsTest : public DbTest {
protected:
    void TearDown() override {
        runOn(thisMachineNow());
        DbTest::TearDown();
    }

    // SUPPLIER with ten records and an index on LIEFNAME beside it, closed: no log.
    void makeTable() {
        for (const char* f : {"SUPPLIER.dbf", "SUPPLIER.dbf-log", "SUPPLIER.dbf-stale", "BYNAME.ntx"})
            std::filesystem::remove(path(f));
        ASSERT_TRUE(createTable("SUPPLIER", supplierFields()));
        ASSERT_TRUE(open("SUPPLIER", OpenOptions().setShared(false)));
        for (int i = 1; i <= 10; ++i) {
            ASSERT_TRUE(area().appendBlank());
            ASSERT_TRUE(area().fieldPut("LIEFNAME", "INIT" + std::to_string(i)));
        }
        ASSERT_TRUE(area().createIndex(index(), "BYNAME", "LIEFNAME"));
        ASSERT_TRUE(close());
    }

    std::string table() const { return path("SUPPLIER.dbf"); }
    std::string index() const { return path("BYNAME.ntx"); }

    // A third station in this process saves record 5's price with a log that asks for a checkpoint
    // at once, and closes: its checkpoint meets the other stations' units.
    void thirdStationSavesWithACheckpoint() {
        uint64_t size = setLogCheckpointSize(1);
        ASSERT_TRUE(open("SUPPLIER") && area().addIndex(index()));
        WorkArea& a = area();
        EXPECT_TRUE(a.goTo(5) && a.lockRecord(5) && a.fieldPut("PREIS", Value(Number{555, 2})) && a.commit());
        a.unlockAll();
        setLogCheckpointSize(size);
        ASSERT_TRUE(close());
    }

    // A station of this machine in a process of its own: it saves record 9's price and says "saved"
    // on `saved`; sent "go" on `go`, it renames record 10 and is killed at that unit's first index
    // write, a finished unit followed by one it left unfinished.
    pid_t spawnKilledInItsSecondSave(Pipe& saved, Pipe& go) {
        pid_t pid = spawn([&] {
            saved.closeRead();
            go.closeWrite();
            runOn(thisMachineNow());
            if (!open("SUPPLIER") || !area().addIndex(index()))
                return false;
            WorkArea& w = area();
            if (!w.goTo(9) || !w.lockRecord(9) || !w.fieldPut("PREIS", Value(Number{999, 2})) || !w.commit())
                return false;
            w.unlockAll();
            saved.putLine("saved");
            if (go.getLine().value_or("") != "go")
                return false;
            if (!w.goTo(10) || !w.lockRecord(10) || !w.fieldPut("LIEFNAME", Value("ZZZ10")))
                return false;
            dieAtTheUnitsFirstIndexWrite();
            w.commit();
            return false;
        });
        saved.closeWrite();
        go.closeRead();
        return pid;
    }

    // Opens the table with its index, which must fit it, and answers the field of the record (shownText).
    std::string fieldOf(uint32_t recno, const std::string& field) {
        EXPECT_TRUE(open("SUPPLIER") && area().addIndex(index()));
        EXPECT_EQ(area().checkOrders(), "");
        EXPECT_TRUE(area().goTo(recno));
        std::string text = shownText(area().fieldGet(field));
        close();
        return text;
    }

    // The log's salt, which each checkpoint renews.
    std::string logSalt() const { return readFile(path("SUPPLIER.dbf-log")).substr(8, 8); }
};

}  // namespace host::db::test
