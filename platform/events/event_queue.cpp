#include "platform/events/event_queue.h"

#include <algorithm>
#include <deque>
#include <map>

#include "platform/events/event_codes.h"
#include "platform/events/event_dispatch.h"
#include "platform/threads/platform_wait.h"
#include "platform/threads/settle.h"
#include "platform/threads/thread.h"

namespace host {

void EventTarget::handleEvent(int, const Value&, const Value&) {}

namespace {

// Guarded by detail::stateMutex(), so that platform waits can test the queue.
struct QueueState {
    std::deque<Event> events;
    std::map<int, LastEvent> last;
    std::map<int, LastEvent> lastBesidesPaint;
    std::map<int, std::uint64_t> countBesidesPaint;
    detail::DisplayLoop display;
    std::thread::id displayThread;
    std::function<void()> idleHook;
};

QueueState& queue() {
    // Never destroyed: every thread may post, and one the program leaves running to its end (the end
    // signals' watcher) still may while the process returns from main and its static objects end.
    static QueueState& q = *new QueueState;
    return q;
}

Value copied(const Value& v) {
    return v.isArray() ? v.deepCopy() : v;
}

std::function<void()> wakeLocked() {
    return queue().display.wake;
}

void appendLocked(Event e) {
    queue().events.push_back(std::move(e));
    detail::notifyAll();
}

bool takeLocked(Event& out) {
    auto& events = queue().events;
    if (events.empty())
        return false;
    out = std::move(events.front());
    events.pop_front();
    return true;
}

// Takes every queued event of the code out of the queue, in their order.
std::deque<Event> takeEveryLocked(int code) {
    std::deque<Event> taken;
    auto& events = queue().events;
    for (auto it = events.begin(); it != events.end();) {
        if (it->code == code) {
            taken.push_back(std::move(*it));
            it = events.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

void recordFetchLocked(int thread, const Event& e) {
    queue().last[thread] = {e.code, e.mp1, e.mp2, e.target};
    // Neither a repaint nor a message the program sends itself is something the user did.
    if (e.code != event::kPaint && e.code < event::kUser) {
        queue().lastBesidesPaint[thread] = queue().last[thread];
        ++queue().countBesidesPaint[thread];
        detail::notifyAll();
    }
}

// Set while the thread's handler of an event runs: native effects of keys apply only for real
// input, and what a paint's handler draws is the paint's, not drawing between paints. Each lasts
// exactly as long as its handler: code that runs after it, before the thread's next event (a loop
// that ends, the steps after a yield), draws between paints.
thread_local bool tlsDispatchingInput = false;
thread_local bool tlsDispatchingPaint = false;

// Puts the flags of the thread for a while and back as they stood.
class DispatchFlags {
public:
    DispatchFlags(bool input, bool paint) : input_(tlsDispatchingInput), paint_(tlsDispatchingPaint) {
        tlsDispatchingInput = input;
        tlsDispatchingPaint = paint;
    }
    ~DispatchFlags() {
        tlsDispatchingInput = input_;
        tlsDispatchingPaint = paint_;
    }
    DispatchFlags(const DispatchFlags&) = delete;
    DispatchFlags& operator=(const DispatchFlags&) = delete;

private:
    bool input_, paint_;
};

}  // namespace

Event AppEvent() {
    Event e;
    const int thread = currentThreadId();  // before the state lock: the first call registers
    // What the display does while the thread waits (a button pressed natively) is no paint's, even
    // when a paint's handler waits for an event.
    DispatchFlags waiting(false, false);
    for (;;) {
        std::function<void()> idle;
        std::function<void()> flush;
        std::function<void()> waitForInput;
        {
            std::lock_guard lk(detail::stateMutex());
            if (takeLocked(e)) {
                recordFetchLocked(thread, e);
                return e;
            }
            bool displayThread =
                queue().display.waitForInput && queue().displayThread == std::this_thread::get_id();
            if (displayThread) {
                flush = queue().display.flush;
                waitForInput = queue().display.waitForInput;
            } else if (!detail::isStartedThread()) {
                idle = queue().idleHook;
            }
        }
        if (waitForInput) {
            flush();
            waitForInput();
            continue;
        }
        if (idle) {
            idle();
            if (NextAppEvent())
                continue;
            detail::settleThreads();
            if (NextAppEvent())
                continue;
        }
        detail::waitUntil([] { return !queue().events.empty(); }, std::nullopt, detail::TimePasses::no);
    }
}

int NextAppEvent() {
    std::lock_guard lk(detail::stateMutex());
    return queue().events.empty() ? 0 : queue().events.front().code;
}

void PostAppEvent(int code, const Value& mp1, const Value& mp2, const std::shared_ptr<EventTarget>& target) {
    if (!target || detail::DroppedPosts::active())
        return;
    std::function<void()> wake;
    {
        std::lock_guard lk(detail::stateMutex());
        appendLocked({code, copied(mp1), copied(mp2), target});
        wake = wakeLocked();
    }
    if (wake)
        wake();
}

LastEvent LastAppEvent(int threadId) {
    std::lock_guard lk(detail::stateMutex());
    auto it = queue().last.find(threadId);
    return it == queue().last.end() ? LastEvent{} : it->second;
}

LastEvent LastAppEvent(const Thread& thread) {
    return LastAppEvent(thread.threadId());
}

LastEvent LastAppEventBesidesPaint(int threadId) {
    std::lock_guard lk(detail::stateMutex());
    auto it = queue().lastBesidesPaint.find(threadId);
    return it == queue().lastBesidesPaint.end() ? LastEvent{} : it->second;
}

std::uint64_t AppEventsBesidesPaint(int threadId) {
    std::lock_guard lk(detail::stateMutex());
    return queue().countBesidesPaint[threadId];
}

void WaitForAppEventBesidesPaint(int threadId, std::uint64_t seen, const std::function<bool()>& stop) {
    detail::waitUntil([&] { return stop() || queue().countBesidesPaint[threadId] > seen; }, std::nullopt);
}

void WakeEventWatchers() {
    std::lock_guard lk(detail::stateMutex());
    detail::notifyAll();
}

void ClearTypeAhead() {
    // Released after the lock: the last reference to a target may go with its event.
    std::deque<Event> keep;
    std::lock_guard lk(detail::stateMutex());
    keep = takeEveryLocked(event::kKeyboard);
}

int DispatchQueuedEvents() {
    const int thread = currentThreadId();
    int count;
    {
        std::lock_guard lk(detail::stateMutex());
        count = int(queue().events.size());
    }
    // Only what was queued on entry: events posted by the handlers wait for the next round.
    int done = 0;
    for (; done < count; ++done) {
        Event e;
        {
            std::lock_guard lk(detail::stateMutex());
            if (!takeLocked(e))
                break;
            recordFetchLocked(thread, e);
        }
        DispatchAppEvent(e);
    }
    return done;
}

void ShowPaintedNow() {
    const int thread = currentThreadId();
    std::deque<Event> paints;
    std::function<void()> showNow;
    {
        std::lock_guard lk(detail::stateMutex());
        paints = takeEveryLocked(event::kPaint);
        if (queue().displayThread == std::this_thread::get_id())
            showNow = queue().display.showNow;
    }
    for (const Event& e : paints) {
        {
            std::lock_guard lk(detail::stateMutex());
            recordFetchLocked(thread, e);
        }
        DispatchAppEvent(e);
    }
    if (showNow)
        showNow();
}

namespace {

// Set once, under the host lock, by the window layer; read under it.
detail::KeyRoute& keyRoute() {
    static detail::KeyRoute route;
    return route;
}

}  // namespace

void DispatchAppEvent(const Event& e) {
    std::shared_ptr<EventTarget> target = e.target;
    if (e.fromInput && e.code == event::kKeyboard && keyRoute())
        target = keyRoute()(target);
    if (!target)
        return;
    DispatchFlags handling(e.fromInput, e.code == event::kPaint);
    target->handleEvent(e.code, e.mp1, e.mp2);
}

namespace detail {

bool dispatchingInput() {
    return tlsDispatchingInput;
}

bool dispatchingPaint() {
    return tlsDispatchingPaint;
}

void postInput(int code, const Value& mp1, const Value& mp2, const std::shared_ptr<EventTarget>& target) {
    if (!target || DroppedPosts::active())
        return;
    std::function<void()> wake;
    {
        std::lock_guard lk(stateMutex());
        appendLocked({code, copied(mp1), copied(mp2), target, true});
        wake = wakeLocked();
    }
    if (wake)
        wake();
}

void setKeyRoute(KeyRoute route) {
    keyRoute() = std::move(route);
}

void moveKeysBehind(const std::function<bool(const Event&)>& ends) {
    std::lock_guard lk(stateMutex());
    auto& events = queue().events;
    auto end = std::find_if(events.begin(), events.end(), ends);
    if (end == events.end())
        return;
    std::stable_partition(events.begin(), std::next(end), [](const Event& e) {
        return !(e.fromInput && e.code == event::kKeyboard);
    });
}

void queuePaint(const std::shared_ptr<EventTarget>& target) {
    if (!target || DroppedPosts::active())
        return;
    std::function<void()> wake;
    {
        std::lock_guard lk(stateMutex());
        std::erase_if(queue().events,
                      [&](const Event& e) { return e.code == event::kPaint && e.target == target; });
        appendLocked({event::kPaint, Value(), Value(), target});
        wake = wakeLocked();
    }
    if (wake)
        wake();
}

bool paintQueued(const EventTarget* target) {
    std::lock_guard lk(stateMutex());
    for (const Event& e : queue().events)
        if (e.code == event::kPaint && e.target.get() == target)
            return true;
    return false;
}

namespace {

thread_local DroppedPosts* tlsDropped = nullptr;

}  // namespace

DroppedPosts::DroppedPosts() : outer_(tlsDropped) {
    tlsDropped = this;
}

DroppedPosts::~DroppedPosts() {
    tlsDropped = outer_;
}

bool DroppedPosts::active() {
    return tlsDropped != nullptr;
}

void installDisplayLoop(DisplayLoop loop) {
    std::lock_guard lk(stateMutex());
    queue().display = std::move(loop);
    queue().displayThread = std::this_thread::get_id();
}

void removeDisplayLoop() {
    std::lock_guard lk(stateMutex());
    queue().display = {};
    queue().displayThread = {};
}

}  // namespace detail

namespace test {

void setIdleHook(std::function<void()> hook) {
    std::lock_guard lk(detail::stateMutex());
    queue().idleHook = std::move(hook);
}

void settle() {
    for (;;) {
        while (DispatchQueuedEvents() > 0) {
        }
        detail::settleThreads();
        if (!NextAppEvent())
            return;
    }
}

}  // namespace test
}  // namespace host
