#pragma once
// The part of each monitor that panels leave free, told from the strips the panels reserve.

#include <QRect>
#include <optional>
#include <vector>

namespace host::qt {

// For each monitor (its rectangle on the screen, y down), the part no panel's reserved strip
// covers. Nothing when the window system tells no panels' strips (not X11, or no window manager
// that lists the windows it manages): the caller then takes the window system's own free parts.
std::optional<std::vector<QRect>> monitorFreeParts(const std::vector<QRect>& monitors);

// Whether a window manager runs that says so (EWMH's supporting window check).
bool windowManagerRuns();

}  // namespace host::qt
