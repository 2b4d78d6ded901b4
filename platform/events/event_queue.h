#pragma once
// The one process-wide event queue: (code, mp1, mp2, target), first in, first out. Every thread
// may post; the library's loops fetch and dispatch (event.target->handleEvent(...)).

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/value.h"
#include "platform/events/event_target.h"

namespace host {

class Thread;

struct Event {
    int code = 0;
    Value mp1;
    Value mp2;
    // Kept alive by the queue entry: events for a destroyed window still reach its object.
    std::shared_ptr<EventTarget> target;
    // Queued by the input layer (real user input) rather than posted.
    bool fromInput = false;
};

// Fetches the next event, waiting while the queue is empty (with the host lock released; with a
// display, Qt delivers input meanwhile). Remembered as the calling thread's last event.
Event AppEvent();
// The code of the next event without taking it; 0 when the queue is empty.
int NextAppEvent();
// Appends an event after every queued one. A target of nothing posts nothing. Array parameters
// are copied at the post, so later changes of the caller's array do not reach the receiver.
// Safe from any thread, with or without the host lock.
void PostAppEvent(int code, const Value& mp1, const Value& mp2, const std::shared_ptr<EventTarget>& target);

// The event a thread fetched last, as it stood when fetched; the target is held weakly (nothing
// once the object is gone). An empty event (code 0) before that thread's first fetch.
struct LastEvent {
    int code = 0;
    Value mp1;
    Value mp2;
    std::weak_ptr<EventTarget> target;
};
LastEvent LastAppEvent(int threadId);
LastEvent LastAppEvent(const Thread& thread);
// The last event a thread fetched other than a paint or a program's own message (codes from
// event::kUser on): what the user did last, which repaints (a clock's, or those a tip's own
// showing queues) and messages do not hide.
LastEvent LastAppEventBesidesPaint(int threadId);
// How many such events a thread has fetched; grows with each.
std::uint64_t AppEventsBesidesPaint(int threadId);
// Waits (host lock released) until the thread `threadId` has fetched more than `seen` events other
// than paints, or `stop` answers true. `stop` is evaluated under the platform's state lock: it
// must only read an atomic. Whoever makes `stop` true calls WakeEventWatchers().
void WaitForAppEventBesidesPaint(int threadId, std::uint64_t seen, const std::function<bool()>& stop);
void WakeEventWatchers();

// Removes every queued keyboard event (type-ahead).
void ClearTypeAhead();

// Fetches and dispatches every event queued at this moment, without waiting; answers how many.
int DispatchQueuedEvents();

// Before a long piece of work on the GUI thread that dispatches nothing (the start's check of the
// indexes): dispatches the paints queued at this moment, and nothing else, then has the display show
// the windows so painted, waiting (a second at the most) for the window system to put on the screen
// those it is just showing, so that the user sees them and not an empty frame meanwhile. Input and
// every other event stay queued for the loop. Without a display only the paints run.
void ShowPaintedNow();

namespace detail {

// Queues an event of the input layer (Event::fromInput): parts apply native effects of keys only
// for these.
void postInput(int code, const Value& mp1, const Value& mp2, const std::shared_ptr<EventTarget>& target);
// True while the thread dispatches an event that came from the input layer (not posted).
bool dispatchingInput();
// True while the thread dispatches a paint: from its fetch until the thread asks for an event again.
bool dispatchingPaint();

// Moves the input layer's keys queued before the first event that `ends` holds for to just behind
// it, keeping their order and that of the other events. For a modal loop whose end waits in the
// queue (a button's activation posted by the Return pressed on it): the keys queued before that
// event were typed after what posted it, for the window below. `ends` runs under the queue's lock
// and must only read the event.
void moveKeysBehind(const std::function<bool(const Event&)>& ends);

// Queues a paint for the target, moving an already queued paint of it to the end, so that windows
// painted over others are painted after them.
void queuePaint(const std::shared_ptr<EventTarget>& target);
// True while a paint for the target is queued.
bool paintQueued(const EventTarget* target);

// While it lives, what the calling thread posts or queues (paints included) is dropped; other threads
// post as usual. A picture of a window is painted under it, so that painting for a comparison feeds
// the program no events.
class DroppedPosts {
public:
    DroppedPosts();
    ~DroppedPosts();
    DroppedPosts(const DroppedPosts&) = delete;
    DroppedPosts& operator=(const DroppedPosts&) = delete;

    // True while the calling thread drops what it posts.
    static bool active();

private:
    DroppedPosts* outer_;
};

// The display joins the queue: the GUI thread's AppEvent runs waitForInput while the queue is
// empty, after flush(); a post from another thread calls wake(). Installed by platform/qt.
struct DisplayLoop {
    std::function<void()> flush;
    std::function<void()> waitForInput;  // called without the host lock
    std::function<void()> wake;          // any thread
    std::function<void()> showNow;       // what ShowPaintedNow asks of the display after the paints
};
void installDisplayLoop(DisplayLoop loop);
void removeDisplayLoop();

}  // namespace detail

namespace test {

// Runs when AppEvent on a thread the platform did not start would wait on an empty queue, so that
// a test can answer a modal dialog or a box from inside its loop. Nothing removes the hook.
void setIdleHook(std::function<void()> hook);

}  // namespace test
}  // namespace host
