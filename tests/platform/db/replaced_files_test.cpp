// Files replaced under a station that has them open: an index built again by another station (the
// program rebuilds a damaged one at start while others work), a backup of the table restored over it.
// The station must not go on writing into what nobody else reads, nor after a count gone back.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/db/ntx_format.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/process_test_support.h"

namespace host::db::test {
namespace {

class ReplacedFilesTest : public DbTest {
protected:
    // LIEF: NAME (the key of LIEFNAME) and ORT, with the names given.
    void makeTable(std::initializer_list<const char*> names) {
        ASSERT_TRUE(createTable("LIEF", {{"NAME", 'C', 10, 0}, {"ORT", 'C', 10, 0}}));
        ASSERT_TRUE(open("LIEF"));
        ASSERT_TRUE(area().createIndex("LIEFNAME", "N", "NAME"));
        for (const char* name : names)
            ASSERT_TRUE(append(name));
        ASSERT_TRUE(close());
    }
    static bool append(const char* name) {
        bool ok = area().appendBlank() && area().fieldPut("NAME", Value(name)) && area().commit();
        area().unlockAll();
        return ok;
    }
    // What an engine call did: "done", or the code and OS code of its error.
    template <class F>
    static std::string outcome(F call) {
        try {
            return call() ? "done" : "failed";
        } catch (const Error& e) {
            return "error " + std::to_string(e.genCode) + " " + std::to_string(e.osCode);
        }
    }
};

const std::string kReplaced = "error 23 " + std::to_string(ESTALE);

TEST_F(ReplacedFilesTest, AStationRefusesAnIndexAnotherStationBuiltAgainAndTheNewOneHoldsEveryKey) {
    makeTable({"Anna", "Bernd", "Carla"});
    Pipe ready, go, said;
    pid_t station = spawn([&] {
        go.closeWrite();
        if (!open("LIEF") || !area().addIndex("LIEFNAME") || !append("Dora"))
            return false;
        ready.put('r');
        if (go.get() != 'g')
            return false;
        said.putLine("append " + outcome([] { return append("Emil"); }));
        said.putLine("seek " + outcome([] { return area().seek(Value("Fritz")) && area().found(); }));
        return true;
    });
    // A child that fails ends these pipes for the parent.
    ready.closeWrite();
    said.closeWrite();
    ASSERT_EQ(ready.get(), 'r');
    ASSERT_TRUE(open("LIEF"));
    ASSERT_TRUE(area().createIndex("LIEFNAME", "N", "NAME"));
    ASSERT_TRUE(append("Fritz"));
    go.put('g');
    EXPECT_EQ(said.getLine().value_or(""), "append " + kReplaced) << "a key went into the replaced index";
    EXPECT_EQ(said.getLine().value_or(""), "seek " + kReplaced) << "a seek in the replaced index";
    EXPECT_EQ(exitStatus(station), 0);
    EXPECT_EQ(area().checkOrders(), "");
    for (const char* name : {"Anna", "Bernd", "Carla", "Dora", "Fritz"}) {
        EXPECT_TRUE(area().seek(Value(name)) && area().found()) << name;
    }
}

TEST_F(ReplacedFilesTest, AnOlderCopyRestoredOverAnOpenTableRefusesTheStationsNextWrite) {
    struct Case {
        const char* restore;
        bool appendedSince;  // else the copy counts as many records, with older changes
        bool byRename;       // else written over the file
        const char* write;
        std::function<bool()> action;
    };
    auto changeRecord = [](const char* field, const char* value) {
        return [=] {
            bool ok = area().goTo(2) && area().lockRecord() && area().fieldPut(field, Value(value));
            area().unlockAll();
            return ok && area().commit();
        };
    };
    const Case cases[] = {
        {"written over, fewer records", true, false, "an append", [] { return append("Neu"); }},
        {"written over, fewer records", true, false, "a key changed", changeRecord("NAME", "Neu")},
        {"written over, fewer records", true, false, "a record written in place",
         changeRecord("ORT", "Bonn")},
        {"written over, older changes", false, false, "an append", [] { return append("Neu"); }},
        {"written over, older changes", false, false, "a key changed", changeRecord("NAME", "Neu")},
        {"renamed into place", true, true, "an append", [] { return append("Neu"); }},
        {"renamed into place", true, true, "a key changed", changeRecord("NAME", "Neu")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.restore) + ", then " + c.write);
        makeTable({"Anna", "Bernd", "Carla"});
        ASSERT_TRUE(open("LIEF"));
        ASSERT_TRUE(area().addIndex("LIEFNAME"));
        const std::string table = path("LIEF.dbf");
        const std::string backup = readFile(table);
        if (c.appendedSince) {
            ASSERT_TRUE(append("Dora"));
            ASSERT_TRUE(append("Emil"));
        } else {
            ASSERT_TRUE(changeRecord("NAME", "Berta")());
        }
        if (c.byRename) {
            writeFile(table + ".backup", backup);
            ASSERT_EQ(std::rename((table + ".backup").c_str(), table.c_str()), 0);
        } else {
            writeFile(table, backup);
        }
        EXPECT_EQ(outcome(c.action), kReplaced);
        // The close may try the refused write again, and is refused again.
        outcome([] { return close(); });
        EXPECT_EQ(readFile(table), backup) << "written into the restored copy";
    }
}

// Another program writes an index in place (the same file, not a new one put in its place) while a
// station has it open: it builds the index again into the file, or changes a key and moves the
// version alone, as tools that do not know the engine's change count do. The station is told at its
// next read and at its next write, instead of reading on in a file it took for another.
TEST_F(ReplacedFilesTest, AnIndexAnotherProgramWroteInPlaceIsToldAtTheNextReadAndWrite) {
    const std::string copy = path("copy");
    const std::string index = path("LIEFNAME.ntx");
    struct Case {
        const char* what;
        std::function<void(std::string& bytes)> rewrite;
    };
    const Case cases[] = {
        {"built again into the same file",
         [&](std::string& bytes) {
             std::filesystem::create_directories(copy);
             std::filesystem::copy_file(path("LIEF.dbf"), copy + "/LIEF.dbf",
                                        std::filesystem::copy_options::overwrite_existing);
             int station = selected();
             selectFree();
             ASSERT_TRUE(open(copy + "/LIEF.dbf"));
             ASSERT_TRUE(area().createIndex(copy + "/LIEFNAME.ntx", "N", "NAME"));
             ASSERT_TRUE(close());
             select(station);
             bytes = readFile(copy + "/LIEFNAME.ntx");
             std::fill_n(&bytes[ntx::kChangeCountAt], 4, '\0');
         }},
        {"a key changed, the version moved alone",
         [](std::string& bytes) {
             ntx::put16(&bytes[ntx::kVersionAt], uint16_t(ntx::get16(&bytes[ntx::kVersionAt]) + 1));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeTable({"Anna", "Bernd", "Carla"});
        ASSERT_TRUE(open("LIEF"));
        ASSERT_TRUE(area().addIndex("LIEFNAME"));
        ASSERT_TRUE(append("Dora"));
        ASSERT_TRUE(area().seek(Value("Anna")) && area().found());
        std::string bytes = readFile(index);
        ASSERT_NO_FATAL_FAILURE(c.rewrite(bytes));
        writeFile(index, bytes);
        EXPECT_EQ(outcome([] { return area().seek(Value("Bernd")) && area().found(); }), kReplaced);
        EXPECT_EQ(outcome([] { return append("Emil"); }), kReplaced);
        outcome([] { return close(); });
        if (HasFailure())
            return;
    }
}

// Another program writes the table while a station is inside a unit: a backup copied over it, or
// the file cut short. The station, stopped at each file operation of a change in turn through the
// engine's fault hook, meets the copy or the cut there; that change or the next is refused, and so is
// every change after, never written on as if the file were the one the unit read.
TEST_F(ReplacedFilesTest, ACopyOrCutDuringAUnitIsRefusedAtThatUnitOrTheNext) {
    struct Change {
        const char* what;
        std::function<bool()> action;
    };
    auto changeRecord = [](uint32_t r, const char* field, const char* value) {
        return [=] {
            bool ok = area().goTo(r) && area().lockRecord() && area().fieldPut(field, Value(value));
            ok = ok && area().commit();
            area().unlockAll();
            return ok;
        };
    };
    const Change changes[] = {
        {"an append", [] { return append("Neu"); }},
        {"a key changed", changeRecord(2, "NAME", "Berta")},
        {"the last record's field changed", changeRecord(5, "ORT", "Bonn")},
    };
    const std::string table = path("LIEF.dbf");
    for (bool copy : {true, false}) {
        for (const Change& change : changes) {
            for (int stopAt = 1;; ++stopAt) {
                SCOPED_TRACE(std::string(copy ? "a backup copied over it" : "cut short") + " during " +
                             change.what + ", at its file operation " + std::to_string(stopAt));
                makeTable({"Anna", "Bernd", "Carla"});
                // Three records; the station has five when the other program comes.
                const std::string backup = readFile(table);
                // Open beside the station, as the other program's open would be: the station takes no
                // lease that the copy's open would wait for.
                int beside = ::open(table.c_str(), O_RDONLY | O_CLOEXEC);
                ASSERT_GE(beside, 0);
                Pipe said, go;
                pid_t station = spawn([&] {
                    said.closeRead();
                    go.closeWrite();
                    if (!open("LIEF") || !area().addIndex("LIEFNAME") || !append("Dora") || !append("Emil"))
                        return false;
                    bool stopped = false;
                    setFaultInjector([&, seen = 0](const char*, const std::string&) mutable {
                        if (++seen == stopAt) {
                            stopped = true;
                            said.putLine("stopped");
                            go.get();
                        }
                        return true;
                    });
                    std::string first = outcome(change.action);
                    setFaultInjector({});
                    std::string second = outcome([] { return append("Zeta"); });
                    said.putLine(stopped ? "first " + first : "not stopped");
                    said.putLine("then " + second);
                    return true;
                });
                said.closeWrite();
                go.closeRead();
                std::string line = said.getLine().value_or("gone");
                bool stopped = line == "stopped";
                if (stopped) {
                    if (copy)
                        writeFile(table, backup);
                    else
                        ASSERT_EQ(::truncate(table.c_str(), off_t(backup.size() - 1)), 0);
                    go.put('g');
                    line = said.getLine().value_or("gone");
                }
                std::string then = said.getLine().value_or("gone");
                EXPECT_EQ(exitStatus(station), 0);
                ::close(beside);
                if (!stopped) {
                    EXPECT_EQ(line, "not stopped");
                    EXPECT_EQ(then, "then done");
                    break;
                }
                bool refusedFirst = line.starts_with("first error 23 ");
                EXPECT_TRUE(refusedFirst || line == "first done") << line;
                EXPECT_TRUE(then.starts_with("then error 23 "))
                    << (refusedFirst ? "" : "not refused: ") << then;
                if (HasFailure())
                    return;
            }
        }
    }
}

}  // namespace
}  // namespace host::db::test
