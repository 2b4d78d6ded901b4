#pragma once
// Starts an external program named in the settings file (calculator, explorer, word processor,
// editor) without waiting for it.

#include <string>

namespace vorovoz {

// Starts cProgram with the argument text cArgs (left out when empty) when cProgram names an
// existing, executable regular file; anything else (an empty or wrong path) starts nothing and
// shows nothing.
void STARTEXE(const std::string& cArgs, const std::string& cProgram);

}  // namespace vorovoz
