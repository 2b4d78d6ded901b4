#pragma once
// The print dialog (DRUCKEN on the layout _Drucken): the printer chosen from a drop-down list, the
// printer's own setup dialog, OK and cancel. DRUCKE shows it modal or, without showing it, prints
// at once on the default printer through it.
//
// GUI thread.

#include <memory>
#include <optional>
#include <string>

#include "library/dialogs/vkDialog.h"
#include "platform/print/printer.h"
#include "program/forms/form_layout.h"

namespace vorovoz {

class DRUCKEN : public FormLayout<vkDialog> {
public:
    explicit DRUCKEN(const DialogArgs& args);
    const host::Class& classObject() const override;

    // Gives the buttons their actions (the dialog must be held by a shared_ptr).
    void setActions();
    // The layout's Create, hidden; the printers in the list, the default one chosen.
    void create();
    // The properties button: the setup dialog of the chosen printer, kept for the print when the
    // same printer is still chosen then.
    void setup();
    // Runs the print job on the chosen printer (lDialog: started by OK, which blocks the dialog's
    // own buttons; else the list option dialog's). Answers whether the document was completed.
    bool drucken(bool lDialog);

    // The printer name the list shows as chosen.
    std::string chosenPrinter() const;
    void choosePrinter(const std::string& name);

    host::ObjectRef dataDialog;
    std::string cArt;

protected:
    std::shared_ptr<host::Printer> Printer;
    std::optional<std::string> CurrPrinter;
};

}  // namespace vorovoz
