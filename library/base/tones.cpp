/*
 * Keeps two process-wide settings, the beep switch and the tone sink, and sends every tone through
 * playTone, which picks where it goes. VKTONE asks the switch first, while VKSOUND goes straight
 * to playTone.
 */
#include "library/base/tones.h"

#include <atomic>

#include "platform/sys/tone.h"

namespace {

// Read by whatever thread plays a tone, so it is atomic although the boxes themselves are GUI only.
std::atomic<bool>& messageBeep() {
    static std::atomic<bool> on{true};
    return on;
}

// An empty function stands for the platform's player; playTone tests for it at each tone, so a new
// sink takes effect at once.
ToneSink& toneSink() {
    static ToneSink sink;
    return sink;
}

void playTone(double frequency, double duration) {
    if (toneSink())
        toneSink()(frequency, duration);
    else
        host::playTone(frequency, duration);
}

}  // namespace

bool ENABLEMESSAGEBEEP(const host::Value& lOn) {
    if (lOn.isLogical())
        messageBeep() = lOn.logical();
    return messageBeep();
}

void VKTONE(const host::Value& nFrequency, const host::Value& nDuration) {
    if (!ENABLEMESSAGEBEEP())
        return;
    playTone(nFrequency.isNumber() ? nFrequency.number() : 440,
             nDuration.isNumber() ? nDuration.number() : 1);
}

void VKSOUND(const host::Value& aTones, const host::Value& nDuration) {
    if (!aTones.isArray())
        return;
    double duration = nDuration.isNumber() ? nDuration.number() : 1;
    for (const host::Value& entry : *aTones.array()) {
        if (entry.isArray()) {
            const host::Array& tone = *entry.array();
            // {880, 4} plays 880 for 4 and {880} for the default duration; an empty list has no
            // tone[0] to read.
            if (tone.empty())
                continue;
            playTone(tone[0].number(), tone.size() >= 2 ? tone[1].number() : duration);
        } else {
            playTone(entry.number(), duration);
        }
    }
}

ToneSink SetToneSink(ToneSink sink) {
    // After the swap the parameter holds the former sink.
    std::swap(sink, toneSink());
    return sink;
}
