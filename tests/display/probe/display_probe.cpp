#include "tests/display/probe/display_probe.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <typeinfo>
#include <vector>

#include "platform/core/cp850.h"
#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/events/event_target.h"
#include "platform/gfx/palette.h"
#include "platform/gui/caret_blink.h"
#include "platform/gui/dialog.h"
#include "platform/gui/focus.h"
#include "platform/gui/input_state.h"
#include "platform/gui/menu.h"
#include "platform/gui/window.h"
#include "platform/qt/display.h"
#include "platform/qt/raster_canvas.h"
#include "platform/qt/testing/image_files.h"
#include "platform/qt/testing/screen_grab.h"
#include "platform/threads/host_lock.h"

namespace display_probe {
namespace {

constexpr int kCommandEvent = host::event::kUser + 4242;
// A command waits for an empty queue at most this many turns, so that a program that keeps posting
// (a ticking clock) still gets its answer.
constexpr int kMaxRequeues = 200;

struct Probe {
    std::string directory;
    int replyFd = -1;
    std::map<std::string, Command> commands;
    std::map<std::string, Command> quietCommands;
    std::vector<std::pair<std::weak_ptr<host::Window>, std::string>> names;
};

// The commands the reader took that wait for the GUI thread, and whether one of them is in the queue:
// one at a time, so that a command that waits for a settled moment finds the program's events in the
// queue, never the probe's own further questions. A test that asks again and again meanwhile would
// otherwise keep every question turning in the queue, and a modal loop (a box standing) busy.
struct Waiting {
    std::mutex mutex;
    std::deque<std::pair<std::string, int>> lines;  // each with the turns it waited so far
    bool queued = false;
    std::shared_ptr<host::EventTarget> target;
    std::atomic<long> requeues{0};
};

Waiting& waiting() {
    // Never destroyed, as the probe: the reader still sends while the process returns from main.
    static Waiting& w = *new Waiting;
    return w;
}

// Puts the next waiting command into the queue where none is in it.
void postNextLocked(Waiting& w) {
    if (w.queued || w.lines.empty() || !w.target)
        return;
    auto [line, turns] = std::move(w.lines.front());
    w.lines.pop_front();
    w.queued = true;
    host::PostAppEvent(kCommandEvent, host::Value(line), host::Value(turns), w.target);
}

// A command to answer on the GUI thread: after the others (asked), or before them (waiting again for
// a settled moment).
void sendCommand(std::string line, int turns, bool again) {
    Waiting& w = waiting();
    std::lock_guard<std::mutex> hold(w.mutex);
    if (again)
        w.lines.emplace_front(std::move(line), turns);
    else
        w.lines.emplace_back(std::move(line), turns);
    postNextLocked(w);
}

// The GUI thread took the command in the queue: the next may come, and a command that runs a modal
// loop of its own is still answered behind it.
void commandTaken() {
    Waiting& w = waiting();
    std::lock_guard<std::mutex> hold(w.mutex);
    w.queued = false;
}

void postNextCommand() {
    Waiting& w = waiting();
    std::lock_guard<std::mutex> hold(w.mutex);
    postNextLocked(w);
}

Probe& probe() {
    // Never destroyed: the reader of commands runs to the process's end and still looks at it while
    // the process returns from main.
    static Probe& p = *new Probe;
    return p;
}

// A dialog's title; an untitled one by its class, so that a state line still tells it apart.
std::string titleOf(const std::shared_ptr<host::Window>& w) {
    auto d = std::dynamic_pointer_cast<host::Dialog>(w);
    if (!d)
        return {};
    std::string title = host::cp850::toUtf8(d->shownTitle());
    const host::Dialog& dialog = *d;
    return title.empty() ? "<" + std::string(typeid(dialog).name()) + ">" : title;
}

std::string ownName(const std::shared_ptr<host::Window>& w) {
    for (auto& [weak, n] : probe().names)
        if (weak.lock() == w)
            return n;
    return {};
}

void collect(const std::shared_ptr<host::Window>& w, std::vector<std::shared_ptr<host::Window>>& out) {
    out.push_back(w);
    for (auto& c : w->childList())
        collect(c, out);
}

// The created windows of that name, then the showing dialogs of that title.
std::vector<std::shared_ptr<host::Window>> windowsCalled(const std::string& wanted) {
    std::vector<std::shared_ptr<host::Window>> all, called;
    collect(host::AppDesktop(), all);
    for (auto& w : all)
        if (w->status() == 1 && ownName(w) == wanted)
            called.push_back(w);
    for (auto& w : all)
        if (w->status() == 1 && w->isShowing() && titleOf(w) == wanted)
            called.push_back(w);
    return called;
}

// Whether the input layer hands the user's clicks and keys to the window now: it and every window
// it lies in are enabled and created, and no application-modal window it does not lie in holds the
// input. A click or key that reaches it otherwise is dropped.
bool takesInput(const std::shared_ptr<host::Window>& w) {
    return w && w->acceptsInput() && host::detail::modalAllows(w.get());
}

std::shared_ptr<host::Window> findWindow(const std::string& wanted) {
    auto slash = wanted.find('/');
    if (slash == std::string::npos) {
        auto called = windowsCalled(wanted);
        return called.empty() ? nullptr : called.front();
    }
    // "title/name": a named window inside the dialog of that title; of two dialogs of one title (a
    // record window and its list options) the first whose one takes input (the modal one in front),
    // else the first that holds one.
    std::shared_ptr<host::Window> first;
    for (auto& dialog : windowsCalled(wanted.substr(0, slash))) {
        std::vector<std::shared_ptr<host::Window>> inside;
        collect(dialog, inside);
        for (auto& w : inside)
            if (w->status() == 1 && ownName(w) == wanted.substr(slash + 1)) {
                if (takesInput(w))
                    return w;
                if (!first)
                    first = w;
            }
    }
    return first;
}

std::string where(const std::string& wanted) {
    auto w = findWindow(wanted);
    // Not on the screen yet: a click there would reach nothing.
    if (!w || !w->topLevel() || !host::qt::windowExposed(w->topLevel()))
        return "none";
    host::qt::ScreenRect r = host::qt::screenRectOf(w);
    return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
           std::to_string(r.height);
}

// Whether a named window takes input: "1", "0", or "none" when there is no such window.
std::string enabled(const std::string& name) {
    auto w = findWindow(name);
    return !w ? "none" : takesInput(w) ? "1" : "0";
}

// Whether a key typed now reaches a window that takes it: an open menu, else the focus window; with
// no focus window keys reach the application's key bindings alone, which take them.
std::string takesKeys() {
    if (auto grab = host::detail::keyGrab(); grab && takesInput(grab))
        return "1";
    auto focus = host::SetAppFocus();
    return !focus || takesInput(focus) ? "1" : "0";
}

// The top-level window the X server gives the keyboard, "none" while it gives it to no window of
// ours: a key typed then is lost.
std::string keyboard() {
    auto w = host::qt::keyboardWindow();
    if (!w)
        return "none";
    std::string title = titleOf(w);
    return title.empty() ? "?" : title;
}

std::string state() {
    std::vector<std::shared_ptr<host::Window>> all;
    collect(host::AppDesktop(), all);
    std::string lit;
    for (auto& w : all) {
        auto d = std::dynamic_pointer_cast<host::Dialog>(w);
        if (d && d->status() == 1 && d->isShowing() && d->titleActive())
            lit += (lit.empty() ? "" : "|") + titleOf(d);
    }
    std::string tops;
    for (auto& t : host::AppDesktop()->zOrder())
        if (t->isShowing() && std::dynamic_pointer_cast<host::Dialog>(t))
            tops += (tops.empty() ? "" : "|") + titleOf(t);
    auto modal = host::detail::modalWindow();
    return "focus=" + describe(host::SetAppFocus()) + "\tactive=" + titleOf(host::activeFrame()) +
           "\tlit=" + lit + "\tmodal=" + (modal ? titleOf(modal) : std::string()) + "\ttops=" + tops +
           "\tkeyboard=" + keyboard();
}

std::string compare() {
    // The blink must not change the caret between the screen's picture and the model's.
    host::caret::delayNextChange();
    host::qt::flushDisplay();
    host::Image screen = host::qt::grabScreen();
    host::Image model = host::qt::renderScreen({0, 0, 0});
    if (screen.width != model.width || screen.height != model.height)
        return "differ size";
    // Only the program's windows count: a window manager draws its frames around them.
    std::vector<char> ours(std::size_t(screen.width) * screen.height, 0);
    for (const host::qt::ScreenRect& r : host::qt::shownRects())
        for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, screen.height); ++y)
            for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, screen.width); ++x)
                ours[std::size_t(y) * screen.width + x] = 1;
    long count = 0;
    int x1 = screen.width, y1 = screen.height, x2 = -1, y2 = -1;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) {
            std::size_t i = std::size_t(y) * screen.width + x;
            if (!ours[i] || (screen.pixels[i] & 0xFFFFFF) == (model.pixels[i] & 0xFFFFFF))
                continue;
            ++count;
            x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
        }
    if (count == 0)
        return "same";
    host::qt::writePng(screen, probe().directory + "/screen.png");
    host::qt::writePng(model, probe().directory + "/model.png");
    return "differ " + std::to_string(count) + " " + std::to_string(x1) + " " + std::to_string(y1) + " " +
           std::to_string(x2) + " " + std::to_string(y2);
}

