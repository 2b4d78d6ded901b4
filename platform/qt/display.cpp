#include "platform/qt/display.h"

#include <QGuiApplication>
#include <QScreen>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/events/event_codes.h"
#include "platform/events/event_dispatch.h"
#include "platform/events/event_queue.h"
#include "platform/gfx/palette.h"
#include "platform/gui/desktop.h"
#include "platform/gui/dialog.h"
#include "platform/gui/focus.h"
#include "platform/gui/screen_areas.h"
#include "platform/gui/window_device.h"
#include "platform/qt/application.h"
#include "platform/qt/caret_timer.h"
#include "platform/qt/event_loop.h"
#include "platform/qt/monitor_free_parts.h"
#include "platform/qt/qt_window.h"
#include "platform/qt/raster_canvas.h"
#include "platform/threads/host_lock.h"

namespace host::qt {
namespace {

struct DisplayState {
    bool running = false;
    std::map<const Window*, std::unique_ptr<QtWindow>> windows;
    std::weak_ptr<Window> activated;
    std::unique_ptr<CaretTimer> caretTimer;
    // Hidden Qt windows of top-level windows that went: the window system may have handed them keys
    // before they went, which Qt delivers only in its next turn (a key typed as a box closed).
    std::vector<std::unique_ptr<QtWindow>> leaving;
    // Holds the connections to the monitors' changes; they go with it.
    std::unique_ptr<QObject> screenWatch;
};

DisplayState& state() {
    static DisplayState s;
    return s;
}

Rgb faceColor() {
    return paletteColor(kColorPaleGray).value_or(Rgb{192, 192, 192});
}

std::shared_ptr<Canvas> rasterCanvas(Size size) {
    return std::make_shared<RasterCanvas>(Size{std::max(1, size.width), std::max(1, size.height)},
                                          faceColor());
}

// A rectangle of the screen (y down) in desktop coordinates (y up from the desktop's bottom edge).
ScreenRectF onDesktop(const QRect& r) {
    ScreenFrame frame = screenFrame();
    return {{double(r.left() - frame.left), double(frame.top + frame.height - (r.top() + r.height()))},
            {double(r.width()), double(r.height())}};
}

// The window system's monitors as it tells them now: a monitor plugged in, or a panel that came or
// went, counts from the next box on. The free part of each is told from the panels' strips where
// the window system lists them: its own, one work area for the whole screen, is wrong with two
// monitors.
std::vector<ScreenArea> monitors() {
    std::vector<ScreenArea> areas;
    QScreen* primary = QGuiApplication::primaryScreen();
    std::vector<QScreen*> screens;
    std::vector<QRect> whole;
    for (QScreen* screen : QGuiApplication::screens()) {
        screens.push_back(screen);
        whole.push_back(screen->geometry());
    }
    std::optional<std::vector<QRect>> free = monitorFreeParts(whole);
    for (std::size_t i = 0; i < screens.size(); ++i) {
        ScreenArea area{onDesktop(whole[i]), onDesktop(free ? (*free)[i] : screens[i]->availableGeometry())};
        if (screens[i] == primary)
            areas.insert(areas.begin(), area);
        else
            areas.push_back(area);
    }
    return areas;
}

// A panel or a monitor came or went: a maximised top-level window keeps filling the free part of
// its monitor, as the window manager keeps its own maximised windows, or a task bar that came later
// would cover its foot (the status bar).
void refitMaximized() {
    HostLockGuard hold;
    for (auto& top : AppDesktop()->childList()) {
        auto d = std::dynamic_pointer_cast<Dialog>(top);
        if (!d || d->status() != 1 || d->getFrameState() != kFrameMaximized)
            continue;
        // One the window manager holds maximised it fits itself.
        if (auto shown = state().windows.find(d.get());
            shown != state().windows.end() && shown->second->heldMaximised())
            continue;
        d->fillWorkArea();
    }
}

void watchScreen(QScreen* screen) {
    QObject::connect(screen, &QScreen::availableGeometryChanged, state().screenWatch.get(), refitMaximized);
    QObject::connect(screen, &QScreen::geometryChanged, state().screenWatch.get(), refitMaximized);
}

void watchScreens() {
    state().screenWatch = std::make_unique<QObject>();
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    QObject::connect(app, &QGuiApplication::screenAdded, state().screenWatch.get(), [](QScreen* screen) {
        watchScreen(screen);
        refitMaximized();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, state().screenWatch.get(),
                     [] { refitMaximized(); });
}

}  // namespace

void startDisplay() {
    if (state().running)
        return;
    ensureApplication();
    state().running = true;
    state().caretTimer = std::make_unique<CaretTimer>();
    detail::setCanvasFactory(rasterCanvas);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect avail = screen->availableGeometry();
        setScreenFrame({avail.left(), avail.top(), avail.height()});
        test::setDesktopSize({double(avail.width()), double(avail.height())});
    }
    setScreenAreaSource(monitors);
    watchScreens();
    for (auto& top : AppDesktop()->childList())
        if (top->status() == 1) {
            SizeF s = top->currentSize();
            top->setCanvas(rasterCanvas({roundCoordinate(s.width), roundCoordinate(s.height)}));
        }
    joinEventLoops();
}

void stopDisplay() {
    if (!state().running)
        return;
    leaveEventLoops();
    state().windows.clear();
    state().leaving.clear();
    state().caretTimer.reset();
    state().screenWatch.reset();
    detail::setCanvasFactory({});
    setScreenAreaSource({});
    state().running = false;
}

bool displayRunning() {
    return state().running;
}

void processDisplayEvents(int milliseconds) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, milliseconds);
}

