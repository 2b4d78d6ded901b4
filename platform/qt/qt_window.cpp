#include "platform/qt/qt_window.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <atomic>
#include <limits>

#include "platform/core/cp850.h"
#include "platform/gui/dialog.h"
#include "platform/gui/focus.h"
#include "platform/gui/input.h"
#include "platform/gui/input_state.h"
#include "platform/gui/window.h"
#include "platform/qt/display.h"
#include "platform/qt/display_keys.h"
#include "platform/qt/monitor_free_parts.h"
#include "platform/qt/raster_canvas.h"
#include "platform/threads/host_lock.h"
#include "platform/threads/platform_wait.h"

namespace host::qt {
namespace {

ScreenFrame gFrame;

input::Button buttonOf(Qt::MouseButton b) {
    switch (b) {
        case Qt::RightButton:
            return input::Button::right;
        case Qt::MiddleButton:
            return input::Button::middle;
        default:
            return input::Button::left;
    }
}

void noteModifiers(Qt::KeyboardModifiers mods) {
    input::setModifiers(mods & Qt::ShiftModifier, mods & Qt::ControlModifier);
}

// Qt stamps input with the window system's clock. The smallest gap seen between the platform
// clock and that stamp is the offset of promptly handled input; input that waited in the window
// system's queue while the program was busy maps to the moment the user acted.
input::Timestamp platformTime(const QInputEvent* event) {
    static std::int64_t offset = std::numeric_limits<std::int64_t>::max();
    std::int64_t now = detail::nowMillis();
    std::int64_t stamp = std::int64_t(event->timestamp());
    if (stamp == 0)
        return std::nullopt;
    offset = std::min(offset, now - stamp);
    return stamp + offset;
}

}  // namespace

ReplacedFrame replacedFrame(const Window& top) {
    auto dialog = dynamic_cast<const Dialog*>(&top);
    if (!dialog || SetAppWindow().get() != &top)
        return {};
    // Without a title bar there is nothing a window manager's frame would stand for.
    Dialog::FrameInsets insets = dialog->frameInsets();
    if (insets.top == insets.side)
        return {};
    return {insets.side, insets.top};
}

ScreenFrame screenFrame() {
    return gFrame;
}
void setScreenFrame(ScreenFrame frame) {
    gFrame = frame;
}

QtWindow::QtWindow(std::weak_ptr<host::Window> window) : window_(std::move(window)) {
    applyFrame();
}

void QtWindow::applyFrame() {
    auto w = window_.lock();
    ReplacedFrame frame = w ? replacedFrame(*w) : ReplacedFrame{};
    bool framed = frame.top > 0;
    replaced_ = frame;
    if (flagsApplied_ && framed == framed_)
        return;
    flagsApplied_ = true;
    // The window manager is told the frame state anew: whether it is told a maximised one depends
    // on the frame.
    if (framed != framed_)
        shownState_ = 0;
    framed_ = framed;
    setFlags(framed ? Qt::Window : Qt::Window | Qt::FramelessWindowHint);
}

QRect QtWindow::modelGeometry() const {
    auto w = window_.lock();
    if (!w)
        return {};
    return geometryOf(w->currentPos(), w->currentSize());
}

QRect QtWindow::geometryOf(PointF pos, SizeF size) const {
    int width = std::max(1, roundCoordinate(size.width));
    int height = std::max(1, roundCoordinate(size.height));
    int top = gFrame.top + gFrame.height - (roundCoordinate(pos.y) + height);
    // The window manager's frame stands where the model's own border and title bar are.
    return {gFrame.left + roundCoordinate(pos.x) + replaced_.side, top + replaced_.top,
            std::max(1, width - 2 * replaced_.side), std::max(1, height - replaced_.top - replaced_.side)};
}

void QtWindow::sync() {
    auto w = window_.lock();
    if (!w)
        return;
    syncing_ = true;
    applyFrame();
    QRect g = modelGeometry();
    // A window the window manager holds maximised has the place and size it gives it: one asked
    // for besides (a task bar that came) would have it take the window for restored.
    if (geometry() != g && !heldMaximised())
        setGeometry(g);
    auto d = std::dynamic_pointer_cast<Dialog>(w);
    if (d) {
        QString title = QString::fromStdString(cp850::toUtf8(d->shownTitle()));
        if (this->title() != title)
            setTitle(title);
    }
    // The window manager is told a maximised window's state: its maximise button, its menu and its
    // restore act on the window as the program left it. Told nothing, it took the window for
    // normal and "restored" it to the size it had, the whole free part. It is told once the window
    // is shown: Qt drops a maximised state given before.
    int state = d ? d->getFrameState() : shownState_;
    bool maximised = state == kFrameMaximized && framed_;
    if (state != shownState_ && !maximised) {
        // A maximised window the program restores: what the window manager says until it took
        // that is older.
        askedState_.reset();
        if (shownState_ == kFrameMaximized && framed_)
            askedState_ = kFrameNormal;
        shownState_ = state;
        maximisedByProgram_ = false;
        setWindowStates(state == kFrameMinimized ? Qt::WindowMinimized : Qt::WindowNoState);
    }
    if (!isVisible()) {
        managed_ = windowManagerRuns();
        // A window maximised before it is shown first comes up at its normal place and size,
        // which the window manager keeps for its restore, and is maximised by it then; without a
        // window manager it comes up maximised as the program placed it.
        if (maximised && state != shownState_ && managed_)
            if (QRect normal = geometryOf(d->normalPos(), d->normalSize()); geometry() != normal)
                setGeometry(normal);
        show();
    }
    if (state != shownState_ && maximised) {
        shownState_ = state;
        maximisedByProgram_ = true;
        askedState_ = kFrameMaximized;
        setWindowStates(Qt::WindowMaximized);
    }
    // The program may change a pointer while the mouse rests (a tool-bar button disabled).
    if (lastMouse_)
        applyPointer(*lastMouse_);
    if (w->canvasGeneration() != shownGeneration_) {
        shownGeneration_ = w->canvasGeneration();
        updatePending_ = true;
        update();
    }
    syncing_ = false;
}

PointF QtWindow::toDesktop(const QPointF& local) const {
    auto w = window_.lock();
    if (!w)
        return {};
    PointF pos = w->currentPos();
    double height = w->currentSize().height;
    // Pixel rows count down from the top in Qt and up from the bottom in the model.
    return {pos.x + replaced_.side + std::floor(local.x()),
            pos.y + height - 1 - replaced_.top - std::floor(local.y())};
}

void QtWindow::applyPointer(PointF desktop) {
    lastMouse_ = desktop;
    auto over = detail::captureWindow();
    if (!over)
        over = AppDesktop()->childAt(desktop);
    PointerChoice choice = pointerOf(over);
    if (choice == shownPointer_)
        return;
    shownPointer_ = choice;
    setCursor(cursorFor(choice));
}

void QtWindow::paintNow() {
    if (!updatePending_ || !isExposed())
        return;
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(this, &request);
}

void QtWindow::paintEvent(QPaintEvent*) {
    updatePending_ = false;
    HostLockGuard hold;
    auto w = window_.lock();
    if (!w)
        return;
    QPainter painter(this);
    if (auto raster = std::dynamic_pointer_cast<RasterCanvas>(w->canvas()))
        painter.drawImage(-replaced_.side, -replaced_.top, raster->qimage());
    else
        painter.fillRect(QRect(QPoint(0, 0), size()), QColor(0xC0, 0xC0, 0xC0));
}

void QtWindow::mousePressEvent(QMouseEvent* event) {
    HostLockGuard hold;
    // Without a window manager only the program gives the keyboard to the window clicked. Qt asks
    // for it only for a window it takes to be without it, and learns that another program took it a
    // while after the window system said so: a click meanwhile left the keyboard with the other
    // program, and what the user typed next went there. A window that has it already keeps it.
    if (!blockedByModal() && !windowManagerRuns())
        requestActivate();
    noteModifiers(event->modifiers());
    input::pressAt(toDesktop(event->position()), buttonOf(event->button()), platformTime(event));
    applyPointer(toDesktop(event->position()));
}

void QtWindow::mouseReleaseEvent(QMouseEvent* event) {
    HostLockGuard hold;
    noteModifiers(event->modifiers());
    input::releaseAt(toDesktop(event->position()), buttonOf(event->button()), platformTime(event));
    applyPointer(toDesktop(event->position()));
}

void QtWindow::mouseMoveEvent(QMouseEvent* event) {
    HostLockGuard hold;
    noteModifiers(event->modifiers());
    input::moveAt(toDesktop(event->position()));
    applyPointer(toDesktop(event->position()));
}

void QtWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    HostLockGuard hold;
    noteModifiers(event->modifiers());
    input::doubleClickAt(toDesktop(event->position()), buttonOf(event->button()), platformTime(event));
}

