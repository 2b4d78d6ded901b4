/*
 * Routes a message box to the installed sink, or to standard error when there is none. One mutex
 * guards the sink, which is copied out before it is called. The recorder swaps in a sink that
 * appends to a shared list and puts the old one back at its end, so nested recorders must end in
 * the reverse order of their making.
 */
#include "platform/sys/message_box.h"

#include <cstdio>
#include <mutex>

#include "platform/core/cp850.h"

namespace host {

namespace {

std::mutex gMutex;
MessageBoxSink gSink;

void toStandardError(const std::string& text, const std::string& title) {
    std::string line = cp850::toUtf8(title) + ": " + cp850::toUtf8(text) + "\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace

void messageBox(const std::string& text, const std::string& title) {
    MessageBoxSink sink;
    {
        std::lock_guard lock(gMutex);
        sink = gSink;
    }
    // Called outside the lock: a window sink runs a modal loop that may show further boxes.
    if (sink)
        sink(text, title);
    else
        toStandardError(text, title);
}

MessageBoxSink setMessageBoxSink(MessageBoxSink sink) {
    std::lock_guard lock(gMutex);
    MessageBoxSink previous = std::move(gSink);
    gSink = std::move(sink);
    return previous;
}

struct MessageBoxRecorder::Shared {
    mutable std::mutex mutex;
    std::vector<Box> boxes;
};

MessageBoxRecorder::MessageBoxRecorder() : shared_(std::make_shared<Shared>()) {
    // The sink holds its own share of the list, since another thread may have copied it in
    // messageBox and call it after the recorder is gone.
    previous_ = setMessageBoxSink([shared = shared_](const std::string& text, const std::string& title) {
        std::lock_guard lock(shared->mutex);
        shared->boxes.push_back({text, title});
    });
}

MessageBoxRecorder::~MessageBoxRecorder() {
    setMessageBoxSink(std::move(previous_));
}

std::vector<MessageBoxRecorder::Box> MessageBoxRecorder::boxes() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->boxes;
}

void MessageBoxRecorder::clear() {
    std::lock_guard lock(shared_->mutex);
    shared_->boxes.clear();
}

}  // namespace host
