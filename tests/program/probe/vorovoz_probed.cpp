// The program vorovoz with the real-display probe, for the tests that drive it through an X server.
// Besides the probe's own commands it answers
//   names            names the main window's parts: "main", "menubar", "toolbar", "tool <id>",
//                    "statusbar", "appframe" (the frame around the child area), "splash"; answers
//                    how many it named
//   colours <name>   the number of distinct colours the screen shows inside the named part
//   record           names the controls of the record window in front by their layout names
//                    ("Matnr", "PBSave"); answers its title, or "none"
//   forms            names the controls of every open form (record windows and dialogs) by their
//                    layout names, to be reached as "title/name"; answers the titles, "|" between
//   text <name>      the text of a named entry in UTF-8, without the blanks around it (a multi-line
//                    one without its trailing blanks, line ends shown as "|"; of a combo box the
//                    text its entry part shows; of a static its caption), or "none"
//   clipboard        the text on the display's clipboard, line ends shown as "|", or "none"
//   clearclipboard   empties the display's clipboard, so that the next copy is told from the last
//   setclipboard <text>  puts the text (UTF-8) on the display's clipboard, as another program does
//   boxtext          the text of the alert box in front, else of the library's confirmation box in
//                    front, in UTF-8, lines joined by "|"; or "none"
//   boxlines         the lines the alert box in front (else the library's confirmation box in
//                    front) shows, as the user reads them: how many of them are wider than the
//                    place the box gives them (cut at its edge), then each line in UTF-8, "|"
//                    between; or "none"
//   boxbuttons       names the buttons of the box in front (the alert box, else the library's
//                    confirmation box, else the printer's setup window) "boxbutton 1" to
//                    "boxbutton n", left to right; answers their captions in UTF-8 without hot-key
//                    marks, "|" between, "*" after the one that has the focus, "!" after one not
//                    whole inside the box; or "none"
//   status           the status bar's message in UTF-8, or "none"
//   clearstatus      ends the status bar's timed message now, so that the next one is told apart
//   pressed <name>   "yes" while the named push button is held down, else "no"
//   place <x> <y> <w> <h>  puts the main window there (desktop coordinates, origin bottom left), so
//                    that two programs on one screen can be told apart by the pointer
//   tools            names the tool bar of the record window in front "rtoolbar" and its buttons
//                    "rtool <id>"; answers their ids in order, "-" after a disabled one, then "|" and the
//                    tooltip of item 1015; or "none"
//   tones            how many tones the program has sounded since it started (each still goes on
//                    to the sound system)
//   message          the text the status bar's message field shows, without the blanks around
//                    it, in UTF-8; "none" without a status bar
//   rows <name>      the rows a named list box shows now, as the user reads them: how many it holds,
//                    then the first field of each row from the first shown down (the text before
//                    the row separator, without the blanks around it), "|" between; or "none"
//   scrollbars <title>  how many scroll bars the dialog of that title shows in its drawing area, or
//                    "none" for no such dialog; names them "hscroll" and "vscroll", to be reached
//                    as "title/vscroll"
//   slider <title>   the position of the slider of the vertical scroll bar the dialog of that title
//                    shows and the end of its range ("<position> <end>"), or "none"
//   edge <name>      how many pixels of the named part's rightmost column on the screen differ
//                    from its face (the colour its rectangle shows most), or "none": a caption cut
//                    off at the part's edge leaves some there
//   buildshown       how many pixels of the main tool bar the screen showed otherwise than the
//                    model draws it when the program first began to build an index file (the start
//                    building the indexes another program's write left unfit): "none" while the
//                    window was not on the screen then, "unbuilt" when nothing was built
//   killat <after> <n> <at>  from now on, the program kills itself (SIGKILL) at its first write of a
//                    file whose name ends in <at> that follows the n-th write of one whose name ends
//                    in <after>: a station killed in the middle of a save, between the files' writes
// It takes no options. A run whose exit handlers start without the host lock ends with status 3 and
// says so on the error stream. Where VOROVOZ_PROBE_MACHINE names a machine, the program's tables take
// it for a station of that machine, in the run VOROVOZ_PROBE_RUN names (of that machine since its last
// start): a station of another machine on the same data directory, or one whose machine restarted.

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

