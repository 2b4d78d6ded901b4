#pragma once

#include <functional>

namespace host::detail {

// Answers the questions the base services and the Windows API wrappers ask of windows (text
// extents and metrics, the Shift and Ctrl keys, system metrics, the topmost child, client to
// screen) from the window model. Made once, when the desktop is first used.
void connectHooks();

// The yield point of long loops: at most every 50 ms of the platform clock it gives the host lock
// up for a moment, so that other threads (the progress worker) get their turn, then runs `flush`
// (the display shows what was drawn meanwhile). Installed by connectHooks without a flush and by
// the display with one.
void installYieldHandler(std::function<void()> flush);

}  // namespace host::detail
