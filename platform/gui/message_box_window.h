#pragma once
// The runtime's plain message box and alert box as application-modal windows of the platform.
//
// alertBox shows a text (";" breaks lines) with one push button per caption and waits, running the
// event queue, until the user presses a button (answers its 1-based number) or closes the box
// (answers 0). Enter presses the focused button, Esc closes. The box fits the screen's work area (the
// desktop): a line wider than about 65 characters, or than the work area allows, wraps after its
// last blank that fits, and a text taller than the work area scrolls in a read-only field above
// the buttons. Keys still queued when it ends are
// dropped, so that the box shown next waits for its own answer. While an answerer is installed (tests)
// no window is made: the answerer gets the box and its answer is returned.
//
// installMessageBoxWindow() makes the plain message box (platform/sys/message_box.h) show this
// window: a text, a title and an OK button. GUI thread only, host lock held.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/dialog.h"

namespace host {

struct BoxRequest {
    std::string title;
    std::string text;  // code page 850
    std::vector<std::string> buttons;
};

// Answers a box without showing it; an empty function shows boxes again. Answers the previous one.
using BoxAnswerer = std::function<int(const BoxRequest&)>;
BoxAnswerer setBoxAnswerer(BoxAnswerer answerer);

// The alert box; `owner` may be nothing (the application window).
int alertBox(const std::shared_ptr<Window>& owner, const std::string& text,
             const std::vector<std::string>& buttons = {"OK"}, const std::string& title = "");

// Routes the plain message box to alertBox with one "OK" button.
void installMessageBoxWindow();

// The window alertBox shows, for tests that drive it through the input layer.
class MessageBoxWindow : public Dialog {
public:
    explicit MessageBoxWindow(BoxRequest request);
    const Class& classObject() const override;

    // Builds and shows the box, runs the queue until it is answered, destroys it; the answer.
    int exec();
    // The box being shown now (the innermost), or nothing.
    static std::shared_ptr<MessageBoxWindow> current();
    const BoxRequest& request() const { return request_; }
    // Ends the box with an answer (0 = closed).
    void answer(int button);

    void handleEvent(int code, const Value& mp1, const Value& mp2) override;

private:
    BoxRequest request_;
    int answer_ = -1;
};

}  // namespace host
