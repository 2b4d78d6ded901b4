// The frame of a dialog: border, title bar and its buttons, drawn by the host, and the mouse
// and keyboard gestures on them.

#include <algorithm>
#include <utility>

#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/events/key_codes.h"
#include "platform/gfx/ps.h"
#include "platform/gui/dialog.h"
#include "platform/gui/focus.h"
#include "platform/gui/input_state.h"
#include "platform/gui/system_metrics.h"

namespace host {
namespace {

// Draws a raised edge one pixel wide: light along the left and top, dark along the right and
// bottom, with y growing upward. The second line of each pair goes on from the end of the first.
// The dark stroke starts one pixel below the top and stops one pixel short of the left, so the two
// corners where the colours meet stay light.
void bevel(PS& ps, const Rect& r, int light, int dark) {
    ps.setLineColor(light);
    ps.drawLine(PointF{double(r.x1), double(r.y1)}, PointF{double(r.x1), double(r.y2)});
    ps.drawLine(std::nullopt, PointF{double(r.x2), double(r.y2)});
    ps.setLineColor(dark);
    ps.drawLine(PointF{double(r.x2), double(r.y2 - 1)}, PointF{double(r.x2), double(r.y1)});
    ps.drawLine(std::nullopt, PointF{double(r.x1 + 1), double(r.y1)});
}

void fill(PS& ps, const Rect& r, int color) {
    ps.setAreaColor(color);
    ps.box({double(r.x1), double(r.y1)}, {double(r.x2), double(r.y2)}, kBoxFill);
}

// The floor for sizing by mouse and by keyboard. The least height is not a constant: both gestures
// work it out from the title bar and the two borders.
constexpr int kMinimumWidth = 100;
// How far one arrow key moves or sizes a frame.
constexpr double kKeyStep = 8;

}  // namespace

// Both corners belong to the rectangle, hence the - 1 at the right and top. With a 300 x 200
// frame, a border of 4 and a caption of 20 the bar is {4, 176, 295, 195}, which is 20 rows high.
Rect Dialog::titleBarRect() const {
    if (!titleBar_)
        return {};
    int b = frameBorder();
    int w = roundCoordinate(currentSize().width);
    int h = roundCoordinate(currentSize().height);
    return {b, h - b - captionHeight(), w - b - 1, h - b - 1};
}

// Lays the buttons out from the right end of the bar. Drawing, press and release all ask here, so
// what is drawn and what is hit cannot drift apart.
Rect Dialog::frameButtonRect(FrameButton which) const {
    Rect bar = titleBarRect();
    if (bar.isEmpty())
        return {};
    int bh = std::max(1, captionHeight() - 4);
    int bw = bh + 2;
    // The order must match the enumerators of FrameButton, because the index is compared with
    // int(which) below.
    bool shown[] = {sysMenu_, maxButton_, minButton_};
    int x2 = bar.x2 - 2;
    for (int i = 0; i < 3; ++i) {
        if (!shown[i])
            continue;
        Rect r{x2 - bw + 1, bar.y1 + 2, x2, bar.y1 + 1 + bh};
        if (i == int(which))
            return r;
        // Reached only for a button that is shown, so a hidden one leaves no gap. In a bar ending
        // at x 295 with a caption of 20, buttons are 18 wide: close takes 276 to 293 and the next
        // one 256 to 273.
        x2 -= bw + 2;
    }
    return {};
}

void Dialog::drawLook(PS& ps) {
    Rect all = Rect::fromPosSize({0, 0}, ps.size());
    bool transparent = colorBG() == kColorNone;
    int b = frameBorder();
    // A transparent frame skips only this fill; its border and title bar are still drawn.
    if (!transparent)
        fill(ps, all, colorBG());
    if (b > 0) {
        // The border's face, then its raised edges.
        for (int i = 0; i < b; ++i) {
            Rect r{all.x1 + i, all.y1 + i, all.x2 - i, all.y2 - i};
            ps.setLineColor(kColorPaleGray);
            ps.box({double(r.x1), double(r.y1)}, {double(r.x2), double(r.y2)}, kBoxOutline);
        }
        // Goes over the outermost ring just drawn, so it has to come after the loop.
        bevel(ps, all, kColorWhite, kColorDarkGray);
    }
    Rect bar = titleBarRect();
    if (bar.isEmpty())
        return;
    fill(ps, bar, titleActive() ? kColorDarkBlue : kColorDarkGray);
    int titleLeft = bar.x1 + 4;
    if (Rect icon = systemIconRect(); !icon.isEmpty()) {
        // The system menu's icon: a raised box with a bar across, as on the keys of such menus.
        fill(ps, icon, kColorPaleGray);
        bevel(ps, icon, kColorWhite, kColorDarkGray);
        int cy = (icon.y1 + icon.y2) / 2;
        fill(ps, {icon.x1 + 3, cy - 1, icon.x2 - 3, cy + 1}, kColorNeutral);
        titleLeft = icon.x2 + 5;
    }
    ps.setFont(Font{"Arial", 8, true});
    ps.setTextColor(kColorWhite);
    ps.setTextAlignment(kAlignLeft, kVAlignHalf);
    // The + 1 makes up for the inclusive upper row: a bar from 176 to 195 has its middle at 186.
    // The buttons are drawn after the text and so cover the end of a long title.
    ps.drawText(PointF{double(titleLeft), (bar.y1 + bar.y2 + 1) / 2.0}, shownTitle_);
    for (FrameButton fb : {FrameButton::close, FrameButton::maximize, FrameButton::minimize}) {
        Rect r = frameButtonRect(fb);
        if (r.isEmpty())
            continue;
        fill(ps, r, kColorPaleGray);
        bevel(ps, r, kColorWhite, kColorDarkGray);
        ps.setLineColor(kColorNeutral);
        int cx = (r.x1 + r.x2) / 2;
        int cy = (r.y1 + r.y2) / 2;
        auto line = [&](int x1, int y1, int x2, int y2) {
            ps.drawLine(PointF{double(x1), double(y1)}, PointF{double(x2), double(y2)});
        };
        switch (fb) {
            case FrameButton::close:
                line(cx - 3, cy - 3, cx + 3, cy + 3);
                line(cx - 3, cy + 3, cx + 3, cy - 3);
                break;
            case FrameButton::maximize:
                // The picture follows what the click will do in endMouseGesture(): one window with
                // a thick top edge for maximise, two overlapping ones for restore. A minimised
                // frame shows the restore picture too.
                if (getFrameState() == kFrameNormal) {
                    ps.box({double(cx - 4), double(cy - 3)}, {double(cx + 4), double(cy + 3)}, kBoxOutline);
                    line(cx - 4, cy + 2, cx + 4, cy + 2);
                } else {
                    ps.box({double(cx - 4), double(cy - 4)}, {double(cx + 1), double(cy + 1)}, kBoxOutline);
                    ps.box({double(cx - 1), double(cy - 1)}, {double(cx + 4), double(cy + 4)}, kBoxOutline);
                }
                break;
            case FrameButton::minimize:
                line(cx - 3, r.y1 + 3, cx + 3, r.y1 + 3);
                break;
        }
    }
}

bool Dialog::titleActive() const {
    // A main window stays lit while one of its child windows is the active frame.
    auto active = activeFrame();
    return active && (active.get() == this || isAncestorOf(active.get()));
}

bool Dialog::nativeMouse(MouseAction action, int button, PointF local) {
    // Rounding down keeps a point just outside the frame outside: -0.5 becomes -1, where a plain
    // cast would give 0.
    Point at{int(std::floor(local.x)), int(std::floor(local.y))};
    // Gestures are measured in desktop coordinates, because the frame moves under the pointer and
    // local coordinates would shift along with it.
    PointF desktop = positionOnDesktop();
    desktop = {desktop.x + local.x, desktop.y + local.y};
    if (action == MouseAction::down || action == MouseAction::doubleClick)
        return button == 1 && startMouseGesture(action == MouseAction::doubleClick, at, desktop);
    if (gesture_.kind == Gesture::Kind::none)
        return false;
    if (action == MouseAction::move)
        followMouseGesture(desktop);
    else if (action == MouseAction::up)
        endMouseGesture(at);
    return true;
}

// Decides what a press means, from the smallest target to the largest. The icon and the buttons
// lie inside the title bar, so they must be tested before it. Answers false when the press hits
// nothing the frame handles.
bool Dialog::startMouseGesture(bool doubleClick, Point at, PointF desktop) {
    if (systemIconRect().contains(at)) {
        openSystemMenu();
        return true;
    }
    for (FrameButton fb : {FrameButton::close, FrameButton::maximize, FrameButton::minimize}) {
        if (frameButtonRect(fb).contains(at)) {
            // The press only arms the button; endMouseGesture() acts if the release is still on
            // it.
            gesture_ = {};
            gesture_.kind = Gesture::Kind::button;
            gesture_.button = fb;
            return true;
        }
    }
    if (titleBarRect().contains(at)) {
        if (doubleClick) {
            if (frameState_ != kFrameNormal)
                setFrameState(kFrameNormal);
            else if (maxButton_)
                setFrameState(kFrameMaximized);
            return true;
        }
        // A maximised frame cannot be dragged, but the press counts as used.
        if (frameState_ == kFrameMaximized)
            return true;
        gesture_ = {};
        gesture_.kind = Gesture::Kind::move;
        gesture_.startDesktop = desktop;
        gesture_.startPos = currentPos();
        return true;
    }
    int b = frameBorder();
    SizeF s = currentSize();
    // Only the border itself starts sizing; the wider grip below merely decides which edges follow
    // the pointer.
    bool onBorder = at.x < b || at.y < b || at.x >= s.width - b || at.y >= s.height - b;
    if (!onBorder || !metrics::sizingBorder(border()) || frameState_ != kFrameNormal)
        return false;
    // Corners take a few pixels more, as users expect from sizing borders.
    int grip = std::max(b, 8);
    gesture_ = {};
    gesture_.kind = Gesture::Kind::size;
    // Two edges may be set at once, which sizes by a corner. With a border of 4 the grip is 8, so
    // a press at (2, 6) takes the left and the bottom edge, though y 6 is already above the
    // border.
    gesture_.left = at.x < grip;
    gesture_.right = at.x >= s.width - grip;
    gesture_.bottom = at.y < grip;
    gesture_.top = at.y >= s.height - grip;
    gesture_.startDesktop = desktop;
    gesture_.startPos = currentPos();
    gesture_.startSize = s;
    return true;
}

// Works from the geometry at the press, not from the last move, so rounding does not add up and a
// frame held at its least size follows again only once the pointer is back.
void Dialog::followMouseGesture(PointF desktop) {
    double dx = desktop.x - gesture_.startDesktop.x;
    double dy = desktop.y - gesture_.startDesktop.y;
    if (gesture_.kind == Gesture::Kind::move) {
        setPos({gesture_.startPos.x + dx, gesture_.startPos.y + dy});
        return;
    }
    // An armed button also gets the moves, and they must not change the frame.
    if (gesture_.kind != Gesture::Kind::size)
        return;
    PointF pos = gesture_.startPos;
    SizeF size = gesture_.startSize;
    double minW = kMinimumWidth;
    double minH = captionHeight() + 2.0 * frameBorder();
    if (gesture_.right)
        size.width = std::max(minW, size.width + dx);
    if (gesture_.left) {
        // The opposite edge stays put even at the limit. From x 50 and width 300, a drag of 250 to
        // the right asks for 50 and gets 100; x becomes 250 and the right edge stays at 350.
        double w = std::max(minW, size.width - dx);
        pos.x += size.width - w;
        size.width = w;
    }
    if (gesture_.top)
        size.height = std::max(minH, size.height + dy);
    if (gesture_.bottom) {
        double h = std::max(minH, size.height - dy);
        pos.y += size.height - h;
        size.height = h;
    }
    setPosAndSize(pos, size);
}

void Dialog::endMouseGesture(Point at) {
    // The gesture is cleared before any action runs, so the frame is free for a new one whatever
    // the action does.
    Gesture g = std::exchange(gesture_, {});
    if (g.kind != Gesture::Kind::button || !frameButtonRect(g.button).contains(at))
        return;
    auto self = selfWindow();
    switch (g.button) {
        case FrameButton::close:
            // Queued rather than done here: handleEvent() then evaluates the close slot, and the
            // program decides.
            detail::postInput(event::kClose, Value(), Value(), self);
            break;
        case FrameButton::maximize:
            setFrameState(frameState_ == kFrameNormal ? kFrameMaximized : kFrameNormal);
            break;
        case FrameButton::minimize:
            setFrameState(frameState_ == kFrameMinimized ? kFrameNormal : kFrameMinimized);
            break;
    }
}

// Called by useKey() for child frames only. A key known here answers true even when the frame's
// options or state forbid the action, so it is not offered to the tool strips or the outer frame.
bool Dialog::childFrameKey(int key) {
    // The keys users of child windows know from other desktop programs; Ctrl+F4 (close) is the
    // library's.
    switch (key) {
        case key::ctrl(key::f(6)):
            activateNextChild(false);
            return true;
        case key::kShift + key::ctrl(key::f(6)):
            activateNextChild(true);
            return true;
        case key::ctrl(key::f(5)):
            setFrameState(kFrameNormal);
            return true;
        case key::ctrl(key::f(10)):
            if (maxButton_)
                setFrameState(kFrameMaximized);
            return true;
        case key::ctrl(key::f(9)):
            if (minButton_)
                setFrameState(kFrameMinimized);
            return true;
        case key::ctrl(key::f(7)):
            // A minimised frame may still be moved; sizing, below, needs the normal state.
            if (frameState_ != kFrameMaximized)
                startKeyGesture(KeyGesture::move);
            return true;
        case key::ctrl(key::f(8)):
            if (frameState_ == kFrameNormal && metrics::sizingBorder(border()))
                startKeyGesture(KeyGesture::size);
            return true;
        default:
            return false;
    }
}

void Dialog::activateNextChild(bool backwards) {
    // This is a copy, so the filtering leaves the parent's own order alone. Minimised frames stay
    // in the list and can be activated.
    auto frames = parent()->zOrder();
    // A disabled frame takes no input (the passive frame around a child area): never activated.
    std::erase_if(frames, [this](auto& c) {
        return c.get() == this || !c->isFrame() || c->status() != 1 || !c->isVisible() || !c->isEnabled();
    });
    if (frames.empty())
        return;
    if (backwards) {
        // The active window goes to the back, so that stepping on reaches every window in turn.
        toBack();
        activateFrame(frames.back());
    } else {
        activateFrame(frames.front());
    }
}

// The place and size are noted before the grab, for Esc to return to. While the grab lasts,
// handleEvent() sends the keys to keyGestureKey().
void Dialog::startKeyGesture(KeyGesture kind) {
    keyGesture_ = kind;
    keyGestureStartPos_ = currentPos();
    keyGestureStartSize_ = currentSize();
    detail::setKeyGrab(selfWindow());
}

void Dialog::keyGestureKey(int key) {
    double dx = key == key::kRight ? kKeyStep : key == key::kLeft ? -kKeyStep : 0;
    double dy = key == key::kUp ? kKeyStep : key == key::kDown ? -kKeyStep : 0;
    if (key == key::kEnter || key == key::kEsc) {
        endKeyGesture(key == key::kEnter);
        return;
    }
    if (dx == 0 && dy == 0)
        return;  // other keys do nothing until the gesture ends
    PointF pos = currentPos();
    if (keyGesture_ == KeyGesture::move) {
        setPos({pos.x + dx, pos.y + dy});
        return;
    }
    // Sizing moves the lower-right corner; the top-left corner stays.
    SizeF size = currentSize();
    double width = std::max(double(kMinimumWidth), size.width + dx);
    // Down gives a negative dy and so makes the frame taller. At y 50 with height 200, one press
    // gives height 208 and y 42, and the top stays at 250.
    double height = std::max(captionHeight() + 2.0 * frameBorder(), size.height - dy);
    setPosAndSize({pos.x, pos.y + size.height - height}, {width, height});
}

// May be called when no gesture runs, as destroying() and the loss of focus do; both keep the
// geometry reached so far.
void Dialog::endKeyGesture(bool keep) {
    if (keyGesture_ == KeyGesture::none)
        return;
    keyGesture_ = KeyGesture::none;
    // The grab is released only while this frame holds it, so one that has passed to another
    // window is left in place.
    if (detail::keyGrab().get() == this)
        detail::setKeyGrab(nullptr);
    if (!keep)
        setPosAndSize(keyGestureStartPos_, keyGestureStartSize_);
}

}  // namespace host
