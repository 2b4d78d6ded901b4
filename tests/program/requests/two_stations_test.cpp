// Two processes save requests through the real request window on one data directory at the same
// time: every request number is issued once, no saved request is lost and the indexes stay sound,
// also when one station is killed in the middle of its work.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "program/requests/request_window.h"
#include "program/shell/action_registry.h"
#include "tests/program/requests/requests_fixture.h"

extern char** environ;

namespace {

using vorovoz::VOROVOZ;
using namespace requests_test;

constexpr const char* kCountVariable = "VOROVOZ_TEST_WORKER_COUNT";
// The station's name: every station opens its tables before any of them writes.
constexpr const char* kSyncVariable = "VOROVOZ_TEST_WORKER_SYNC";

// A station started; it says through the FIFO "ready<name>" of the data directory that its window
// is open, and waits on "go<name>" for the word to start saving.
struct Station {
    pid_t pid = 0;
    std::string name;
};

class TwoStationsTest : public RecordWindowTest {
protected:
    // Starts this test program again as a station that saves `count` requests (0: without end) once
    // told to.
    Station startStation(int count) {
        static int stations = 0;
        std::string name = std::to_string(++stations);
        EXPECT_EQ(::mkfifo((dir + "/ready" + name).c_str(), 0600), 0);
        EXPECT_EQ(::mkfifo((dir + "/go" + name).c_str(), 0600), 0);
        std::string self = std::filesystem::read_symlink("/proc/self/exe");
        std::vector<std::string> args{self, "--gtest_filter=TwoStationsTest.Station"};
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        env.push_back(std::string(kSharedDirVariable) + "=" + dir);
        env.push_back(std::string(kCountVariable) + "=" + std::to_string(count));
        env.push_back(std::string(kSyncVariable) + "=" + name);
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        Station station;
        EXPECT_EQ(::posix_spawn(&station.pid, self.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
        station.name = name;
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
    // Request numbers as stored, and the result of checking every index of the table.
    std::vector<int> storedNumbers(std::string* indexCheck) {
        host::db::selectFree();
        EXPECT_TRUE(host::db::open("VOROVOZ.DBF"));
        int number = host::db::selected();
        for (const vorovoz::IndexDefinition& index : vorovoz::programTable("VOROVOZ").indexes)
            EXPECT_TRUE(host::db::area().addIndex(index.file));
        *indexCheck = host::db::area().checkOrders();
        std::vector<int> out;
        host::db::WorkArea& area = host::db::area();
        area.setOrder(0);
        for (area.goTop(); !area.eof(); area.skip())
            out.push_back(std::atoi(area.fieldGet("ANFRNR").text().c_str()));
        host::db::close(number);
        return out;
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
    std::string name = std::getenv(kSyncVariable);
    char byte = 'r';
    int ready = ::open((dir + "/ready" + name).c_str(), O_WRONLY);
    ASSERT_EQ(::write(ready, &byte, 1), 1);
    ::close(ready);
    int go = ::open((dir + "/go" + name).c_str(), O_RDONLY);
    ASSERT_EQ(::read(go, &byte, 1), 1);
    ::close(go);
    std::string station = std::to_string(::getpid() % 100000);
    int attempts = 0;
    for (int saved = 0; target == 0 || saved < target;) {
        if (w->GetChangeState() == 0 || w->GetChangeState() == 3) {
            w->appendData();
            w->sle("Datum")->SetData(host::makeDate(2024, 3, 1));
            w->sle("Matnr")->SetData(station + "-" + std::to_string(saved));
            w->sle("Menge_vgl")->SetData(10);
            w->sle("Termin")->SetData(host::makeDate(2024, 4, 1));
        }
        // A counter locked by the other station refuses the save; the request stays and is saved
        // again.
        w->VorovozSave();
        host::test::settle();
        if (w->GetChangeState() == 0)
            ++saved;
        // A save refused for any other reason than the other station's lock would repeat forever.
        ASSERT_LT(++attempts, target > 0 ? 50 + 20 * target : 5000) << "saves keep failing: " << boxes.back();
    }
}

TEST_F(TwoStationsTest, EveryNumberIsIssuedOnceAndNothingIsLost) {
    constexpr int kEach = 25;
    Station a = startStation(kEach), b = startStation(kEach);
    startSaving({&a, &b});
    EXPECT_EQ(waitFor(a.pid), 0);
    EXPECT_EQ(waitFor(b.pid), 0);
    std::string indexCheck;
    std::vector<int> numbers = storedNumbers(&indexCheck);
    EXPECT_EQ(indexCheck, "");
    ASSERT_EQ(numbers.size(), 2u * kEach);
    std::set<int> unique(numbers.begin(), numbers.end());
    EXPECT_EQ(unique.size(), numbers.size());
    EXPECT_EQ(*unique.begin(), 1);
    EXPECT_EQ(*unique.rbegin(), 2 * kEach);
    EXPECT_EQ(counter(), 2 * kEach);
}

TEST_F(TwoStationsTest, AStationKilledWhileSavingLeavesNumbersUniqueAndIndexesSound) {
    Station endless = startStation(0), finite = startStation(20);
    startSaving({&endless, &finite});
    EXPECT_EQ(waitFor(finite.pid), 0);
    ::kill(endless.pid, SIGKILL);
    int status = waitFor(endless.pid);
    EXPECT_TRUE(WIFSIGNALED(status));
    std::string indexCheck;
    std::vector<int> numbers = storedNumbers(&indexCheck);
    EXPECT_EQ(indexCheck, "");
    std::set<int> unique(numbers.begin(), numbers.end());
    EXPECT_EQ(unique.size(), numbers.size());
    EXPECT_GE(numbers.size(), 20u);
    // A number drawn by the killed station before its request was written stays unused.
    EXPECT_LE(*unique.rbegin(), counter());
}

}  // namespace
