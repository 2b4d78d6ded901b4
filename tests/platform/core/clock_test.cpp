/*
 * Drives the clock through an installed manual one, whose time moves only when a test calls
 * advance or set, so exact values can be expected. The questions asked of clock:: are answered
 * from whichever clock is installed. The last test takes the manual clock out again and can
 * therefore check only the form and order of the answers.
 */
#include "platform/core/clock.h"

#include <gtest/gtest.h>

#include "platform/core/dates.h"

namespace host {
namespace {

using namespace std::chrono_literals;

class ManualClockTest : public ::testing::Test {
protected:
    // The installed clock is shared state: left in place, it would hold the time still for tests
    // run later in the same process.
    void TearDown() override { clock::install(nullptr); }
};

TEST_F(ManualClockTest, AnswersTheTimeItWasSetTo) {
    auto manual = clock::installManual(makeDate(2000, 3, 24), 12, 34, 56);
    EXPECT_EQ(clock::manual(), manual);
    EXPECT_EQ(clock::today(), makeDate(2000, 3, 24));
    EXPECT_EQ(clock::timeOfDay(), "12:34:56");
    // 12 * 3600 + 34 * 60 + 56 = 45296.
    EXPECT_DOUBLE_EQ(clock::seconds(), 45296.0);
    manual->advance(780ms + 9ms);
    EXPECT_DOUBLE_EQ(clock::seconds(), 45296.78);  // hundredths cut, not rounded
    EXPECT_EQ(clock::elapsed(), 789ms);
}

TEST_F(ManualClockTest, AdvancePastMidnightChangesTheDate) {
    auto manual = clock::installManual(makeDate(1999, 12, 31), 23, 59, 59);
    manual->advance(1500ms);
    EXPECT_EQ(clock::today(), makeDate(2000, 1, 1));
    EXPECT_EQ(clock::timeOfDay(), "00:00:00");
    EXPECT_DOUBLE_EQ(clock::seconds(), 0.5);
    manual->advance(std::chrono::hours(48));
    EXPECT_EQ(clock::today(), makeDate(2000, 1, 3));
}

TEST_F(ManualClockTest, SetMovesTheWallTimeButNotElapsed) {
    auto manual = clock::installManual(makeDate(2000, 1, 1), 10);
    manual->advance(5s);
    // The wall time goes back almost ten years, yet elapsed keeps the 5 s advanced, so a measured
    // interval cannot turn negative.
    manual->set(WallTime{makeDate(1990, 6, 1), 1h});
    EXPECT_EQ(clock::today(), makeDate(1990, 6, 1));
    EXPECT_EQ(clock::timeOfDay(), "01:00:00");
    EXPECT_EQ(clock::elapsed(), 5s);
}

TEST_F(ManualClockTest, ListenersHearEveryMoveAndGenerationCounts) {
    auto manual = clock::installManual(makeDate(2000, 1, 1));
    std::vector<uint64_t> heard;
    // The listener reads the generation while it is being called, so the values heard also show
    // that the count is raised before the listeners run.
    int token = manual->addListener([&] { heard.push_back(manual->generation()); });
    uint64_t before = manual->generation();
    manual->advance(10ms);
    manual->set(WallTime{makeDate(2000, 1, 2), 0us});
    manual->removeListener(token);
    manual->advance(10ms);
    EXPECT_EQ(heard, (std::vector<uint64_t>{before + 1, before + 2}));
    EXPECT_EQ(manual->generation(), before + 3);
}

TEST_F(ManualClockTest, InstallingNothingRestoresTheSystemClock) {
    clock::installManual(makeDate(1980, 1, 1));
    clock::install(nullptr);
    EXPECT_EQ(clock::manual(), nullptr);
    EXPECT_GT(clock::today(), makeDate(2020, 1, 1));
    std::string t = clock::timeOfDay();
    ASSERT_EQ(t.size(), 8u);
    EXPECT_EQ(t[2], ':');
    EXPECT_EQ(t[5], ':');
    // Greater or equal, since two readings may fall on the same tick.
    auto first = clock::elapsed();
    EXPECT_GE(clock::elapsed(), first);
}

}  // namespace
}  // namespace host
