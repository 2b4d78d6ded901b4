/*
 * Turns a pause into a platform wait that its deadline ends, or, for 0 or less, into one already
 * met.
 */
#include "platform/threads/sleep.h"

#include <algorithm>

#include "platform/threads/platform_wait.h"

namespace host {

void Sleep(double hundredths) {
    if (hundredths <= 0) {
        detail::waitUntil([] { return true; }, std::nullopt);
        return;
    }
    // Rounded to the nearest millisecond, but at least 1: 0.02 gives 0.7, cut to 0, then raised to
    // 1.
    detail::Millis length = std::max<detail::Millis>(1, static_cast<detail::Millis>(hundredths * 10 + 0.5));
    detail::waitUntil([] { return false; }, detail::nowMillis() + length);
}

}  // namespace host
