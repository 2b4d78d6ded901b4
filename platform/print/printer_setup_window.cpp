/*
 * Edits a copy of a printer's settings in an application-modal dialog and gives it back only after
 * OK. Printer::setupDialog makes the window and calls exec, which builds the controls and runs an
 * inner event loop. Buttons, keys and closing all lead to finish, whose result ends that loop. The
 * choices are read from the controls in finish, before exec destroys the window.
 */
#include "platform/print/printer_setup_window.h"

#include <algorithm>
#include <vector>

#include "platform/core/cp850.h"
#include "platform/core/literal.h"
#include "platform/core/text.h"
#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "platform/events/key_codes.h"
#include "platform/gui/desktop.h"
#include "platform/gui/focus.h"
#include "platform/gui/modal_loop.h"
#include "platform/gui/push_button.h"
#include "platform/gui/radio_button.h"
#include "platform/gui/screen_areas.h"
#include "platform/gui/sle.h"
#include "platform/gui/static.h"

namespace host {

namespace {

constexpr double kWidth = 380;
constexpr double kRow = 24;

// Weak, so that this record never keeps a closed dialog alive.
std::weak_ptr<PrinterSetupWindow>& shownWindow() {
    static std::weak_ptr<PrinterSetupWindow> w;
    return w;
}

}  // namespace

PrinterSetupWindow::PrinterSetupWindow(std::string printerName, PrinterSettings settings, bool pdf)
    : printerName_(std::move(printerName)), settings_(std::move(settings)), pdf_(pdf) {}

const Class& PrinterSetupWindow::classObject() const {
    static const Class c("PrinterSetupWindow", {&Dialog::classObject()});
    return c;
}

std::shared_ptr<PrinterSetupWindow> PrinterSetupWindow::current() {
    return shownWindow().lock();
}

void PrinterSetupWindow::finish(bool ok) {
    // The first answer stands: an Esc that follows OK in the queue changes nothing.
    if (result_ >= 0)
        return;
    if (ok)
        settings_ = chosen();
    result_ = ok ? 1 : 0;
    // The loop may be waiting on an empty queue: wake it.
    PostAppEvent(event::kActivate, Value(), Value(), selfWindow());
}

PrinterSettings PrinterSetupWindow::chosen() const {
    // Starting from the old settings keeps the output file of a printer whose dialog has no field
    // for it.
    PrinterSettings s = settings_;
    s.paper = letter->selection() ? Paper::letter : Paper::a4;
    s.orientation = landscape->selection() ? Orientation::landscape : Orientation::portrait;
    if (file)
        s.outputFile = cp850::toUtf8(text::trim(file->text()));
    return s;
}

void PrinterSetupWindow::build() {
    // "PDF" needs two more rows, for the file's label and its field: 6 * 24 + 70 = 214 high,
    // against 166 for other printers.
    double innerH = (pdf_ ? 6 : 4) * kRow + 70;
    auto frame = calcFrameRect({0, 0, kWidth, innerH});
    SizeF size{frame[2], frame[3]};
    // Centred in the free part of the monitor of the window it was opened from (the focus is on
    // that window's button): on two monitors it comes up where the user looks, clear of the panels.
    ScreenRectF work = screenAreaOf(SetAppFocus()).work;
    // y counts upward. A box larger than the free part gets a margin of 0 and starts at its left
    // and top edges, so the title stays in view and the excess hangs out at the right and the
    // foot.
    init({}, {},
         {work.pos.x + std::max(0.0, (work.size.width - size.width) / 2),
          work.top() - size.height - std::max(0.0, (work.size.height - size.height) / 2)},
         size);
    title("Eigenschaften: "_cp + printerName_);
    border(4);
    create();
    auto area = drawingArea();
    double y = innerH - 12 - kRow;
    auto label = [&](const std::string& text, double x, double width) {
        auto s = make<Static>();
        s->init(area, {}, {x, y}, {width, kRow});
        s->setCaption(Value(text));
        s->options(4);
        s->create();
    };
    auto radio = [&](const std::string& text, double x, bool on, bool first) {
        auto r = make<RadioButton>();
        r->init(area, {}, {x, y}, {110, kRow});
        r->setCaption(text);
        // The first button of each pair opens a group, which keeps the choice of paper apart from
        // that of orientation.
        if (first)
            r->group(1);
        r->selection(on);
        r->create();
        return r;
    };
    label("Papier:"_cp, 12, 90);
    a4 = radio("A4", 110, settings_.paper == Paper::a4, true);
    letter = radio("Letter", 230, settings_.paper == Paper::letter, false);
    y -= kRow + 6;
    label("Ausrichtung:"_cp, 12, 90);
    portrait = radio("Hochformat"_cp, 110, settings_.orientation == Orientation::portrait, true);
    landscape = radio("Querformat"_cp, 230, settings_.orientation == Orientation::landscape, false);
    // For other printers `file` stays null; chosen and moveFocus both allow for that.
    if (pdf_) {
        y -= kRow + 6;
        label("Ausgabedatei:"_cp, 12, 90);
        y -= kRow;
        file = make<Sle>();
        file->init(area, {}, {12, y}, {kWidth - 24, kRow});
        file->bufferLength(1024);
        file->create();
        file->setText(
            cp850::fromUtf8(settings_.outputFile.empty() ? defaultPdfFile() : settings_.outputFile));
    }
    auto button = [&](const std::string& text, double x, bool isOk) {
        auto b = make<PushButton>();
        b->init(area, {}, {x, 12}, {100, 25});
        b->setCaption(Value(text));
        // The block holds a plain `this`: a shared pointer would close a ring from dialog to
        // button to block, and none of them would be freed.
        b->setSlot(Slot::activate, Block([this, isOk](const Args&) {
                       finish(isOk);
                       return Value();
                   }));
        b->create();
        return b;
    };
    ok = button("&OK", kWidth / 2 - 110, true);
    cancel = button("A&bbrechen"_cp, kWidth / 2 + 10, false);
}

std::optional<PrinterSettings> PrinterSetupWindow::exec() {
    build();
    auto self = std::static_pointer_cast<PrinterSetupWindow>(selfWindow());
    auto before = shownWindow();
    shownWindow() = self;
    // Taken before OK gets the focus, to be given back at the end.
    auto focusBefore = SetAppFocus();
    {
        // The inner block ends the modal loop's life before the window is destroyed and the focus
        // returns.
        ModalLoop loop([this](int state) { setModalState(state); }, kApplicationModal);
        SetAppFocus(ok);
        loop.run(*this, [this] { return result_ >= 0; });
    }
    shownWindow() = before;
    destroy();
    // The window that had the focus may have gone while the loop ran.
    if (focusBefore && focusBefore->status() == 1)
        SetAppFocus(focusBefore);
    if (result_ == 1)
        return settings_;
    return std::nullopt;
}

void PrinterSetupWindow::handleEvent(int code, const Value& mp1, const Value& mp2) {
    // Closing is not passed on to Dialog: the window stands until exec, back from its loop,
    // destroys it.
    if (code == event::kClose || (code == event::kKeyboard && int(mp1.number()) == key::kEsc)) {
        finish(false);
        return;
    }
    if (code == event::kKeyboard && int(mp1.number()) == key::kEnter) {
        finish(true);
        return;
    }
    if (code == event::kKeyboard && (int(mp1.number()) == key::kTab || int(mp1.number()) == key::kShiftTab)) {
        moveFocus(int(mp1.number()) == key::kTab ? 1 : -1);
        return;
    }
    Dialog::handleEvent(code, mp1, mp2);
}

void PrinterSetupWindow::moveFocus(int step) {
    // Every control in the order it reads, round: a user without a mouse reaches the paper, the
    // orientation, the file and both buttons.
    std::vector<std::shared_ptr<Window>> ring{a4, letter, portrait, landscape, file, ok, cancel};
    std::erase_if(ring,
                  [](const std::shared_ptr<Window>& w) { return !w || w->status() != 1 || !w->isEnabled(); });
    if (ring.empty())
        return;
    int n = int(ring.size());
    auto at = std::find(ring.begin(), ring.end(), SetAppFocus());
    // With the focus outside the ring, Tab starts from the last place and so lands on the first
    // control; Shift+Tab starts from 0 and lands on the last.
    int from = at == ring.end() ? (step > 0 ? n - 1 : 0) : int(at - ring.begin());
    // Adding n matters for Shift+Tab, as % keeps the minus sign: with 6 controls, from 0 it gives
    // -1, then 5.
    SetAppFocus(ring[std::size_t(((from + step) % n + n) % n)]);
}

bool Printer::setupDialog() {
    auto window = make<PrinterSetupWindow>(devName_, settings_, isPdf());
    auto chosen = window->exec();
    // Asked after the dialog, because its loop runs the queue and a document may have been started
    // meanwhile.
    if (!chosen || printing())
        return false;
    settings_ = *chosen;
    return true;
}

}  // namespace host
