/*
 * Turns clicks and the Enter and Space keys into a queued activate event, and paints a face that
 * looks sunken while it is held. From press to release tracking_ remembers that the click began
 * here, while pressed_ follows whether the pointer is still over the face. The setters only change
 * state and invalidate; drawLook() then paints everything from that state.
 */
#include "platform/gui/push_button.h"

#include "platform/core/swap_setting.h"
#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/events/key_codes.h"
#include "platform/gfx/ps.h"
#include "platform/gui/static.h"

namespace host {

PushButton::PushButton() {
    tabStop(true);
}

const Class& PushButton::classObject() const {
    static const Class c("HostPushButton", {&Window::classObject()});
    return c;
}

bool PushButton::setCaption(const Value& caption) {
    caption_ = caption;
    invalidateRect();
    return true;
}

bool PushButton::pointerFocus(std::optional<bool> v) {
    return swapSetting(pointerFocus_, v);
}

void PushButton::setPressed(bool pressed) {
    if (pressed == pressed_)
        return;
    pressed_ = pressed;
    invalidateRect();
}

bool PushButton::nativeMouse(MouseAction action, int button, PointF local) {
    SizeF s = currentSize();
    // The far edges are outside: at a width of 80, x = 79.5 still counts and x = 80 does not.
    bool inside = local.x >= 0 && local.y >= 0 && local.x < s.width && local.y < s.height;
    switch (action) {
        case MouseAction::down:
        // A double click counts as a press too, so a second quick click also activates the button.
        case MouseAction::doubleClick:
            if (button == 1) {
                tracking_ = true;
                setPressed(true);
            }
            break;
        case MouseAction::move:
            // Sliding off raises the face and sliding back sinks it again; tracking_ stays set, so
            // the click can still be completed.
            if (tracking_)
                setPressed(inside);
            break;
        case MouseAction::up:
            // A release whose press did not start here posts nothing.
            if (tracking_ && button == 1) {
                tracking_ = false;
                setPressed(false);
                if (inside)
                    PostAppEvent(event::kActivate, Value(), Value(), selfWindow());
            }
            break;
    }
    // The mouse events still go to the button, after the native effect.
    return false;
}

bool PushButton::useKey(int key) {
    if (key != key::kEnter && key != key::kSpace)
        return false;
    PostAppEvent(event::kActivate, Value(), Value(), selfWindow());
    return true;
}

void PushButton::drawLook(PS& ps) {
    Size size = ps.size();
    Rect all = Rect::fromPosSize({0, 0}, size);
    ps.setAreaColor(colorBG() == kColorNone ? kColorPaleGray : colorBG());
    ps.box({0, 0}, {double(all.x2), double(all.y2)}, kBoxFill);
    // Swapping the two edge colours is what makes the face look sunken.
    int light = pressed_ ? kColorDarkGray : kColorWhite;
    int dark = pressed_ ? kColorWhite : kColorDarkGray;
    ps.setLineColor(kColorNeutral);
    ps.box({0, 0}, {double(all.x2), double(all.y2)}, kBoxOutline);
    ps.setLineColor(light);
    ps.drawLine(PointF{1, 1}, PointF{1, double(all.y2 - 1)});
    // Without a start point the line continues from where the last one ended.
    ps.drawLine(std::nullopt, PointF{double(all.x2 - 1), double(all.y2 - 1)});
    ps.setLineColor(dark);
    // Starts one pixel above the corner, so the corner keeps the colour of the first edge.
    ps.drawLine(PointF{double(all.x2 - 1), double(all.y2 - 2)}, PointF{double(all.x2 - 1), 1});
    ps.drawLine(std::nullopt, PointF{2, 1});
    if (!caption_.isText())
        return;
    auto font = Font::fromCompoundName(fontCompoundName()).value_or(kDefaultFont);
    ps.setFont(font);
    ps.setTextColor(acceptsInput() ? colorFG() : kColorDarkGray);
    // A "~" marks the hot-key letter as "&" does (text-mode buttons use it); neither is shown.
    std::string caption = caption_.text();
    if (auto tilde = caption.find('~'); tilde != std::string::npos)
        caption.erase(tilde, 1);
    MarkedText mt = stripMark(caption);
    TextBox tb = ps.queryTextBox(mt.text);
    int width = tb[2].x - tb[0].x;
    int height = tb[0].y - tb[1].y;
    int shift = pressed_ ? 1 : 0;
    int x = (size.width - width) / 2 + shift;
    // tb[1].y is the box's bottom relative to the base line, negative for descenders. With a face
    // 20 high and a box from -3 to 10, the base line is 3 + 3 = 6, or 5 while pressed, since y
    // grows upwards.
    int baseline = (size.height - height) / 2 - tb[1].y - shift;
    ps.setTextAlignment(kAlignLeft, kVAlignDefault);
    ps.drawText(PointF{double(x), double(baseline)}, mt.text);
}

}  // namespace host