void QtWindow::wheelEvent(QWheelEvent* event) {
    HostLockGuard hold;
    noteModifiers(event->modifiers());
    // A fine-grained wheel or touch pad sends parts of a notch; they count once they make one.
    constexpr int kNotch = 120;
    wheelRest_ += event->angleDelta().y();
    int notches = wheelRest_ / kNotch;
    wheelRest_ -= notches * kNotch;
    input::wheelAt(toDesktop(event->position()), notches);
}

void QtWindow::keyPressEvent(QKeyEvent* event) {
    HostLockGuard hold;
    noteModifiers(event->modifiers());
    if (int code = runtimeKeyCode(*event))
        input::key(code);
}

void QtWindow::keyReleaseEvent(QKeyEvent* event) {
    HostLockGuard hold;
    noteModifiers(event->modifiers());
}

void QtWindow::resizeEvent(QResizeEvent*) {
    if (syncing_)
        return;
    HostLockGuard hold;
    auto w = window_.lock();
    if (!w || modelGeometry().size() == size())
        return;
    // The window system resized the window (its top edge stays where it is on the screen).
    SizeF size{double(width() + 2 * replaced_.side), double(height() + replaced_.top + replaced_.side)};
    PointF pos = w->currentPos();
    pos.y += w->currentSize().height - size.height;
    w->setPos(pos);
    input::resize(w, size);
}

