#pragma once
// Tests the library makes before it sends a message to an object that may be missing or gone.

#include "platform/core/value.h"

// An object that is created: it has no status, or its status is 1.
bool isLive(const host::Value& value);
bool isLive(const host::ObjectRef& object);
