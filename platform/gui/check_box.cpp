/*
 * Links a check box's numeric state to a logical value and draws its square. Reading through
 * selection() treats every nonzero state as true, while the drawing tells 1 (tick) from 2 (filled
 * square). The drawing is a free function that takes state and enabling as arguments, so it needs
 * no CheckBox.
 */
#include "platform/gui/check_box.h"

#include "platform/gui/part_look.h"

namespace host {

const Class& CheckBox::classObject() const {
    static const Class c("HostCheckBox", {&Window::classObject(), &dataBindingClass()});
    return c;
}

bool CheckBox::selection(std::optional<bool> v) {
    bool old = state() != 0;
    if (v)
        setState(*v ? 1 : 0);
    return old;
}

void CheckBox::showValue(const Value& v) {
    // A value that is not logical leaves the state as it was.
    if (v.isLogical())
        setState(v.logical() ? 1 : 0);
}

void CheckBox::drawIndicator(PS& ps, const Rect& box) const {
    drawCheckIndicator(ps, box, state(), acceptsInput());
}

void drawCheckIndicator(PS& ps, const Rect& box, int state, bool enabled) {
    ps.setAreaColor(enabled ? kFieldColor : kColorPaleGray);
    ps.box({double(box.x1), double(box.y1)}, {double(box.x2), double(box.y2)}, kBoxFill);
    ps.setLineColor(kColorDarkGray);
    ps.box({double(box.x1), double(box.y1)}, {double(box.x2), double(box.y2)}, kBoxOutline);
    int mark = enabled ? kColorNeutral : kDisabledTextColor;
    if (state == 2) {
        ps.setAreaColor(kColorDarkGray);
        ps.box({double(box.x1 + 3), double(box.y1 + 3)}, {double(box.x2 - 3), double(box.y2 - 3)}, kBoxFill);
    } else if (state == 1) {
        ps.setLineColor(mark);
        // Two strokes one pixel apart thicken the tick. Its offsets count from the lower left
        // corner and do not scale with the box.
        for (int d = 0; d < 2; ++d) {
            ps.drawLine(PointF{double(box.x1 + 3), double(box.y1 + 6 + d)},
                        PointF{double(box.x1 + 5), double(box.y1 + 4 + d)});
            ps.drawLine(std::nullopt, PointF{double(box.x1 + 9), double(box.y1 + 8 + d)});
        }
    }
}

}  // namespace host
