/*
 * Edits a list of Gets in a console's cells by pulling application events in a loop of its own. A
 * key for the console goes to applyKey, which edits the current Get or answers a Step; the loop
 * turns that Step, or a click on another Get, into a new target. Moving goes through leave(),
 * which writes the variable back, before the next Get takes the focus. The Gets hold the console
 * weakly, so display() does nothing once it is gone.
 */
#include "platform/gui/console_get.h"

#include "platform/core/settings.h"
#include "platform/events/event_codes.h"
#include "platform/events/event_dispatch.h"
#include "platform/events/event_queue.h"
#include "platform/events/key_codes.h"
#include "platform/gui/focus.h"

namespace host {

ConsoleGet::ConsoleGet(std::shared_ptr<ConsoleWindow> console, int row, int col, Block variable,
                       std::string name, std::string picture)
    : Get(std::move(variable), std::move(name), std::move(picture)),
      console_(console),
      row_(row),
      col_(col) {}

// The right edge is exclusive: a buffer of 5 characters at column 10 covers columns 10 to 14.
bool ConsoleGet::covers(ConsoleWindow::CellPos cell) const {
    return cell.row == row_ && cell.col >= col_ && cell.col < col_ + int(buffer().size());
}

void ConsoleGet::display() {
    auto console = console_.lock();
    if (!console)
        return;
    if (hasFocus()) {
        console->write({row_, col_}, buffer(), kGetEditForeground, kGetEditBackground);
        // pos() counts from 1 and columns from 0: with col_ 10, position 3 puts the cursor in
        // column 12.
        console->setCursorPos({row_, col_ + pos() - 1});
    } else {
        console->write({row_, col_}, buffer(), kGetForeground, kGetBackground);
    }
}

namespace {

enum class Step { stay, next, previous, done, cancel };

// One key applied to the Get being edited; answers where the reading goes next.
Step applyKey(ConsoleGet& get, int k, bool last) {
    switch (k) {
        case key::kLeft:
            get.left();
            break;
        case key::kRight:
            get.right();
            break;
        case key::kHome:
            get.home();
            break;
        case key::kEnd:
            get.end();
            break;
        case key::kBackspace:
            get.backSpace();
            break;
        case key::kDelete:
            get.deleteChar();
            break;
        case key::kInsert:
            settings::setInsertMode(!settings::insertMode());
            break;
        case key::kEnter:
            return last ? Step::done : Step::next;
        case key::kDown:
        case key::kTab:
            return Step::next;
        case key::kUp:
        case key::kShiftTab:
            return Step::previous;
        case key::kPgDn:
            return Step::done;
        case key::kEsc:
            return Step::cancel;
        default:
            if (k == key::ctrlLetter('T'))
                get.delWordRight();
            else if (k >= 32 && k < 256)
                settings::insertMode() ? get.insert(char(k)) : get.overstrike(char(k));
    }
    // Reached only by keys that stay in the Get, unused ones included; the returns above skip it
    // because leave() redraws.
    get.display();
    return Step::stay;
}

void leave(ConsoleGet& get, bool keep) {
    if (keep && get.changed())
        get.assign();
    // The focus goes first because display() picks its colours by hasFocus().
    get.killFocus();
    get.display();
}

}  // namespace

bool readGets(const std::shared_ptr<ConsoleWindow>& console,
              const std::vector<std::shared_ptr<ConsoleGet>>& gets) {
    if (gets.empty() || !console || console->status() != 1)
        return false;
    for (const auto& get : gets)
        get->display();
    std::size_t current = 0;
    gets[current]->setFocus();
    gets[current]->display();
    // The loop takes keys only from events aimed at the console, so the console needs the input
    // focus.
    SetAppFocus(console);
    // A dispatched event may close the console; the reading then ends with false and the current
    // Get is not assigned.
    while (console->status() == 1) {
        Event event = AppEvent();
        ConsoleGet& get = *gets[current];
        std::size_t target = current;
        if (event.target == console && event.code == event::kKeyboard) {
            Step step = applyKey(get, int(event.mp1.number()), current + 1 == gets.size());
            if (step == Step::cancel || step == Step::done) {
                leave(get, step == Step::done);
                return step == Step::done;
            }
            // At either end the target stays the current Get, so Down on the last one neither
            // leaves nor assigns it.
            if (step == Step::next)
                target = current + 1 < gets.size() ? current + 1 : current;
            else if (step == Step::previous)
                target = current > 0 ? current - 1 : current;
        } else if (event.target == console && event.code == event::kLeftDown && console->mouseOn()) {
            const Array& at = *event.mp1.array();
            // A click outside the Gets changes nothing; where Gets overlap, the last in the list
            // wins.
            if (auto cell = console->cellAt({at[0].number(), at[1].number()}))
                for (std::size_t i = 0; i < gets.size(); ++i)
                    if (gets[i]->covers(*cell))
                        target = i;
        } else {
            // Console keys, and left presses while its mouse is on, are consumed above and never
            // dispatched.
            DispatchAppEvent(event);
        }
        if (target != current) {
            leave(get, true);
            current = target;
            gets[current]->setFocus();
            gets[current]->display();
        }
    }
    return false;
}

}  // namespace host