#include "library/application/vkApp.h"
#include "library/application/vkConfirmBox.h"
#include "library/application/vkConfirmBox_layout.h"
#include "library/bars/vkProgressItem.h"
#include "library/bars/vkStatusBar.h"
#include "library/bars/vkTbButton.h"
#include "library/bars/vkTextItem.h"
#include "library/base/tones.h"
#include "library/controls/vkPushButton.h"
#include "library/dialogs/app_functions.h"
#include "platform/core/cp850.h"
#include "platform/core/text.h"
#include "platform/db/db_file.h"
#include "platform/db/machine_run.h"
#include "platform/gfx/font.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/dialog.h"
#include "platform/gui/focus.h"
#include "platform/gui/list_box.h"
#include "platform/gui/message_box_window.h"
#include "platform/gui/mle.h"
#include "platform/gui/push_button.h"
#include "platform/gui/scroll_bar.h"
#include "platform/gui/sle.h"
#include "platform/gui/static.h"
#include "platform/events/event_queue.h"
#include "platform/print/printer_setup_window.h"
#include "platform/qt/display.h"
#include "platform/qt/testing/screen_grab.h"
#include "platform/sys/tone.h"
#include "platform/threads/host_lock.h"
#include "program/forms/record_window.h"
#include "program/shell/host_start.h"
#include "tests/display/probe/display_probe.h"

namespace {

std::map<std::string, std::weak_ptr<host::Window>> named;

// The writes "killat" waits for: the engine's writes come from whichever thread saves.
struct KillAt {
    std::mutex mutex;
    std::string after, at;
    int writesBefore = 0;  // of <after>, still to come before the kill
} killAt;

void killAtWrite(const std::string& path) {
    std::lock_guard<std::mutex> hold(killAt.mutex);
    if (killAt.at.empty())
        return;
    if (killAt.writesBefore == 0 && path.ends_with(killAt.at))
        ::raise(SIGKILL);
    if (killAt.writesBefore > 0 && path.ends_with(killAt.after))
        --killAt.writesBefore;
}
std::atomic<int> tonesSounded{0};

void nameWindow(const std::shared_ptr<host::Window>& w, const std::string& name) {
    if (!w)
        return;
    display_probe::name(w, name);
    named[name] = w;
}

std::string nameParts() {
    named.clear();
    auto app = std::dynamic_pointer_cast<vkApp>(GETAPP());
    if (!app)
        return "no application";
    nameWindow(app, "main");
    for (const auto& child : app->childList())
        if (child->className() == "HostMenuBar")
            nameWindow(child, "menubar");
    auto toolbar = std::dynamic_pointer_cast<host::Window>(app->Toolbar());
    nameWindow(toolbar, "toolbar");
    if (toolbar)
        for (const auto& child : toolbar->childList())
            if (auto button = std::dynamic_pointer_cast<vkTbButton>(child); button && !button->lSeparator)
                nameWindow(button, "tool " + std::to_string(button->ID()));
    nameWindow(std::dynamic_pointer_cast<host::Window>(app->Statusbar()), "statusbar");
    nameWindow(std::dynamic_pointer_cast<host::Window>(app->Frame()), "appframe");
    nameWindow(std::dynamic_pointer_cast<host::Window>(app->Splash()), "splash");
    return std::to_string(named.size());
}

std::string colours(const std::string& name) {
    auto it = named.find(name);
    auto window = it == named.end() ? nullptr : it->second.lock();
    if (!window)
        return "unknown";
    return std::to_string(display_probe::distinctColours(window));
}

template <class Form>
void nameControls(const Form& form) {
    const vorovoz::FormControls& controls = form.controls();
    for (std::size_t i = 0; i < controls.all().size(); ++i)
        nameWindow(std::dynamic_pointer_cast<host::Window>(controls.all()[i]),
                   controls.layout().controls[i].name);
}

std::shared_ptr<vorovoz::RecordWindow> frontRecordWindow();

std::string nameRecordWindow() {
    auto front = frontRecordWindow();
    if (!front)
        return "none";
    nameControls(*front);
    return front->title();
}

std::shared_ptr<vorovoz::RecordWindow> frontRecordWindow() {
    auto app = std::dynamic_pointer_cast<vkApp>(GETAPP());
    std::shared_ptr<vorovoz::RecordWindow> front;
    for (const auto& child :
         app ? app->drawingArea()->childList() : std::vector<std::shared_ptr<host::Window>>{})
        if (auto w = std::dynamic_pointer_cast<vorovoz::RecordWindow>(child); w && w->status() == 1)
            front = w;
    return front;
}

std::string recordTools() {
    auto front = frontRecordWindow();
    auto bar = front ? std::dynamic_pointer_cast<host::Window>(front->Toolbar()) : nullptr;
    if (!bar)
        return "none";
    nameWindow(bar, "rtoolbar");
    std::string ids, stateTip;
    for (const auto& child : bar->childList()) {
        auto button = std::dynamic_pointer_cast<vkTbButton>(child);
        // Below 1000: the bar's own scroll buttons.
        if (!button || button->lSeparator || button->ID() < 1000)
            continue;
        nameWindow(button, "rtool " + std::to_string(button->ID()));
        ids += (ids.empty() ? "" : " ") + std::to_string(button->ID()) + (button->isEnabled() ? "" : "-");
        if (button->ID() == vorovoz::command::kStateItem)
            stateTip = host::cp850::toUtf8(button->SetTooltip());
    }
    return ids + "|" + stateTip;
}

// Record windows and dialogs lie on the main window's drawing area or on the desktop.
std::string nameForms() {
    std::vector<std::shared_ptr<host::Window>> windows = host::AppDesktop()->childList();
    if (auto app = std::dynamic_pointer_cast<vkApp>(GETAPP()))
        for (const auto& child : app->drawingArea()->childList())
            windows.push_back(child);
    std::string titles;
    for (const auto& window : windows) {
        if (window->status() != 1)
            continue;
        if (auto record = std::dynamic_pointer_cast<vorovoz::RecordWindow>(window))
            nameControls(*record);
        else if (auto dialog = std::dynamic_pointer_cast<vorovoz::FormLayout<vkDialog>>(window))
            nameControls(*dialog);
        else
            continue;
        titles += (titles.empty() ? "" : "|") +
                  host::cp850::toUtf8(std::dynamic_pointer_cast<host::Dialog>(window)->title());
    }
    return titles;
}

// A reply is one line: line ends are shown as "|".
std::string oneLine(const std::string& text) {
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        shown += text[i] == '\n' || text[i] == '\r' ? '|' : text[i];
    }
    return shown;
}

