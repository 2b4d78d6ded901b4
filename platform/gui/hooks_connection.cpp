#include "platform/gui/hooks_connection.h"

#include <chrono>
#include <thread>

#include "platform/core/ui_hooks.h"
#include "platform/core/yield_point.h"
#include "platform/gfx/font.h"
#include "platform/gui/desktop.h"
#include "platform/gui/input.h"
#include "platform/gui/system_metrics.h"
#include "platform/sys/window_hooks.h"
#include "platform/threads/host_lock.h"
#include "platform/threads/platform_wait.h"

namespace host::detail {
namespace {

// The hooks run on any thread; the model is read under the host lock.
ui_hooks::TextMetrics metricsOf(std::int64_t handle) {
    Font font = kDefaultFont;
    {
        HostLockGuard hold;
        if (auto w = Window::fromHandle(long(handle)))
            font = Font::fromCompoundName(w->fontCompoundName()).value_or(kDefaultFont);
    }
    // One record for the window hook and the font object, so both tell variable pitch alike.
    return textMetricsRecord(font);
}

long systemMetric(int index) {
    HostLockGuard hold;
    SizeF desktop = Desktop::instance()->currentSize();
    switch (index) {
        case 0:
            return long(desktop.width);
        case 1:
            return long(desktop.height);
        case window_hooks::kCaptionHeight:
            return metrics::captionHeight();
        default:
            return 0;
    }
}

long topWindow(long handle) {
    HostLockGuard hold;
    auto w = Window::fromHandle(handle);
    auto top = w ? w->topChild() : nullptr;
    return top ? top->hwnd() : 0;
}

// Window and desktop coordinates of the model, y up.
bool convert(long handle, window_hooks::Point& p, int sign) {
    HostLockGuard hold;
    auto w = Window::fromHandle(handle);
    if (!w)
        return false;
    PointF origin = w->positionOnDesktop();
    p.x += sign * long(origin.x);
    p.y += sign * long(origin.y);
    return true;
}

}  // namespace

void installYieldHandler(std::function<void()> flush) {
    setYieldHandler([flush = std::move(flush)] {
        static thread_local Millis last = nowMillis();
        Millis now = nowMillis();
        if (now - last < 50)
            return;
        last = now;
        {
            // The lock goes to whoever waits for it; a moment of real time lets them take it.
            HostLockRelease release;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (flush)
            flush();
    });
}

void connectHooks() {
    installYieldHandler({});
    ui_hooks::setTextExtentHook([](std::string_view text, std::string_view font) {
        Size s = textExtent(font, text);
        return ui_hooks::TextExtent{s.width, s.height};
    });
    ui_hooks::setTextMetricsHook(metricsOf);
    ui_hooks::setShiftStateHook([] { return input::shiftDown(); });
    ui_hooks::setCtrlStateHook([] { return input::ctrlDown(); });
    window_hooks::Hooks hooks;
    hooks.systemMetric = systemMetric;
    hooks.topWindow = topWindow;
    hooks.clientToScreen = [](long h, window_hooks::Point& p) { return convert(h, p, 1); };
    hooks.screenToClient = [](long h, window_hooks::Point& p) { return convert(h, p, -1); };
    window_hooks::install(std::move(hooks));
}

}  // namespace host::detail
