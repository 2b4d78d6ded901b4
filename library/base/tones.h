#pragma once
// The message-beep switch and tones of the library and the program.

#include <functional>

#include "platform/core/value.h"

// The process-wide message-beep switch (on at load): a logical sets it, anything else leaves it.
// Answers the switch after the call.
bool ENABLEMESSAGEBEEP(const host::Value& lOn = {});
// One tone (440 Hz and duration 1 for values that are not numbers), silent while the switch is off.
void VKTONE(const host::Value& nFrequency = {}, const host::Value& nDuration = {});
// Plays each entry of the list: a number (with the default duration), or {frequency[, duration]};
// the default duration is nDuration when it is a number, else 1. Ignores the switch.
void VKSOUND(const host::Value& aTones, const host::Value& nDuration = {});

// Where tones go: by default to the platform's tone player, which plays them through the sound system
// without holding up the caller (and drops them where there is none); a test installs its own sink
// (frequency in Hz, duration in twentieths of a second). Answers the sink installed before; an empty
// function restores the default.
using ToneSink = std::function<void(double frequency, double duration)>;
ToneSink SetToneSink(ToneSink sink);
