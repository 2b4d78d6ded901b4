/*
 * Holds four replaceable functions through which the core asks about text sizes and modifier keys.
 * The setters store them under one mutex; each query takes a copy and calls it, or answers a fixed
 * value when the copy is empty.
 */
#include "platform/core/ui_hooks.h"

#include <mutex>

namespace host::ui_hooks {

namespace {

std::mutex gMutex;
TextExtentHook gTextExtent;
TextMetricsHook gTextMetrics;
KeyStateHook gShift;
KeyStateHook gCtrl;

template <class Hook>
void install(Hook& slot, Hook hook) {
    std::lock_guard lock(gMutex);
    slot = std::move(hook);
}

// Returns a copy so that the call happens after the lock is released: a hook may then use this
// module itself, and replacing it meanwhile does not disturb a running call.
template <class Hook>
Hook installed(const Hook& slot) {
    std::lock_guard lock(gMutex);
    return slot;
}

}  // namespace

void setTextExtentHook(TextExtentHook hook) {
    install(gTextExtent, std::move(hook));
}
void setTextMetricsHook(TextMetricsHook hook) {
    install(gTextMetrics, std::move(hook));
}
void setShiftStateHook(KeyStateHook hook) {
    install(gShift, std::move(hook));
}
void setCtrlStateHook(KeyStateHook hook) {
    install(gCtrl, std::move(hook));
}

TextExtent textExtent(std::string_view text, std::string_view font) {
    if (auto hook = installed(gTextExtent))
        return hook(text, font);
    // "abc" gives 21 by 16, whatever the font.
    return TextExtent{int(text.size()) * 7, 16};
}

TextMetrics textMetrics(int64_t window) {
    if (auto hook = installed(gTextMetrics))
        return hook(window);
    return TextMetrics{16, 13, 3, 3, 0, 7, 14, 400, 0, 96, 96, 32, 255, 31, 32, 0, 0, 0, 34, 0};
}

bool shiftDown() {
    auto hook = installed(gShift);
    return hook ? hook() : false;
}

bool ctrlDown() {
    auto hook = installed(gCtrl);
    return hook ? hook() : false;
}

}  // namespace host::ui_hooks
