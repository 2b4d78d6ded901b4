#pragma once
// Application-wide key bindings. A bound key is taken by the input layer before any window sees
// it: its callable runs with (key, nothing, nothing) and the key is not delivered.

#include "platform/core/value.h"

namespace host {

// The callable bound to the key, or nothing.
Value SetAppEvent(int key);
// Binds the key to a callable; nothing removes the binding. Answers the binding held before.
Value SetAppEvent(int key, const Value& callable);

namespace detail {
// Runs the binding of the key; false when the key is not bound.
bool runAppKey(int key);
}  // namespace detail

}  // namespace host
