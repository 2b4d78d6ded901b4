#pragma once

namespace host::test {

// Dispatches every queued event (event.target->handleEvent) and lets the threads started through
// host::Thread run, until each of them is blocked in a platform wait and the queue is empty. With
// a manual clock installed nothing then moves on its own, so a test can assert on a still state.
// REQUIRES: no other thread fetches from the queue meanwhile.
void settle();

}  // namespace host::test