// How many pixels of a named window's rectangle the screen shows otherwise than the model draws
// them, its top-level window rendered at its place with the frame a window manager replaces
// included: a part of the window that lies outside what the window system shows of its top-level
// window (under the window manager's frame, or off the window) counts. "none" when the window is
// not on the screen.
std::string shows(const std::string& name) {
    long count = display_probe::shownOtherwise(findWindow(name), display_probe::Flush::first);
    return count < 0 ? "none" : std::to_string(count);
}

}  // namespace

long shownOtherwise(const std::shared_ptr<host::Window>& w, Flush flush) {
    if (!w || !w->topLevel() || !host::qt::windowExposed(w->topLevel()))
        return -1;
    if (flush == Flush::first) {
        host::caret::delayNextChange();
        host::qt::flushDisplay();
    }
    host::Image screen = host::qt::grabScreen();
    host::Image top = host::qt::render(w->topLevel())->toImage();
    host::qt::ScreenRect at = host::qt::screenRectOf(w->topLevel()), r = host::qt::screenRectOf(w);
    long count = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            int col = x - at.x, row = y - at.y;
            if (col < 0 || row < 0 || col >= top.width || row >= top.height)
                continue;
            bool onScreen = x >= 0 && y >= 0 && x < screen.width && y < screen.height;
            std::uint32_t drawn = top.pixels[std::size_t(row) * top.width + col] & 0xFFFFFF;
            count += !onScreen || (screen.pixels[std::size_t(y) * screen.width + x] & 0xFFFFFF) != drawn;
        }
    return count;
}