std::string clipboardText() {
    auto backend = host::clipboardBackend();
    if (!backend->open())
        return "none";
    std::optional<std::string> text = backend->text();
    backend->close();
    return text ? oneLine(*text) : "none";
}

std::string edge(const std::string& name) {
    auto window = display_probe::find(name);
    if (!window)
        return "none";
    host::qt::ScreenRect r = host::qt::screenRectOf(window);
    host::Image screen = host::qt::grabScreen();
    if (r.x < 0 || r.y < 0 || r.width <= 0 || r.x + r.width > screen.width || r.y + r.height > screen.height)
        return "none";
    auto at = [&](int x, int y) { return screen.pixels[std::size_t(y) * screen.width + x] & 0xFFFFFF; };
    std::map<std::uint32_t, int> counts;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            ++counts[at(x, y)];
    std::uint32_t face = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                             return a.second < b.second;
                         })->first;
    int differing = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        differing += at(r.x + r.width - 1, y) != face;
    return std::to_string(differing);
}

// What `buildshown` answers, once the first index build has begun.
std::string buildShown;

std::string shownRows(const std::string& name) {
    auto list = std::dynamic_pointer_cast<host::ListBox>(display_probe::find(name));
    if (!list)
        return "none";
    std::string rows = std::to_string(list->numItems());
    const int last = std::min(list->numItems(), list->topItem() + list->visibleRows() - 1);
    for (int row = list->topItem(); row <= last; ++row) {
        std::string text = list->getItem(row);
        text = text.substr(0, text.find(char(179)));
        rows += "|" + host::cp850::toUtf8(host::text::trim(text));
    }
    return rows;
}

