// Two processes save requests through the real request window on one data directory at the same
// time: every request number is issued once, no saved request is lost and the indexes stay sound,
// also when one station is killed in the middle of its work.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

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

class TwoStationsTest : public RecordWindowTest {
protected:
    // Starts this test program again as a station that saves `count` requests (0: without end).
    pid_t startStation(int count) {
        std::string self = std::filesystem::read_symlink("/proc/self/exe");
        std::vector<std::string> args{self, "--gtest_filter=TwoStationsTest.Station"};
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        env.push_back(std::string(kSharedDirVariable) + "=" + dir);
        env.push_back(std::string(kCountVariable) + "=" + std::to_string(count));
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        EXPECT_EQ(::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
        return pid;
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
    pid_t a = startStation(kEach), b = startStation(kEach);
    EXPECT_EQ(waitFor(a), 0);
    EXPECT_EQ(waitFor(b), 0);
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
    pid_t endless = startStation(0), finite = startStation(20);
    EXPECT_EQ(waitFor(finite), 0);
    ::kill(endless, SIGKILL);
    int status = waitFor(endless);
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
