// A small program built on the library the way the application builds its windows, for the
// real-display tests: a multiple-document main window with menu, tool bar and status bar, and
// record windows on a DBF table of articles (entries, a multi-line entry, a drop-down combo box, a
// check box, push buttons, a confirmation box on delete). Usage: display_demo <data directory>.
// The tests drive it through the X server and ask it through the probe.

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "library/application/app_services.h"
#include "library/application/message_boxes.h"
#include "library/application/vkApp.h"
#include "library/bars/dialog_bars.h"
#include "library/bars/vkMenu.h"
#include "library/controls/vkPushButton.h"
#include "library/data/vkDataDialog.h"
#include "library/dialogs/app_functions.h"
#include "library/dialogs/app_switches.h"
#include "library/dialogs/vkEventDispatch.h"
#include "platform/core/literal.h"
#include "platform/core/settings.h"
#include "platform/core/text.h"
#include "platform/db/database.h"
#include "platform/db/work_area.h"
#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/input_state.h"
#include "platform/gui/list_box.h"
#include "platform/gui/mle.h"
#include "platform/gui/push_button.h"
#include "platform/gui/scroll_bar.h"
#include "platform/gui/sle.h"
#include "platform/gui/static.h"
#include "platform/qt/display.h"
#include "platform/qt/testing/screen_grab.h"
#include "platform/threads/host_lock.h"
#include "platform/threads/sleep.h"
#include "platform/threads/thread.h"
#include "tests/display/demo/list_window.h"
#include "tests/display/demo/record_window.h"
#include "tests/display/demo/tab_window.h"
#include "tests/display/probe/display_probe.h"