namespace {

std::string shot() {
    host::caret::delayNextChange();
    host::qt::flushDisplay();
    bool written = host::qt::writePng(host::qt::grabScreen(), probe().directory + "/screen.png") &&
                   host::qt::writePng(host::qt::renderScreen({0, 0, 0}), probe().directory + "/model.png");
    return written ? probe().directory : "failed";
}

// How many pixels the screen shows inside a named window that `counts`; "none" when the window
// is not on the screen.
std::string countPixels(const std::string& name, const std::function<bool(std::uint32_t rgb)>& counts) {
    auto w = findWindow(name);
    if (!w || !w->topLevel() || !host::qt::windowExposed(w->topLevel()))
        return "none";
    host::qt::flushDisplay();
    host::Image screen = host::qt::grabScreen();
    host::qt::ScreenRect r = host::qt::screenRectOf(w);
    long count = 0;
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, screen.height); ++y)
        for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, screen.width); ++x)
            count += counts(screen.pixels[std::size_t(y) * screen.width + x] & 0xFFFFFF);
    return std::to_string(count);
}

// How many pixels of a palette colour the screen shows inside a named window: "<colour> <name>".
std::string pixels(const std::string& args) {
    std::istringstream in(args);
    int colour = 0;
    std::string name;
    if (!(in >> colour) || !std::getline(in >> std::ws, name))
        return "usage: pixels <colour> <name>";
    auto rgb = host::paletteColor(colour);
    if (!rgb)
        return "none";
    return countPixels(name, [wanted = rgb->packed()](std::uint32_t c) { return c == wanted; });
}

// Pixels whose blue stands out from their red and green by more than 80: text drawn in blue
// counts with its smoothed edges, grey text not at all.
std::string bluish(const std::string& name) {
    return countPixels(name, [](std::uint32_t c) {
        int red = int(c >> 16 & 0xFF), green = int(c >> 8 & 0xFF), blue = int(c & 0xFF);
        return blue - std::max(red, green) > 80;
    });
}

