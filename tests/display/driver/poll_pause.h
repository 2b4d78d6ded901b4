#pragma once
// The pause between two questions of a wait. A question asked again at once takes a core from the
// program it waits for on a machine busy with other builds and tests (a screen comparison renders
// the whole model each time); the pause starts short, as most waits hold at the first answers, and
// grows to a few milliseconds. It ends early at the deadline, or where the program ends (its pidfd).

#include <poll.h>

#include <algorithm>
#include <chrono>

namespace display_test {

class PollPause {
public:
    void wait(int pidFd, std::chrono::steady_clock::time_point deadline) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ended{pidFd, POLLIN, 0};
        poll(&ended, pidFd >= 0 ? 1 : 0, int(std::clamp<long>(left.count(), 0, next_)));
        next_ = std::min(next_ * 2, 16);
    }

private:
    int next_ = 1;
};

}  // namespace display_test
