#include "platform/gui/caret_blink.h"

#include <chrono>
#include <memory>

#include "platform/gui/window.h"

namespace host::caret {
namespace {

using std::chrono::milliseconds;

struct Blink {
    int time = 600;
    int timeout = 10000;
    bool shown = true;
    std::weak_ptr<Object> window;
    // When the caret last changed, and when the user last pressed something.
    Clock::Duration changed{0};
    Clock::Duration restarted{0};
};

Blink& blink() {
    static Blink b;
    return b;
}

std::shared_ptr<Window> caretWindow() {
    auto w = std::static_pointer_cast<Window>(blink().window.lock());
    return w && w->status() == 1 && w->isShowing() ? w : nullptr;
}

// Shows the caret and repaints its window when it was hidden.
void show() {
    Blink& b = blink();
    if (b.shown)
        return;
    b.shown = true;
    if (auto w = caretWindow())
        w->invalidateRect();
}

}  // namespace

int blinkTime() {
    return blink().time;
}

int setBlinkTime(int ms) {
    int old = blink().time;
    blink().time = std::max(0, ms);
    if (blink().time == 0)
        show();
    return old;
}

int blinkTimeout() {
    return blink().timeout;
}

int setBlinkTimeout(int ms) {
    int old = blink().timeout;
    blink().timeout = std::max(0, ms);
    return old;
}

bool shown() {
    return blink().shown;
}

void drawnBy(Window& window, bool hasCaret) {
    Blink& b = blink();
    bool owner = b.window.lock().get() == &window;
    if (hasCaret && !owner) {
        // A caret that comes to another entry shows there at once.
        b.window = window.weak_from_this();
        b.shown = true;
        b.changed = b.restarted = clock::elapsed();
    } else if (!hasCaret && owner) {
        b.window.reset();
        b.shown = true;
    }
}

void restart() {
    Blink& b = blink();
    b.changed = b.restarted = clock::elapsed();
    show();
}

void delayNextChange() {
    blink().changed = clock::elapsed();
}

std::optional<Clock::Duration> nextChange() {
    const Blink& b = blink();
    if (b.time == 0 || !caretWindow())
        return std::nullopt;
    Clock::Duration next = b.changed + milliseconds(b.time);
    // The blink ends with the caret shown: a hidden caret always comes back.
    if (b.shown && b.timeout > 0 && next >= b.restarted + milliseconds(b.timeout))
        return std::nullopt;
    return next;
}

void advance(Clock::Duration now) {
    auto due = nextChange();
    if (!due || *due > now)
        return;
    Blink& b = blink();
    b.shown = !b.shown;
    // From now, not from when it was due: a program held up for a while does not flicker to catch up.
    b.changed = now;
    caretWindow()->invalidateRect();
}

}  // namespace host::caret
