#pragma once
// What the shell's shared functions need of the program's windows besides their class names
// ("USER", "LIEF", "LIEFGRP", "VOROVOZ", "ANGEBOT"). The record windows and the list option
// dialogs implement these; the functions test for them with dynamic_cast.

#include "platform/core/value.h"

namespace vorovoz {

// A record window's search definitions: one row per sort order, in the order of the window's index
// files, {caption, order number, transform callable or nothing, field names, prompt}.
class SearchDefinitions {
public:
    virtual ~SearchDefinitions() = default;
    virtual host::ArrayRef aSuchen() const = 0;
};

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
