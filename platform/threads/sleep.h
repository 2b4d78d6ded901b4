#pragma once

namespace host {

// Pauses the calling thread for the given hundredths of a second, with the host lock released;
// 0 or less only yields the lock. With a manual clock installed, a thread started through
// host::Thread waits until the clock has moved past its deadline; any other thread (the one that
// drives a test) lets the started threads run until they are blocked, moves the clock forward by
// its pause, and returns once the threads that woke are blocked again, so paint and retry pauses
// in the GUI thread never hang a test. Timed waits of Signal and Thread behave the same way.
void Sleep(double hundredths);

}  // namespace host
