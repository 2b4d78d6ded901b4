#pragma once
// Functions that menus, tool bars and record windows call by name ("VOROVOZDLG", "LIEFDLG",
// "DRUCKEN", "SEEKRECORD", ...). The subsystem that builds a function registers it once, at static
// initialisation, so the main menu never names a later subsystem's C++ function.

#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace vorovoz {

// Names are compared case-insensitively; a second registration under one name replaces the first.
void registerAction(std::string name, host::Block action);
bool hasAction(std::string_view name);
// Runs a registered action; an unknown name shows a clear error box and answers nothing.
host::Value runAction(std::string_view name, const host::Args& args = {});

// Registers at static initialisation: `static vorovoz::ActionRegistration r{"LIEFDLG", block};`
struct ActionRegistration {
    ActionRegistration(std::string name, host::Block action);
};

}  // namespace vorovoz
