#include "platform/sys/tone.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <numbers>
#include <thread>

namespace host {

namespace {

constexpr int kSampleRate = 22050;
constexpr double kFadeSeconds = 0.005;
constexpr double kAmplitude = 0.4 * 32767;

struct Tone {
    double frequency;
    double duration;
};

// The queue and its one worker. Made once and never destroyed: the worker may still be waiting
// for the next tone when the process exits.
class Player {
public:
    Player() {
        std::thread([this] { run(); }).detach();
    }

    void add(Tone tone) {
        std::lock_guard lock(mutex_);
        queue_.push_back(tone);
        ++queued_;
        changed_.notify_all();
    }

    std::shared_ptr<SoundOutput> setOutput(std::shared_ptr<SoundOutput> output) {
        std::lock_guard lock(mutex_);
        std::swap(output, output_);
        return output;
    }

    void waitUntilIdle() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return played_ == queued_; });
    }

private:
    void run() {
        for (;;) {
            std::shared_ptr<SoundOutput> output;
            Tone tone{};
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return !queue_.empty(); });
                tone = queue_.front();
                queue_.pop_front();
                output = output_ ? output_ : systemOutput();
            }
            if (output)
                output->play(toneSamples(tone.frequency, tone.duration, kSampleRate), kSampleRate);
            std::lock_guard lock(mutex_);
            ++played_;
            changed_.notify_all();
        }
    }

    // Looked for once, on the worker, so that a slow or missing sound system never holds up a caller.
    std::shared_ptr<SoundOutput> systemOutput() {
        if (!systemLooked_) {
            system_ = systemSoundOutput();
            systemLooked_ = true;
        }
        return system_;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Tone> queue_;
    std::shared_ptr<SoundOutput> output_;  // guarded by mutex_; nothing: the sound system
    std::shared_ptr<SoundOutput> system_;  // the worker's own
    bool systemLooked_ = false;            // the worker's own
    std::uint64_t queued_ = 0;             // guarded by mutex_
    std::uint64_t played_ = 0;             // guarded by mutex_
};

Player& player() {
    static Player* instance = new Player;
    return *instance;
}

}  // namespace

void playTone(double frequency, double duration) {
    if (!(frequency > 0) || !(duration > 0))
        return;
    player().add({frequency, duration});
}

std::vector<std::int16_t> toneSamples(double frequency, double duration, int rate) {
    if (!(frequency > 0) || !(duration > 0) || rate <= 0)
        return {};
    const auto count = std::size_t(std::lround(duration / kToneUnitsPerSecond * rate));
    const double fade = std::max(1.0, kFadeSeconds * rate);
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        double edge = std::min({1.0, double(i) / fade, double(count - 1 - i) / fade});
        double phase = 2 * std::numbers::pi * frequency * double(i) / rate;
        samples[i] = std::int16_t(std::lround(kAmplitude * edge * std::sin(phase)));
    }
    return samples;
}

namespace test {

std::shared_ptr<SoundOutput> setSoundOutput(std::shared_ptr<SoundOutput> output) {
    return player().setOutput(std::move(output));
}

void waitForTones() {
    player().waitUntilIdle();
}

}  // namespace test

}  // namespace host