void syncDisplay() {
    auto& s = state();
    if (!s.running)
        return;
    std::map<const Window*, std::unique_ptr<QtWindow>> keep;
    for (auto& top : AppDesktop()->zOrder()) {
        if (!top->isShowing())
            continue;
        auto it = s.windows.find(top.get());
        std::unique_ptr<QtWindow> qw;
        if (it != s.windows.end() && it->second->hostWindow() == top) {
            qw = std::move(it->second);
            s.windows.erase(it);
        } else {
            qw = std::make_unique<QtWindow>(top);
        }
        qw->sync();
        keep[top.get()] = std::move(qw);
    }
    std::map<const Window*, std::unique_ptr<QtWindow>> gone = std::exchange(s.windows, std::move(keep));
    auto frame = activeFrame();
    auto top = frame ? frame->topLevel() : nullptr;
    if (top && top != s.activated.lock()) {
        s.activated = top;
        auto it = s.windows.find(top.get());
        if (it != s.windows.end()) {
            it->second->raise();
            it->second->requestActivate();
        }
    }
    // Windows destroyed or hidden since the last time leave the screen only now, the keyboard
    // already asked for by the active window: what the window system sends from then on goes
    // there. Qt keeps them until it has delivered what it was sent before (deliverToLeavingWindows).
    for (auto& [host, window] : gone) {
        window->hide();
        s.leaving.push_back(std::move(window));
    }
    s.caretTimer->arm();
}

bool windowsLeaving() {
    return !state().leaving.empty();
}

void deliverToLeavingWindows() {
    // Those that go while Qt delivers wait for the next turn.
    std::vector<std::unique_ptr<QtWindow>> leaving = std::exchange(state().leaving, {});
    // A round trip: what the window system sent before it had our requests (the keyboard handed
    // on) has come, and goes to its window's input handling, which routes it to the focus.
    QGuiApplication::sync();
}

void raiseActiveWindow() {
    state().activated.reset();
}

void flushDisplay() {
    syncDisplay();
    // A window the window system has just mapped is painted once Qt has seen it exposed.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    for (auto& [host, window] : state().windows)
        window->paintNow();
}

unsigned long nativeWindowId(const std::shared_ptr<Window>& top) {
    auto it = state().windows.find(top.get());
    return it == state().windows.end() ? 0 : static_cast<unsigned long>(it->second->winId());
}

std::shared_ptr<Window> keyboardWindow() {
    QWindow* focus = QGuiApplication::focusWindow();
    for (auto& [host, window] : state().windows)
        if (window.get() == focus)
            return window->hostWindow();
    return nullptr;
}

bool windowExposed(const std::shared_ptr<Window>& top) {
    auto it = state().windows.find(top.get());
    return it != state().windows.end() && it->second->isExposed();
}

bool everyShowingWindowExposed() {
    for (auto& top : AppDesktop()->zOrder())
        if (top->isShowing() && !windowExposed(top))
            return false;
    return true;
}

int windowManagerFrameTop(const std::shared_ptr<Window>& top) {
    auto it = state().windows.find(top.get());
    return it == state().windows.end() ? 0 : it->second->frameMargins().top();
}

bool windowSystemActive(const std::shared_ptr<Window>& top) {
    auto it = state().windows.find(top.get());
    return it != state().windows.end() && it->second->isActive();
}

std::shared_ptr<RasterCanvas> render(const std::shared_ptr<Window>& top) {
    ensureApplication();
    SizeF s = top->currentSize();
    auto canvas = std::make_shared<RasterCanvas>(
        Size{std::max(1, roundCoordinate(s.width)), std::max(1, roundCoordinate(s.height))}, faceColor());
    // What painting asks for (a tab page has its tab control draw the page frame again, a button its
    // caption) is the live window's business: dropped here, it reaches neither the queue nor the
    // picture, which shows the windows painted once each in their order. Each is dispatched as the
    // paint it is, so that it draws as a paint does, not as drawing between paints (which keeps out
    // of the windows on top).
    detail::DroppedPosts dropped;
    PictureScope into(*top, canvas);
    for (auto& w : paintOrder(top))
        DispatchAppEvent(Event{event::kPaint, Value(), Value(), w});
    return canvas;
}

bool renderToPng(const std::shared_ptr<Window>& top, const std::string& path) {
    return render(top)->savePng(path);
}

}  // namespace host::qt