// How a named top-level window stands with the window manager: "frame=<height of the manager's
// frame above it> active=<1 while the window system gives it the keyboard>", or "none".
std::string windowManagerFrame(const std::string& name) {
    auto w = findWindow(name);
    if (!w || !w->topLevel() || w->topLevel() != w || !host::qt::windowExposed(w))
        return "none";
    return "frame=" + std::to_string(host::qt::windowManagerFrameTop(w)) +
           " active=" + (host::qt::windowSystemActive(w) ? "1" : "0");
}

// The open pull-down menus (the menu bar left out): their count, then each title.
std::string openMenus() {
    std::string answer;
    int count = 0;
    for (const auto& window : host::Menu::openMenus())
        if (auto menu = std::dynamic_pointer_cast<host::Menu>(window);
            menu && menu->className() != "HostMenuBar") {
            ++count;
            answer += " " + menu->title();
        }
    return std::to_string(count) + answer;
}

// Where a button of a dialog's title bar lies on the screen, its centre: "<which> <title>" with
// close, maximise or minimise; "none" when the dialog shows no such button.
std::string frameButton(const std::string& args) {
    std::istringstream in(args);
    std::string which, title;
    if (!(in >> which) || !std::getline(in >> std::ws, title))
        return "usage: framebutton <close|maximise|minimise> <title>";
    using Button = host::Dialog::FrameButton;
    std::map<std::string, Button> buttons = {
        {"close", Button::close}, {"maximise", Button::maximize}, {"minimise", Button::minimize}};
    auto dialog = std::dynamic_pointer_cast<host::Dialog>(findWindow(title));
    if (!dialog || !buttons.count(which) || !dialog->topLevel() ||
        !host::qt::windowExposed(dialog->topLevel()))
        return "none";
    host::Rect r = dialog->frameButtonRect(buttons[which]);
    if (r.isEmpty())
        return "none";
    host::qt::ScreenRect on = host::qt::screenRectOf(dialog);
    // The model counts y up from the dialog's bottom edge, the screen down from the top.
    return std::to_string(on.x + (r.x1 + r.x2) / 2) + " " +
           std::to_string(on.y + on.height - 1 - (r.y1 + r.y2) / 2);
}

// A dialog's client region on the screen, inside its border, title bar and menu bar. Each edge is
// rounded where it lies on the desktop, as the edges of the windows in it are.
host::qt::ScreenRect clientRect(const std::shared_ptr<host::Dialog>& dialog) {
    host::qt::ScreenRect on = host::qt::screenRectOf(dialog);
    host::PointF desk = dialog->positionOnDesktop();
    host::PointF p = dialog->clientPos();
    host::SizeF s = dialog->clientSize();
    int left = on.x - host::roundCoordinate(desk.x),
        bottom = on.y + on.height + host::roundCoordinate(desk.y);
    int x1 = left + host::roundCoordinate(desk.x + p.x),
        x2 = left + host::roundCoordinate(desk.x + p.x + s.width);
    // The model counts y up from the desktop's lower edge, the screen down from its top.
    int y1 = bottom - host::roundCoordinate(desk.y + p.y + s.height),
        y2 = bottom - host::roundCoordinate(desk.y + p.y);
    return {x1, y1, x2 - x1, y2 - y1};
}

std::shared_ptr<host::Dialog> shownDialog(const std::string& title) {
    auto dialog = std::dynamic_pointer_cast<host::Dialog>(findWindow(title));
    if (!dialog || !dialog->topLevel() || !host::qt::windowExposed(dialog->topLevel()))
        return nullptr;
    return dialog;
}

// Where a dialog's client region lies on the screen: x y width height (y down), or "none".
std::string client(const std::string& title) {
    auto dialog = shownDialog(title);
    if (!dialog)
        return "none";
    host::qt::ScreenRect r = clientRect(dialog);
    return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
           std::to_string(r.height);
}

