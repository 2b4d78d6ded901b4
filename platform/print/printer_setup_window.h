#pragma once
// The printer's own setup dialog: paper (A4, Letter), orientation (portrait, landscape) and, for
// the printer "PDF", the output file. Application-modal; "OK" keeps the choices, "Abbrechen",
// Esc or closing keeps the settings as they were. Tab and Shift+Tab move the focus round its
// controls; Space picks the focused choice; Enter presses the focused button, else OK. GUI thread,
// host lock held.

#include <memory>
#include <optional>

#include "platform/gui/dialog.h"
#include "platform/print/printer.h"

namespace host {

class RadioButton;
class Sle;
class PushButton;

class PrinterSetupWindow : public Dialog {
public:
    // `pdf`: the printer writes a file, whose name the dialog offers to change.
    PrinterSetupWindow(std::string printerName, PrinterSettings settings, bool pdf);
    const Class& classObject() const override;

    // Shows the dialog and runs the queue until it ends; the chosen settings after OK, else nothing.
    std::optional<PrinterSettings> exec();
    // The dialog being shown now, or nothing: for tests that drive it through the input layer.
    static std::shared_ptr<PrinterSetupWindow> current();
    // Ends the dialog, keeping the choices when `ok`.
    void finish(bool ok);

    std::shared_ptr<RadioButton> a4, letter, portrait, landscape;
    std::shared_ptr<Sle> file;
    std::shared_ptr<PushButton> ok, cancel;

    void handleEvent(int code, const Value& mp1, const Value& mp2) override;

private:
    void build();
    PrinterSettings chosen() const;
    // Tab (step 1) and Shift+Tab (step -1): the focus to the next or previous control, round.
    void moveFocus(int step);

    std::string printerName_;
    PrinterSettings settings_;
    bool pdf_;
    int result_ = -1;  // -1 running, 0 cancelled, 1 OK
};

}  // namespace host
