#include "platform/gui/three_state.h"

#include "platform/gui/check_box.h"

namespace host {

const Class& ThreeState::classObject() const {
    static const Class c("HostThreeState", {&Window::classObject(), &dataBindingClass()});
    return c;
}

int ThreeState::selection(std::optional<int> v) {
    int old = state();
    if (v && *v >= 0 && *v <= 2)
        setState(*v);
    return old;
}

void ThreeState::showValue(const Value& v) {
    if (v.isNumber() && v.number() >= 0 && v.number() <= 2)
        setState(int(v.number()));
    else if (v.isLogical())
        setState(v.logical() ? 1 : 0);
}

void ThreeState::drawIndicator(PS& ps, const Rect& box) const {
    drawCheckIndicator(ps, box, state(), acceptsInput());
}

}  // namespace host
