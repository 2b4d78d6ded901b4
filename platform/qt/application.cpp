#include "platform/qt/application.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/qt/backends.h"

namespace host::qt {

namespace {

constexpr const char* kFontDir = "/usr/share/fonts/truetype/liberation/";
constexpr const char* kFontFiles[] = {
    "LiberationSans-Regular.ttf",    "LiberationSans-Bold.ttf",       "LiberationSans-Italic.ttf",
    "LiberationSans-BoldItalic.ttf", "LiberationMono-Regular.ttf",    "LiberationMono-Bold.ttf",
    "LiberationMono-Italic.ttf",     "LiberationMono-BoldItalic.ttf", "LiberationSerif-Regular.ttf",
    "LiberationSerif-Bold.ttf",      "LiberationSerif-Italic.ttf",    "LiberationSerif-BoldItalic.ttf",
};

void loadFonts() {
    int missing = 0;
    for (const char* file : kFontFiles)
        if (QFontDatabase::addApplicationFont(QString::fromUtf8(kFontDir) + QString::fromUtf8(file)) < 0)
            ++missing;
    if (missing)
        std::fprintf(stderr,
                     "vorovoz: %d Liberation font files missing in %s (package fonts-liberation); "
                     "text falls back to the system's fonts and layouts may not fit\n",
                     missing, kFontDir);
}

}  // namespace

void ensureApplication() {
    static std::once_flag once;
    std::call_once(once, [] {
        installBackends();
        if (!QGuiApplication::instance()) {
            if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
                setenv("QT_QPA_PLATFORM", "offscreen", 0);
            // With more than one monitor Qt's X11 platform leaves out the strips that panels reserve
            // (the window manager's work area) unless told to count them: a box would then be
            // placed under a task bar.
            setenv("QT_RELY_ON_NET_WORKAREA_ATOM", "1", 0);
            // Qt keeps references to argc and argv for the application's whole life.
            static int argc = 1;
            static char name[] = "vorovoz";
            static char* argv[] = {name, nullptr};
            new QGuiApplication(argc, argv);  // lives until the process ends
        }
        loadFonts();
    });
}

}  // namespace host::qt

// Fontconfig keeps its caches until the process ends and never frees them, and so does the D-Bus
// connection the X platform plugin opens; the leak checker of the sanitizer builds would fail every
// program that draws text or runs on a real display. Nothing of ours is hidden.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
