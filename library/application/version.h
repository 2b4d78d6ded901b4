#pragma once
// The library's own version and its version box.

#include <string>

#include "platform/core/value.h"

// "1.4.0"; for 1 the major part "1", for 2 the minor part "4.0", for any other number "".
std::string VKVERSION(const host::Value& nPart = {});
// Shows the library's about box, with its picture 2409, modally. GUI thread.
void VKVERSIONINFO();
