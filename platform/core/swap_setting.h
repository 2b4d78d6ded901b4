#pragma once
// The property pattern of windows, controls and settings: a call answers the value held before it
// and stores the one it is given, so that a caller can read, set, and set back in one form.

#include <optional>
#include <utility>

namespace host {

// Answers the member as it was and stores v when one is given.
template <class T, class U>
T swapSetting(T& member, const std::optional<U>& v) {
    T old = member;
    if (v)
        member = *v;
    return old;
}

// Answers the member as it was and stores value when store holds (the argument had the type and
// range the setting takes).
template <class T, class U>
T swapSetting(T& member, bool store, U&& value) {
    T old = member;
    if (store)
        member = std::forward<U>(value);
    return old;
}

}  // namespace host
