/*
 * Turns clicks and Space into state changes and draws the caption beside the indicator that a
 * derived part supplies. Both kinds of input meet in toggleByUser, which asks nextState for the
 * new state, applies it through userSelect and queues the selection event. Program changes go to
 * setState and queue nothing. A press is remembered in tracking_ until its release decides whether
 * it counts.
 */
#include "platform/gui/toggle_button.h"

#include <algorithm>

#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/events/key_codes.h"
#include "platform/gui/part_look.h"

namespace host {
namespace {
constexpr int kIndicator = 13;
constexpr int kGap = 5;
// Beyond the caption: its focus rectangle and a column of face.
constexpr int kCaptionEnd = 3;
}  // namespace

ToggleButton::ToggleButton() {
    tabStop(true);
}

bool ToggleButton::setCaption(const std::string& caption) {
    caption_ = caption;
    fitCaption();
    invalidateRect();
    return true;
}

void ToggleButton::created() {
    fitCaption();
}

// The forms were laid out for a narrower face than the one text is shown in here: a caption that
// would be cut at the part's right edge widens the part instead, so that it shows whole.
void ToggleButton::fitCaption() {
    CaptionText text = parseCaption(caption_);
    // A caption set while the status is not yet 1 isn't measured here; created calls this again.
    if (status() != 1 || text.text.empty())
        return;
    PS measure;
    usePartFont(measure, *this);
    SizeF size = currentSize();
    // For a caption 60 pixels wide this is 13 + 5 + 60 + 3 = 81. The part only grows, so a shorter
    // caption later leaves the width as it is.
    double needed = kIndicator + kGap + textWidth(measure, text.text) + kCaptionEnd;
    if (needed > size.width)
        setSize({needed, size.height});
}

void ToggleButton::setState(int state) {
    if (state == state_)
        return;
    state_ = state;
    invalidateRect();
}

void ToggleButton::userSelect(int state) {
    setState(state);
}

void ToggleButton::toggleByUser() {
    int before = state_;
    userSelect(nextState());
    // The event goes out only for a real change: an override of userSelect, or a nextState equal
    // to the present state, may leave nothing to report.
    if (state_ != before)
        PostAppEvent(event::kSelection, stateValue(state_), Value(), selfWindow());
}

bool ToggleButton::nativeMouse(MouseAction action, int button, PointF local) {
    SizeF s = currentSize();
    bool inside = local.x >= 0 && local.y >= 0 && local.x < s.width && local.y < s.height;
    if (button != 1 && action != MouseAction::move)
        return false;
    // A double click starts tracking as well, so the second of two quick clicks toggles like the
    // first.
    if (action == MouseAction::down || action == MouseAction::doubleClick) {
        tracking_ = true;
    } else if (action == MouseAction::up && tracking_) {
        // Tracking ends wherever the button is released; a release outside the part cancels the
        // click.
        tracking_ = false;
        if (inside)
            toggleByUser();
    }
    return false;
}

void ToggleButton::handleEvent(int code, const Value& mp1, const Value& mp2) {
    // The focus look follows the focus.
    if (code == event::kFocusGained || code == event::kFocusLost)
        invalidateRect();
    Window::handleEvent(code, mp1, mp2);
}

bool ToggleButton::useKey(int key) {
    if (key != key::kSpace)
        return false;
    toggleByUser();
    return true;
}

void ToggleButton::drawLook(PS& ps) {
    Window::drawLook(ps);
    Size size = ps.size();
    // In a part 20 high the box starts at (20 - 13) / 2 = 3 and ends at 15, both included; a part
    // lower than the indicator starts it at 0.
    int y1 = std::max(0, (size.height - kIndicator) / 2);
    Rect box{0, y1, kIndicator - 1, y1 + kIndicator - 1};
    drawIndicator(ps, box);
    usePartFont(ps, *this);
    CaptionText text = parseCaption(caption_);
    int x = kIndicator + kGap;
    int h = lineHeight(ps);
    int baseline = (size.height - h) / 2 + descent(ps);
    drawCaption(ps, text, x, baseline, acceptsInput() ? colorFG() : kDisabledTextColor);
    if (hasInputFocus() && !text.text.empty()) {
        int w = textWidth(ps, text.text);
        int bottom = (size.height - h) / 2 - 1;
        drawFocusRect(ps, {x - 2, bottom, std::min(size.width - 1, x + w + 1), bottom + h + 1});
    }
}

}  // namespace host
