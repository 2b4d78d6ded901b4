#pragma once
// Helper programs of the display driver (xdotool, setxkbmap, gdb) run with a bound, and the thread
// stacks of a program under test that stopped answering: a hang shows where it is and ends the
// case instead of the test run's time limit.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace display_test {

// Waits for a started program at most `bound`; answers its exit status, -1 when it ended by a
// signal, or -2 when it reached the bound (it is then killed and reaped, and the error stream says
// so).
int waitProgramBounded(pid_t pid, std::chrono::milliseconds bound, const std::string& what);

// Starts a program with an argument vector and an environment and waits for it as above.
int runBounded(const std::vector<std::string>& args, const std::vector<std::string>& environment,
               std::chrono::milliseconds bound);

// Writes the stacks of every thread of a running process to the error stream (gdb in batch mode,
// where present; else each thread's name and the kernel's wait channel).
void printThreadStacks(pid_t pid);

}  // namespace display_test
