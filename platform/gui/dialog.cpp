#include "platform/gui/dialog.h"

#include <algorithm>

#include "platform/core/swap_setting.h"
#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/events/key_codes.h"
#include "platform/gui/desktop.h"
#include "platform/gui/focus.h"
#include "platform/gui/input_state.h"
#include "platform/gui/menu.h"
#include "platform/gui/screen_areas.h"
#include "platform/gui/system_metrics.h"

namespace host {
namespace {

// Offers a key no window of a frame used to the parts in the frame's own strip.
bool offerFrameKey(Dialog& frame, int key) {
    for (auto& c : frame.childList())
        if (c != frame.drawingArea() && c->status() == 1 && c->frameKey(key))
            return true;
    return false;
}

Value sizeValue(SizeF s) {
    return Value::array({Value(s.width), Value(s.height)});
}

}  // namespace

Dialog::Dialog() : drawingArea_(make<DrawingArea>()) {}

const Class& Dialog::classObject() const {
    static const Class c("HostDialog", {&Window::classObject()});
    return c;
}

std::string Dialog::title(std::optional<std::string> v) {
    return swapSetting(title_, v);
}

void Dialog::setTitle(std::string title) {
    title_ = title;
    shownTitle_ = std::move(title);
    invalidateRect();
}

int Dialog::frameBorder() const {
    // A minimised or maximised child keeps its border; the display decorates top-level windows
    // itself only when the host does not (we always draw our own).
    return metrics::borderWidth(border_);
}

int Dialog::captionHeight() const {
    return titleBar_ ? metrics::captionHeight() : 0;
}

bool Dialog::isChildFrame() const {
    auto p = parent();
    return p && p->parent();
}

PointF Dialog::clientPos() const {
    double b = frameBorder();
    return {b, b};
}

SizeF Dialog::clientSize() const {
    double b = frameBorder();
    SizeF s = currentSize();
    return {std::max(0.0, s.width - 2 * b),
            std::max(0.0, s.height - 2 * b - captionHeight() - menuBarHeight_)};
}

void Dialog::setMenuBarHeight(double height) {
    if (height == menuBarHeight_)
        return;
    // The drawing area keeps its distance to the top of the client region above the menu bar.
    double delta = height - menuBarHeight_;
    menuBarHeight_ = height;
    if (status() == 1) {
        SizeF da = drawingArea_->currentSize();
        drawingArea_->setSize({da.width, std::max(0.0, da.height - delta)});
        invalidateRect();
    }
}

std::array<double, 4> Dialog::calcFrameRect(std::array<double, 4> inner) const {
    double b = frameBorder();
    double w = inner[2] - inner[0] + 2 * b;
    double h = inner[3] - inner[1] + 2 * b + captionHeight() + menuBarHeight_;
    return {inner[0], inner[1], inner[0] + w, inner[1] + h};
}

void Dialog::created() {
    shownTitle_ = title_;
    normalPos_ = currentPos();
    normalSize_ = currentSize();
    auto self = selfWindow();
    drawingArea_->create(self, self, clientPos(), clientSize(), presParams(), true);
    if (frameState_ != kFrameNormal) {
        int state = frameState_;
        frameState_ = kFrameNormal;
        setFrameState(state);
    }
    PostAppEvent(event::kResize, sizeValue(currentSize()), sizeValue(currentSize()), self);
}

void Dialog::destroying() {
    setModalState(kModeless);
    endKeyGesture(true);
    // The menu lies in the top-level window, which may outlive this frame (a child window's).
    if (systemMenu_) {
        if (systemMenu_->isOpen())
            Menu::closeAll();
        systemMenu_->destroy();
        systemMenu_.reset();
    }
}

void Dialog::sizeChanged(SizeF oldSize) {
    layoutDrawingArea(oldSize);
    for (auto& c : childList())
        if (c != drawingArea_ && c->status() == 1)
            c->frameResized();
    PostAppEvent(event::kResize, sizeValue(oldSize), sizeValue(currentSize()), selfWindow());
}

void Dialog::layoutDrawingArea(SizeF oldSize) {
    if (drawingArea_->status() != 1)
        return;
    double b = frameBorder();
    PointF pos = drawingArea_->currentPos();
    // A minimised frame squeezes its drawing area to nothing; the insets it had before come back
    // with the frame.
    if (!collapsed_) {
        SizeF da = drawingArea_->currentSize();
        gapRight_ = oldSize.width - b - (pos.x + da.width);
        gapTop_ = oldSize.height - b - captionHeight() - menuBarHeight_ - (pos.y + da.height);
    }
    SizeF size = currentSize();
    double width = size.width - b - gapRight_ - pos.x;
    double height = size.height - b - captionHeight() - menuBarHeight_ - gapTop_ - pos.y;
    collapsed_ = frameState_ == kFrameMinimized;
    drawingArea_->setSize({std::max(0.0, width), std::max(0.0, height)});
    // Maximised child frames keep filling the drawing area.
    for (auto& c : drawingArea_->childList())
        if (auto d = std::dynamic_pointer_cast<Dialog>(c); d && d->getFrameState() == kFrameMaximized)
            d->setPosAndSize({0, 0}, drawingArea_->currentSize());
}

bool Dialog::setFrameState(int state) {
    if (state != kFrameMinimized && state != kFrameMaximized && state != kFrameNormal)
        return false;
    if (status() != 1) {
        frameState_ = state;
        return true;
    }
    if (state == frameState_)
        return true;
    if (frameState_ == kFrameNormal) {
        normalPos_ = currentPos();
        normalSize_ = currentSize();
    }
    frameState_ = state;
    auto p = parent();
    bool child = isChildFrame();
    if (state == kFrameNormal) {
        setPosAndSize(normalPos_, normalSize_);
    } else if (state == kFrameMaximized && !child && p == Desktop::instance()) {
        fillWorkArea();
    } else if (state == kFrameMaximized) {
        setPosAndSize({0, 0}, p ? p->currentSize() : currentSize());
    } else if (child) {
        setSize({double(metrics::kMinimizedWidth), double(captionHeight() + 2 * frameBorder())});
        placeMinimized();
        // Keys must not go on into a minimised window: the next child window takes them.
        if (auto active = activeFrame(); active && (active.get() == this || isAncestorOf(active.get())))
            detail::activateNextFrame(p, this);
    } else {
        // The display minimises a top-level window; its geometry stays.
        invalidateRect();
    }
    return true;
}

void Dialog::takeFrameState(int state) {
    if (status() != 1 || state == frameState_ || (state != kFrameMaximized && state != kFrameNormal))
        return;
    if (frameState_ == kFrameNormal) {
        normalPos_ = currentPos();
        normalSize_ = currentSize();
    }
    frameState_ = state;
    invalidateRect();
}

void Dialog::fillWorkArea() {
    // The free part of the monitor it stands on, as the window system tells it now: the desktop's
    // size is the first monitor's free part when the program started, which would take a window
    // on the second monitor back to the first and leave a task bar that came later over its foot.
    ScreenRectF work = screenAreaOf(std::static_pointer_cast<Window>(shared_from_this())).work;
    setPosAndSize(work.pos, work.size);
}

void Dialog::placeMinimized() {
    auto p = parent();
    if (!p)
        return;
    // Minimised children line up along the bottom of the parent in the order they were minimised.
    double x = 0;
    for (auto& c : p->childList()) {
        auto d = std::dynamic_pointer_cast<Dialog>(c);
        if (!d || d.get() == this || d->getFrameState() != kFrameMinimized || d->status() != 1)
            continue;
        x = std::max(x, d->currentPos().x + d->currentSize().width);
    }
    setPos({x, 0});
}

int Dialog::setModalState(int state) {
    int old = modalState_;
    if (state != kModeless && state != kApplicationModal)
        return old;
    modalState_ = state;
    if (status() == 1 || state == kModeless)
        detail::setModal(std::static_pointer_cast<Window>(shared_from_this()), state == kApplicationModal);
    return old;
}

void Dialog::handleEvent(int code, const Value& mp1, const Value& mp2) {
    if (status() != 1)
        return;
    switch (code) {
        case event::kClose:
            // Closing is the program's decision: the frame never hides or destroys itself.
            evalSlot(Slot::close);
            return;
        case event::kDisplayFocusGained:
            evalSlot(Slot::setDisplayFocus);
            return;
        case event::kResize:
            // The geometry is already applied when the event arrives.
            return;
        case event::kKeyboard:
            // Moving or sizing by keyboard reads the keys (they come here through the key grab).
            if (keyGesture_ != KeyGesture::none) {
                keyGestureKey(int(mp1.number()));
                return;
            }
            Window::handleEvent(code, mp1, mp2);
            return;
        case event::kDisplayFocusLost:
            endKeyGesture(true);
            Window::handleEvent(code, mp1, mp2);
            return;
        default:
            Window::handleEvent(code, mp1, mp2);
    }
}

bool Dialog::useKey(int key) {
    // The keys of a system menu, for a frame that has one.
    const bool altMinus = key == key::kAltMinus || key == key::kAltKeypadMinus;
    if ((key == key::alt(' ') || (altMinus && isChildFrame())) && openSystemMenu())
        return true;
    if (isChildFrame() && childFrameKey(key))
        return true;
    if (offerFrameKey(*this, key))
        return true;
    // A child window shares the menu bar of the main window it lies in.
    if (auto outer = isChildFrame() ? std::dynamic_pointer_cast<Dialog>(parent()->parent()) : nullptr)
        return offerFrameKey(*outer, key);
    return false;
}

}  // namespace host
