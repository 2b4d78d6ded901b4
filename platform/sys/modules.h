#pragma once
// The binaries of the running process and the string tables they carry.
//
// Two modules matter: the program (the executable) and the class library. Each carries a table of
// texts by number, as a Windows binary carries its string resources; the binary that owns a table
// fills it once at start-up (defineString), before anything asks for it. Safe to call from any thread.

#include <optional>
#include <string>

namespace host::modules {

inline constexpr int kProgram = 1;
inline constexpr int kLibrary = 2;

// The full file name of the running executable (system text); "" when the system does not tell.
std::string executablePath();
// The full file name of the binary that holds the given code address: the shared library it lies in,
// or the executable when it is linked into the executable. "" when unknown.
std::string pathOf(const void* address);

// Puts a text (code page 850) into a module's string table under id, replacing an earlier one.
void defineString(int module, int id, std::string text);
// The text of id in a module's table, or nothing when the table has no such text.
std::optional<std::string> findString(int module, int id);

}  // namespace host::modules
