#pragma once
// The runtime's plain message box: a text, a title and one OK button, shown modally.
//
// Where it appears is a replaceable sink: the display shows it as a window, tests capture it, and
// without either it goes to the standard error stream. Texts are code page 850; the sink converts
// them where it shows them. Any thread may show a box; the sink runs on the caller's thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host {

using MessageBoxSink = std::function<void(const std::string& text, const std::string& title)>;

// Shows the box and returns when it has been confirmed.
void messageBox(const std::string& text, const std::string& title);

// Installs a sink (an empty one restores the standard-error sink); answers the sink it replaces.
MessageBoxSink setMessageBoxSink(MessageBoxSink sink);

// Records every box shown while it lives, in order, instead of showing it; restores the previous sink
// when it ends. For tests.
class MessageBoxRecorder {
public:
    struct Box {
        std::string text;
        std::string title;
    };

    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    // A copy: boxes may be shown from other threads meanwhile.
    std::vector<Box> boxes() const;
    void clear();

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    MessageBoxSink previous_;
};

}  // namespace host
