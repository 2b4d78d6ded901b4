#pragma once
// Starting another program, as the runtime's asynchronous program start does: the call returns at
// once and does not watch the program. Never through a shell: the arguments reach the program as
// they are, whatever characters they hold. Names are system text (code page 850), resolved with
// osPath; a relative name resolves against the current directory. Any thread.

#include <string>
#include <string_view>
#include <vector>

namespace host::programs {

// Whether name is an existing regular file that this process may execute.
bool isExecutableFile(std::string_view name);

// The program file a name stands for, found as a shell finds it but without one: a name with a
// "/" is that file; a bare name is looked for in each folder of PATH in turn (an empty entry is
// the current directory). Answers the file's name as the file system gives it, "" when no
// executable regular file answers to the name.
std::string findProgram(std::string_view name);

// Starts the program file `path`, a name as the file system gives it (findProgram's answer), with
// `arguments` passed as they are: file names as the file system gives them reach the program
// unchanged, whatever characters they hold. Answers 0, or the system's error number when the
// program could not be started. Reaped as start() reaps.
int startFile(const std::string& path, const std::vector<std::string>& arguments);

// Starts the program file name with the arguments (after the program name, none left out) and the
// process's environment and current directory. False when it could not be started. A program that
// ends is reaped in the background, so none is left behind as a zombie.
bool start(std::string_view name, const std::vector<std::string>& arguments);

}  // namespace host::programs
