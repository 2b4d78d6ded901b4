#pragma once
// What LISTE needs of a list option dialog. The list option dialogs implement it; LISTE tests for
// it with dynamic_cast.

#include "platform/core/value.h"

namespace vorovoz {

// A list option dialog reads what it lists from the record window it is given, which it needs
// before it is created.
class ListOptionDialog {
public:
    virtual ~ListOptionDialog() = default;
    virtual void dataDialog(const host::ObjectRef& oRecordWindow) = 0;
    // Creates the dialog hidden, with its controls and the presets of its kind.
    virtual void create() = 0;
};

}  // namespace vorovoz
