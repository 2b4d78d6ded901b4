/*
 * Answers window and drawing queries through a replaceable set of callbacks, with a fixed value
 * where a callback is empty. The queries share one global set guarded by a mutex. Each copies its
 * callback under the lock and calls the copy after the lock is released, while install swaps the
 * whole set under the same lock.
 */
#include "platform/sys/window_hooks.h"

#include <array>
#include <mutex>

namespace host::window_hooks {

namespace {

std::mutex gMutex;
Hooks gHooks;

// The classic Windows colours by system colour index, 0x00BBGGRR.
constexpr std::array<long, 25> kClassicColors = {
    0xC0C0C0, 0x808000, 0x800000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000, 0x000000, 0x000000,
    0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x808080, 0x800000, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x808080,
    0x000000, 0xC0C0C0, 0xFFFFFF, 0x000000, 0xC0C0C0, 0x000000, 0xE1FFFF,
};

// A copy of one hook, taken under the lock and called outside it.
template <class F>
F hook(F Hooks::*member) {
    // The mutex is not recursive, so a callback that calls back into this module would deadlock if
    // the lock were held during the call. The copy also keeps the callable alive when install
    // replaces the set meanwhile.
    std::lock_guard lock(gMutex);
    return gHooks.*member;
}

}  // namespace

// A query that took its copy before the swap may still call the old hook after this returns, so
// what the old hooks refer to must outlive such calls.
Hooks install(Hooks hooks) {
    std::lock_guard lock(gMutex);
    Hooks previous = std::move(gHooks);
    gHooks = std::move(hooks);
    return previous;
}

long systemMetric(int index) {
    // An installed hook answers for every index; its 0 is final and doesn't fall back to the
    // values below.
    if (auto f = hook(&Hooks::systemMetric))
        return f(index);
    switch (index) {
        case 0:
            return 1024;
        case 1:
            return 768;
        case kCaptionHeight:
            return 19;
        default:
            return 0;
    }
}

long topWindow(long window) {
    auto f = hook(&Hooks::topWindow);
    return f ? f(window) : 0;
}

bool clientToScreen(long window, Point& point) {
    auto f = hook(&Hooks::clientToScreen);
    return f ? f(window, point) : false;
}

bool screenToClient(long window, Point& point) {
    auto f = hook(&Hooks::screenToClient);
    return f ? f(window, point) : false;
}

long getDC(long window) {
    auto f = hook(&Hooks::getDC);
    return f ? f(window) : 0;
}

long releaseDC(long window, long dc) {
    auto f = hook(&Hooks::releaseDC);
    return f ? f(window, dc) : 0;
}

long frameRect(long dc, const Rect& rect, long brush) {
    auto f = hook(&Hooks::frameRect);
    return f ? f(dc, rect, brush) : 0;
}

long drawFocusRect(long dc, const Rect& rect) {
    auto f = hook(&Hooks::drawFocusRect);
    return f ? f(dc, rect) : 0;
}

long stockObject(int index) {
    auto f = hook(&Hooks::stockObject);
    return f ? f(index) : 0;
}

long deleteObject(long object) {
    auto f = hook(&Hooks::deleteObject);
    return f ? f(object) : 0;
}

long sysColor(int index) {
    if (auto f = hook(&Hooks::sysColor))
        return f(index);
    // Index 24 gives the last entry, 0xE1FFFF; -1 and 25 give 0.
    return index >= 0 && size_t(index) < kClassicColors.size() ? kClassicColors[size_t(index)] : 0;
}

long setBackColor(long dc, long color) {
    auto f = hook(&Hooks::setBackColor);
    // 0 would be black, a valid colour, so the default here differs from the other calls.
    return f ? f(dc, color) : kInvalidColor;
}

}  // namespace host::window_hooks
