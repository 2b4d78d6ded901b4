#pragma once
// The host push button: a face with a caption. A click (pressed and released over it) queues the
// activate event to the button, whose default evaluates the activate slot; Enter and Space do
// the same. With PointerFocus off, a click leaves the focus where it is.

#include <optional>

#include "platform/gui/window.h"

namespace host {

class PushButton : public Window {
public:
    PushButton();
    const Class& classObject() const override;

    Value caption() const { return caption_; }
    bool setCaption(const Value& caption);
    bool pointerFocus(std::optional<bool> v = {});

    bool isPressed() const { return pressed_; }
    bool takesFocusOnClick() const override { return pointerFocus_; }
    bool nativeMouse(MouseAction action, int button, PointF local) override;

protected:
    void drawLook(PS& ps) override;
    bool useKey(int key) override;

private:
    void setPressed(bool pressed);

    Value caption_;
    bool pointerFocus_ = true;
    bool pressed_ = false;
    bool tracking_ = false;
};

}  // namespace host
