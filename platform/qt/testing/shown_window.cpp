/*
 * Wraps one QtWindow and passes it made-up mouse moves, so that its pointer can be read back
 * afterwards.
 */
#include "platform/qt/testing/shown_window.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include "platform/qt/qt_window.h"

namespace host::qt {

ShownWindow::ShownWindow(std::weak_ptr<Window> top) : window_(std::make_unique<QtWindow>(std::move(top))) {}

ShownWindow::~ShownWindow() = default;

void ShownWindow::moveMouse(double x, double y) {
    QPointF local(x, y);
    // sendEvent delivers before it returns, so the event can live on the stack.
    QMouseEvent e(QEvent::MouseMove, local, local, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window_.get(), &e);
}

PointerLook ShownWindow::pointer() const {
    return lookOf(window_->cursor());
}

void ShownWindow::sync() {
    window_->sync();
}

}  // namespace host::qt
