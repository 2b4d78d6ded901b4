// Tones: their samples, and the player that takes them off the caller's thread in order.

#include "platform/sys/tone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <thread>

namespace host {
namespace {

TEST(ToneSamples, ASineOfTheFrequencyForTheDurationThatStartsAndEndsSilent) {
    struct Case {
        double frequency;
        double duration;  // twentieths of a second
        int rate;
    } cases[] = {{880, 1, 22050}, {440, 4, 22050}, {1000, 20, 8000}, {200, 0.5, 44100}};
    for (const Case& c : cases) {
        std::vector<std::int16_t> samples = toneSamples(c.frequency, c.duration, c.rate);
        const double seconds = c.duration / 20;
        EXPECT_EQ(samples.size(), std::size_t(std::lround(seconds * c.rate))) << c.frequency;
        int rises = 0;
        int peak = 0;
        for (std::size_t i = 1; i < samples.size(); ++i) {
            rises += samples[i - 1] < 0 && samples[i] >= 0;
            peak = std::max(peak, std::abs(int(samples[i])));
        }
        // One rising zero crossing per period.
        EXPECT_NEAR(rises, c.frequency * seconds, 1) << c.frequency;
        EXPECT_GT(peak, 8000) << c.frequency;
        EXPECT_LT(std::abs(samples.front()), 200) << c.frequency;
        EXPECT_LT(std::abs(samples.back()), 200) << c.frequency;
    }
    EXPECT_TRUE(toneSamples(0, 1, 22050).empty());
    EXPECT_TRUE(toneSamples(440, -1, 22050).empty());
}

// An output that records what it plays, on which thread, and holds the first tone until released.
class RecordingOutput : public SoundOutput {
public:
    bool play(const std::vector<std::int16_t>& samples, int rate) override {
        if (!held_) {
            held_ = true;
            release.get_future().wait();
        }
        lengths.push_back(double(samples.size()) / rate);
        threads.push_back(std::this_thread::get_id());
        return true;
    }
    std::promise<void> release;
    std::vector<double> lengths;
    std::vector<std::thread::id> threads;

private:
    bool held_ = false;
};

TEST(TonePlayer, PlaysInOrderOnItsOwnThreadWithoutHoldingUpTheCaller) {
    auto output = std::make_shared<RecordingOutput>();
    auto previous = test::setSoundOutput(output);
    // The first tone is held inside the output: the calls return all the same.
    playTone(880, 2);
    playTone(440, 4);
    playTone(0, 4);    // nothing
    playTone(440, 0);  // nothing
    playTone(660, 1);
    output->release.set_value();
    test::waitForTones();
    test::setSoundOutput(previous);

    ASSERT_EQ(output->lengths.size(), 3u);
    EXPECT_NEAR(output->lengths[0], 0.1, 0.001);
    EXPECT_NEAR(output->lengths[1], 0.2, 0.001);
    EXPECT_NEAR(output->lengths[2], 0.05, 0.001);
    for (std::thread::id id : output->threads)
        EXPECT_NE(id, std::this_thread::get_id());
}

// This machine's own sound system (no card in CI): a tone is played or dropped, never hangs.
TEST(TonePlayer, TheSoundSystemPlaysOrDropsATone) {
    playTone(880, 1);
    test::waitForTones();
    if (auto output = systemSoundOutput())
        output->play(toneSamples(880, 1, 22050), 22050);
}

}  // namespace
}  // namespace host
