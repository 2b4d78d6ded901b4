#pragma once
// Long loops on the GUI thread (building indexes at start-up, searches, printing) call yieldPoint() at
// cheap places, such as each record move, so that the display can show repaints and progress while they
// run. The GUI platform installs the handler: it checks the clock and, at most every 50 ms, releases the
// host lock briefly and flushes repaints; it delivers no input. Without a handler the call does nothing.

#include <functional>

namespace host {

void yieldPoint();

// Installs the handler (an empty function removes it). Set it once at start-up, before other threads run.
void setYieldHandler(std::function<void()> handler);

}  // namespace host