// How many pixels of a dialog's left and right border, along its client region, the screen shows
// otherwise than the same column of the border beside the client region's lowest row. The border
// looks the same all the way down, so anything counted lies over it; "none" when the dialog or its
// border is not whole on the screen.
std::string sides(const std::string& title) {
    auto dialog = shownDialog(title);
    if (!dialog)
        return "none";
    host::caret::delayNextChange();
    host::qt::flushDisplay();
    host::Image screen = host::qt::grabScreen();
    host::qt::ScreenRect on = host::qt::screenRectOf(dialog), c = clientRect(dialog);
    if (on.x < 0 || on.y < 0 || on.x + on.width > screen.width || on.y + on.height > screen.height ||
        c.height <= 0)
        return "none";
    auto at = [&](int x, int y) { return screen.pixels[std::size_t(y) * screen.width + x] & 0xFFFFFF; };
    const int lowest = c.y + c.height - 1;
    long count = 0;
    for (int x = on.x; x < on.x + on.width; ++x) {
        if (x >= c.x && x < c.x + c.width)
            continue;
        for (int y = c.y; y < lowest; ++y)
            count += at(x, y) != at(x, lowest);
    }
    return std::to_string(count);
}

// A dialog's frame state: normal, maximised or minimised.
std::string frameState(const std::string& title) {
    auto dialog = std::dynamic_pointer_cast<host::Dialog>(findWindow(title));
    if (!dialog)
        return "none";
    switch (dialog->getFrameState()) {
        case host::kFrameMaximized:
            return "maximised";
        case host::kFrameNormal:
            return "normal";
        default:
            return "minimised";
    }
}

// The caret's blink: "blinking=<whether it will change again> shown=<its phase>"; with "<time>
// <timeout>" (milliseconds) it sets the blink's settings first.
std::string caretBlink(const std::string& args) {
    std::istringstream in(args);
    if (int time = 0, timeout = 0; in >> time >> timeout) {
        host::caret::setBlinkTime(time);
        host::caret::setBlinkTimeout(timeout);
        host::caret::restart();
    }
    return std::string("blinking=") + (host::caret::nextChange() ? "1" : "0") +
           " shown=" + (host::caret::shown() ? "1" : "0");
}

void reply(const std::string& id, const std::string& answer) {
    std::string line = id + " " + answer + "\n";
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(probe().replyFd, p, left);
        if (n <= 0)
            return;
        p += n, left -= std::size_t(n);
    }
}

// Answers a quiet command on the reader's thread, under the host lock; false for other commands.
bool answerQuietly(const std::string& line) {
    std::istringstream in(line);
    std::string id, verb, args;
    in >> id >> verb;
    auto it = probe().quietCommands.find(verb);
    if (it == probe().quietCommands.end())
        return false;
    std::getline(in >> std::ws, args);
    std::string answer;
    {
        host::HostLockGuard hold;
        answer = it->second(args);
    }
    reply(id, answer);
    return true;
}

// Receives the posted commands on the GUI thread.
class CommandTarget : public host::EventTarget {
public:
    void handleEvent(int code, const host::Value& mp1, const host::Value& mp2) override {
        if (code != kCommandEvent)
            return;
        std::string line = mp1.text();
        std::istringstream in(line);
        std::string id, verb;
        in >> id >> verb;
        std::string args;
        std::getline(in, args);
        if (!args.empty() && args[0] == ' ')
            args.erase(0, 1);
        int turns = int(mp2.number());
        commandTaken();
        // Answer about a settled moment: what the program still has queued runs first.
        if ((verb == "idle" || verb == "compare" || verb == "shows" || verb == "sides" || verb == "state") &&
            host::NextAppEvent() != 0 && turns < kMaxRequeues) {
            ++waiting().requeues;
            sendCommand(line, turns + 1, true);
            return;
        }
        postNextCommand();
        if (verb == "idle")
            reply(id, "idle");
        else if (verb == "state")
            reply(id, state());
        else if (verb == "enabled")
            reply(id, enabled(args));
        else if (verb == "keyboard")
            reply(id, keyboard());
        else if (verb == "keys")
            reply(id, takesKeys());
        else if (verb == "where")
            reply(id, where(args));
        else if (verb == "compare")
            reply(id, compare());
        else if (verb == "shot")
            reply(id, shot());
        else if (verb == "shows")
            reply(id, shows(args));
        else if (verb == "pixels")
            reply(id, pixels(args));
        else if (verb == "bluish")
            reply(id, bluish(args));
        else if (verb == "wmframe")
            reply(id, windowManagerFrame(args));
        else if (verb == "framebutton")
            reply(id, frameButton(args));
        else if (verb == "framestate")
            reply(id, frameState(args));
        else if (verb == "client")
            reply(id, client(args));
        else if (verb == "sides")
            reply(id, sides(args));
        else if (verb == "menus")
            reply(id, openMenus());
        else if (verb == "caret")
            reply(id, caretBlink(args));
        else if (auto it = probe().commands.find(verb); it != probe().commands.end())
            reply(id, it->second(args));
        else
            reply(id, "unknown " + verb);
    }
};

}  // namespace

