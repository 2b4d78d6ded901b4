// Two processes work through the real record windows on one data directory at the same time: they
// save requests (every request number is issued once, no saved request is lost and the indexes stay
// sound, also when one station is killed in the middle of its work), enter the same new users,
// suppliers and supplier groups (every key is stored once, no record is overwritten), add the same
// supplier to the same group (every membership is stored once), edit a supplier the other deletes,
// and close a window whose save the other station's change refuses.
// Perl's XBase reads every table back after each case.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "library/base/messages.h"
#include "library/controls/vkListBox.h"
#include "platform/core/cp850.h"
#include "platform/db/ntx_format.h"
#include "platform/gui/clipboard.h"
#include "platform/sys/program_run.h"
#include "program/masterdata/group_window.h"
#include "program/masterdata/selection_dialog.h"
#include "program/masterdata/supplier_window.h"
#include "program/masterdata/user_window.h"
#include "program/requests/request_window.h"
#include "program/services/action_registry.h"
#include "program/shell/check_index.h"
#include "program/shell/error_handler.h"
#include "tests/program/indexes_hold_their_tables.h"
#include "tests/platform/sys/self_run.h"
#include "tests/program/requests/requests_fixture.h"

namespace {

using vorovoz::VOROVOZ;
using namespace requests_test;

constexpr const char* kCountVariable = "VOROVOZ_TEST_WORKER_COUNT";
// The station's name, unique in the test run: the first part of the material numbers it saves.
constexpr const char* kNameVariable = "VOROVOZ_TEST_WORKER_NAME";
// "1" when the station waits to be told to save, else it saves as soon as its window is open.
constexpr const char* kSyncVariable = "VOROVOZ_TEST_WORKER_SYNC";
// What a master-data station does: "enter" new users, suppliers and groups, "edit" or "delete" the
// first supplier, "close" the first user's window with an edit unsaved, "change" the first user,
// "choose" in the first group's window one more member each round (kChoiceRounds of them).
constexpr const char* kRoleVariable = "VOROVOZ_TEST_WORKER_ROLE";
// The key of the supplier a "new supplier" station enters.
constexpr const char* kKeyVariable = "VOROVOZ_TEST_WORKER_KEY";

// A master-data table the stations enter records into: the window's opener, its key entry and the
// entry for the station's name, the table, its key field, the field of the name and its indexes.
struct MasterTable {
    const char* opener;
    const char* keyEntry;
    const char* nameEntry;
    const char* table;
    const char* keyField;
    const char* nameField;
    std::vector<std::string> indexes;
};
const std::vector<MasterTable>& masterTables() {
    static const std::vector<MasterTable> kTables{
        {"USERDLG", "Name", "Telefon", "USER.DBF", "NAME", "TELEFON", {"USER1.NTX"}},
        {"LIEFDLG",
         "Liefname",
         "Name1",
         "LIEF.DBF",
         "LIEFNAME",
         "NAME1",
         {"LIEF1.NTX", "LIEF2.NTX", "LIEF3.NTX", "LIEF4.NTX"}},
        {"LIEFGRPDLG", "Code", "Ben1", "LIEFGRP1.DBF", "CODE", "BEN1", {"LGRP11.NTX", "LGRP12.NTX"}},
    };
    return kTables;
}
constexpr int kMasterKeys = 12;
// The rounds of the "choose" stations: in round k both add the supplier choiceSupplier(k).
constexpr int kChoiceRounds = 8;
std::string choiceSupplier(int round) {
    return "C" + std::to_string(100 + round);
}

// A station started; it says through the FIFO "ready<name>" of the data directory that its window
// is open, and waits on "go<name>" for the word to start saving. The test holds the reading end of
// "ready<name>" from before the start, so the station's open of its end never waits.
struct Station {
    pid_t pid = 0;
    std::string name;
    int ready = -1;
};

class TwoStationsTest : public RecordWindowTest {
protected:
    // Starts this test program again as a station that saves `count` requests (0: without end): at
    // once, or with `handshake` once told to (startSaving).
    Station startStation(int count, bool handshake = true, const std::string& role = "",
                         const std::string& key = "NEUA") {
        static int stations = 0;
        Station station;
        station.name = std::to_string(++stations);
        if (handshake) {
            EXPECT_EQ(::mkfifo((dir + "/ready" + station.name).c_str(), 0600), 0);
            EXPECT_EQ(::mkfifo((dir + "/go" + station.name).c_str(), 0600), 0);
            station.ready =
                ::open((dir + "/ready" + station.name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            EXPECT_GE(station.ready, 0);
        }
        station.pid = testing_process::startSelf(
            role.empty() ? "TwoStationsTest.Station" : "TwoStationsTest.MasterStation",
            {std::string(kSharedDirVariable) + "=" + dir,
             std::string(kCountVariable) + "=" + std::to_string(count),
             std::string(kNameVariable) + "=" + station.name,
             std::string(kSyncVariable) + "=" + (handshake ? "1" : "0"),
             std::string(kRoleVariable) + "=" + role, std::string(kKeyVariable) + "=" + key});
        return station;
    }
    // Waits until the station says it is ready (its window open, its edit made), or has ended.
    void waitReady(Station& s) {
        waitWord(s);
        ::close(s.ready);
        s.ready = -1;
    }
    // Waits until the station says its word once more (it is ready for the next round), or has
    // ended; the FIFO stays open for the next round.
    void waitWord(Station& s) {
        // A station that ended before it opened its end of the FIFO leaves nothing to poll for: its
        // end is looked for between the polls.
        auto ended = [&] {
            siginfo_t info{};
            return ::waitid(P_PID, id_t(s.pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0;
        };
        pollfd ready{s.ready, POLLIN, 0};
        for (;;) {
            int polled = ::poll(&ready, 1, 100);
            if (polled > 0 || (polled < 0 && errno != EINTR) || ended())
                break;
        }
        char byte = 0;
        EXPECT_EQ(::read(s.ready, &byte, 1), 1) << "station " << s.name << " ended before it was ready";
    }
    // Lets the station go on.
    void letGo(const Station& s) {
        int go = ::open((dir + "/go" + s.name).c_str(), O_WRONLY);
        EXPECT_EQ(::write(go, "g", 1), 1);
        ::close(go);
    }
    // In the station: tells the test it is ready and waits for the word to go on. Neither waits in
    // a pipe's open or read: this station may hold its table's lease, whose break another station's
    // open waits for, and a thread sanitizer runs the break's handler only once such a call has
    // returned. The test already holds the reading end of "ready", and "go" is waited for in poll.
    void readyAndWait(const std::string& name) {
        char byte = 'r';
        int ready = ::open((dir + "/ready" + name).c_str(), O_WRONLY);
        ASSERT_EQ(::write(ready, &byte, 1), 1);
        ::close(ready);
        int go = ::open((dir + "/go" + name).c_str(), O_RDONLY | O_NONBLOCK);
        struct pollfd wait {
            go, POLLIN, 0
        };
        while (::poll(&wait, 1, -1) < 0 && errno == EINTR) {
        }
        ASSERT_EQ(::read(go, &byte, 1), 1);
        ::close(go);
    }
    // In the station: appends a line to a file of the data directory, for the test to read.
    void tell(const std::string& file, const std::string& line) {
        int log = ::open((dir + "/" + file).c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        std::string text = line + "\n";
        ASSERT_EQ(::write(log, text.data(), text.size()), ssize_t(text.size()));
        ::close(log);
    }
    std::vector<std::string> linesOf(const std::string& file) {
        std::vector<std::string> out;
        std::ifstream in(dir + "/" + file);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }
    // The table as Perl's XBase reads it: the field of every record in record order ("*" before a
    // deleted one), then for each index file the same for the records its keys lead to, in key
    // order ("?" for a record number the table does not have). One line each, the values
    // separated by "|".
    std::vector<std::string> xbaseRead(const std::string& table, const std::string& field,
                                       const std::vector<std::string>& indexes) {
        static const char kScript[] = R"PERL(
use strict; use XBase; use XBase::Index;
my ($dir, $table, $field, @indexes) = @ARGV;
my $t = XBase->new("$dir/$table") or die XBase->errstr;
my %value;
my @all;
for my $i (0 .. $t->last_record) {
    my ($deleted, $v) = $t->get_record($i, $field);
    $v =~ s/\s+$//;
    $value{$i + 1} = ($deleted ? '*' : '') . $v;
    push @all, $value{$i + 1};
}
print join('|', @all), "\n";
for my $file (@indexes) {
    my $index = XBase::Index->new("$dir/$file", type => 'C') or die XBase::Index->errstr;
    $index->prepare_select or die $index->errstr;
    my @walk;
    while (my ($key, $recno) = $index->fetch) { push @walk, $value{$recno} // '?'; }
    print join('|', @walk), "\n";
}
)PERL";
        std::vector<std::string> args{"perl", "-e", kScript, dir, table, field};
        args.insert(args.end(), indexes.begin(), indexes.end());
        host::ProgramResult r = host::runProgram(args);
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        std::vector<std::string> lines;
        std::istringstream in(r.output);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    static std::vector<std::string> split(const std::string& line) {
        std::vector<std::string> out;
        std::istringstream in(line);
        for (std::string word; std::getline(in, word, '|');)
            out.push_back(word);
        return out;
    }
    // Every index of the table leads to each of its records once, as Perl's XBase reads them; answers
    // the records' values of the field in record order.
    std::vector<std::string> expectSoundByXBase(const MasterTable& t, const std::string& field) {
        std::vector<std::string> lines = xbaseRead(t.table, field, t.indexes);
        EXPECT_EQ(lines.size(), t.indexes.size() + 1) << t.table;
        if (lines.empty())
            return {};
        std::vector<std::string> stored = split(lines[0]), sorted = stored;
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t i = 1; i < lines.size(); ++i) {
            std::vector<std::string> walked = split(lines[i]);
            std::sort(walked.begin(), walked.end());
            EXPECT_EQ(walked, sorted) << t.indexes[i - 1];
        }
        return stored;
    }
    // Waits until every station has its window open, then lets them all save.
    void startSaving(std::initializer_list<Station*> stations) {
        for (Station* s : stations)
            waitReady(*s);
        for (Station* s : stations)
            letGo(*s);
    }
    // The station's exit status; a station still running after four minutes is killed, so that a
    // fault that keeps it saving never hangs the test run. A station under the thread sanitizer on a
    // busy machine takes more than one.
    static int waitFor(pid_t pid) {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        std::thread guard([&] {
            std::unique_lock lock(mutex);
            if (!ended.wait_for(lock, std::chrono::minutes(4), [&] { return done; }))
                ::kill(pid, SIGKILL);
        });
        int status = 0;
        ::waitpid(pid, &status, 0);
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        ended.notify_one();
        guard.join();
        return status;
    }
    // Every request a station saw saved, as "number material" lines the stations appended to
    // "saved" in the data directory.
    std::vector<std::pair<int, std::string>> acknowledged() {
        std::vector<std::pair<int, std::string>> out;
        std::ifstream in(dir + "/saved");
        int number = 0;
        std::string material;
        while (in >> number >> material)
            out.emplace_back(number, material);
        return out;
    }
    // Each request a station saw saved stands in the table once, under its number; no request
    // stands twice, under one number or another.
    void expectAcknowledgedStored(const std::vector<int>& numbers,
                                  const std::vector<std::string>& materials) {
        std::multimap<std::string, int> stored;
        for (std::size_t i = 0; i < numbers.size(); ++i)
            stored.emplace(materials[i], numbers[i]);
        for (const auto& [material, count] : countOf(materials))
            EXPECT_EQ(count, 1) << "the request " << material << " stands " << count << " times";
        for (const auto& [number, material] : acknowledged()) {
            auto [from, to] = stored.equal_range(material);
            EXPECT_TRUE(from != to && from->second == number)
                << "the saved request " << material << " (" << number << ") is lost";
        }
    }
    static std::map<std::string, int> countOf(const std::vector<std::string>& words) {
        std::map<std::string, int> counts;
        for (const std::string& w : words)
            ++counts[w];
        return counts;
    }
    // The request numbers of the live records as this engine reads them, in record order and then
    // along each of the five indexes, and the engine's own check of the indexes; `materials` gets
    // the material numbers in record order.
    std::vector<std::vector<int>> numbersByOrder(std::string* indexCheck,
                                                 std::vector<std::string>* materials = nullptr) {
        host::db::selectFree();
        EXPECT_TRUE(host::db::open("VOROVOZ.DBF"));
        int number = host::db::selected();
        for (const vorovoz::IndexDefinition& index : vorovoz::programTable("VOROVOZ").indexes)
            EXPECT_TRUE(host::db::area().addIndex(index.file));
        *indexCheck = host::db::area().checkOrders();
        host::db::WorkArea& area = host::db::area();
        std::vector<std::vector<int>> out;
        for (int order = 0; order <= 5; ++order) {
            area.setOrder(order);
            std::vector<int>& numbers = out.emplace_back();
            for (area.goTop(); !area.eof(); area.skip()) {
                numbers.push_back(std::atoi(area.fieldGet("ANFRNR").text().c_str()));
                if (order == 0 && materials)
                    materials->push_back(host::text::trimRight(area.fieldGet("MATNR").text()));
            }
        }
        host::db::close(number);
        return out;
    }
    // The same as Perl's XBase reads the files, code nobody here wrote: one line for the table in
    // record order, then one for each index file in its key order, each "name:" and the request
    // numbers of the records it leads to ("?" for a record number the table does not have).
    std::string numbersByXBase() {
        static const char kScript[] = R"PERL(
use strict; use XBase; use XBase::Index;
my ($dir, @indexes) = @ARGV;
my $t = XBase->new("$dir/VOROVOZ.DBF") or die XBase->errstr;
my %number;
my @live;
for my $i (0 .. $t->last_record) {
    my $r = $t->get_record_as_hash($i);
    next if $r->{_DELETED};
    my $n = $r->{ANFRNR} =~ /\S/ ? $r->{ANFRNR} : '-';
    $number{$i + 1} = $n;
    push @live, $n;
}
print join(' ', 'VOROVOZ.DBF:', @live), "\n";
for my $file (@indexes) {
    my $index = XBase::Index->new("$dir/$file", type => 'C') or die XBase::Index->errstr;
    $index->prepare_select or die $index->errstr;
    my @walk;
    while (my ($key, $recno) = $index->fetch) { push @walk, $number{$recno} // '?'; }
    print join(' ', "$file:", @walk), "\n";
}
)PERL";
        std::vector<std::string> args{"perl", "-e", kScript, dir};
        for (const vorovoz::IndexDefinition& index : vorovoz::programTable("VOROVOZ").indexes)
            args.push_back(index.file);
        host::ProgramResult r = host::runProgram(args);
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        return r.output;
    }
    // The suppliers ALT1 and ALT2 stored, and two stations of the role started that have the new
    // suppliers NEUA and NEUB typed, not saved, and wait to be let go.
    std::pair<Station, Station> twoStationsWithNewSuppliers(const std::string& role) {
        addRecord("LIEF.DBF", {{"LIEFNAME", host::Value("ALT1")}, {"NAME1", host::Value("Alt eins")}});
        addRecord("LIEF.DBF", {{"LIEFNAME", host::Value("ALT2")}, {"NAME1", host::Value("Alt zwei")}});
        Station a = startStation(0, true, role, "NEUA");
        Station b = startStation(0, true, role, "NEUB");
        waitReady(a);
        waitReady(b);
        return {a, b};
    }
};

TEST_F(TwoStationsTest, Station) {
    const char* count = std::getenv(kCountVariable);
    if (!count || ownDir)
        GTEST_SKIP() << "runs as a station of another test";
    int target = std::atoi(count);
    vorovoz::runAction("VOROVOZDLG");
    host::test::settle();
    auto w = frontWindow<VOROVOZ>();
    ASSERT_TRUE(w);
    std::string name = std::getenv(kNameVariable);
    if (std::string(std::getenv(kSyncVariable)) == "1")
        readyAndWait(name);
    int otherFailures = 0;
    bool pending = false;
    for (int saved = 0; target == 0 || saved < target;) {
        if (!pending) {
            // A window opened on an empty table is on a new record already; it may even count as
            // edited, when the other station's first request made the table non-empty before the
            // new-record defaults were set.
            if (w->GetChangeState() == 0)
                w->appendData();
            w->sle("Datum")->SetData(host::makeDate(2024, 3, 1));
            w->sle("Matnr")->SetData(name + "-" + std::to_string(saved));
            w->sle("Menge_vgl")->SetData(10);
            w->sle("Termin")->SetData(host::makeDate(2024, 4, 1));
            pending = true;
        }
        // A counter locked by the other station refuses the save; the request stays and is saved
        // again, however often the other station wins: the one-minute guard of waitFor ends a
        // station that never gets its turn.
        std::size_t asked = boxes.size();
        w->VorovozSave();
        host::test::settle();
        if (w->GetChangeState() == 0) {
            // Told to the test only once saved: a station killed before this line may have saved
            // one request more than it told.
            std::string line = host::text::trimRight(w->sle("Anfrnr")->text()) + " " +
                               host::text::trimRight(w->sle("Matnr")->text()) + "\n";
            int log = ::open((dir + "/saved").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            ASSERT_EQ(::write(log, line.data(), line.size()), ssize_t(line.size()));
            ::close(log);
            ++saved;
            pending = false;
            continue;
        }
        if (boxes.size() == asked + 1 && boxes.back() == "Satzsperre|Kann Satzsperre nicht durchführen!"_cp)
            continue;
        // A save refused for any other reason would repeat forever.
        ASSERT_LT(++otherFailures, 50) << "saves keep failing in state " << w->GetChangeState()
                                       << "; last box: " << (boxes.empty() ? "none" : boxes.back())
                                       << "; status line: " << statusMessage();
    }
}

TEST_F(TwoStationsTest, EveryNumberIsIssuedOnceAndNothingIsLost) {
    // Started together: each opens its tables while the other may be saving already.
    constexpr int kEach = 25;
    Station a = startStation(kEach, false), b = startStation(kEach, false);
    EXPECT_EQ(waitFor(a.pid), 0);
    EXPECT_EQ(waitFor(b.pid), 0);
    std::string indexCheck;
    std::vector<std::string> materials;
    std::vector<int> numbers = numbersByOrder(&indexCheck, &materials).front();
    EXPECT_EQ(indexCheck, "");
    ASSERT_EQ(numbers.size(), 2u * kEach);
    EXPECT_EQ(acknowledged().size(), 2u * kEach);
    expectAcknowledgedStored(numbers, materials);
    std::set<int> unique(numbers.begin(), numbers.end());
    EXPECT_EQ(unique.size(), numbers.size());
    EXPECT_EQ(*unique.begin(), 1);
    EXPECT_EQ(*unique.rbegin(), 2 * kEach);
    EXPECT_EQ(counter(), 2 * kEach);
    EXPECT_EQ(indexesNotHoldingTheirTables(dir), "");
}

// A station opening its tables while another saves gets its share of numbers too, and nothing
// either saved is lost.
TEST_F(TwoStationsTest, StationsStartWhileAnotherSaves) {
    const char* rounds = std::getenv("VOROVOZ_OPEN_ROUNDS");
    int total = rounds ? std::atoi(rounds) : 4;
    Station endless = startStation(0);
    startSaving({&endless});
    for (int round = 0; round < total; ++round)
        EXPECT_EQ(waitFor(startStation(3, false).pid), 0) << "round " << round;
    ::kill(endless.pid, SIGKILL);
    waitFor(endless.pid);

    std::string indexCheck;
    std::vector<std::string> materials;
    std::vector<int> numbers = numbersByOrder(&indexCheck, &materials).front();
    EXPECT_EQ(indexCheck, "");
    EXPECT_EQ(std::set<int>(numbers.begin(), numbers.end()).size(), numbers.size());
    EXPECT_GE(acknowledged().size(), 3u * total);
    expectAcknowledgedStored(numbers, materials);
}

// Every round kills a station in the middle of its saving while another saves too; then every
// request number stands once in the table and once along each index, as this engine and as Perl's
// XBase read them.
TEST_F(TwoStationsTest, AStationKilledWhileSavingLeavesNumbersUniqueAndIndexesSound) {
    const char* rounds = std::getenv("VOROVOZ_KILL_ROUNDS");
    int total = rounds ? std::atoi(rounds) : 4;
    constexpr int kFinite = 20;
    std::size_t saved = 0;
    for (int round = 1; round <= total; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Station endless = startStation(0, false), finite = startStation(kFinite, false);
        EXPECT_EQ(waitFor(finite.pid), 0);
        ::kill(endless.pid, SIGKILL);
        EXPECT_TRUE(WIFSIGNALED(waitFor(endless.pid)));
        saved += kFinite;

        std::string indexCheck;
        std::vector<std::string> materials;
        std::vector<std::vector<int>> orders = numbersByOrder(&indexCheck, &materials);
        EXPECT_EQ(indexCheck, "");
        std::vector<int> stored = orders[0];
        expectAcknowledgedStored(stored, materials);
        // A new request is stored whole or not at all: none without its number (0 here).
        std::vector<int> numbered;
        std::copy_if(stored.begin(), stored.end(), std::back_inserter(numbered), [](int n) { return n > 0; });
        EXPECT_EQ(stored.size(), numbered.size()) << "a request without its number was stored";
        std::set<int> unique(numbered.begin(), numbered.end());
        ASSERT_EQ(unique.size(), numbered.size()) << "a request number stands twice in the table";
        EXPECT_GE(stored.size(), saved);
        // A number drawn by the killed station before its request was written stays unused.
        EXPECT_LE(*unique.rbegin(), counter());
        std::sort(stored.begin(), stored.end());
        for (int order = 1; order <= 5; ++order) {
            std::vector<int> walked = orders[order];
            std::sort(walked.begin(), walked.end());
            EXPECT_EQ(walked, stored) << "order " << order;
        }

        std::istringstream lines(numbersByXBase());
        std::string line;
        int files = 0;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string name, word;
            words >> name;
            std::vector<int> numbers;
            while (words >> word)
                numbers.push_back(word == "?" ? -1 : std::atoi(word.c_str()));  // "-": blank, 0
            std::sort(numbers.begin(), numbers.end());
            EXPECT_EQ(numbers, stored) << name;
            ++files;
        }
        EXPECT_EQ(files, 6);
    }
}

// A master-data station; what it does is its role's.
TEST_F(TwoStationsTest, MasterStation) {
    const char* roleText = std::getenv(kRoleVariable);
    if (!roleText || ownDir || std::string(roleText).empty())
        GTEST_SKIP() << "runs as a station of another test";
    std::string role = roleText;
    std::string name = std::getenv(kNameVariable);
    bool handshake = std::string(std::getenv(kSyncVariable)) == "1";
    if (role == "enter") {
        std::vector<std::shared_ptr<vorovoz::RecordWindow>> windows;
        for (const MasterTable& t : masterTables()) {
            vorovoz::runAction(t.opener);
            host::test::settle();
            auto opened = frontWindow<vorovoz::RecordWindow>();
            ASSERT_TRUE(opened && (windows.empty() || opened != windows.back()))
                << t.opener << " opened no window; last error: " << (errors.empty() ? "none" : errors.back())
                << "; last box: " << (boxes.empty() ? "none" : boxes.back());
            windows.push_back(opened);
        }
        if (handshake)
            readyAndWait(name);
        // Both stations enter the same keys in the same order; each key is stored by one of them.
        int refusals = 0;
        for (int k = 0; k < kMasterKeys; ++k) {
            for (std::size_t i = 0; i < windows.size(); ++i) {
                const MasterTable& t = masterTables()[i];
                auto& w = windows[i];
                std::string key = "K" + std::to_string(k);
                for (;;) {
                    if (w->GetChangeState() == 0)
                        w->appendData();
                    host::test::settle();
                    w->sle(t.keyEntry)->SetData(host::Value(key));
                    w->sle(t.nameEntry)->SetData(host::Value("station " + name));
                    host::test::settle();
                    std::size_t asked = boxes.size();
                    bool written = w->writeData();
                    host::test::settle();
                    if (written && w->GetChangeState() == 0) {
                        tell("saved", std::string(t.table) + " " + key + " " + name);
                        break;
                    }
                    // A lock the other station held: the same record again.
                    if (boxes.size() > asked &&
                        boxes.back() == "Satzsperre|Kann Satzsperre nicht durchführen!"_cp)
                        continue;
                    // The key is taken: the other station stored it first.
                    ASSERT_EQ(boxes.size(), asked) << boxes.back();
                    ASSERT_EQ(host::SetAppFocus(), w->sle(t.keyEntry))
                        << t.table << " " << key << " refused in state " << w->GetChangeState()
                        << "; status line: " << statusMessage();
                    w->UndoAll();
                    host::test::settle();
                    ++refusals;
                    break;
                }
            }
        }
        tell("refusals", name + " " + std::to_string(refusals));
        return;
    }
    if (role == "edit" || role == "delete" || role == "edit group" || role == "delete group") {
        bool group = role.ends_with("group");
        vorovoz::runAction(group ? "LIEFGRPDLG" : "LIEFDLG");
        host::test::settle();
        auto w = frontWindow<vorovoz::RecordWindow>();
        ASSERT_TRUE(w);
        bool edit = role.starts_with("edit");
        if (edit) {
            w->sle(group ? "Ben1" : "Name1")->SetData(host::Value("Geaendert"));
            host::test::settle();
            ASSERT_EQ(w->GetChangeState(), 2);
        }
        readyAndWait(name);
        std::size_t asked = boxes.size();
        if (edit) {
            bool written = w->writeData();
            host::test::settle();
            tell("result", std::string("edit ") + (written ? "saved" : "refused") + " " +
                               (boxes.size() > asked ? boxes.back() : "-"));
        } else {
            answers = {1};  // "Ja"
            if (group)
                std::dynamic_pointer_cast<vorovoz::LIEFGRP>(w)->LiefDel();
            else
                std::dynamic_pointer_cast<vorovoz::LIEF>(w)->LiefDel();
            host::test::settle();
            tell("result", "delete " + host::text::trimRight(w->sle(group ? "Code" : "Liefname")->text()));
        }
        return;
    }
    // "new supplier again": a refused save is tried once more, as a user does after the box.
    if (role == "new supplier" || role == "new supplier again") {
        // With the program's own error handler: an error it takes for fatal ends this station.
        vorovoz::installStandardErrorHandler();
        vorovoz::runAction("LIEFDLG");
        host::test::settle();
        auto w = frontWindow<vorovoz::RecordWindow>();
        ASSERT_TRUE(w);
        w->appendData();
        host::test::settle();
        std::string key = std::getenv(kKeyVariable);
        w->sle("Liefname")->SetData(host::Value(key));
        w->sle("Name1")->SetData(host::Value("Neu von " + name));
        host::test::settle();
        readyAndWait(name);
        std::size_t asked = boxes.size();
        // By the save button's way, as a user saves.
        auto save = [&] {
            if (!role.ends_with("again"))
                return w->writeData();
            w->button("PBSave")->Activate().block()();
            return w->GetChangeState() == 0;
        };
        bool written = save();
        host::test::settle();
        tell("result", std::string(written && w->GetChangeState() == 0 ? "saved" : "refused") + " " +
                           (boxes.size() > asked ? boxes.back() : "-"));
        if (!written && role.ends_with("again")) {
            // The edit is still in the window; saved again, as a user does after the box.
            tell("result", "kept " + host::text::trimRight(w->sle("Liefname")->text()) + " " +
                               std::to_string(w->GetChangeState()));
            asked = boxes.size();
            written = save();
            host::test::settle();
            tell("result", std::string(written && w->GetChangeState() == 0 ? "saved" : "refused") + " " +
                               (boxes.size() > asked ? boxes.back() : "-"));
        }
        // Working on: the next supplier is found along the window's first order.
        host::db::WorkArea& area = host::db::area(w->dbSelect());
        area.setOrder(1);
        tell("result", area.seek(host::Value("ALT1")) ? "found ALT1" : "ALT1 not found");
        return;
    }
    if (role == "choose") {
        vorovoz::runAction("LIEFGRPDLG");
        host::test::settle();
        auto w = frontWindow<vorovoz::LIEFGRP>();
        ASSERT_TRUE(w);
        // Its word each round through FIFOs kept open: "go" opened first, so that the test's open
        // of its end never waits once the first word came.
        int go = ::open((dir + "/go" + name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        int ready = ::open((dir + "/ready" + name).c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(go, 0);
        ASSERT_GE(ready, 0);
        for (int k = 0; k < kChoiceRounds; ++k) {
            const std::string supplier = choiceSupplier(k);
            withDialogSteps<vorovoz::AUSWAHL>(
                {[&](vorovoz::AUSWAHL& d) {
                     auto rest = std::dynamic_pointer_cast<vkListBox>(d.control("lbRest"));
                     for (int i = 1; i <= rest->numItems(); ++i)
                         if (rest->GetItem(host::Value(i)).starts_with(supplier + " "))
                             rest->SetData(rest->GetItem(host::Value(i)));
                     host::input::click(d.button("PBHinz"), {5, 5});
                 },
                 [&](vorovoz::AUSWAHL& d) {
                     // Both stations have their lists, neither holds the supplier as a member: they
                     // store the choice at once.
                     char byte = 'r';
                     ASSERT_EQ(::write(ready, &byte, 1), 1);
                     pollfd word{go, POLLIN, 0};
                     while (::poll(&word, 1, -1) < 0 && errno == EINTR) {
                     }
                     ASSERT_EQ(::read(go, &byte, 1), 1);
                     host::input::click(d.button("PBSave"), {5, 5});
                 }},
                [&] { w->Auswahl(); });
        }
        ::close(ready);
        ::close(go);
        for (const std::string& box : boxes)
            tell("boxes", name + " " + box);
        return;
    }
    if (role == "close" || role == "change") {
        vorovoz::runAction("USERDLG");
        host::test::settle();
        auto w = frontWindow<vorovoz::USER>();
        ASSERT_TRUE(w);
        w->sle("Telefon")->SetData(host::Value("station " + name));
        host::test::settle();
        if (role == "change") {
            ASSERT_TRUE(w->writeData());
            return;
        }
        readyAndWait(name);
        answers = {1};  // "Ja": save before closing
        bool closes = w->CloseDialog();
        host::test::settle();
        tell("result", std::string(closes ? "closed" : "open") + " " +
                           host::text::trimRight(w->sle("Telefon")->text()) + " " +
                           std::to_string(w->GetChangeState()));
        return;
    }
    FAIL() << "unknown role " << role;
}

// Both stations enter the same new users, suppliers and groups at once: every key stands once in
// its table, under the station that was told it saved it, so no record was overwritten; the keys the
// other station stored first were refused; the indexes lead to every record once.
TEST_F(TwoStationsTest, BothEnterTheSameNewKeysAndEachIsStoredOnce) {
    Station a = startStation(0, true, "enter"), b = startStation(0, true, "enter");
    startSaving({&a, &b});
    EXPECT_EQ(waitFor(a.pid), 0);
    EXPECT_EQ(waitFor(b.pid), 0);
    std::map<std::string, std::map<std::string, std::string>> savedBy;  // table → key → station
    for (const std::string& line : linesOf("saved")) {
        std::istringstream words(line);
        std::string table, key, station;
        words >> table >> key >> station;
        EXPECT_TRUE(savedBy[table].emplace(key, station).second) << table << " " << key << " saved twice";
    }
    int refusals = 0;
    for (const std::string& line : linesOf("refusals"))
        refusals += std::atoi(line.substr(line.find(' ') + 1).c_str());
    for (const MasterTable& t : masterTables()) {
        SCOPED_TRACE(t.table);
        EXPECT_EQ(savedBy[t.table].size(), std::size_t(kMasterKeys));
        std::vector<std::string> keys = expectSoundByXBase(t, t.keyField);
        std::vector<std::string> names = expectSoundByXBase(t, t.nameField);
        ASSERT_EQ(keys.size(), names.size());
        std::map<std::string, std::string> stored;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_NE(keys[i].substr(0, 1), "*") << "a record was taken back: " << keys[i];
            EXPECT_TRUE(stored.emplace(keys[i], names[i]).second) << keys[i] << " stands twice";
        }
        for (const auto& [key, station] : savedBy[t.table])
            EXPECT_EQ(stored[key], "station " + station) << key << " was overwritten";
        EXPECT_EQ(stored.size(), std::size_t(kMasterKeys));
    }
    // Each key was entered twice and stored once: one of the two entries was refused.
    EXPECT_EQ(refusals, int(masterTables().size()) * kMasterKeys);
}

// Both stations add the same supplier to the same group at once, round after round, each after its
// lists showed the supplier outside the group: the membership is stored once, as Perl's XBase reads
// the table and its indexes, and the group's member list and its sheet show each member once.
TEST_F(TwoStationsTest, BothAddTheSameMemberToAGroupAndItIsStoredOnce) {
    addRecord("LIEFGRP1.DBF", {{"CODE", host::Value("G009")}, {"BEN1", host::Value("Federn")}});
    std::vector<std::string> expected;
    for (int k = 0; k < kChoiceRounds; ++k) {
        addRecord("LIEF.DBF", {{"LIEFNAME", host::Value(choiceSupplier(k))},
                               {"NAME1", host::Value("Lieferant " + choiceSupplier(k))}});
        expected.push_back(choiceSupplier(k));
    }
    Station a = startStation(0, true, "choose"), b = startStation(0, true, "choose");
    std::vector<int> go;
    for (int k = 0; k < kChoiceRounds; ++k) {
        waitWord(a);
        waitWord(b);
        if (go.empty())
            for (const Station* s : {&a, &b})
                go.push_back(::open((dir + "/go" + s->name).c_str(), O_WRONLY | O_CLOEXEC));
        for (int fd : go)
            EXPECT_EQ(::write(fd, "g", 1), 1);
    }
    EXPECT_EQ(waitFor(a.pid), 0);
    EXPECT_EQ(waitFor(b.pid), 0);
    for (int fd : go)
        ::close(fd);
    ::close(a.ready);
    ::close(b.ready);
    // A station that had to wait for the other's lock past the engine's wait says so; none did.
    EXPECT_EQ(linesOf("boxes"), std::vector<std::string>{});
    // Every row, in record order, and each index's walk; sorted, each supplier once.
    std::vector<std::string> lines = xbaseRead("LIEFGRP2.DBF", "LIEFNAME", {"LGRP21.NTX", "LGRP22.NTX"});
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& line : lines) {
        std::vector<std::string> names = split(line);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, expected) << line;
    }
    auto w = openWindow<vorovoz::LIEFGRP>("LIEFGRPDLG");
    ASSERT_TRUE(w);
    const std::string list = w->mle("mleLief")->text();
    host::ScopedMemoryClipboard clipboard;
    vorovoz::runAction("HARDCOPYCB", {host::Value(std::static_pointer_cast<host::Object>(w))});
    const std::string sheet = (*clipboard).text().value_or("");
    for (const std::string& supplier : expected) {
        auto count = [&](const std::string& text) {
            std::size_t n = 0;
            for (std::size_t at = text.find(supplier); at != std::string::npos; at = text.find(supplier, at + 1))
                ++n;
            return n;
        };
        // The short name starts the line, and the supplier's name follows it.
        EXPECT_EQ(count(list), 2u) << supplier << "\n" << list;
        EXPECT_EQ(count(sheet), 2u) << supplier << "\n" << sheet;
    }
}

// One station edits a supplier while the other deletes it with its memberships: the edit's save is
// refused as another user's change and writes nothing into the deleted record.
TEST_F(TwoStationsTest, OneDeletesWhileTheOtherEdits) {
    addRecord("LIEF.DBF", {{"LIEFNAME", host::Value("MEIER")}, {"NAME1", host::Value("Meier GmbH")}});
    addRecord("LIEF.DBF", {{"LIEFNAME", host::Value("SCHULZE")}, {"NAME1", host::Value("Schulze KG")}});
    addRecord("LIEFGRP2.DBF", {{"CODE", host::Value("G1")}, {"LIEFNAME", host::Value("MEIER")}});
    Station editor = startStation(0, true, "edit"), deleter = startStation(0, true, "delete");
    waitReady(editor);
    waitReady(deleter);
    letGo(deleter);
    EXPECT_EQ(waitFor(deleter.pid), 0);
    letGo(editor);
    EXPECT_EQ(waitFor(editor.pid), 0);
    EXPECT_EQ(linesOf("result"),
              (std::vector<std::string>{"delete SCHULZE", "edit refused Access|" + GETRESMSG(22).text()}));
    const MasterTable& suppliers = masterTables()[1];
    EXPECT_EQ(expectSoundByXBase(suppliers, "LIEFNAME"), (std::vector<std::string>{"*MEIER", "SCHULZE"}));
    EXPECT_EQ(expectSoundByXBase(suppliers, "NAME1"),
              (std::vector<std::string>{"*Meier GmbH", "Schulze KG"}));
    EXPECT_EQ(xbaseRead("LIEFGRP2.DBF", "LIEFNAME", {"LGRP21.NTX", "LGRP22.NTX"}),
              (std::vector<std::string>{"*MEIER", "*MEIER", "*MEIER"}));
}

// One station shows a record and is asked to delete it; meanwhile the other station saves a change
// of that record; the first answers "Ja": the deleted record holds the other station's saved values,
// not the deleting station's older copy. For the supplier and the supplier-group window.
TEST_F(TwoStationsTest, ADeleteKeepsWhatAnotherStationSavedMeanwhile) {
    struct Case {
        const char* what;
        std::size_t table;
        std::vector<std::pair<std::string, host::Value>> first, second;
        const char* field;
        const char* neighbour;
    };
    const std::vector<Case> cases{
        {"supplier",
         1,
         {{"LIEFNAME", host::Value("MEIER")}, {"NAME1", host::Value("Meier GmbH")}},
         {{"LIEFNAME", host::Value("SCHULZE")}, {"NAME1", host::Value("Schulze KG")}},
         "NAME1",
         "SCHULZE"},
        {"group",
         2,
         {{"CODE", host::Value("G1")}, {"BEN1", host::Value("Gruppe eins")}},
         {{"CODE", host::Value("G2")}, {"BEN1", host::Value("Gruppe zwei")}},
         "BEN1",
         "G2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MasterTable& t = masterTables()[c.table];
        ::unlink((dir + "/result").c_str());
        addRecord(t.table, c.first);
        addRecord(t.table, c.second);
        std::string suffix = c.table == 2 ? " group" : "";
        Station deleter = startStation(0, true, "delete" + suffix);
        waitReady(deleter);
        Station editor = startStation(0, true, "edit" + suffix);
        waitReady(editor);
        letGo(editor);
        EXPECT_EQ(waitFor(editor.pid), 0);
        letGo(deleter);
        EXPECT_EQ(waitFor(deleter.pid), 0);
        EXPECT_EQ(linesOf("result"),
                  (std::vector<std::string>{"edit saved -", std::string("delete ") + c.neighbour}));
        EXPECT_EQ(expectSoundByXBase(t, c.field),
                  (std::vector<std::string>{"*Geaendert", c.second[1].second.text()}));
    }
}

// Station A has a new supplier typed and not saved; another program appends a supplier to the
// table without its indexes; station B starts. B's start must not build the indexes again under A,
// which would put new files in place of the ones A writes to and have A's save refused and its
// program ended: B leaves them and says so. A saves, its supplier is found along every index (as
// Perl's XBase reads them), and A works on. The first start when no station has the table open
// builds them again, with every supplier.
TEST_F(TwoStationsTest, AStartBesideAnotherProgramsAppendEndsNoStationsWork) {
    addRecord("LIEF.DBF", {{"LIEFNAME", host::Value("ALT1")}, {"NAME1", host::Value("Alt eins")}});
    addRecord("LIEF.DBF", {{"LIEFNAME", host::Value("ALT2")}, {"NAME1", host::Value("Alt zwei")}});
    Station a = startStation(0, true, "new supplier");
    waitReady(a);
    host::ProgramResult appended = host::runProgram(
        {"perl", "-e",
         "use XBase; my $t = XBase->new($ARGV[0]) or die XBase->errstr; "
         "$t->set_record($t->last_record + 1, 'FREMD', 'Fremd angelegt', '', '', 'D', '50667', 'Koeln') "
         "or die $t->errstr; $t->close;",
         dir + "/LIEF.DBF"});
    ASSERT_EQ(appended.exitCode, 0) << appended.errors;

    boxes.clear();
    vorovoz::CHECKINDEX();
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(boxes.size(), 1u);
    for (const std::string& index : masterTables()[1].indexes)
        EXPECT_NE(boxes[0].find("Die Indexdatei " + index + " stimmt nicht mit LIEF.DBF "), std::string::npos)
            << boxes[0];

    letGo(a);
    EXPECT_EQ(waitFor(a.pid), 0);
    EXPECT_EQ(linesOf("result"), (std::vector<std::string>{"saved -", "found ALT1"}));
    std::vector<std::string> lines = xbaseRead("LIEF.DBF", "LIEFNAME", masterTables()[1].indexes);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "ALT1|ALT2|FREMD|NEUA");
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_NE(lines[i].find("NEUA"), std::string::npos)
            << masterTables()[1].indexes[i - 1] << ": " << lines[i];

    boxes.clear();
    vorovoz::CHECKINDEX();
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("neu aufgebaut worden"), std::string::npos) << boxes[0];
    EXPECT_EQ(expectSoundByXBase(masterTables()[1], "LIEFNAME"),
              (std::vector<std::string>{"ALT1", "ALT2", "FREMD", "NEUA"}));
}

// Two stations have a new supplier typed and not saved when another program puts a rebuilt
// LIEF1.NTX in place (built from a copy of the table into a file of its own and renamed over the
// name, as an office's repair tool does, knowing nothing of the engine's change count). Both save:
// neither program ends, and Perl's XBase finds both suppliers along every index.
TEST_F(TwoStationsTest, AnIndexAnotherProgramPutInPlaceEndsNoStationsWork) {
    auto [a, b] = twoStationsWithNewSuppliers("new supplier");

    const vorovoz::IndexDefinition& first = vorovoz::programTable("LIEF").indexes.front();
    std::string built;
    ASSERT_NO_FATAL_FAILURE(buildFirstIndexAside(dir, "LIEF", built));
    {
        std::fstream file(built, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(host::db::ntx::kChangeCountAt);
        file.write("\0\0\0\0", 4);
    }
    ASSERT_EQ(std::rename(built.c_str(), (dir + "/" + first.file).c_str()), 0);

    letGo(a);
    EXPECT_EQ(waitFor(a.pid), 0);
    letGo(b);
    EXPECT_EQ(waitFor(b.pid), 0);
    EXPECT_EQ(linesOf("result"),
              (std::vector<std::string>{"saved -", "found ALT1", "saved -", "found ALT1"}));
    EXPECT_EQ(expectSoundByXBase(masterTables()[1], "LIEFNAME"),
              (std::vector<std::string>{"ALT1", "ALT2", "NEUA", "NEUB"}));
}

// Two stations have a new supplier typed and not saved when another program rebuilds LIEF1.NTX in
// place (the same file, written over from its start, the version moved by one and the bytes it
// knows nothing of as they were). Neither program ends, and no edit is lost: each save either
// stores the supplier or is refused with a box saying what happened and what to do, the window
// keeping the edit; saved again, it is stored. Perl's XBase then finds both suppliers along every
// index.
TEST_F(TwoStationsTest, AnIndexAnotherProgramRewritesInPlaceEndsNoStationAndLosesNoEdit) {
    auto [a, b] = twoStationsWithNewSuppliers("new supplier again");

    ASSERT_NO_FATAL_FAILURE(rewriteFirstIndexInPlace(dir, "LIEF"));

    for (Station* s : {&a, &b}) {
        letGo(*s);
        EXPECT_EQ(waitFor(s->pid), 0) << "station " << s->name;
    }
    std::vector<std::string> results = linesOf("result");
    for (const std::string& line : results)
        std::cerr << "result: " << host::cp850::toUtf8(line) << "\n";
    std::vector<std::string> saved;
    for (std::size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(results[i]);
        if (results[i].starts_with("refused")) {
            // What happened and what to do, and the edit kept in the window.
            EXPECT_NE(results[i].find("Fehler|"), std::string::npos);
            EXPECT_EQ(results[i].find("beendet"), std::string::npos);
            ASSERT_LT(i + 1, results.size());
            EXPECT_TRUE(results[i + 1].starts_with("kept NEU")) << results[i + 1];
        } else if (results[i].starts_with("saved")) {
            saved.push_back(results[i]);
        }
    }
    EXPECT_EQ(saved.size(), 2u);
    EXPECT_EQ(std::count(results.begin(), results.end(), "found ALT1"), 2);
    EXPECT_EQ(expectSoundByXBase(masterTables()[1], "LIEFNAME"),
              (std::vector<std::string>{"ALT1", "ALT2", "NEUA", "NEUB"}));
}

// A window closed with an unsaved edit and "Ja" while the other station saved its own change of
// the record: the save is refused, and the window stays open showing the record as stored.
TEST_F(TwoStationsTest, ACloseWhoseSaveFailsKeepsTheWindow) {
    addRecord("USER.DBF", {{"NAME", host::Value("Meier")}, {"TELEFON", host::Value("0")}});
    Station closer = startStation(0, true, "close");
    waitReady(closer);
    Station changer = startStation(0, false, "change");
    EXPECT_EQ(waitFor(changer.pid), 0);
    letGo(closer);
    EXPECT_EQ(waitFor(closer.pid), 0);
    EXPECT_EQ(linesOf("result"), (std::vector<std::string>{"open station " + changer.name + " 0"}));
    EXPECT_EQ(expectSoundByXBase(masterTables()[0], "TELEFON"),
              (std::vector<std::string>{"station " + changer.name}));
}

}  // namespace
