#pragma once
// Handing a fetched event to its target.

#include "platform/events/event_queue.h"

namespace host {

// Hands an event to its target's handleEvent (nothing for no target). While that handler runs, and
// only then, a paint's drawing counts as the paint's and input's keys as real input: every loop
// dispatches what it fetched through here.
void DispatchAppEvent(const Event& e);

}  // namespace host
