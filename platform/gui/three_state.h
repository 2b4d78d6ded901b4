#pragma once
// The host three-state box: a check box with a third, undetermined state. Its value is 0
// (unchecked), 1 (checked) or 2 (undetermined); a user change cycles 0, 1, 2, 0.
//
// A value shown that is no state (a field holding 7) shows as undetermined, and the box hands that
// value back as its own until the user or the program sets a state: the box then neither shows the
// state of whatever it showed before nor writes one over the value it was given.

#include <optional>

#include "platform/gui/toggle_button.h"

namespace host {

class ThreeState : public ToggleButton {
public:
    const Class& classObject() const override;

    // selection: the state, also before creation; a number outside 0 to 2 is ignored. Answers
    // the state held before.
    int selection(std::optional<int> v = {});

protected:
    int nextState() const override { return (state() + 1) % 3; }
    Value stateValue(int state) const override { return Value(state); }
    void drawIndicator(PS& ps, const Rect& box) const override;
    void userSelect(int state) override;
    void showValue(const Value& v) override;
    Value shownValue() const override { return unshown_ ? *unshown_ : Value(state()); }

private:
    // The value last shown when it was no state.
    std::optional<Value> unshown_;
};

}  // namespace host
