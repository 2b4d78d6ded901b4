#pragma once
// Input the window system has handed to the Qt window of a shown top-level window that Qt has not
// delivered yet: it waits in Qt's queue and reaches the window at Qt's next turn (AppEvent on an
// empty host queue), as a key typed while the program was busy does. For tests without Qt's types;
// on the GUI thread.

#include <functional>
#include <memory>
#include <string>

namespace host {
class Window;
}

namespace host::qt {

// Queues a key press with Qt's key number and its text (UTF-8) at the Qt window showing `top`;
// false when no Qt window shows it.
bool queueKeyPress(const std::shared_ptr<Window>& top, int qtKey, const std::string& text);
// Queues a call for Qt's next turn, after what was queued before it.
void queueCall(std::function<void()> call);

}  // namespace host::qt
