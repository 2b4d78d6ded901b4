/*
 * Keeps a state and, beside it, a value that fits no state. Each path that sets a state from the
 * user, the program or the data first drops that kept value, so shownValue can't answer a stale
 * one.
 */
#include "platform/gui/three_state.h"

#include "platform/gui/check_box.h"

namespace host {

const Class& ThreeState::classObject() const {
    static const Class c("HostThreeState", {&Window::classObject(), &dataBindingClass()});
    return c;
}

int ThreeState::selection(std::optional<int> v) {
    int old = state();
    // A number out of range leaves the kept value in place too.
    if (v && *v >= 0 && *v <= 2) {
        unshown_.reset();
        setState(*v);
    }
    return old;
}

void ThreeState::userSelect(int state) {
    unshown_.reset();
    ToggleButton::userSelect(state);
}

void ThreeState::showValue(const Value& v) {
    unshown_.reset();
    if (v.isNumber() && v.number() >= 0 && v.number() <= 2) {
        // Fractions are cut off: 1.5 shows as state 1.
        setState(int(v.number()));
    } else if (v.isLogical()) {
        setState(v.logical() ? 1 : 0);
    } else {
        // Nothing read is nothing to keep: a write then gives the field the state shown.
        if (!v.isNil())
            unshown_ = v;
        setState(2);
    }
}

void ThreeState::drawIndicator(PS& ps, const Rect& box) const {
    drawCheckIndicator(ps, box, state(), acceptsInput());
}

}  // namespace host
