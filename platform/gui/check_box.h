#pragma once
// The host check box: a logical value, shown as a box that is ticked or not. See ToggleButton for
// the click, Space and the selection event.

#include <optional>

#include "platform/gui/toggle_button.h"

namespace host {

class CheckBox : public ToggleButton {
public:
    const Class& classObject() const override;

    // selection: the state, also before creation; answers the state held before.
    bool selection(std::optional<bool> v = {});

protected:
    int nextState() const override { return state() ? 0 : 1; }
    Value stateValue(int state) const override { return Value(state != 0); }
    void drawIndicator(PS& ps, const Rect& box) const override;
    void showValue(const Value& v) override;
    Value shownValue() const override { return Value(state() != 0); }
};

// Draws a square check-box indicator: 0 empty, 1 ticked, 2 undetermined (grey fill).
void drawCheckIndicator(PS& ps, const Rect& box, int state, bool enabled);

}  // namespace host
