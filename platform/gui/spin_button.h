#pragma once
// The host spin button: a whole number between limits in an entry field with two arrow buttons.
// Up (or the upper arrow) adds one, Down (or the lower arrow) takes one away, never beyond the
// limits; after the value changed the spin-up (1048928) or spin-down (1048929) event is queued.
// Digits, Backspace and Delete edit the number's text; the value is read from the text, held
// within the limits. Keys it uses: Up, Down, digits, Backspace, Delete; every other key goes to the
// host parent.

#include <optional>
#include <string>

#include "platform/gui/data_binding.h"
#include "platform/gui/window.h"

namespace host {

class SpinButton : public Window, public DataBinding {
public:
    SpinButton();
    const Class& classObject() const override;

    // SetNumLimits: the value is brought inside the new limits.
    bool setNumLimits(long min, long max);
    long minimum() const { return min_; }
    long maximum() const { return max_; }
    // The value shown (getData answers it as a number).
    long value() const;
    // What the field shows; editBuffer answers it as a text, so that the library can compare it
    // with the text of the value it last set (an emptied field counts as unchanged there).
    const std::string& text() const { return text_; }
    Value editBuffer() const override { return Value(text_); }

    bool takesFocusOnClick() const override { return true; }
    bool nativeMouse(MouseAction action, int button, PointF local) override;
    void handleEvent(int code, const Value& mp1, const Value& mp2) override;

protected:
    void drawLook(PS& ps) override;
    bool useKey(int key) override;
    void showValue(const Value& v) override;
    Value shownValue() const override { return Value(value()); }

private:
    void spin(int step);
    void setValue(long v);

    long min_ = 0;
    long max_ = 100;
    std::string text_ = "0";
};

}  // namespace host
