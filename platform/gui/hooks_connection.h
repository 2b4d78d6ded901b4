#pragma once

namespace host::detail {

// Answers the questions the base services and the Windows API wrappers ask of windows (text
// extents and metrics, the Shift and Ctrl keys, system metrics, the topmost child, client to
// screen) from the window model. Made once, when the desktop is first used.
void connectHooks();

}  // namespace host::detail
