/*
 * Keeps one radio button of a group selected when the user clicks. The group is not stored:
 * groupMates() works it out from the parent's children on each call, and userSelect() clears those
 * mates before it selects this button. Selection by program or by bound value changes this button
 * alone.
 */
#include "platform/gui/radio_button.h"

#include "platform/gui/part_look.h"

namespace host {

const Class& RadioButton::classObject() const {
    static const Class c("HostRadioButton", {&Window::classObject(), &dataBindingClass()});
    return c;
}

bool RadioButton::selection(std::optional<bool> v) {
    bool old = state() != 0;
    if (v)
        setState(*v ? 1 : 0);
    return old;
}

// A value that is not logical leaves the state as it was.
void RadioButton::showValue(const Value& v) {
    if (v.isLogical())
        setState(v.logical() ? 1 : 0);
}

std::vector<std::shared_ptr<RadioButton>> RadioButton::groupMates() const {
    auto p = parent();
    if (!p)
        return {};
    // Starts with one empty group, so back() is valid from the first button on.
    std::vector<std::vector<std::shared_ptr<RadioButton>>> groups(1);
    bool marked = false;
    std::vector<std::shared_ptr<RadioButton>> radios;
    for (auto& c : p->childList())
        if (auto r = std::dynamic_pointer_cast<RadioButton>(c)) {
            radios.push_back(r);
            int g = r->group();
            // One mark of 1 to 3 on a sibling radio button turns on splitting for the whole row.
            marked = marked || (g >= 1 && g <= 3);
        }
    for (auto& r : radios) {
        int g = r->group();
        // The emptiness test avoids an extra group when a 1 follows a 3. Marks 1, 2, 3, 1, 3 give
        // one group of three buttons and one of two.
        if (marked && g == 1 && !groups.back().empty())
            groups.emplace_back();
        groups.back().push_back(r);
        if (marked && g == 3)
            groups.emplace_back();
    }
    for (auto& g : groups)
        for (auto& r : g)
            if (r.get() == this) {
                std::vector<std::shared_ptr<RadioButton>> mates;
                for (auto& m : g)
                    if (m.get() != this)
                        mates.push_back(m);
                return mates;
            }
    return {};
}

void RadioButton::userSelect(int state) {
    if (state == 0)
        return;
    // The mates go first, so two buttons of the group are not selected at once.
    for (auto& m : groupMates())
        m->setState(0);
    setState(1);
}

void RadioButton::drawIndicator(PS& ps, const Rect& box) const {
    // An octagon stands in for the round indicator: the presentation space draws lines and boxes.
    int x1 = box.x1, y1 = box.y1, x2 = box.x2, y2 = box.y2, c = 3;
    ps.setAreaColor(acceptsInput() ? kFieldColor : kColorPaleGray);
    ps.box({double(x1 + 1), double(y1 + 1)}, {double(x2 - 1), double(y2 - 1)}, kBoxFill);
    ps.setLineColor(kColorDarkGray);
    ps.drawLine(PointF{double(x1 + c), double(y1)}, PointF{double(x2 - c), double(y1)});
    ps.drawLine(std::nullopt, PointF{double(x2), double(y1 + c)});
    ps.drawLine(std::nullopt, PointF{double(x2), double(y2 - c)});
    ps.drawLine(std::nullopt, PointF{double(x2 - c), double(y2)});
    ps.drawLine(std::nullopt, PointF{double(x1 + c), double(y2)});
    ps.drawLine(std::nullopt, PointF{double(x1), double(y2 - c)});
    ps.drawLine(std::nullopt, PointF{double(x1), double(y1 + c)});
    ps.drawLine(std::nullopt, PointF{double(x1 + c), double(y1)});
    if (state()) {
        ps.setAreaColor(acceptsInput() ? kColorNeutral : kDisabledTextColor);
        // The mark is inset by four: a box from 0 to 12 gets a filled square from 4 to 8.
        ps.box({double(x1 + 4), double(y1 + 4)}, {double(x2 - 4), double(y2 - 4)}, kBoxFill);
    }
}

}  // namespace host
