#pragma once
// Running a helper program to its end and collecting what it wrote.

#include <string>
#include <vector>

namespace host {

struct ProgramResult {
    int exitCode = -1;  // -1 when the program could not start or did not exit normally
    std::string output;
    std::string errors;
};

// Starts args[0] (looked up in PATH) with the argument vector, never through a shell, and waits
// for it to end. Blocks the calling thread meanwhile.
ProgramResult runProgram(const std::vector<std::string>& args);

}  // namespace host