void QtWindow::moveEvent(QMoveEvent*) {
    if (syncing_)
        return;
    HostLockGuard hold;
    auto w = window_.lock();
    if (!w || modelGeometry().topLeft() == position())
        return;
    double x = position().x() - replaced_.side - gFrame.left;
    double y = gFrame.top + gFrame.height - (position().y() - replaced_.top) - w->currentSize().height;
    w->setPos({x, y});
}

void QtWindow::focusInEvent(QFocusEvent*) {
    HostLockGuard hold;
    // The window system reports the keyboard at this window, late at times: a child window active
    // inside it stays active.
    auto w = window_.lock();
    if (blockedByModal())
        return;
    auto active = activeFrame();
    if (w && w->isFrame() && !(active && (active == w || w->isAncestorOf(active.get()))))
        activateFrame(w);
}

bool QtWindow::blockedByModal() {
    auto modal = detail::modalWindow();
    auto w = window_.lock();
    if (!modal || !w || modal->topLevel() == w)
        return false;
    // Input belongs to the modal window: it comes back above its owner with the keyboard.
    raiseActiveWindow();
    return true;
}

bool QtWindow::heldMaximised() const {
    return framed_ && managed_ && shownState_ == kFrameMaximized;
}

void QtWindow::followWindowManagerState() {
    auto d = std::dynamic_pointer_cast<Dialog>(window_.lock());
    Qt::WindowStates shown = windowStates();
    // A minimised window stays the program's matter, as before.
    if (!d || !framed_ || d->status() != 1 || (shown & Qt::WindowMinimized) ||
        d->getFrameState() == kFrameMinimized)
        return;
    int state = shown & Qt::WindowMaximized ? kFrameMaximized : kFrameNormal;
    // What the window manager says before it took the state the program asked for is older than
    // the request (the window mapped as it was before being maximised).
    if (askedState_) {
        if (state != *askedState_)
            return;
        askedState_.reset();
    }
    if (state == d->getFrameState())
        return;
    shownState_ = state;
    bool backToProgramsSize = state == kFrameNormal && maximisedByProgram_;
    maximisedByProgram_ = false;
    if (backToProgramsSize) {
        // Its normal place and size are the program's; the window manager takes them as it
        // takes any the window asks for.
        d->setFrameState(kFrameNormal);
    } else {
        d->takeFrameState(state);
    }
}

bool QtWindow::event(QEvent* event) {
    if (event->type() == QEvent::Leave) {
        lastMouse_.reset();
        // Qt says Leave when the pointer enters another of our windows too; that window's own
        // motion follows and takes over.
        HostLockGuard hold;
        input::pointerLeft();
    }
    if (event->type() == QEvent::WindowStateChange && !syncing_) {
        HostLockGuard hold;
        followWindowManagerState();
    }
    if (event->type() == QEvent::Close) {
        // Closing is the program's decision: the close event goes to the frame, the window stays.
        event->ignore();
        HostLockGuard hold;
        if (auto w = window_.lock())
            input::close(w);
        return true;
    }
    return QRasterWindow::event(event);
}

}  // namespace host::qt
