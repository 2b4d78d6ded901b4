#pragma once
// The standard message boxes of the library and the program, the message-beep switch and tones.
// The boxes are front ends of the confirmation box (VKCONFIRMBOX) and run its modal loop on the
// calling thread: GUI thread only, host lock held.

#include <functional>

#include "platform/core/value.h"

// Each box: a title that is not a text takes the box's default ("Error", "Information", "Warning",
// "Confirm"); a beep flag that is true sounds VKTONE(880) first, anything else counts as false.
// The text goes to the box unchanged (";" breaks lines).
// One OK button, the exclamation icon. Answers false.
bool ERRORBOX(const host::Value& cText = {}, const host::Value& cTitle = {}, const host::Value& lBeep = {});
// One OK button, the information icon.
void INFOBOX(const host::Value& cText = {}, const host::Value& cTitle = {}, const host::Value& lBeep = {});
// One OK button, the exclamation icon.
void WARNINGBOX(const host::Value& cText = {}, const host::Value& cTitle = {}, const host::Value& lBeep = {});
// Yes and No, the question icon. Answers 1 for Yes, 2 for No or a box closed otherwise.
int QUESTIONBOX(const host::Value& cText = {}, const host::Value& cTitle = {}, const host::Value& lBeep = {});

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
