#include "platform/qt/event_loop.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <atomic>

#include "platform/events/event_queue.h"
#include "platform/gui/hooks_connection.h"
#include "platform/gui/window_device.h"
#include "platform/qt/display.h"
#include "platform/threads/host_lock.h"

namespace host::qt {
namespace {

// Read by any thread that posts or draws.
std::atomic<QAbstractEventDispatcher*> gDispatcher{nullptr};

void wake() {
    if (QAbstractEventDispatcher* d = gDispatcher.load())
        d->wakeUp();
}

}  // namespace

void joinEventLoops() {
    gDispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
    detail::installDisplayLoop({
        .flush = [] { syncDisplay(); },
        .waitForInput =
            [] {
                HostLockRelease release;
                // What the windows that went were handed is the user's input all the same: it
                // comes first, and the queue is looked at again before Qt's loop waits.
                if (windowsLeaving()) {
                    deliverToLeavingWindows();
                    return;
                }
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            },
        .wake = wake,
        .showNow =
            [] {
                flushDisplay();
                // The window system maps a new window and then asks for its pixels: shown at once, it
                // stays empty as long as the work after this keeps Qt from answering. Input waits.
                QTimer bound;
                bound.setSingleShot(true);
                bound.start(1000);
                while (bound.isActive() && !everyShowingWindowExposed())
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                                    QEventLoop::WaitForMoreEvents);
                flushDisplay();
            },
    });
    detail::setCanvasChangedHook(wake);
    // A long loop on the GUI thread shows its progress: what other threads drew is painted, but no
    // input is delivered until the loop returns to AppEvent.
    QThread* gui = QCoreApplication::instance()->thread();
    detail::installYieldHandler([gui] {
        // A picture being painted is no moment to show the screen or run Qt's timers: what they
        // queued would be held for the picture and never reach the window.
        if (QThread::currentThread() != gui || PictureScope::active())
            return;
        syncDisplay();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
}

void leaveEventLoops() {
    detail::setCanvasChangedHook({});
    detail::installYieldHandler({});
    detail::removeDisplayLoop();
    gDispatcher = nullptr;
}

}  // namespace host::qt