std::string boxLines() {
    auto box = host::MessageBoxWindow::current();
    if (!box) {
        auto confirm = ConfirmBoxWindow();
        auto text = ConfirmBoxText();
        if (!confirm || !text)
            return "none";
        const double room = confirm->drawingArea()->currentSize().width;
        int cut = 0;
        std::string lines;
        for (const ConfirmLine& line : text->lines) {
            cut += line.pos.x < 0 || line.pos.x + line.width > room;
            lines += "|" + host::cp850::toUtf8(line.text);
        }
        return std::to_string(cut) + lines;
    }
    int cut = 0;
    std::string lines;
    for (const auto& child : box->drawingArea()->childList()) {
        auto line = std::dynamic_pointer_cast<host::Static>(child);
        if (!line || !line->caption().isText())
            continue;
        const std::string text = line->caption().text();
        cut += host::textExtent(line->fontCompoundName(), text).width > line->currentSize().width;
        lines += "|" + host::cp850::toUtf8(text);
    }
    return std::to_string(cut) + lines;
}

// The buttons of the box in front, named "boxbutton 1" to "boxbutton n" left to right: each
// caption without its hot-key marks, "*" after the one with the focus, "!" after one that does not
// lie whole inside the box's drawing area.
std::string boxButtons() {
    std::shared_ptr<host::Dialog> box = host::MessageBoxWindow::current();
    if (!box)
        box = ConfirmBoxWindow();
    if (!box)
        box = host::PrinterSetupWindow::current();
    if (!box || !box->drawingArea())
        return "none";
    const host::SizeF room = box->drawingArea()->currentSize();
    struct Button {
        double x;
        std::shared_ptr<host::Window> window;
        host::Value caption;
    };
    std::vector<Button> buttons;
    for (const auto& child : box->drawingArea()->childList()) {
        host::Value caption;
        if (auto b = std::dynamic_pointer_cast<vkPushButton>(child))
            caption = static_cast<host::Static&>(*b).caption();
        else if (auto b = std::dynamic_pointer_cast<host::PushButton>(child))
            caption = b->caption();
        else
            continue;
        buttons.push_back({child->currentPos().x, child, caption});
    }
    std::stable_sort(buttons.begin(), buttons.end(),
                     [](const Button& a, const Button& b) { return a.x < b.x; });
    std::string out;
    auto focus = host::SetAppFocus();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const auto& b = buttons[i].window;
        nameWindow(b, "boxbutton " + std::to_string(i + 1));
        std::string text = buttons[i].caption.isText() ? buttons[i].caption.text() : std::string();
        std::erase(text, '&');
        std::erase(text, '~');
        host::PointF at = b->currentPos();
        host::SizeF size = b->currentSize();
        bool whole =
            at.x >= 0 && at.y >= 0 && at.x + size.width <= room.width && at.y + size.height <= room.height;
        out += (i ? "|" : "") + host::cp850::toUtf8(text) + (focus == b ? "*" : "") + (whole ? "" : "!");
    }
    return out;
}

std::string pressed(const std::string& name) {
    auto it = named.find(name);
    auto button = std::dynamic_pointer_cast<vkPushButton>(it == named.end() ? nullptr : it->second.lock());
    if (!button)
        return "unknown";
    return button->IsPressed() ? "yes" : "no";
}

}  // namespace

