/*
 * Keeps the number only as the text in the field: value() parses that text and clamps it to the
 * limits on each read. Typing can therefore leave the field empty or below the minimum for a
 * while, until setValue() writes a clamped number back, for example on a spin or when the focus
 * leaves. The arrow keys and clicks on the arrows both end in spin(), the one place here that
 * queues an event.
 */
#include "platform/gui/spin_button.h"

#include <algorithm>
#include <cstdlib>

#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/events/key_codes.h"
#include "platform/gui/part_look.h"

namespace host {
namespace {
constexpr int kArrowWidth = 16;
constexpr int kPad = 3;
}  // namespace

SpinButton::SpinButton() {
    tabStop(true);
    setColorBG(kFieldColor);
}

const Class& SpinButton::classObject() const {
    static const Class c("HostSpinButton", {&Window::classObject(), &dataBindingClass()});
    return c;
}

bool SpinButton::setNumLimits(long min, long max) {
    if (min > max)
        return false;
    min_ = min;
    max_ = max;
    // value() already clamps to the new limits, so writing it back corrects the text: "50" becomes
    // "20" under limits 0 to 20.
    setValue(value());
    return true;
}

long SpinButton::value() const {
    // An empty text parses as 0 and is then clamped, so an emptied field with limits 5 to 10 reads
    // as 5. The clamp needs min_ <= max_, which setNumLimits() keeps.
    long v = std::strtol(text_.c_str(), nullptr, 10);
    return std::clamp(v, min_, max_);
}

void SpinButton::setValue(long v) {
    text_ = std::to_string(std::clamp(v, min_, max_));
    invalidateRect();
}

void SpinButton::showValue(const Value& v) {
    // A value that is no number leaves the field as it was; a fraction is cut off, so 7.9 shows as
    // 7.
    if (v.isNumber())
        setValue(long(v.number()));
}

void SpinButton::spin(int step) {
    long before = value();
    setValue(before + step);
    // At a limit the clamp gives the old value back and no event is queued: 100 + 1 under a
    // maximum of 100 stays 100.
    if (value() != before)
        PostAppEvent(step > 0 ? event::kSpinUp : event::kSpinDown, Value(), Value(), selfWindow());
}

bool SpinButton::useKey(int key) {
    switch (key) {
        case key::kUp:
            spin(1);
            return true;
        case key::kDown:
            spin(-1);
            return true;
        case key::kBackspace:
        case key::kDelete:
            // Both keys take the last character, because the caret stands fixed at the end of the
            // text.
            if (!text_.empty())
                text_.pop_back();
            invalidateRect();
            return true;
        default:
            break;
    }
    if (key >= '0' && key <= '9') {
        // A number that would pass the upper limit starts again with the digit.
        std::string next = text_ == "0" ? std::string(1, char(key)) : text_ + char(key);
        // With a maximum of 100, "10" followed by 5 would make 105, so the text becomes "5". The
        // lower limit is left to value(), since a number may pass through smaller ones while it is
        // typed.
        if (std::strtol(next.c_str(), nullptr, 10) > max_)
            next = std::string(1, char(key));
        text_ = next;
        invalidateRect();
        return true;
    }
    return false;
}

void SpinButton::handleEvent(int code, const Value& mp1, const Value& mp2) {
    // Leaving the field shows the value as it counts, inside the limits.
    if (code == event::kFocusLost)
        setValue(value());
    if (code == event::kFocusGained || code == event::kFocusLost)
        invalidateRect();
    Window::handleEvent(code, mp1, mp2);
}

bool SpinButton::nativeMouse(MouseAction action, int button, PointF local) {
    SizeF s = currentSize();
    if (button != 1 || (action != MouseAction::down && action != MouseAction::doubleClick) ||
        local.x < s.width - kArrowWidth)
        return false;
    // y grows upward, so the upper half of the field adds one and the lower half takes one away.
    spin(local.y >= s.height / 2 ? 1 : -1);
    return false;
}

void SpinButton::drawLook(PS& ps) {
    Size size = ps.size();
    bool enabled = acceptsInput();
    drawSunkenField(ps, size, enabled ? colorBG() : kColorPaleGray);
    int ax = size.width - 2 - kArrowWidth;
    int mid = size.height / 2;
    drawRaisedFace(ps, {ax, mid, size.width - 3, size.height - 3}, false);
    drawRaisedFace(ps, {ax, 2, size.width - 3, mid - 1}, false);
    ps.setLineColor(enabled ? kColorNeutral : kDisabledTextColor);
    int cx = ax + kArrowWidth / 2;
    // Each arrow is four rows shrinking from the middle outwards or inwards by k: the upper one
    // ends in a point at the top, the lower one at the bottom.
    for (int k = 0; k < 4; ++k) {
        ps.drawLine(PointF{double(cx - 3 + k), double(mid + 4 + k)},
                    PointF{double(cx + 3 - k), double(mid + 4 + k)});
        ps.drawLine(PointF{double(cx - 3 + k), double(mid - 5 - k)},
                    PointF{double(cx + 3 - k), double(mid - 5 - k)});
    }
    usePartFont(ps, *this);
    int h = lineHeight(ps);
    int bottom = (size.height - h) / 2;
    int w = textWidth(ps, text_);
    // The text is right-aligned against the arrows, which puts the caret line below directly
    // behind the last digit.
    int x = ax - kPad - w;
    ps.setTextAlignment(kAlignLeft, kVAlignDefault);
    ps.setTextColor(enabled ? colorFG() : kDisabledTextColor);
    ps.drawText(PointF{double(x), double(bottom + descent(ps))}, text_);
    if (hasInputFocus() && enabled) {
        ps.setLineColor(kColorNeutral);
        ps.drawLine(PointF{double(ax - kPad), double(bottom)},
                    PointF{double(ax - kPad), double(bottom + h - 1)});
    }
}

}  // namespace host