namespace {

using host::Value;

bool openArticles(const std::string& directory) {
    host::settings::setDefaultPath(directory + "/");
    host::settings::setDeleted(true);
    if (!std::filesystem::exists(std::filesystem::path(directory) / "ARTIKEL.DBF") &&
        !host::db::createTable("ARTIKEL", demo::articleFields()))
        return false;
    return host::db::open("ARTIKEL");
}

// Gives a window that was busy for a moment its input back, on the GUI thread.
class BusyEnd : public host::EventTarget {
public:
    explicit BusyEnd(std::weak_ptr<host::Window> window) : window_(std::move(window)) {}
    void handleEvent(int, const Value&, const Value&) override {
        if (auto w = window_.lock())
            w->enable();
    }

private:
    std::weak_ptr<host::Window> window_;
};

// Makes a named window busy for a moment, as one whose printout runs: it takes no input now, and a
// thread of its own gives it back a second later through the queue, while the program goes on
// answering. Answers "busy", or "none" for no such window.
std::string makeBusy(const std::string& name) {
    static std::vector<std::shared_ptr<host::Thread>> timers;
    auto window = display_probe::find(name);
    if (!window)
        return "none";
    window->disable();
    auto end = host::make<BusyEnd>(window);
    auto timer = host::make<host::Thread>();
    timer->start(host::Block([end](const host::Args&) {
        host::Sleep(100);
        host::PostAppEvent(host::event::kUser + 77, Value(), Value(), end);
        return Value();
    }));
    timers.push_back(timer);
    return "busy";
}

host::Block action(std::function<void()> f) {
    return host::Block([f](const host::Args&) {
        f();
        return Value();
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: display_demo <data directory>\n";
        return 2;
    }
    host::HostLockGuard hold;
    host::qt::startDisplay();
    InstallDialogBars();
    InstallAppServices();
    if (!openArticles(argv[1])) {
        std::cerr << "display_demo: cannot open ARTIKEL.DBF in " << argv[1] << "\n";
        return 1;
    }

    auto app = INITMDIAPP(0.8);
    app->title("Lager");
    auto menu = std::dynamic_pointer_cast<vkMenu>(
        app->CreateMenu(Value::array({Value::array({100, "~Datei"}), Value::array({200, "~Fenster"})})));
    menu->AddItem(100, 1001, "~Neu", action([] { demo::openRecordWindow(); }), "Neuer Artikel");
    // Two boxes in a row, as a program shows them after a file's error; the question's answers
    // (1 yes, 2 no or closed) are noted for the probe command "answers".
    static std::string answers;
    menu->AddItem(100, 1002, "~Fragen", action([] {
                      ERRORBOX("Die Datei ist belegt.", "Fehler");
                      answers += std::to_string(QUESTIONBOX("Trotzdem speichern?", "Frage"));
                  }));
    menu->AddItem(100, -2);
    menu->AddItem(100, 1003, "~Ende", action([app] { app->AppClose(); }));
    menu->AddItem(200, 2001, "~Überlappend"_cp, action([app] { app->Cascade(); }));
    menu->AddItem(200, 2002, "~Nebeneinander", action([app] { app->TileVertical(); }));
    ENABLETOOLTIP(true);
    SETTOOLTIP(10, 2, 7);  // as the application: a tenth of a second's rest, two seconds shown
    app->CreateToolbar();
    app->CreateStatusbar();
    app->Create();
    app->Show();

    display_probe::name(app, "main");
    display_probe::addCommand("open", [](const std::string&) { return demo::openRecordWindow(); });
    display_probe::addCommand("tabs", [](const std::string&) { return demo::openTabWindow(); });
    display_probe::addCommand("lists", [](const std::string&) { return demo::openListWindow(); });
    // The record windows side by side, left to right in the order they were opened.
    display_probe::addCommand("tile", [app](const std::string&) {
        double x = 0;
        for (auto& child : app->drawingArea()->childList())
            if (auto record = std::dynamic_pointer_cast<vkDataDialog>(child)) {
                record->setPos({x, 0});
                x += record->currentSize().width;
            }
        return "tiled";
    });
    // Two windows shown by one handler, as a program does that opens a list beside a form.
    display_probe::addCommand("open2", [](const std::string&) {
        std::string first = demo::openRecordWindow();
        return first + "|" + demo::openRecordWindow();
    });
    // A combo box's state: "open=<0|1> text=<entry text>".
    display_probe::addCommand("combo", [](const std::string& name) {
        auto box = std::dynamic_pointer_cast<host::ComboBox>(display_probe::find(name));
        if (!box)
            return std::string("none");
        return "open=" + std::string(box->isListOpen() ? "1" : "0") + " text=" + box->entry()->text();
    });
    // The rows of a named list box or combo box's list: "top=<first row shown> marked=<first
    // marked row, 0 for none> bar=<1 while its scroll bar shows>", or "none".
    display_probe::addCommand("rows", [](const std::string& name) {
        auto window = display_probe::find(name);
        auto list = std::dynamic_pointer_cast<host::ListBox>(window);
        if (auto box = std::dynamic_pointer_cast<host::ComboBox>(window))
            list = box->list();
        if (!list)
            return std::string("none");
        auto marked = list->markedRows();
        bool bar = false;
        for (auto& child : list->childList())
            bar = bar || (std::dynamic_pointer_cast<host::ScrollBar>(child) && child->isShowing());
        return "top=" + std::to_string(list->topItem()) +
               " marked=" + std::to_string(marked.empty() ? 0 : marked.front()) +
               " bar=" + std::string(bar ? "1" : "0");
    });
    // Whether a tip is shown: "1 <distinct colours the screen shows in it>", else "0".
    display_probe::addCommand("tip", [](const std::string&) {
        auto dispatch = STARTDISPATCH();
        auto tip = dispatch->TipWindow();
        if (!dispatch->TipIsShown() || !tip || !tip->isShowing())
            return std::string("0");
        return "1 " + std::to_string(display_probe::distinctColours(tip));
    });
    // The contrast of a shown tip's face and text, in tenths (see display_probe::contrastTenths),
    // or "0" when no tip shows.
    display_probe::addCommand("tipcontrast", [](const std::string&) {
        auto dispatch = STARTDISPATCH();
        auto tip = dispatch->TipWindow();
        if (!dispatch->TipIsShown() || !tip || !tip->isShowing())
            return std::string("0");
        return std::to_string(display_probe::contrastTenths(tip));
    });
    // Whether a tip is shown, "1" or "0", asked quietly: asking gives the GUI thread no event, so
    // the tip's rest and time-out run as they do for a user whose pointer rests.
    display_probe::addQuietCommand("tipshown", [](const std::string&) {
        auto dispatch = STARTDISPATCH();
        auto tip = dispatch->TipWindow();
        return std::string(dispatch->TipIsShown() && tip && tip->isShowing() ? "1" : "0");
    });
    // Whether a tip has come up since the program started, "1" or "0", asked quietly: unlike
    // "tipshown" it stays "1" once the tip has gone again, however short its time.
    display_probe::addQuietCommand(
        "tipmade", [](const std::string&) { return std::string(STARTDISPATCH()->TipWindow() ? "1" : "0"); });
    // The first line a named multi-line entry shows, or "none".
    display_probe::addCommand("topline", [](const std::string& name) {
        auto mle = std::dynamic_pointer_cast<host::Mle>(display_probe::find(name));
        return mle ? std::to_string(mle->topLine()) : std::string("none");
    });
    // What the screen shows below the modal box's buttons: "<rows between the lowest button and
    // the frame's inner bottom edge> <pixels there other than the box's face>", or "none".
    display_probe::addCommand("buttongap", [](const std::string&) {
        auto box = std::dynamic_pointer_cast<host::Dialog>(host::detail::modalWindow());
        if (!box)
            return std::string("none");
        std::vector<std::shared_ptr<host::Window>> buttons, todo{box->drawingArea()};
        while (!todo.empty()) {
            auto w = todo.back();
            todo.pop_back();
            for (auto& child : w->childList()) {
                if (dynamic_cast<vkPushButton*>(child.get()) ||
                    std::dynamic_pointer_cast<host::PushButton>(child))
                    buttons.push_back(child);
                else
                    todo.push_back(child);
            }
        }
        if (buttons.empty())
            return std::string("none");
        host::qt::flushDisplay();
        host::Image screen = host::qt::grabScreen();
        host::qt::ScreenRect area = host::qt::screenRectOf(box->drawingArea());
        int bottom = area.y + area.height;  // the first row below the drawing area
        auto pixel = [&](int x, int y) {
            return screen.pixels[std::size_t(y) * screen.width + x] & 0xFFFFFF;
        };
        std::uint32_t face = pixel(area.x + 2, bottom - 1);
        int gap = area.height;
        long ink = 0;
        for (auto& button : buttons) {
            host::qt::ScreenRect r = host::qt::screenRectOf(button);
            gap = std::min(gap, bottom - (r.y + r.height));
            for (int y = r.y + r.height; y < bottom; ++y)
                for (int x = r.x; x < r.x + r.width; ++x)
                    ink += pixel(x, y) != face;
        }
        return std::to_string(gap) + " " + std::to_string(ink);
    });
    // Resizes the main window as its frame would, keeping its top-left corner on the screen.
    display_probe::addCommand("mainsize", [app](const std::string& args) {
        double w = 0, h = 0;
        std::sscanf(args.c_str(), "%lf %lf", &w, &h);
        host::PointF pos = app->currentPos();
        host::SizeF old = app->currentSize();
        app->setPosAndSize({pos.x, pos.y + old.height - h}, {w, h});
        return std::string("resized");
    });
    // How long a tip stays, in seconds (0: until the pointer leaves).
    display_probe::addCommand("tipduration", [](const std::string& seconds) {
        SETTOOLTIP(host::Value(), host::Value(std::atof(seconds.c_str())));
        return std::string("set");
    });
    // The text of a named entry, without the field's trailing blanks.
    display_probe::addCommand("text", [](const std::string& name) {
        auto entry = std::dynamic_pointer_cast<host::Sle>(display_probe::find(name));
        return entry ? host::text::trimRight(entry->text()) : std::string("none");
    });
    // The answers given to the question of "Fragen", one digit each, in their order.
    display_probe::addCommand("answers", [](const std::string&) { return answers; });
    // The article table's record count, as the program's engine sees it.
    display_probe::addCommand("records", [](const std::string&) {
        return std::to_string(host::db::area(host::db::areaOf("ARTIKEL")).lastRec());
    });
    display_probe::addCommand("busy", makeBusy);
    display_probe::start();

    APPEXEC();
    app->Destroy();
    host::db::closeAll();
    host::qt::stopDisplay();
    return 0;
}
