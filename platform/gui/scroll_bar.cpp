/*
 * Maps mouse actions on the arrows, the track and the slider to positions and posts them as scroll
 * events; the scroll slot is evaluated later, when handleEvent() receives them. The geometry is
 * one-dimensional: an arrow as long as the bar is thick, the track, then the other arrow, measured
 * from the back end. Hit testing and drawing share these functions, so they must agree with each
 * other. The position is kept within the range by setRange() and setData().
 */
#include "platform/gui/scroll_bar.h"

#include <algorithm>

#include "platform/core/swap_setting.h"
#include "platform/events/event_queue.h"
#include "platform/gfx/ps.h"
#include "platform/gui/part_look.h"
#include "platform/gui/system_metrics.h"

namespace host {

const Class& ScrollBar::classObject() const {
    static const Class c("HostScrollBar", {&Window::classObject()});
    return c;
}

int ScrollBar::type(std::optional<int> v) {
    int old = type_;
    // Other values are ignored and work like a plain query.
    if (v && (*v == kScrollHorizontal || *v == kScrollVertical)) {
        type_ = *v;
        invalidateRect();
    }
    return old;
}

std::array<double, 2> ScrollBar::setRange(std::array<double, 2> range) {
    auto old = range_;
    // Limits given in the wrong order are swapped, which std::clamp() relies on here and in
    // setData(). The position is then pulled into the new range without a notification.
    range_ = {std::min(range[0], range[1]), std::max(range[0], range[1])};
    position_ = std::clamp(position_, range_[0], range_[1]);
    invalidateRect();
    return old;
}

double ScrollBar::setData(double position) {
    double old = position_;
    position_ = std::clamp(position, range_[0], range_[1]);
    invalidateRect();
    return old;
}

double ScrollBar::pageSize(std::optional<double> v) {
    // A negative size becomes 0, which page() reads as the automatic size.
    return swapSetting(pageSize_, v.has_value(), std::max(0.0, v.value_or(0.0)));
}

double ScrollBar::page() const {
    if (pageSize_ > 0)
        return pageSize_;
    // The range 0 to 100 gives pages of 10, and 0 to 5 gives 1. The minimum also keeps the divisor
    // in sliderLength() above zero when the range is empty.
    return std::max(1.0, (range_[1] - range_[0]) / 10);
}

double ScrollBar::length() const {
    SizeF s = currentSize();
    return type_ == kScrollVertical ? s.height : s.width;
}

double ScrollBar::thickness() const {
    SizeF s = currentSize();
    return type_ == kScrollVertical ? s.width : s.height;
}

double ScrollBar::along(PointF local) const {
    // Window y grows upwards, so a vertical bar is measured from its top: at a height of 200, y =
    // 190 is 10 along.
    return type_ == kScrollVertical ? currentSize().height - local.y : local.x;
}

double ScrollBar::sliderLength() const {
    double track = std::max(0.0, length() - 2 * thickness());
    double span = range_[1] - range_[0] + page();
    // The slider's share is page / (range + page). A bar 200 long and 16 thick has a track of 168;
    // with range 0 to 100 and page 10 the slider is 168 * 10 / 110, about 15.3. The minimum of 8
    // shrinks with a shorter track, so the bounds of the clamp stay in order.
    return std::clamp(track * page() / span, std::min(8.0, track), track);
}

double ScrollBar::sliderStart() const {
    double track = std::max(0.0, length() - 2 * thickness());
    double span = range_[1] - range_[0];
    double share = span > 0 ? (position_ - range_[0]) / span : 0;
    // The slider travels only over the track it does not cover itself. In that same bar position
    // 50 starts it at 16 + 0.5 * 152.7, about 92.4.
    return thickness() + share * (track - sliderLength());
}

void ScrollBar::notify(int command) {
    // The event carries the position at the time of posting, so several queued drag events keep
    // their own positions.
    PostAppEvent(event::kScroll, Value::array({Value(position_), Value(command)}), Value(), selfWindow());
}

void ScrollBar::handleEvent(int code, const Value& mp1, const Value& mp2) {
    if (code == event::kScroll && status() == 1) {
        // The end of an action carries the position at its dispatch: the program may have moved
        // the slider on the action's earlier events.
        if (mp1.isArray() && mp1.array()->size() >= 2 && int((*mp1.array())[1].number()) == kScrollEnded) {
            evalSlot(Slot::scroll, Value::array({Value(position_), Value(kScrollEnded)}), mp2);
            return;
        }
        evalSlot(Slot::scroll, mp1, mp2);
        return;
    }
    Window::handleEvent(code, mp1, mp2);
}

bool ScrollBar::nativeMouse(MouseAction action, int button, PointF local) {
    double a = along(local);
    double track = std::max(0.0, length() - 2 * thickness());
    // The inverse of sliderStart(): from a slider start back to a position. The clamped share
    // stops a drag at the ends of the range, and a slider that fills the track gives the minimum.
    auto positionAt = [&](double sliderFrom) {
        double free = track - sliderLength();
        double share = free > 0 ? (sliderFrom - thickness()) / free : 0;
        return range_[0] + std::clamp(share, 0.0, 1.0) * (range_[1] - range_[0]);
    };
    switch (action) {
        case MouseAction::down:
        case MouseAction::doubleClick: {
            if (button != 1)
                return false;
            int command;
            // The order of the tests matters: the arrows are ruled out first, then the track on
            // either side, and what is left is the slider itself.
            if (a < thickness())
                command = kScrollLineBack;
            else if (a >= length() - thickness())
                command = kScrollLineForward;
            else if (a < sliderStart())
                command = kScrollPageBack;
            else if (a >= sliderStart() + sliderLength())
                command = kScrollPageForward;
            else {
                dragging_ = true;
                // Keeps the grabbed point under the pointer; without the offset the slider would
                // jump to start at the pointer on the first move.
                dragOffset_ = a - sliderStart();
                return true;
            }
            if (stepsItself()) {
                // Relies on the command numbers: 1 and 2 are the arrows and step by one, 3 and 4
                // step by a page.
                double step = command <= kScrollLineForward ? 1 : page();
                double sign = (command == kScrollLineBack || command == kScrollPageBack) ? -1 : 1;
                setData(position_ + sign * step);
            }
            notify(command);
            // A click is a whole action, so its end follows at once, even if the position did not
            // change.
            notify(kScrollEnded);
            return true;
        }
        case MouseAction::move:
            if (dragging_) {
                setData(positionAt(a - dragOffset_));
                notify(kScrollSliderMoving);
            }
            return true;
        case MouseAction::up:
            if (dragging_) {
                dragging_ = false;
                // The release point is applied before the notifications, so both the release and
                // the end carry the last position.
                setData(positionAt(a - dragOffset_));
                notify(kScrollSliderReleased);
                notify(kScrollEnded);
            }
            return true;
    }
    return true;
}

void ScrollBar::drawLook(PS& ps) {
    Size s = ps.size();
    ps.setAreaColor(kColorPaleGray);
    ps.box({0, 0}, {double(s.width - 1), double(s.height - 1)}, kBoxFill);
    bool vertical = type_ == kScrollVertical;
    // A stretch along the bar's axis, counted from its "back" end (the top, or the left).
    auto along = [&](int from, int to) -> Rect {
        // Turns the half-open stretch into inclusive pixels and flips it for a vertical bar: at a
        // height of 100, 0 to 16 becomes y 84 to 99.
        if (vertical)
            return {0, s.height - to, s.width - 1, s.height - from - 1};
        return {from, 0, to - 1, s.height - 1};
    };
    int t = roundCoordinate(thickness()), end = roundCoordinate(length());
    Rect back = along(0, t), forward = along(end - t, end);
    drawRaisedFace(ps, back, false);
    drawRaisedFace(ps, forward, false);
    int from = roundCoordinate(sliderStart()), to = roundCoordinate(sliderStart() + sliderLength());
    // A slider of fewer than four pixels has no room for its edges and is left out.
    if (to - from >= 4)
        drawRaisedFace(ps, along(from, to), false);
    // The arrows point the way their button moves the view.
    ps.setLineColor(acceptsInput() ? kColorNeutral : kDisabledTextColor);
    auto arrow = [&](const Rect& r, int towards) {
        int cx = (r.x1 + r.x2) / 2, cy = (r.y1 + r.y2) / 2;
        // From the tip, one pixel wide, to a base seven wide; y grows upwards, so the back arrow
        // of a vertical bar has its tip on top.
        for (int k = 0; k < 4; ++k) {
            // Runs from 2 at the tip to -1 at the base, with the sign turning it towards the back
            // or the forward end.
            int at = towards * (2 - k);
            if (vertical)
                ps.drawLine(PointF{double(cx - k), double(cy - at)}, PointF{double(cx + k), double(cy - at)});
            else
                ps.drawLine(PointF{double(cx + at), double(cy - k)}, PointF{double(cx + at), double(cy + k)});
        }
    };
    arrow(back, -1);
    arrow(forward, 1);
}

}  // namespace host
