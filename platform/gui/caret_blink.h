#pragma once
// The caret's blink. One window at a time shows a caret (the entry or multi-line entry with the
// focus); while the display runs, its timer drives the blink: the caret shows for blinkTime, hides
// for blinkTime, and so on. A key or a mouse button shows it at once and starts the blink again;
// after blinkTimeout without one it stops, shown, so that an idle program does not wake for it (as
// desktop systems do). Without the display nothing drives the blink and the caret stays shown.
//
// Everything here runs with the host lock held.

#include <optional>

#include "platform/core/clock.h"

namespace host {

class Window;

namespace caret {

// How long the caret shows, and how long it hides, in milliseconds; 0 keeps it steady. Setting
// answers the previous value. Default 600.
int blinkTime();
int setBlinkTime(int milliseconds);
// How long after the last key or mouse button the caret keeps blinking, in milliseconds; 0 without
// end. Setting answers the previous value. Default 10000.
int blinkTimeout();
int setBlinkTimeout(int milliseconds);

// Whether a part draws its caret now.
bool shown();
// Called by a part's paint: whether it has a caret to draw (shown or not). A window that starts
// having one gets the blink from its shown phase; one that stops having one leaves the blink.
void drawnBy(Window& window, bool hasCaret);
// The user pressed a key or a mouse button: the caret shows at once and blinks again.
void restart();
// Puts the blink's next change a whole blink time away, keeping the time-out, so that a picture of
// the screen taken now (a comparison with the model's render) sees the caret as the model has it.
void delayNextChange();
// When the blink next changes the caret, on the platform clock's elapsed time; nothing while the
// caret rests (steady, timed out, or no window shows one).
std::optional<Clock::Duration> nextChange();
// Makes a change that is due by `now` and repaints the caret's window for it.
void advance(Clock::Duration now);

}  // namespace caret
}  // namespace host
