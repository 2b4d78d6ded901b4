#include "program/shell/start_exe.h"

#include <vector>

#include "platform/sys/programs.h"

namespace vorovoz {

void STARTEXE(const std::string& cArgs, const std::string& cProgram) {
    // On this system an executable file takes the place of a name ending in "EXE".
    if (cProgram.empty() || !host::programs::isExecutableFile(cProgram))
        return;
    std::vector<std::string> arguments;
    if (!cArgs.empty())
        arguments.push_back(cArgs);
    host::programs::start(cProgram, arguments);
}

}  // namespace vorovoz