int main() {
    if (const char* machine = std::getenv("VOROVOZ_PROBE_MACHINE"); machine && *machine) {
        const char* run = std::getenv("VOROVOZ_PROBE_RUN");
        host::db::setMachine(machine);
        host::db::setMachineRun(std::string(machine) + ", run " + (run ? run : "1"));
    }
    return vorovoz::runHost([] {
        // The exit handlers tear down windows that queued events still hold, which threads still
        // running (the status bar's clock) touch in their steps: like all other code of the
        // program, they must run under the host lock.
        std::atexit([] {
            if (host::HostLock::heldByCurrentThread())
                return;
            std::fputs("vorovoz_probed: the exit handlers run without the host lock\n", stderr);
            std::_Exit(3);
        });
        display_probe::addCommand("names", [](const std::string&) { return nameParts(); });
        display_probe::addCommand("colours", colours);
        display_probe::addCommand("record", [](const std::string&) { return nameRecordWindow(); });
        display_probe::addCommand("forms", [](const std::string&) { return nameForms(); });
        display_probe::addCommand("text", [](const std::string& name) {
            auto window = display_probe::find(name);
            if (auto entry = std::dynamic_pointer_cast<host::Sle>(window))
                return host::cp850::toUtf8(host::text::trim(entry->text()));
            if (auto entry = std::dynamic_pointer_cast<host::Mle>(window))
                return oneLine(host::cp850::toUtf8(host::text::trimRight(entry->text())));
            if (auto box = std::dynamic_pointer_cast<host::ComboBox>(window))
                return host::cp850::toUtf8(host::text::trim(box->entry()->text()));
            if (auto label = std::dynamic_pointer_cast<host::Static>(window))
                return label->caption().isText()
                           ? host::cp850::toUtf8(host::text::trim(label->caption().text()))
                           : std::string();
            return std::string("none");
        });
        display_probe::addCommand("clipboard", [](const std::string&) { return clipboardText(); });
        display_probe::addCommand("setclipboard", [](const std::string& text) {
            auto backend = host::clipboardBackend();
            if (!backend->open())
                return std::string("no");
            backend->setText(text);
            backend->close();
            return std::string("set");
        });
        display_probe::addCommand("clearclipboard", [](const std::string&) {
            auto backend = host::clipboardBackend();
            if (!backend->open())
                return std::string("no");
            backend->clear();
            backend->close();
            return std::string("cleared");
        });
        display_probe::addCommand("pressed", pressed);
        display_probe::addCommand("scrollbars", [](const std::string& title) {
            auto dialog = std::dynamic_pointer_cast<host::Dialog>(display_probe::find(title));
            if (!dialog)
                return std::string("none");
            int shown = 0;
            for (const auto& c : dialog->drawingArea()->childList())
                if (auto bar = std::dynamic_pointer_cast<host::ScrollBar>(c)) {
                    display_probe::name(bar, bar->type() == host::kScrollVertical ? "vscroll" : "hscroll");
                    shown += c->isShowing();
                }
            return std::to_string(shown);
        });
        // The vertical scroll bar's slider of a dialog: its position and the end of its range.
        display_probe::addCommand("slider", [](const std::string& title) {
            auto dialog = std::dynamic_pointer_cast<host::Dialog>(display_probe::find(title));
            if (!dialog)
                return std::string("none");
            for (const auto& c : dialog->drawingArea()->childList())
                if (auto bar = std::dynamic_pointer_cast<host::ScrollBar>(c);
                    bar && bar->type() == host::kScrollVertical && bar->isShowing()) {
                    std::ostringstream out;
                    out << bar->getData() << " " << bar->range()[1];
                    return out.str();
                }
            return std::string("none");
        });
        display_probe::addCommand("edge", edge);
        display_probe::addCommand("rows", shownRows);
        display_probe::addCommand("boxtext", [](const std::string&) {
            std::string text;
            if (auto box = host::MessageBoxWindow::current()) {
                text = host::cp850::toUtf8(box->request().text);
            } else if (auto confirm = ConfirmBoxText()) {
                for (const std::string& line : confirm->textLines)
                    text += (text.empty() ? "" : "|") + host::cp850::toUtf8(line);
            } else {
                return std::string("none");
            }
            std::replace(text.begin(), text.end(), ';', '|');
            return text;
        });
        display_probe::addCommand("boxlines", [](const std::string&) { return boxLines(); });
        display_probe::addCommand("boxbuttons", [](const std::string&) { return boxButtons(); });
        display_probe::addCommand("clearstatus", [](const std::string&) {
            auto bar = std::dynamic_pointer_cast<vkStatusBar>(APPSTATUSBAR());
            if (!bar)
                return std::string("none");
            bar->RestoreStandingText();
            return std::string("cleared");
        });
        // The progress item as the model holds it: "running <current> <message>" or "stopped". It
        // is named "progressbar" from then on.
        display_probe::addCommand("progress", [](const std::string&) {
            auto bar = std::dynamic_pointer_cast<vkStatusBar>(APPSTATUSBAR());
            auto item = bar ? std::dynamic_pointer_cast<vkProgressItem>(bar->GetItem("ProgressBar")) : nullptr;
            if (!item)
                return std::string("none");
            nameWindow(item, "progressbar");
            if (!item->Running())
                return std::string("stopped");
            return "running " + std::to_string(int(item->Current().number())) + " " +
                   host::cp850::toUtf8(item->SetMessage().text());
        });
        // The white pixels the screen shows in a named window right after its paint, asked within
        // one command: no other thread draws between the paint and the look.
        display_probe::addCommand("whiteafterpaint", [](const std::string& name) {
            auto it = named.find(name);
            auto window = it == named.end() ? nullptr : it->second.lock();
            if (!window)
                return std::string("unknown");
            window->invalidateRect();
            host::DispatchQueuedEvents();
            host::qt::flushDisplay();
            host::Image screen = host::qt::grabScreen();
            host::qt::ScreenRect r = host::qt::screenRectOf(window);
            long white = 0;
            for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, screen.height); ++y)
                for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, screen.width); ++x)
                    white += (screen.pixels[std::size_t(y) * screen.width + x] & 0xFFFFFF) == 0xFFFFFF;
            return std::to_string(white);
        });
        display_probe::addCommand("status", [](const std::string&) {
            auto bar = std::dynamic_pointer_cast<vkStatusBar>(APPSTATUSBAR());
            host::Value message = bar ? bar->CurrentMessage() : host::Value();
            return message.isText() ? host::cp850::toUtf8(message.text()) : std::string("none");
        });
        // The message as its field draws it, and the tip the pointer brings up over it.
        display_probe::addCommand("statusshown", [](const std::string& what) {
            auto bar = std::dynamic_pointer_cast<vkStatusBar>(APPSTATUSBAR());
            auto item = bar ? std::dynamic_pointer_cast<vkTextItem>(bar->oMsgItem) : nullptr;
            if (!item || !item->TextStatic())
                return std::string("none");
            return host::cp850::toUtf8(what == "tip" ? item->shownTooltip()
                                                     : item->TextStatic()->caption().text());
        });
        display_probe::addCommand("place", [](const std::string& args) {
            auto app = std::dynamic_pointer_cast<vkApp>(GETAPP());
            double x = 0, y = 0, w = 0, h = 0;
            if (!app || std::sscanf(args.c_str(), "%lf %lf %lf %lf", &x, &y, &w, &h) != 4)
                return std::string("no");
            app->setPosAndSize({x, y}, {w, h});
            return std::string("placed");
        });
        display_probe::addCommand("tools", [](const std::string&) { return recordTools(); });
        // The screen at the first index build, taken as the program left it, not made to show the
        // model first: the build holds the GUI thread, and what the user sees then is what was shown
        // before it began.
        host::db::setFaultInjector([](const char* operation, const std::string& path) {
            if (std::string(operation) == "write")
                killAtWrite(path);
            if (buildShown.empty() && std::string(operation) == "create" &&
                host::cp850::upper(path).find(".NTX") != std::string::npos) {
                auto app = std::dynamic_pointer_cast<vkApp>(GETAPP());
                auto toolbar = app ? std::dynamic_pointer_cast<host::Window>(app->Toolbar()) : nullptr;
                long differing = display_probe::shownOtherwise(toolbar, display_probe::Flush::no);
                buildShown = differing < 0 ? "none" : std::to_string(differing);
            }
            return true;
        });
        display_probe::addCommand("killat", [](const std::string& args) {
            std::istringstream words(args);
            std::lock_guard<std::mutex> hold(killAt.mutex);
            killAt.at.clear();
            words >> killAt.after >> killAt.writesBefore >> killAt.at;
            return killAt.at.empty() ? std::string("usage: killat <after> <n> <at>") : std::string("armed");
        });
        display_probe::addCommand("buildshown", [](const std::string&) {
            return buildShown.empty() ? std::string("unbuilt") : buildShown;
        });
        SetToneSink([](double frequency, double duration) {
            ++tonesSounded;
            host::playTone(frequency, duration);
        });
        display_probe::addCommand("tones",
                                  [](const std::string&) { return std::to_string(tonesSounded.load()); });
        display_probe::addCommand("message", [](const std::string&) {
            auto bar = std::dynamic_pointer_cast<vkStatusBar>(APPSTATUSBAR());
            auto item = bar ? std::dynamic_pointer_cast<vkTextItem>(bar->oMsgItem) : nullptr;
            return item ? host::cp850::toUtf8(host::text::trim(item->ItemCaption())) : std::string("none");
        });
        display_probe::start();
    });
}
