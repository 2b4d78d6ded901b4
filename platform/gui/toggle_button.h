#pragma once
// What the check box, the three-state box and the radio button share: a caption beside an
// indicator, a state the user changes with a click or Space, and the selection event.
//
// A user change (a click released over the part, or Space) changes the state first and then
// queues the selection event (1048912) to the part with the new value as mp1; its default
// evaluates the `selected` slot with (value, nothing, part). setData and each part's selection
// change the state without an event. Space is the only key the part uses; every other key goes to
// the host parent. A part too narrow for its caption in the font it shows it in grows to the right
// once created, so that the whole caption shows.

#include <optional>
#include <string>

#include "platform/gui/data_binding.h"
#include "platform/gui/window.h"

namespace host {

class ToggleButton : public Window, public DataBinding {
public:
    ToggleButton();

    // caption: "~" or "&" marks the hot-key character (drawn underlined).
    std::string caption() const { return caption_; }
    bool setCaption(const std::string& caption);
    // The state as a number: 0 off, 1 on, 2 undetermined (three-state box only).
    int state() const { return state_; }

    bool takesFocusOnClick() const override { return true; }
    void handleEvent(int code, const Value& mp1, const Value& mp2) override;
    bool nativeMouse(MouseAction action, int button, PointF local) override;

protected:
    // The state a user change leads to.
    virtual int nextState() const = 0;
    // The value of a state as the part transfers it.
    virtual Value stateValue(int state) const = 0;
    // Draws the indicator in the square `box`.
    virtual void drawIndicator(PS& ps, const Rect& box) const = 0;
    // Applies a state the user chose; the radio button also clears its group.
    virtual void userSelect(int state);
    void setState(int state);

    void created() override;
    void drawLook(PS& ps) override;
    bool useKey(int key) override;

private:
    void toggleByUser();
    void fitCaption();

    std::string caption_;
    int state_ = 0;
    bool tracking_ = false;
};

}  // namespace host
