#pragma once
// Tones: a sine of a frequency for a duration, played through the sound system.
//
// playTone returns at once from any thread: tones are queued and played one after the other on a
// thread of the player's own, which never takes the host lock. Where there is no sound device (no
// sound library, no card) each tone is dropped when its turn comes, without a message.

#include <cstdint>
#include <memory>
#include <vector>

namespace host {

// Twentieths of a second: the unit of a tone's duration.
inline constexpr double kToneUnitsPerSecond = 20;

// Where the player sends a tone's samples: 16-bit signed, mono.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Plays the samples to their end; answers false when they could not be played.
    virtual bool play(const std::vector<std::int16_t>& samples, int rate) = 0;
};

// Queues a tone of `frequency` Hz lasting `duration` twentieths of a second. A frequency or a
// duration that is not above 0 plays nothing.
void playTone(double frequency, double duration);

// The samples of one tone at `rate` samples a second: a sine, faded in and out over a few
// milliseconds so that it starts and ends without a click.
std::vector<std::int16_t> toneSamples(double frequency, double duration, int rate);

// The sound system's output: ALSA's default device when the ALSA library can be loaded.
std::shared_ptr<SoundOutput> systemSoundOutput();

namespace test {
// Replaces the output the player sends tones to (nothing: the sound system again); answers the
// one before. Tones already queued go to the output that is installed when their turn comes.
std::shared_ptr<SoundOutput> setSoundOutput(std::shared_ptr<SoundOutput> output);
// Waits until every queued tone has been played or dropped.
void waitForTones();
}  // namespace test

}  // namespace host
