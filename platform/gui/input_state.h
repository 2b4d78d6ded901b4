#pragma once
// State the input layer keeps between actions: mouse capture, the application-modal window,
// when windows were last enabled, the Shift and Ctrl keys. Guarded by the host lock.

#include <cstdint>
#include <memory>

namespace host {

class Window;

namespace detail {

// Capture: motion and button events go to the capturing window. Releasing (nullptr) only takes
// effect when `requester` holds the capture.
void setCapture(const std::shared_ptr<Window>& w, const Window* requester);
std::shared_ptr<Window> captureWindow();

// Key grab: while a created window holds it (an open menu), typed keys go to it instead of the
// focus window, before the application's key bindings; the focus does not move. nullptr releases.
// A grab window outside the application-modal window gets nothing: keys then take their usual way.
void setKeyGrab(const std::shared_ptr<Window>& w);
std::shared_ptr<Window> keyGrab();

// Application-modal windows, most recent last; input reaches only the most recent one and the
// windows inside it.
void setModal(const std::shared_ptr<Window>& w, bool modal);
bool isModal(const Window* w);
std::shared_ptr<Window> modalWindow();
// False when an application-modal window exists and w lies outside it.
bool modalAllows(const Window* w);

// Platform clock milliseconds of the last enable() of a window; mouse buttons pressed before it
// (clicks queued while the program was busy) are dropped for that window.
void noteEnabled(const Window* w);
std::int64_t enabledAt(const Window* w);

void forgetInputState(const Window* w);

}  // namespace detail
}  // namespace host