std::string describe(const std::shared_ptr<host::Window>& window) {
    if (!window)
        return "none";
    std::string own = ownName(window);
    std::string frame;
    for (auto w = window; w; w = w->parent()) {
        if (auto d = std::dynamic_pointer_cast<host::Dialog>(w)) {
            frame = titleOf(d);
            if (w == window)
                return frame;
            break;
        }
    }
    return frame + "/" + (own.empty() ? "?" : own);
}

bool start() {
    const char* dir = std::getenv("VOROVOZ_PROBE");
    if (!dir || !*dir)
        return false;
    Probe& p = probe();
    p.directory = dir;
    p.replyFd = ::open((p.directory + "/reply").c_str(), O_RDWR | O_CLOEXEC);
    int commandFd = ::open((p.directory + "/command").c_str(), O_RDWR | O_CLOEXEC);
    if (p.replyFd < 0 || commandFd < 0)
        return false;
    p.quietCommands["requeues"] = [](const std::string&) {
        return std::to_string(waiting().requeues.load());
    };
    auto target = host::make<CommandTarget>();
    {
        std::lock_guard<std::mutex> hold(waiting().mutex);
        waiting().target = target;
    }
    // A reader of its own, outside the platform's threads: it posts, which is safe from any
    // thread, or answers a quiet command under the host lock, and it blocks in read() where a
    // platform thread would hold the host lock.
    std::thread([commandFd] {
        std::string pending;
        char buffer[512];
        for (;;) {
            ssize_t n = ::read(commandFd, buffer, sizeof buffer);
            if (n <= 0)
                return;
            pending.append(buffer, std::size_t(n));
            for (std::size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
                std::string line = pending.substr(0, eol);
                pending.erase(0, eol + 1);
                if (!answerQuietly(line))
                    sendCommand(line, 0, false);
            }
        }
    }).detach();
    return true;
}

void addCommand(const std::string& name, Command command) {
    probe().commands[name] = std::move(command);
}

void addQuietCommand(const std::string& name, Command command) {
    probe().quietCommands[name] = std::move(command);
}

void name(const std::shared_ptr<host::Window>& window, const std::string& n) {
    probe().names.emplace_back(window, n);
}

std::shared_ptr<host::Window> find(const std::string& name) {
    return findWindow(name);
}

int distinctColours(const std::shared_ptr<host::Window>& window) {
    host::qt::ScreenRect r = host::qt::screenRectOf(window);
    host::Image screen = host::qt::grabScreen();
    std::set<std::uint32_t> seen;
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, screen.height); ++y)
        for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, screen.width); ++x)
            seen.insert(screen.pixels[std::size_t(y) * screen.width + x] & 0xFFFFFF);
    return int(seen.size());
}

int contrastTenths(const std::shared_ptr<host::Window>& window) {
    host::qt::flushDisplay();
    host::qt::ScreenRect r = host::qt::screenRectOf(window);
    host::Image screen = host::qt::grabScreen();
    std::map<std::uint32_t, long> counts;
    for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, screen.height); ++y)
        for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, screen.width); ++x)
            ++counts[screen.pixels[std::size_t(y) * screen.width + x] & 0xFFFFFF];
    if (counts.size() < 2)
        return 10;
    std::vector<std::pair<long, std::uint32_t>> byCount;
    for (auto& [colour, n] : counts)
        byCount.push_back({n, colour});
    std::sort(byCount.rbegin(), byCount.rend());
    // Relative luminance of an sRGB colour, as the usual contrast ratio defines it.
    auto luminance = [](std::uint32_t rgb) {
        auto channel = [](std::uint32_t v) {
            double c = double(v & 0xFF) / 255;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
    };
    double a = luminance(byCount[0].second), b = luminance(byCount[1].second);
    return int(10 * (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05));
}

}  // namespace display_probe
