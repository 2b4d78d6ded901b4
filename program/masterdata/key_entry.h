#pragma once
// The key entry of a master-data window (the supplier's short name, the group's code, the user's
// name): the window's append control, so it is editable only in a new record; required; and
// unique in order 1, tested with the text as typed, trailing blanks removed and padded to the
// field's width, so that only an equal key is a duplicate, never a longer one beginning with it.

#include <string_view>

#include "program/forms/record_window.h"

namespace vorovoz {

void makeKeyEntry(RecordWindow& window, std::string_view name, int width);

}  // namespace vorovoz
