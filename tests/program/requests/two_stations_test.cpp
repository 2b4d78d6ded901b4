// Two processes save requests through the real request window on one data directory at the same
// time: every request number is issued once, no saved request is lost and the indexes stay sound,
// also when one station is killed in the middle of its work.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "platform/sys/program_run.h"
#include "program/requests/request_window.h"
#include "program/shell/action_registry.h"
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

// A station started; it says through the FIFO "ready<name>" of the data directory that its window
// is open, and waits on "go<name>" for the word to start saving.
struct Station {
    pid_t pid = 0;
    std::string name;
};

class TwoStationsTest : public RecordWindowTest {
protected:
    // Starts this test program again as a station that saves `count` requests (0: without end): at
    // once, or with `handshake` once told to (startSaving).
    Station startStation(int count, bool handshake = true) {
        static int stations = 0;
        Station station;
        station.name = std::to_string(++stations);
        if (handshake) {
            EXPECT_EQ(::mkfifo((dir + "/ready" + station.name).c_str(), 0600), 0);
            EXPECT_EQ(::mkfifo((dir + "/go" + station.name).c_str(), 0600), 0);
        }
        station.pid = testing_process::startSelf(
            "TwoStationsTest.Station", {std::string(kSharedDirVariable) + "=" + dir,
                                        std::string(kCountVariable) + "=" + std::to_string(count),
                                        std::string(kNameVariable) + "=" + station.name,
                                        std::string(kSyncVariable) + "=" + (handshake ? "1" : "0")});
        return station;
    }
    // Waits until every station has its window open, then lets them all save.
    void startSaving(std::initializer_list<Station*> stations) {
        for (Station* s : stations) {
            // The open waits for the station to open its end; a station that died first leaves the
            // test to the one-minute guard of waitFor.
            int ready = ::open((dir + "/ready" + s->name).c_str(), O_RDONLY);
            char byte = 0;
            EXPECT_EQ(::read(ready, &byte, 1), 1) << "a station ended before its window was open";
            ::close(ready);
        }
        for (Station* s : stations) {
            int go = ::open((dir + "/go" + s->name).c_str(), O_WRONLY);
            EXPECT_EQ(::write(go, "g", 1), 1);
            ::close(go);
        }
    }
    // The station's exit status; a station still running after a minute is killed, so that a
    // fault that keeps it saving never hangs the test run.
    static int waitFor(pid_t pid) {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        std::thread guard([&] {
            std::unique_lock lock(mutex);
            if (!ended.wait_for(lock, std::chrono::minutes(1), [&] { return done; }))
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
    if (std::string(std::getenv(kSyncVariable)) == "1") {
        char byte = 'r';
        int ready = ::open((dir + "/ready" + name).c_str(), O_WRONLY);
        ASSERT_EQ(::write(ready, &byte, 1), 1);
        ::close(ready);
        int go = ::open((dir + "/go" + name).c_str(), O_RDONLY);
        ASSERT_EQ(::read(go, &byte, 1), 1);
        ::close(go);
    }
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

}  // namespace
