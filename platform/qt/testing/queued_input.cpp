/*
 * Puts key presses and calls into Qt's event queue and returns at once; they run when the event
 * loop next takes them.
 */
#include "platform/qt/testing/queued_input.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

#include "platform/qt/qt_window.h"

namespace host::qt {

bool queueKeyPress(const std::shared_ptr<Window>& top, int qtKey, const std::string& text) {
    for (QWindow* window : QGuiApplication::allWindows()) {
        auto* shown = dynamic_cast<QtWindow*>(window);
        if (shown && shown->isVisible() && shown->hostWindow() == top) {
            // The event must be on the heap: postEvent takes ownership and Qt deletes it after
            // delivery.
            QCoreApplication::postEvent(shown, new QKeyEvent(QEvent::KeyPress, qtKey, Qt::NoModifier,
                                                             QString::fromStdString(text)));
            return true;
        }
    }
    return false;
}

void queueCall(std::function<void()> call) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
}

}  // namespace host::qt
