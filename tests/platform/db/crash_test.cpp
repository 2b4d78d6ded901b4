// Writers killed at any instant. Two or three processes append, change keys and delete on one table
// with three indexes, and a fourth walks it, while one writer dies by SIGKILL: at a random instant,
// or at a chosen file operation through the fault hook (writing its log, after flushing it, among the
// writes in place, in a checkpoint). After each round every survivor (the reader
// never having met an error) and a newly opening process find
// table and indexes in exact agreement, every acknowledged change in place and no index refused, and
// Perl's XBase reads the same records and keys. In some rounds the writer works alone and never
// commits, so that the next opener is the first after its death; in others every process is stopped
// where it stands and a copy of the folder is opened: it recovers into itself, and the original stays
// as it was, byte for byte; in others the lone writer's table is opened on another machine (its
// run given through the engine's seam), or the writer ends by the SIGTERM of a shutdown and, when
// alone, its table is opened after the restart. The same writer, stopped inside a unit through the
// fault hook while another program copies a backup over the table or cuts it short, is refused at
// that unit or the next.
// VOROVOZ_CRASH_ROUNDS sets the number of rounds (the full run is 200); CI runs kDefaultRounds.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "platform/core/dates.h"
#include "platform/db/dbf_format.h"
#include "platform/db/ntx_index.h"
#include "platform/db/unit_log.h"
#include "tests/platform/db/crash_trace.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/hostile_log.h"
#include "tests/platform/db/machines.h"
#include "tests/platform/db/perl_dump.h"
#include "tests/platform/db/process_test_support.h"

