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

// Starts the program file name with the arguments (after the program name, none left out) and the
// process's environment and current directory. False when it could not be started. A program that
// ends is reaped in the background, so none is left behind as a zombie.
bool start(std::string_view name, const std::vector<std::string>& arguments);

}  // namespace host::programs
