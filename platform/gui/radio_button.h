#pragma once
// The host radio button: a logical value, true while it is selected. A user click selects it and
// deselects the other radio buttons of its group; only the newly selected button gets the
// selection event, and clicking a button that is already selected changes nothing.
//
// Groups are sibling radio buttons of one parent, in creation order: without group marks all of
// them form one group; with marks, group 1 starts a group and group 3 ends it.

#include <memory>
#include <optional>
#include <vector>

#include "platform/gui/toggle_button.h"

namespace host {

class RadioButton : public ToggleButton {
public:
    const Class& classObject() const override;

    // selection: the state, also before creation. Setting it does not touch the group: the
    // library sets each button of a group itself.
    bool selection(std::optional<bool> v = {});
    // The other buttons of this button's group, in creation order.
    std::vector<std::shared_ptr<RadioButton>> groupMates() const;

protected:
    int nextState() const override { return 1; }
    Value stateValue(int state) const override { return Value(state != 0); }
    void userSelect(int state) override;
    void drawIndicator(PS& ps, const Rect& box) const override;
    void showValue(const Value& v) override;
    Value shownValue() const override { return Value(state() != 0); }
};

}  // namespace host