namespace host::db::test {
namespace {

constexpr int kDefaultRounds = 10;
constexpr int kInitialRecords = 10;
const char* const kIndexes[][2] = {
    {"BYNAME", "LIEFNAME"}, {"BYPLZ", "PLZ + LIEFNAME"}, {"BYDATE", "dtos(DATUM) + LIEFNAME"}};

int rounds() {
    const char* v = std::getenv("VOROVOZ_CRASH_ROUNDS");
    return v && std::atoi(v) > 0 ? std::atoi(v) : kDefaultRounds;
}

std::string trimmed(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

std::string plzOf(int seq) {
    return std::to_string(10000 + seq * 37 % 90000);
}

Date dateOf(int seq) {
    return makeDate(2000 + seq % 25, 1 + seq % 12, 1 + seq % 28);
}

bool openIndexed() {
    if (!open("CRASH"))
        return false;
    for (auto& index : kIndexes)
        if (!area().addIndex(index[0]))
            return false;
    return true;
}

// Kills this process at its first write to an index after the table's: in the middle of a unit's
// writes in place, its log record, the incomplete mark and the table's records written. (Writes of
// the indexes before the table's, a station's first write taking the last close's record out of
// them, are no part of the unit.)
void dieAtFirstIndexWrite() {
    setFaultInjector([tableWritten = false](const char* operation, const std::string& file) mutable {
        if (std::string(operation) != "write")
            return true;
        if (file.ends_with(".dbf"))
            tableWritten = true;
        if (tableWritten && file.ends_with(".ntx"))
            ::raise(SIGKILL);
        return true;
    });
}

// How a round's victim works and dies.
struct Victim {
    int killAt = 0;      // its file operation to die at (0: killed from outside at a random instant)
    bool stops = false;  // stops there instead, to be looked at and killed
    bool alone = false;  // no other process has the table open, and it never commits
};

// A writer's records as the table file holds them, read past the engine: what it acknowledged of
// each, and which it has found differing from that.
class OwnRecords {
public:
    explicit OwnRecords(std::string table) : table_(std::move(table)) {}

    // What the file holds of the record right after a change acknowledged as `image`: the image and
    // the table's last unit, "b4 t57" ("marked" while a unit is unfinished).
    std::string acknowledge(uint32_t recno, const std::string& image) {
        acked_[recno] = image;
        TableBytes now(readFile(table_));
        return now.image(recno) + " t" + std::to_string(now.unitTag()) + (now.marked() ? " marked" : "");
    }
    // Each record that differs from what was acknowledged, once: "X recno acknowledged found after".
    // Read again before it is told, both times with no unit unfinished, so that a recovery under way
    // (which writes older images before newer ones) is not taken for a change lost.
    std::vector<std::string> newlyDiffering(const std::string& after) {
        std::vector<std::string> lines;
        auto differing = [&](const TableBytes& now) {
            std::vector<uint32_t> found;
            for (const auto& [recno, image] : acked_)
                if (!reported_.contains(recno) && now.image(recno) != image)
                    found.push_back(recno);
            return found;
        };
        TableBytes first(readFile(table_));
        if (first.marked() || differing(first).empty())
            return lines;
        TableBytes again(readFile(table_));
        if (again.marked())
            return lines;
        for (uint32_t recno : differing(again)) {
            reported_.insert(recno);
            lines.push_back("X " + std::to_string(recno) + " " + acked_[recno] + " " + again.image(recno) +
                            " after " + after);
        }
        return lines;
    }

private:
    std::string table_;
    std::map<uint32_t, std::string> acked_;
    std::set<uint32_t> reported_;
};

// Where a writer works and leaves what a failure needs told.
struct Folder {
    std::string table;  // the table file's path
    std::string trace;  // a folder for the writer's log, kept before its close
};

// A writer: changes records until told to stop, announcing each change before it begins ("T recno",
// 0 for an append) and reporting it once completed ("A recno name", "U recno name", "D recno -",
// "R recno -", then "commit" or "unlock" and what the file holds of the record right after); then,
// having outlived the victim, checks what it sees ("C fault", empty when sound). Along the way it
// tells each of its records it finds the file no longer holding as acknowledged ("X ..."), and
// before its close keeps the table's log in the trace folder as <who>.log.
// With killAt > 0 it kills itself at its killAt-th file operation (a write, sync or truncate of any
// file), wherever in a change that falls.
bool changes(char who, uint32_t seed, Pipe& acks, Pipe& control, const Victim& victim, const Folder& folder,
             std::string& underWay) {
    // A log this small ends about every fifth unit with a checkpoint, so that kills fall into them.
    // Alone, the log keeps every unit: older images of the records changed in place since.
    setLogCheckpointSize(victim.alone ? 1 << 30 : 16 * 1024);
    if (!openIndexed())
        return false;
    WorkArea& a = area();
    std::mt19937 random(seed);
    std::vector<uint32_t> mine;
    OwnRecords own(folder.table);
    if (victim.killAt > 0) {
        setFaultInjector([seen = 0, victim](const char*, const std::string&) mutable {
            if (++seen == victim.killAt)
                ::raise(victim.stops ? SIGSTOP : SIGKILL);
            return true;
        });
    }
    for (int seq = 1; seq <= 1000 && !control.ready(); ++seq) {
        std::string name = std::string(1, who) + std::to_string(seq);
        underWay = name;
        int op = int(random() % 10);
        bool durable = random() % 8 == 0 && !victim.alone;
        auto finish = [&] {
            bool ok = !durable || a.commit();
            a.unlockAll();
            return ok;
        };
        auto acknowledge = [&](const std::string& line, uint32_t r, const std::string& image) {
            acks.putLine(line + (durable ? " commit " : " unlock ") + own.acknowledge(r, image));
            for (const std::string& differing : own.newlyDiffering(name))
                acks.putLine(differing);
        };
        if (mine.empty() || op < 5) {
            acks.putLine("T 0");
            if (!a.appendBlank() || !a.fieldPut("LIEFNAME", name) || !a.fieldPut("PLZ", plzOf(seq)) ||
                !a.fieldPut("DATUM", dateOf(seq)))
                return false;
            uint32_t r = a.recno();
            if (!finish())
                return false;
            mine.push_back(r);
            acknowledge("A " + std::to_string(r) + " " + name, r, name);
            continue;
        }
        uint32_t r = mine[random() % mine.size()];
        acks.putLine("T " + std::to_string(r));
        if (!a.goTo(r) || !a.lockRecord(r))
            return false;
        bool deleted = a.isDeleted();
        if (op < 8) {
            if (!a.fieldPut("LIEFNAME", name) || !a.fieldPut("PLZ", plzOf(seq)) || !finish())
                return false;
            acknowledge("U " + std::to_string(r) + " " + name, r, name + (deleted ? "*" : ""));
        } else {
            std::string kept = trimmed(a.fieldGet("LIEFNAME").text());
            if (!(deleted ? a.recall() : a.deleteMark()) || !finish())
                return false;
            acknowledge(std::string(deleted ? "R " : "D ") + std::to_string(r) + " -", r,
                        kept + (deleted ? "" : "*"));
        }
    }
    underWay = "its check";
    acks.putLine("C " + a.checkOrders());
    for (const std::string& differing : own.newlyDiffering("its last change"))
        acks.putLine(differing);
    std::string log = UnitLog::pathFor(folder.table);
    if (std::filesystem::exists(log))
        writeFile(folder.trace + "/" + std::string(1, who) + ".log", readFile(log));
    underWay = "its close";
    return a.close();
}

// A writer that fails says why, and in which change ("E description").
bool work(char who, uint32_t seed, Pipe& acks, Pipe& control, const Victim& victim, const Folder& folder) {
    std::string firstError;
    std::string underWay;
    setErrorHandler([&](const Error& e) {
        if (firstError.empty())
            firstError = "error " + std::to_string(e.genCode) + " " + std::to_string(e.osCode) + ": " +
                         e.description + " (" + e.fileName + ") in " + underWay;
        return false;
    });
    // An unlock answers nothing: a unit it failed to write shows here, not as a change lost.
    if (changes(who, seed, acks, control, victim, folder, underWay) && firstError.empty())
        return true;
    acks.putLine("E " + firstError);
    return false;
}

// Walks every order once; false at the first move that fails. A failed move leaves the area where it
// was, so a walk that went on would try the same record again for ever (a cut below records the
// header counts fails every time).
bool walkOrders(WorkArea& a) {
    for (int order = 1; order <= 3; ++order) {
        if (!a.setOrder(order) || !a.goTop())
            return false;
        while (!a.eof())
            if (!a.skip())
                return false;
    }
    return true;
}

// A reader beside the writers: walks every order again and again until told to stop, or up to the
// first error, then checks what it sees. Whatever a writer's death leaves behind, it never meets an
// error ("E description").
bool read(Pipe& acks, Pipe& control) {
    std::string firstError;
    setErrorHandler([&](const Error& e) {
        if (firstError.empty())
            firstError = e.description;
        return false;
    });
    if (!openIndexed()) {
        acks.putLine("E " + firstError);
        return false;
    }
    WorkArea& a = area();
    while (!control.ready() && walkOrders(a)) {
    }
    if (!firstError.empty())
        acks.putLine("E " + firstError);
    acks.putLine("C " + a.checkOrders());
    return a.close();
}

struct Record {
    std::string name;
    bool deleted = false;
    char owner = 0;
};

class CrashTest : public DbTest {
protected:
    void makeTable(int records = kInitialRecords) {
        ASSERT_TRUE(createTable("CRASH", supplierFields()));
        ASSERT_TRUE(open("CRASH"));
        expected_.clear();
        for (int i = 1; i <= records; ++i) {
            ASSERT_TRUE(area().appendBlank());
            std::string name = "INIT" + std::to_string(i);
            ASSERT_TRUE(area().fieldPut("LIEFNAME", name));
            expected_[uint32_t(i)] = {name, false, 0};
        }
        for (auto& index : kIndexes)
            ASSERT_TRUE(area().createIndex(index[0], index[0], index[1]));
        ASSERT_TRUE(close());
    }

    // A line a station reported: its check ("C", answered), an error or a record it found differing
    // (kept for the failure's message), or a change begun or acknowledged.
    std::optional<std::string> hear(char who, const std::string& line) {
        if (line[0] == 'C')
            return line.substr(2);
        if (line[0] == 'E' || line[0] == 'X')
            notes_.push_back(std::string(1, who) + ": " + line);
        else
            apply(who, line);
        return std::nullopt;
    }

    void apply(char who, const std::string& line) {
        std::istringstream in(line);
        char op;
        uint32_t recno;
        std::string name;
        in >> op >> recno >> name;
        if (recno != 0)
            history_[recno].push_back(std::string(1, who) + ": " + line);
        if (op == 'T') {
            inFlight_[who] = recno;
            return;
        }
        inFlight_.erase(who);
        Record& r = expected_[recno];
        r.owner = who;
        if (op == 'A' || op == 'U')
            r.name = name;
        else
            r.deleted = op == 'D';
    }

    // The records and keys as Perl's XBase reads them from the files (perl_dump.h).
    std::string perlDump() {
        std::vector<std::string> argv = {"perl", "-e", kPerlDump, path("CRASH.dbf")};
        for (auto& index : kIndexes)
            argv.push_back(path(std::string(index[0]) + ".ntx"));
        return runProgram(argv);
    }

    // The records and keys as the engine sees them, in the lines of kPerlDump (perl_dump.h).
    std::string engineDump() {
        std::string out;
        WorkArea& a = area();
        bool filter = settings::setDeleted(false);
        for (uint32_t r = 1; r <= a.lastRec(); ++r) {
            a.goTo(r);
            Date d = a.fieldGet("DATUM").date();
            out += "R|" + std::to_string(r) + "|" + (a.isDeleted() ? "1" : "0") + "|" +
                   trimmed(a.fieldGet("LIEFNAME").text()) + "|" + trimmed(a.fieldGet("PLZ").text()) + "|" +
                   (d.isEmpty() ? "" : dtos(d)) + "\n";
        }
        settings::setDeleted(filter);
        for (auto& index : kIndexes) {
            std::unique_ptr<NtxIndex> ntx = NtxIndex::open(path(std::string(index[0]) + ".ntx"), true);
            for (auto e = ntx->first(); e; e = ntx->next(*e))
                out += "I|" + e->key + "|" + std::to_string(e->recno) + "\n";
        }
        return out;
    }

    // Checks the files as a newly opening process and as Perl see them; the victim's one change in
    // flight may or may not be there.
    void checkAfterRound(int round, char victim) {
        auto flying = inFlight_.find(victim);
        SCOPED_TRACE("round " + std::to_string(round));
        if (std::filesystem::exists(path("CRASH.dbf-log")))
            writeFile(path("trace/check.log"), readFile(path("CRASH.dbf-log")));
        ErrorLog log;
        setErrorHandler(log.handler());
        ASSERT_TRUE(openIndexed()) << (log.errors.empty() ? "" : log.errors.back().description);
        WorkArea& a = area();
        EXPECT_EQ(a.checkOrders(), "");
        uint32_t count = a.lastRec();
        uint32_t known = expected_.rbegin()->first;
        EXPECT_GE(count, known);
        int differing = 0;
        bool filter = settings::setDeleted(false);
        for (uint32_t r = 1; r <= count; ++r) {
            a.goTo(r);
            std::string name = trimmed(a.fieldGet("LIEFNAME").text());
            auto it = expected_.find(r);
            if (it == expected_.end()) {
                // Appended by the victim, unacknowledged: blank or with the victim's values.
                EXPECT_TRUE(name.empty() || name[0] == victim) << r << ": " << name;
                ++differing;
                continue;
            }
            if (name != it->second.name || a.isDeleted() != it->second.deleted) {
                EXPECT_TRUE(flying != inFlight_.end() && flying->second == r)
                    << r << ": " << name << (a.isDeleted() ? " deleted" : "") << " for " << it->second.name
                    << (it->second.deleted ? " deleted" : "") << told(r);
                ++differing;
            }
        }
        settings::setDeleted(filter);
        EXPECT_LE(differing, 1) << "more than the victim's one change in flight";
        EXPECT_EQ(perlDump(), engineDump());
        EXPECT_TRUE(log.errors.empty()) << log.errors.front().description;
        setErrorHandler({});
        close();
    }

    // Every process working on the folder stopped where it stands, a copy of the folder is opened:
    // it completes a unit left unfinished in its own files, its indexes agree with it, and the
    // original's files are byte for byte what they were.
    void openACopyOfTheFolder() {
        namespace fs = std::filesystem;
        std::string copy = dir_ + "-copy";
        fs::remove_all(copy);
        fs::create_directories(copy);
        std::map<std::string, std::string> before;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            if (!entry.is_regular_file())
                continue;
            before[entry.path().filename().string()] = readFile(entry.path().string());
            fs::copy_file(entry.path(), copy / entry.path().filename());
        }
        ErrorLog log;
        setErrorHandler(log.handler());
        settings::setDefaultPath(copy);
        if (openIndexed()) {
            EXPECT_EQ(area().checkOrders(), "") << "the copy";
            close();
        } else {
            ADD_FAILURE() << "the copy: " << (log.errors.empty() ? "" : log.errors.back().description);
        }
        settings::setDefaultPath(dir_);
        setErrorHandler({});
        for (const auto& [name, bytes] : before)
            EXPECT_TRUE(readFile(path(name)) == bytes) << name << " of the original changed";
        fs::remove_all(copy);
    }

    // What the round tells of a record found wrong: how the round went, what each station said of
    // the record in order (each acknowledged change with what the file held right after it and the
    // table's last unit then), the records the writers found differing and the errors met, and the
    // units of the logs kept before the writers' closes and before this check's open that wrote it.
    std::string told(uint32_t recno) {
        std::string s = "\n  " + round_;
        for (const std::string& line : history_[recno])
            s += "\n  " + line;
        for (const std::string& note : notes_)
            s += "\n  " + note;
        TableBytes table(readFile(path("CRASH.dbf")));
        for (const auto& entry : std::filesystem::directory_iterator(path("trace")))
            for (const std::string& unit :
                 unitsWriting(readFile(entry.path().string()), table.offsetOf(recno), table.recordLength()))
                s += "\n  log kept as " + entry.path().filename().string() + ", " + unit;
        return s;
    }

    std::map<uint32_t, Record> expected_;
    std::map<char, uint32_t> inFlight_;  // the record of each writer's change begun, not completed
    std::string round_;                  // how the round goes
    std::map<uint32_t, std::vector<std::string>> history_;  // what the stations said of each record
    std::vector<std::string> notes_;                        // errors met, records found differing
};

TEST_F(CrashTest, WritersKilledAtAnyInstantLeaveEveryChangeWholeOrNotAtAll) {
    // A child that ends early must show up as a failed round, not end the test run at the next 'S'.
    ::signal(SIGPIPE, SIG_IGN);
    std::mt19937 random(20261212);
    int n = rounds();
    for (int round = 0; round < n; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        makeTable();
        inFlight_.clear();
        history_.clear();
        notes_.clear();
        std::filesystem::remove_all(path("trace"));
        std::filesystem::create_directories(path("trace"));
        const Folder folder{path("CRASH.dbf"), path("trace")};
        // Killed from outside at a random instant, or at a chosen operation; among others (stopped
        // there first while a copy of the folder is opened), or alone.
        bool hook = round % 2 == 1;
        bool shutdown = !hook && round % 3 == 0;
        Victim victim;
        victim.alone = round % 4 >= 2;
        victim.killAt = hook ? 1 + int(random() % (victim.alone ? 250 : 150)) : 0;
        victim.stops = hook && !victim.alone;
        int workers = victim.alone ? 1 : 2 + round % 2;
        int processes = victim.alone ? 1 : workers + 1;  // and a reader
        round_ = "round " + std::to_string(round) + ": " + std::to_string(workers) + " writer(s)" +
                 (victim.alone ? ", " : " and a reader, ") + "writer a " +
                 (victim.stops ? "stopped at its file operation " + std::to_string(victim.killAt) +
                                     " while a copy of the folder is opened, then killed"
                  : hook ? "killed at its file operation " + std::to_string(victim.killAt)
                         : "ended at a random instant by " + std::string(shutdown ? "SIGTERM" : "SIGKILL"));
        std::vector<std::unique_ptr<Pipe>> acks, controls;
        std::vector<pid_t> pids;
        for (int w = 0; w < processes; ++w) {
            acks.push_back(std::make_unique<Pipe>());
            controls.push_back(std::make_unique<Pipe>());
            char who = char('a' + w);
            uint32_t seed = uint32_t(random());
            Pipe& ack = *acks.back();
            Pipe& control = *controls.back();
            Victim how = w == 0 ? victim : Victim{};
            bool reader = w == workers;
            pids.push_back(spawn([&, who, seed, how, reader] {
                ack.closeRead();
                control.closeWrite();
                if (!leaveTheTestsProcessGroup())
                    return false;
                return reader ? read(ack, control) : work(who, seed, ack, control, how, folder);
            }));
            ack.closeWrite();
            controls.back()->closeRead();
        }
        // The victim is worker a.
        if (victim.stops) {
            int status = 0;
            while (::waitpid(pids[0], &status, WUNTRACED) < 0 && errno == EINTR) {
            }
            if (WIFSTOPPED(status)) {
                for (int w = 1; w < processes; ++w) {
                    ::kill(pids[size_t(w)], SIGSTOP);
                    while (::waitpid(pids[size_t(w)], &status, WUNTRACED) < 0 && errno == EINTR) {
                    }
                }
                openACopyOfTheFolder();
                for (int w = 1; w < processes; ++w)
                    ::kill(pids[size_t(w)], SIGCONT);
                ::kill(pids[0], SIGKILL);
            }
            while (auto line = acks[0]->getLine())
                hear('a', *line);
        } else if (hook) {
            while (auto line = acks[0]->getLine())
                hear('a', *line);
        } else {
            int wanted = victim.alone ? 8 + int(random() % 24) : 1 + int(random() % 12);
            for (int got = 0; got < wanted;) {
                auto line = acks[0]->getLine();
                if (!line)
                    break;
                hear('a', *line);
                got += (*line)[0] != 'T' && (*line)[0] != 'X';
            }
            // A random instant within the next change or two; now and then the SIGTERM of a shutdown,
            // which ends the process as it stands too.
            auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 3000);
            while (std::chrono::steady_clock::now() < until) {
            }
            ::kill(pids[0], shutdown ? SIGTERM : SIGKILL);
            while (auto line = acks[0]->getLine())
                hear('a', *line);
        }
        waitForChild(pids[0]);
        for (int w = 1; w < processes; ++w) {
            controls[size_t(w)]->putUnlessGone('S');
            std::string check = "none";
            while (auto line = acks[size_t(w)]->getLine()) {
                if ((*line)[0] == 'E')
                    ADD_FAILURE() << "round " << round << ": a station met an error: " << line->substr(2);
                if (auto checked = hear(char('a' + w), *line))
                    check = *checked;
            }
            EXPECT_EQ(exitStatus(pids[size_t(w)]), 0) << "round " << round << ", worker " << w;
            EXPECT_EQ(check, "") << "round " << round << ": what survivor " << w << " saw";
        }
        // Nobody has the table open: a copy taken now recovers what the dead writer left. In some
        // rounds both open on another machine, and after the SIGTERM of a shutdown the machine
        // restarts: the dead writer's changes in place are what its files hold, never set back by its
        // log; otherwise they open on this machine in its run, where nothing but the unit the writer
        // left unfinished is written again.
        if (victim.alone && round % 8 >= 6)
            runOn(anotherMachine("another machine"));
        else if (victim.alone && shutdown)
            runOn({"", "after the restart"});
        if (victim.alone)
            openACopyOfTheFolder();
        checkAfterRound(round, 'a');
        runOn(thisMachineNow());
        if (HasFatalFailure() || HasFailure())
            return;
    }
}

// Another program writes the table while a writer of the crash loop is inside a unit: a backup
// copied over it, or the file cut short. The writer, beside a reader, is stopped at each of its file
// operations in turn through the fault hook, until the stop has landed inside a unit (the table's
// header lock held; for a copy, after a change of its own) a few times for each; there the other
// program writes, and the writer goes on.
// That unit or the next is refused with the read error, never written on as if the file were the one
// the unit read.
TEST_F(CrashTest, ACopyOverOrACutInsideAWritersUnitIsRefusedThereOrAtTheNext) {
    ::signal(SIGPIPE, SIG_IGN);
    constexpr int kLandings = 4;
    const std::string table = path("CRASH.dbf");
    const Folder folder{table, path("trace")};
    for (bool copy : {true, false}) {
        int landed = 0;
        for (int stopAt = 1; landed < kLandings; ++stopAt) {
            SCOPED_TRACE(std::string(copy ? "a backup copied over the table" : "the table cut short") +
                         " at the writer's file operation " + std::to_string(stopAt));
            ASSERT_LT(stopAt, 200) << "the writer's stops never landed inside a unit";
            makeTable();
            std::filesystem::remove_all(path("trace"));
            std::filesystem::create_directories(path("trace"));
            const std::string backup = readFile(table);
            // Open beside the writer, as the other program's open would be: the writer takes no
            // lease that the copy's open would wait for while it is stopped.
            DbFile beside = DbFile::open(table, OpenMode::ReadOnly);
            Pipe ackWriter, controlWriter, ackReader, controlReader;
            Victim victim;
            victim.killAt = stopAt;
            victim.stops = true;
            pid_t writer = spawn([&] {
                ackWriter.closeRead();
                controlWriter.closeWrite();
                return work('a', 20261214, ackWriter, controlWriter, victim, folder);
            });
            pid_t reader = spawn([&] {
                // The writer's pipes end for the test when the writer ends, not the reader.
                ackWriter.closeWrite();
                controlWriter.closeRead();
                ackReader.closeRead();
                controlReader.closeWrite();
                return read(ackReader, controlReader);
            });
            ackWriter.closeWrite();
            controlWriter.closeRead();
            ackReader.closeWrite();
            controlReader.closeRead();
            int status = 0;
            while (::waitpid(writer, &status, WUNTRACED) < 0 && errno == EINTR) {
            }
            ASSERT_TRUE(WIFSTOPPED(status)) << "the writer ended before its operation " << stopAt;
            // What it said before the stop is in the pipe whole (a line is one write). A copy before
            // its first change is the file as it is, no foreign write.
            int before = 0;
            while (ackWriter.ready()) {
                auto line = ackWriter.getLine();
                if (!line)
                    break;
                before += std::string("AUDR").find((*line)[0]) != std::string::npos;
            }
            bool inUnit = beside.heldByOthers(dbf::kHeaderLock, 1) && (before > 0 || !copy);
            if (inUnit) {
                ++landed;
                if (copy)
                    writeFile(table, backup);
                else
                    // Into the last record the table had at the start (its last byte and the end mark).
                    ASSERT_EQ(::truncate(table.c_str(), off_t(backup.size() - 2)), 0);
            } else {
                controlWriter.put('S');
            }
            ::kill(writer, SIGCONT);
            // What the writer said after the stop: the changes it completed, then why it failed.
            int completed = 0;
            std::string failure;
            while (auto line = ackWriter.getLine()) {
                if ((*line)[0] == 'E')
                    failure = line->substr(2);
                else
                    completed += std::string("AUDR").find((*line)[0]) != std::string::npos;
            }
            int writerStatus = waitForChild(writer);
            controlReader.putUnlessGone('S');
            while (ackReader.getLine()) {
            }
            waitForChild(reader);
            if (!inUnit) {
                EXPECT_TRUE(WIFEXITED(writerStatus) && WEXITSTATUS(writerStatus) == 0) << failure;
                continue;
            }
            EXPECT_TRUE(failure.starts_with("error 23 ")) << "not refused: " << failure;
            // The change under way when the other program wrote may have been whole before it came;
            // none after it.
            EXPECT_LE(completed, 1) << "changes went on after the other program wrote: " << failure;
            if (HasFailure())
                return;
        }
    }
}

// What the reader of the case above met on a busy machine: another program cut the table below
// records its header counts while the reader walked an order. Each step onto such a record answers
// the read error and leaves the area where it was (the mapped pages are gone, so no read finds them
// again), and the reader's walk ends there; before, it tried the same record for minutes on end.
TEST_F(CrashTest, AWalkOverRecordsACutTookEndsAtTheReadError) {
    constexpr int kRecords = 400;  // pages of them, so that the cut takes whole mapped pages
    makeTable(kRecords);
    const std::string table = path("CRASH.dbf");
    TableBytes bytes(readFile(table));
    Pipe ack, control;
    pid_t reader = spawn([&] {
        ack.closeRead();
        control.closeWrite();
        std::string firstError;
        setErrorHandler([&](const Error& e) {
            if (firstError.empty())
                firstError = "error " + std::to_string(e.genCode) + ": " + e.description;
            return false;
        });
        if (!openIndexed() || !walkOrders(area()))
            return false;
        ack.putLine("O");
        if (control.get() != 'G')
            return false;
        bool whole = walkOrders(area());
        ack.putLine(whole ? "W whole" : "W " + firstError + ", at record " + std::to_string(area().recno()));
        return true;
    });
    ack.closeWrite();
    control.closeRead();
    ASSERT_EQ(ack.getLine(), "O");
    cutByAnotherProgram(table, bytes.offsetOf(kRecords / 4));
    control.put('G');
    // Ends at once when the walk ends at the error; the bound is reached only by a walk that does not.
    bool ended = ack.readyWithin(60'000);
    if (!ended)
        ::kill(reader, SIGKILL);
    std::optional<std::string> said = ended ? ack.getLine() : std::nullopt;
    int status = waitForChild(reader);
    ASSERT_TRUE(ended) << "the walk did not end at the read error";
    ASSERT_TRUE(said.has_value());
    EXPECT_TRUE(said->starts_with("W error 23: another program cut the file short")) << *said;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace host::db::test

namespace host::db::test {
namespace {

// An exclusive opener, or a shared one holding the file lock, gathers its changes into one unit up
// to the commit or the unlock. Killed at each file operation of that end in turn, it leaves the
// table as the last unit left it or with the whole batch, never part of it.
TEST_F(CrashTest, ABatchKilledAtEachOperationOfItsEndIsWholeOrAbsent) {
    struct Mode {
        const char* name;
        bool shared;
        bool byUnlock;
        int initial;          // records before the batch
        bool changes;         // the batch changes keys after its appends (their keys go in before the end)
        bool direct = false;  // its appended bytes go to the files directly, not through the log
    };
    // Into empty indexes the appended keys make a new tree: at the end, or at the first change.
    for (Mode mode :
         {Mode{"exclusive, commit", false, false, kInitialRecords, true},
          Mode{"file lock, commit", true, false, kInitialRecords, true},
          Mode{"file lock, unlock", true, true, kInitialRecords, true},
          Mode{"exclusive, appends into empty indexes", false, false, 0, false},
          Mode{"file lock, appends and changes into empty indexes", true, false, 0, true},
          Mode{"exclusive, commit, appended bytes written directly", false, false, kInitialRecords, true,
               true},
          Mode{"file lock, unlock, appended bytes written directly", true, true, kInitialRecords, true, true},
          Mode{"exclusive, appends into empty indexes written directly", false, false, 0, false, true}}) {
        for (int killAt = 1;; ++killAt) {
            SCOPED_TRACE(std::string(mode.name) + ", killed at operation " + std::to_string(killAt));
            makeTable(mode.initial);
            pid_t child = spawn([killAt, mode] {
                if (mode.direct)
                    setLogDirectSize(1);
                if (!open("CRASH", OpenOptions().setShared(mode.shared)))
                    return false;
                for (auto& index : kIndexes)
                    if (!area().addIndex(index[0]))
                        return false;
                WorkArea& a = area();
                if (mode.shared && !a.lockFile())
                    return false;
                for (int i = 1; i <= 30; ++i)
                    if (!a.appendBlank() || !a.fieldPut("LIEFNAME", "NEW" + std::to_string(i)))
                        return false;
                for (uint32_t r = 1; r <= 5 && mode.changes; ++r)
                    if (!a.goTo(r) || !a.fieldPut("LIEFNAME", "CHG" + std::to_string(r)) || !a.deleteMark())
                        return false;
                setFaultInjector([seen = 0, killAt](const char*, const std::string&) mutable {
                    if (++seen == killAt)
                        ::raise(SIGKILL);
                    return true;
                });
                if (mode.byUnlock) {
                    a.unlockAll();
                    return a.checkOrders().empty();
                }
                return a.commit();
            });
            int status = waitForChild(child);
            bool killed = WIFSIGNALED(status);
            ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
            ASSERT_TRUE(openIndexed());
            WorkArea& a = area();
            EXPECT_EQ(a.checkOrders(), "");
            bool whole = a.lastRec() == uint32_t(mode.initial + 30);
            if (!whole) {
                EXPECT_EQ(a.lastRec(), uint32_t(mode.initial));
            }
            bool filter = settings::setDeleted(false);
            a.goTo(1);
            std::string first = mode.initial > 0 ? "INIT1" : "";
            if (whole)
                first = mode.changes ? "CHG1" : mode.initial > 0 ? "INIT1" : "NEW1";
            EXPECT_EQ(trimmed(a.fieldGet("LIEFNAME").text()), first);
            EXPECT_EQ(a.isDeleted(), whole && mode.changes);
            a.goTo(mode.initial + 30);
            EXPECT_EQ(trimmed(a.fieldGet("LIEFNAME").text()), whole ? "NEW30" : "");
            settings::setDeleted(filter);
            close();
            if (HasFailure())
                return;
            if (!killed)
                break;  // the end ran through: every operation of it has been a kill point
        }
    }
}

}  // namespace
}  // namespace host::db::test

namespace host::db::test {
namespace {

// A writer killed in the middle of its writes in place leaves index pages half written, and the
// station that completes its unit takes the header lock first, then each index's lock. A reader that
// took an index's lock in between must not read the half-written pages but let go and wait for the
// unit. The writer killed at each of its file operations in turn, the header lock held by a
// completing station (played here, which lets go once the reader waits): the reader, open since
// before, walks every order without an error (a walk refuses keys out of order) and meets each
// record once.
TEST_F(CrashTest, AReaderWaitsForAUnitAnotherStationCompletesInsteadOfReadingItHalfWritten) {
    for (int killAt = 1;; ++killAt) {
        SCOPED_TRACE("killed at operation " + std::to_string(killAt));
        makeTable(200);
        ASSERT_TRUE(openIndexed());
        pid_t child = spawn([killAt] {
            if (!openIndexed() || !area().lockFile())
                return false;
            // Spread over the indexes' pages, so that the unit changes and splits many of them.
            for (int i = 1; i <= 60; ++i)
                if (!area().appendBlank() ||
                    !area().fieldPut("LIEFNAME", "INIT" + std::to_string(i * 37 % 211)))
                    return false;
            setFaultInjector([seen = 0, killAt](const char*, const std::string&) mutable {
                if (++seen == killAt)
                    ::raise(SIGKILL);
                return true;
            });
            return area().commit();
        });
        int status = waitForChild(child);
        bool killed = WIFSIGNALED(status);
        ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
        DbFile completing = DbFile::open(path("CRASH.dbf"), OpenMode::ReadWrite);
        ASSERT_TRUE(completing.tryLock(dbf::kHeaderLock, 1));
        bool held = true;
        setFaultInjector([&](const char* operation, const std::string& file) {
            if (held && std::string(operation) == "wait" && file.ends_with("CRASH.dbf")) {
                completing.unlock(dbf::kHeaderLock, 1);
                held = false;
            }
            return true;
        });
        ErrorLog log;
        setErrorHandler(log.handler());
        // A walk under way while the unit is completed meets the records it appended only past the
        // walk's place; the records from before must each be met once, in both walks.
        WorkArea& a = area();
        for (int walk = 1; walk <= 2; ++walk) {
            for (int order = 1; order <= int(std::size(kIndexes)); ++order) {
                SCOPED_TRACE("walk " + std::to_string(walk) + ", order " + std::to_string(order));
                a.setOrder(order);
                std::set<uint32_t> met;
                // Ended by an error too, which the log below tells.
                for (bool moved = a.goTop(); moved && !a.eof(); moved = a.skip())
                    EXPECT_TRUE(met.insert(a.recno()).second) << a.recno() << " met again";
                // Record numbers start at 1: the 200 from before are the first 200 met.
                EXPECT_EQ(std::distance(met.begin(), met.upper_bound(200)), 200)
                    << "a record from before missed";
                if (walk == 2) {
                    EXPECT_EQ(met.size(), a.lastRec());
                }
            }
        }
        setErrorHandler({});
        setFaultInjector({});
        if (held)
            completing.unlock(dbf::kHeaderLock, 1);
        completing.close();
        EXPECT_TRUE(log.errors.empty()) << log.errors.front().description;
        EXPECT_EQ(a.checkOrders(), "");
        close();
        if (HasFailure())
            return;
        if (!killed)
            break;
    }
}

// A change of one record and no key goes to the table in one write in place: without the log and
// the header lock when it ends with the unlock, without the incomplete mark when it is committed
// (through the log); and a station that wrote the table's last unit finds the log's end without
// reading it. Bytes that change across a page of memory go through a unit with the incomplete mark
// instead (a kill may stop a write between two pages). A writer of such a change killed at each of
// its file operations in turn, while another station writes before and after it: the record is as
// before or as after, the other station's next unit lands in the log where the table's header says
// (the log holds it, whole), and a new opener and Perl read the same.
TEST_F(CrashTest, AChangeOfOneRecordKilledAtEachOperationLeavesItWholeAndTheLogSound) {
    struct Change {
        const char* what;
        uint32_t records;
        uint32_t recno;
        double price;
    };
    // Records of 34 bytes after a header of 193: record 597 lies at bytes 20,457-20,490, its price
    // (bytes 16-24 of it) across the page end at 20,480.
    const Change changes[] = {{"a record within a page", kInitialRecords, 3, 2},
                              {"a price across a page", 600, 597, 123456.78}};
    for (const Change& change : changes)
        for (bool committed : {false, true}) {
            for (int killAt = 1;; ++killAt) {
                SCOPED_TRACE(std::string(change.what) + ", " + (committed ? "committed" : "unlocked") +
                             ", killed at operation " + std::to_string(killAt));
                makeTable(int(change.records));
                ASSERT_TRUE(openIndexed());
                const int survivor = selected();
                auto setPrice = [](uint32_t r, double price, bool commit) {
                    WorkArea& a = area();
                    if (!a.goTo(r) || !a.lockRecord(r) || !a.fieldPut("PREIS", Value(Number{price, 2})) ||
                        (commit && !a.commit()))
                        return false;
                    a.unlockRecord(r);
                    return true;
                };
                ASSERT_TRUE(setPrice(1, 1, committed));
                pid_t victim = spawn([&] {
                    if (!openIndexed())
                        return false;
                    setFaultInjector([seen = 0, killAt](const char*, const std::string&) mutable {
                        if (++seen == killAt)
                            ::raise(SIGKILL);
                        return true;
                    });
                    return setPrice(change.recno, change.price, committed);
                });
                int status = waitForChild(victim);
                bool killed = WIFSIGNALED(status);
                ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
                ASSERT_TRUE(select(survivor));
                ASSERT_TRUE(setPrice(4, 3, false));
                // A change of a key, unlocked: a unit through the log.
                ASSERT_TRUE(area().goTo(5));
                ASSERT_TRUE(area().lockRecord());
                ASSERT_TRUE(area().fieldPut("LIEFNAME", std::string("AFTER")));
                area().unlockAll();
                // The header names the survivor's last unit, and the log holds it under that tag.
                std::string header = readFile(path("CRASH.dbf")).substr(0, 32);
                EXPECT_EQ(header[dbf::kOffIncomplete], 0);
                std::string log = readFile(path("CRASH.dbf-log"));
                size_t at = dbf::get32(&header[dbf::kOffUnitAt]);
                ASSERT_GE(at, 512u);
                ASSERT_LE(at + 40, log.size());
                auto word = [&](size_t offset) {
                    uint64_t w = 0;
                    std::memcpy(&w, &log[offset], 8);
                    return w;
                };
                EXPECT_EQ(log.substr(at, 4), "UNIT");
                EXPECT_EQ(dbf::get32(&log[at + 4]), dbf::get32(&header[dbf::kOffUnitTag]));
                EXPECT_EQ(word(at + 8), word(8)) << "not of the log's salt";
                EXPECT_EQ(word(at + 32), logChecksum(std::string_view(log).substr(at, 32)));
                ASSERT_LE(at + 40 + word(at + 16), log.size());
                EXPECT_EQ(word(at + 24), logChecksum(std::string_view(log).substr(at + 40, word(at + 16))));
                EXPECT_TRUE(area().commit());
                EXPECT_EQ(area().checkOrders(), "");
                close();

                ASSERT_TRUE(openIndexed());
                WorkArea& a = area();
                EXPECT_EQ(a.checkOrders(), "");
                std::map<uint32_t, double> expected = {{1, 1}, {2, 0}, {3, 0}, {4, 3}};
                expected[change.recno] = killed ? -1.0 : change.price;
                for (auto [r, price] : expected) {
                    ASSERT_TRUE(a.goTo(r));
                    double held = a.fieldGet("PREIS").number();
                    if (price < 0)
                        EXPECT_TRUE(held == 0 || held == change.price) << r << ": " << held;
                    else
                        EXPECT_EQ(held, price) << r;
                }
                ASSERT_TRUE(a.goTo(5));
                EXPECT_EQ(trimmed(a.fieldGet("LIEFNAME").text()), "AFTER");
                EXPECT_EQ(perlDump(), engineDump());
                close();
                if (HasFailure())
                    return;
                if (!killed)
                    break;
            }
        }
}

}  // namespace
}  // namespace host::db::test

namespace host::db::test {
namespace {

namespace fs = std::filesystem;

// Every file below the folder, by its path from it, with the number of its names; of a file larger
// than 16 MB (a sparse one) its size and its first 16 MB.
std::map<std::string, std::string> filesBelow(const std::string& folder) {
    constexpr uintmax_t kWhole = 16 << 20;
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Through a link to the file it leads to.
        const fs::path& file = entry.path();
        if (!fs::is_regular_file(file))
            continue;
        std::string& seen = files[file.lexically_relative(folder).string()];
        seen = std::to_string(fs::hard_link_count(file)) + " names, ";
        if (fs::file_size(file) <= kWhole) {
            seen += readFile(file.string());
            continue;
        }
        std::ifstream in(file, std::ios::binary);
        std::string head(kWhole, '\0');
        in.read(head.data(), std::streamsize(kWhole));
        seen += std::to_string(fs::file_size(file)) + " bytes, " + head;
    }
    return files;
}

// A writer of the table in folder killed among the writes in place of an append: its log record
// and the table's record written, the incomplete mark set, its keys not yet.
void dieAmongTheWritesInPlace(const std::string& folder) {
    pid_t child = spawn([folder] {
        settings::setDefaultPath(folder);
        if (!openIndexed())
            return false;
        dieAtFirstIndexWrite();
        WorkArea& a = area();
        return a.appendBlank() && a.fieldPut("LIEFNAME", std::string("LOST")) && a.commit();
    });
    ASSERT_TRUE(WIFSIGNALED(waitForChild(child)));
    ASSERT_EQ(readFile(folder + "/CRASH.dbf")[dbf::kOffIncomplete], 1);
}

// A writer of the table in folder killed after its commit, before its close: the log holds its unit
// and the next opener is the first after an unclean end.
void dieAfterACommit(const std::string& folder) {
    pid_t child = spawn([folder] {
        settings::setDefaultPath(folder);
        if (!openIndexed())
            return false;
        WorkArea& a = area();
        if (!a.appendBlank() || !a.fieldPut("LIEFNAME", std::string("KEPT")) || !a.commit())
            return false;
        ::raise(SIGKILL);
        return false;
    });
    ASSERT_TRUE(WIFSIGNALED(waitForChild(child)));
    ASSERT_EQ(readFile(folder + "/CRASH.dbf")[dbf::kOffIncomplete], 0);
}

// A writer dies among the writes in place of an append (the incomplete mark set, its record written,
// its keys not yet), and the log that would complete it is then unusable: removed, its header
// damaged, or another table's in its place (one that holds a unit of the same tag at the same place,
// left by the same death beside a table of its own), or laid by someone who may write the folder: a
// record naming a file in another folder, or one the link under its name leads to, a file of the
// folder that is no index (the user's settings, a file named like an index), counts of files and
// entries far beyond what the record holds, a body of 64 GB declared in a sparse file; a second name
// (hard link) of a user's file laid at the log's, the index's or the table's name; or a link to a
// user's file renamed over the table while the opener waits for the replay lock. The next opener
// must not clear the mark over a table and indexes that disagree: it refuses the table (as damaged,
// or as replaced for the swap) and writes nothing, here, in the other table's folder or where a name
// or a link leads.
TEST_F(CrashTest, AnUnfinishedUnitWhoseLogIsUnusableIsReportedAndNothingIsWritten) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
        int code = gen::kCorruption;
        // What the files are expected to be afterwards, from what they were before the open.
        std::function<void(std::map<std::string, std::string>&)> expected = {};
    };
    const std::string log = path("CRASH.dbf-log");
    // What a hostile log aims at.
    auto victim = [&] {
        fs::create_directories(path("victim"));
        writeFile(path("victim/VICTIM.ntx"), std::string(4096, 'v'));
    };
    // Another station holds the replay lock; while the opener waits for it, a link to the victim's
    // file is renamed over the table and the lock let go.
    DbFile replayHolder;
    auto swapTableWhileWaiting = [&] {
        victim();
        replayHolder = DbFile::open(path("CRASH.dbf"), OpenMode::ReadWrite);
        replayHolder.lock(dbf::kReplayLock, 1);
        setFaultInjector([&](const char* operation, const std::string& file) {
            if (std::string(operation) == "wait" && file.ends_with("CRASH.dbf") && replayHolder.isOpen()) {
                fs::create_symlink(path("victim/VICTIM.ntx"), path("swap"));
                fs::rename(path("swap"), path("CRASH.dbf"));
                replayHolder.close();
            }
            return true;
        });
    };
    auto countsOf = [&](size_t at, uint32_t count) {
        rewriteFirstRecord(log, [&](std::string& body) {
            std::vector<size_t> files = fileTableEntries(body);
            std::memcpy(&body[at == 0 ? kRecordWriter : files.back()], &count, 4);
        });
    };
    const Case cases[] = {
        {"the log removed", [&] { fs::remove(log); }},
        {"a record naming a file in another folder",
         [&] {
             victim();
             rewriteFirstRecord(log, [](std::string& body) { renameFirstIndex(body, "victim/VICTIM.ntx"); });
         }},
        {"a record naming a file above the folder",
         [&] {
             victim();
             std::string above = "../" + fs::path(dir_).filename().string() + "/victim/VICTIM.ntx";
             rewriteFirstRecord(log, [&](std::string& body) { renameFirstIndex(body, above); });
         }},
        {"a record naming a link to a file elsewhere",
         [&] {
             victim();
             fs::remove(path("BYNAME.ntx"));
             fs::create_symlink(path("victim/VICTIM.ntx"), path("BYNAME.ntx"));
         }},
        {"a record naming the user's settings file as an index",
         [&] {
             writeFile(path("VOROVOZ.INI"), "[DATA]\nPATH=.\n");
             rewriteFirstRecord(log, [](std::string& body) { renameFirstIndex(body, "VOROVOZ.INI"); });
         }},
        {"a record naming a file that is named like an index and is none",
         [&] {
             writeFile(path("NOTES.NTX"), std::string(4096, 'n'));
             rewriteFirstRecord(log, [](std::string& body) { renameFirstIndex(body, "NOTES.NTX"); });
         }},
        {"a second name of the user's file laid at the log's",
         [&] {
             victim();
             writeFile(path("victim/VICTIM.ntx"), readFile(log));
             fs::remove(log);
             fs::create_hard_link(path("victim/VICTIM.ntx"), log);
         }},
        {"a second name of the user's file laid at an index's",
         [&] {
             victim();
             fs::remove(path("victim/VICTIM.ntx"));
             fs::create_hard_link(path("BYNAME.ntx"), path("victim/VICTIM.ntx"));
         }},
        {"a second name of the user's file laid at the table's",
         [&] { fs::create_hard_link(path("CRASH.dbf"), path("victim.dbf")); }},
        {"a link to the user's file renamed over the table while the opener waits", swapTableWhileWaiting,
         gen::kRead,
         [&](std::map<std::string, std::string>& files) { files["CRASH.dbf"] = files["victim/VICTIM.ntx"]; }},
        {"a record declaring a body of 64 GB in a sparse file",
         [&] {
             std::string bytes = readFile(log);
             uint64_t huge = uint64_t(64) << 30;
             std::memcpy(&bytes[512 + 16], &huge, 8);
             uint64_t sum = logChecksum(std::string_view(bytes).substr(512, 32));
             std::memcpy(&bytes[512 + 32], &sum, 8);
             writeFile(log, bytes);
             fs::resize_file(log, 512 + 40 + huge);
         }},
        {"a record counting 0xFFFFFFFF files", [&] { countsOf(0, 0xFFFFFFFFu); }},
        {"a record counting 0xFFFFFFFF entries", [&] { countsOf(1, 0xFFFFFFFFu); }},
        {"its header damaged",
         [&] {
             std::string bytes = readFile(log);
             bytes[10] = char(bytes[10] ^ 0x55);
             writeFile(log, bytes);
         }},
        {"another table's log in its place",
         [&] {
             std::string other = path("other");
             fs::create_directories(other);
             settings::setDefaultPath(other);
             makeTable();
             settings::setDefaultPath(dir_);
             dieAmongTheWritesInPlace(other);
             fs::copy_file(other + "/CRASH.dbf-log", log, fs::copy_options::overwrite_existing);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeTable();
        dieAmongTheWritesInPlace(dir_);
        c.spoil();
        std::map<std::string, std::string> before = filesBelow(dir_);
        if (c.expected)
            c.expected(before);
        ErrorLog errors;
        setErrorHandler(errors.handler());
        EXPECT_FALSE(openIndexed());
        setFaultInjector({});
        replayHolder.close();
        ASSERT_FALSE(errors.errors.empty());
        EXPECT_EQ(errors.errors.front().genCode, c.code) << errors.errors.front().description;
        setErrorHandler({});
        closeAll();
        std::map<std::string, std::string> after = filesBelow(dir_);
        for (const auto& [name, bytes] : after)
            EXPECT_TRUE(before.contains(name) && before[name] == bytes) << name << " was written";
        for (const auto& [name, bytes] : before)
            EXPECT_TRUE(after.contains(name)) << name << " was removed";
        fs::remove_all(path("other"));
        fs::remove_all(path("victim"));
        for (const char* left : {"VOROVOZ.INI", "NOTES.NTX", "victim.dbf"})
            fs::remove(path(left));
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace host::db::test

namespace host::db::test {
namespace {

// A writer dies after its unit's record is in the log and before the table's header names the unit
// (a change of a key: killed at its first write to the table, the incomplete mark). Another station,
// open since before, then changes a field of the same record that is no key, ended by the unlock
// (and in some cases made durable by a commit after it), and closes as the last one or is killed.
// Whoever then writes the log's units again (the last close, the next opener) must not put the dead
// writer's unit over that change: the change is there, the dead writer's change may be or not, and
// table and indexes agree, for the engine and for Perl.
TEST_F(CrashTest, AChangeInPlaceAfterAWriterDiedBeforeNamingItsUnitIsNotWrittenOver) {
    struct Case {
        const char* what;
        bool commit;
        bool killed;
    };
    for (Case c : {Case{"unlocked, last close", false, false}, Case{"committed, last close", true, false},
                   Case{"unlocked, killed", false, true}, Case{"committed, killed", true, true}}) {
        SCOPED_TRACE(c.what);
        makeTable();
        Pipe says;
        Pipe go;
        pid_t station = spawn([&] {
            says.closeRead();
            go.closeWrite();
            if (!openIndexed())
                return false;
            says.putLine("open");
            if (go.get() != 'G')
                return false;
            WorkArea& a = area();
            if (!a.goTo(3) || !a.lockRecord(3) || !a.fieldPut("PREIS", Value(Number{7, 2})))
                return false;
            a.unlockAll();
            if (c.commit && !a.commit())
                return false;
            says.putLine("changed");
            // To be killed; a test that fails before that ends it by closing the pipe.
            if (c.killed) {
                go.get();
                return false;
            }
            return close();
        });
        says.closeWrite();
        go.closeRead();
        ASSERT_EQ(says.getLine().value_or("gone"), "open");
        pid_t writer = spawn([] {
            if (!openIndexed())
                return false;
            bool logged = false;
            setFaultInjector([&logged](const char*, const std::string& file) {
                if (file.ends_with("-log"))
                    logged = true;
                else if (logged && file.ends_with(".dbf"))
                    ::raise(SIGKILL);
                return true;
            });
            WorkArea& a = area();
            if (!a.goTo(3) || !a.lockRecord(3) || !a.fieldPut("LIEFNAME", std::string("GONE")))
                return false;
            a.unlockAll();
            return true;
        });
        ASSERT_TRUE(WIFSIGNALED(waitForChild(writer)));
        go.put('G');
        ASSERT_EQ(says.getLine().value_or("gone"), "changed");
        if (c.killed)
            ::kill(station, SIGKILL);
        int status = waitForChild(station);
        ASSERT_TRUE(c.killed ? WIFSIGNALED(status) : WIFEXITED(status) && WEXITSTATUS(status) == 0);

        ErrorLog log;
        setErrorHandler(log.handler());
        ASSERT_TRUE(openIndexed()) << (log.errors.empty() ? "" : log.errors.back().description);
        WorkArea& a = area();
        EXPECT_EQ(a.checkOrders(), "");
        ASSERT_TRUE(a.goTo(3));
        std::string name = trimmed(a.fieldGet("LIEFNAME").text());
        EXPECT_EQ(a.fieldGet("PREIS").number(), 7) << "record 3 holds " << name;
        EXPECT_TRUE(name == "INIT3" || name == "GONE") << name;
        EXPECT_EQ(perlDump(), engineDump());
        EXPECT_TRUE(log.errors.empty()) << log.errors.front().description;
        setErrorHandler({});
        close();
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace host::db::test

namespace host::db::test {
namespace {

// A station that writes the log's units again writes a record that several of them wrote. Another
// station, open since before, reads the record meanwhile (its reads wait only for index pages), locks
// it and sets its deletion mark: its change must start from the record's newest image, never from an
// older one on the way. Here the record's name was changed twice (two units), a third writer died in
// the middle of its unit, and a station opening the table completes it, paused at its first write of
// an index after it wrote the table; the other station reads, locks and deletes the record then, and
// lets the completing station go on once it waits for the header lock.
TEST_F(CrashTest, AChangeStartedWhileUnitsAreWrittenAgainStartsFromTheNewestImage) {
    makeTable();
    ASSERT_TRUE(openIndexed());
    auto rename = [](uint32_t r, const std::string& name) {
        WorkArea& a = area();
        if (!a.goTo(r) || !a.lockRecord(r) || !a.fieldPut("LIEFNAME", name))
            return false;
        a.unlockAll();
        return true;
    };
    ASSERT_TRUE(rename(3, "OLD"));
    ASSERT_TRUE(rename(3, "NEW"));
    pid_t dying = spawn([&] {
        if (!openIndexed())
            return false;
        dieAtFirstIndexWrite();
        return rename(5, "DIES");
    });
    ASSERT_TRUE(WIFSIGNALED(waitForChild(dying)));
    Pipe paused;
    Pipe goOn;
    pid_t completing = spawn([&] {
        paused.closeRead();
        goOn.closeWrite();
        bool tableWritten = false;
        bool held = false;
        setFaultInjector([&](const char* operation, const std::string& file) {
            if (std::string(operation) != "write" || held)
                return true;
            if (file.ends_with(".dbf"))
                tableWritten = true;
            else if (tableWritten && file.ends_with(".ntx")) {
                held = true;
                paused.putLine("paused");
                goOn.get();
            }
            return true;
        });
        return openIndexed() && close();
    });
    paused.closeWrite();
    goOn.closeRead();
    ASSERT_EQ(paused.getLine().value_or("gone"), "paused");
    bool released = false;
    setFaultInjector([&](const char* operation, const std::string& file) {
        if (!released && std::string(operation) == "wait" && file.ends_with("CRASH.dbf")) {
            released = true;
            goOn.put('G');
        }
        return true;
    });
    WorkArea& a = area();
    ASSERT_TRUE(a.goTo(3));
    ASSERT_TRUE(a.lockRecord(3));
    ASSERT_TRUE(a.deleteMark());
    a.unlockAll();
    setFaultInjector({});
    if (!released)
        goOn.put('G');
    EXPECT_EQ(exitStatus(completing), 0);
    EXPECT_EQ(a.checkOrders(), "");
    close();

    ASSERT_TRUE(openIndexed());
    bool filter = settings::setDeleted(false);
    ASSERT_TRUE(area().goTo(3));
    EXPECT_EQ(trimmed(area().fieldGet("LIEFNAME").text()), "NEW");
    EXPECT_TRUE(area().isDeleted());
    settings::setDeleted(filter);
    EXPECT_EQ(area().checkOrders(), "");
    EXPECT_EQ(perlDump(), engineDump());
    close();
}

// Someone who may write the data folder makes the first record of a log declare a body of 64 GB
// and grows the log to hold it as a hole, its checksums made to hold. The reader refuses that record
// because its writer would have written every byte; summing gigabytes of zeros would end in the same
// refusal a minute later, so it is the bytes read that tell the two apart: the hook hears each 16 MB
// piece of a long body before it is read, and a second piece stops the reading at once.
TEST_F(CrashTest, ALogRecordDeclaringGigabytesOverAHoleIsRefusedBeforeItsBodyIsRead) {
    struct Case {
        const char* what;
        void (*die)(const std::string& folder);
    };
    const Case cases[] = {
        {"the writer killed among its writes in place", dieAmongTheWritesInPlace},
        {"the writer killed after its commit", dieAfterACommit},
    };
    const std::string log = path("CRASH.dbf-log");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeTable();
        c.die(dir_);
        std::string bytes = readFile(log);
        ASSERT_EQ(recordOffsets(bytes).front(), kFirstRecordAt);
        uint64_t declared = uint64_t(64) << 30;
        std::memcpy(&bytes[kFirstRecordAt + 16], &declared, 8);
        uint64_t sum = logChecksum(std::string_view(bytes).substr(kFirstRecordAt, 32));
        std::memcpy(&bytes[kFirstRecordAt + 32], &sum, 8);
        writeFile(log, bytes);
        fs::resize_file(log, kFirstRecordAt + kRecordHead + declared);
        std::map<std::string, std::string> before = filesBelow(dir_);

        int piecesRead = 0;
        setFaultInjector([&](const char* operation, const std::string& file) {
            return !(std::string(operation) == "read" && file == log && ++piecesRead > 1);
        });
        ErrorLog errors;
        setErrorHandler(errors.handler());
        EXPECT_FALSE(openIndexed());
        setFaultInjector({});
        setErrorHandler({});
        closeAll();

        EXPECT_LE(piecesRead, 1) << "the log's hole was read as a body";
        ASSERT_FALSE(errors.errors.empty());
        EXPECT_EQ(errors.errors.front().genCode, gen::kCorruption) << errors.errors.front().description;
        EXPECT_NE(errors.errors.front().description.find("CRASH.dbf-log"), std::string::npos)
            << errors.errors.front().description;
        EXPECT_EQ(filesBelow(dir_), before);
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace host::db::test
