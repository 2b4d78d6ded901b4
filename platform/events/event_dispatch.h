#pragma once
// Handing a fetched event to its target.

#include <functional>
#include <memory>

#include "platform/events/event_queue.h"

namespace host {

// Hands an event to its target's handleEvent (nothing for no target). While that handler runs, and
// only then, a paint's drawing counts as the paint's and input's keys as real input: every loop
// dispatches what it fetched through here.
void DispatchAppEvent(const Event& e);

namespace detail {

// Where a key of the input layer goes when it is dispatched, given the target it was typed for:
// that target, or, for a window that went while the key waited in the queue (a box closed by the
// key before it), the window keys go to now; nothing drops the key. The window layer installs it
// with the first key typed; without one a key goes to the target it was typed for. Host lock held.
using KeyRoute = std::function<std::shared_ptr<EventTarget>(const std::shared_ptr<EventTarget>& typedFor)>;
void setKeyRoute(KeyRoute route);

}  // namespace detail

}  // namespace host
