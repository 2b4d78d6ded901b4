#include "platform/qt/event_loop.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <atomic>

#include "platform/events/event_queue.h"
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
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            },
        .wake = wake,
    });
    detail::setCanvasChangedHook(wake);
}

void leaveEventLoops() {
    detail::setCanvasChangedHook({});
    detail::removeDisplayLoop();
    gDispatcher = nullptr;
}

}  // namespace host::qt
