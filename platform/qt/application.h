#pragma once
// The one QGuiApplication of the process and the fonts every canvas draws with.

namespace host::qt {

// Makes the QGuiApplication when there is none, and loads the Liberation faces from
// /usr/share/fonts/truetype/liberation so that text extents never depend on what fontconfig
// would pick, and installs the backends Qt answers for the lower areas (backends.h). Without a
// display (no DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM) Qt runs offscreen. Idempotent. The first call
// must come from the thread that runs the GUI (main); every text measurement calls it, so the first
// measurement must come from there too.
void ensureApplication();

}  // namespace host::qt
