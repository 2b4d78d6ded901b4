/*
 * Lets the user pick a printer and runs one print job on it, for a list or a record. The entry of
 * the printer list holds the current name, which create fills in and both setup and drucken read.
 * Those two share one printer object and the name it was made for, so settings made through the
 * properties button reach the job. cArt and dataDialog must be set before drucken runs, as they
 * decide what is printed.
 */
#include "program/output/drucken_dialog.h"

#include <algorithm>

#include "platform/print/print_system.h"
#include "program/forms/layout_rows.h"
#include "program/output/list_dialogs.h"
#include "program/output/print_job.h"
#include "program/services/pictures.h"

namespace vorovoz {

namespace {

using namespace rows;

ControlRow printerList() {
    ControlRow row;
    row.name = "ComboBox";
    row.kind = ControlKind::ComboBox;
    row.pos = {24, 48};
    row.size = {228, 72};
    row.type = 3;
    row.tabStop = true;
    return row;
}

const LayoutTable kLayout{
    "_Drucken",
    {498, 417},
    {395, 186},
    {frame("Static1", {12, 84}, {363, 60}, "Drucker"), printerList(),
     button("PBOk", {87, 15}, {100, 25}, "&Ok"), button("PBCancel", {205, 15}, {100, 25}, "A&bbrechen"),
     button("PBDrucker", {264, 96}, {100, 25}, "&Eigenschaften")}};

}  // namespace

DRUCKEN::DRUCKEN(const DialogArgs& args) : FormLayout<vkDialog>(kLayout, args) {
    title("Drucken");
    // This dialog ignores the focus-frame setting the other dialogs read.
    EnableFocusFrame(false);
    button("PBOk")->Bitmap(picture::kOk);
    button("PBCancel")->Bitmap(picture::kCancel);
}

const host::Class& DRUCKEN::classObject() const {
    static const host::Class c("DRUCKEN", {&layoutClass(kLayout, VKDIALOG())});
    return c;
}

void DRUCKEN::setActions() {
    // Empty until a shared_ptr holds the dialog: set earlier, the actions would do nothing. A
    // strong pointer here would let the dialog's own buttons keep it alive.
    std::weak_ptr<host::Object> self = weak_from_this();
    auto on = [self](auto run) {
        return host::Value(host::Block([self, run](const host::Args&) {
            if (auto d = std::dynamic_pointer_cast<DRUCKEN>(self.lock()))
                run(*d);
            return host::Value();
        }));
    };
    button("PBOk")->Activate(on([](DRUCKEN& d) {
        d.drucken(true);
        d.EndDialog();
    }));
    button("PBCancel")->Activate(on([](DRUCKEN& d) { d.EndDialog(); }));
    button("PBDrucker")->Activate(on([](DRUCKEN& d) { d.setup(); }));
}

void DRUCKEN::create() {
    // The qualifier is needed: plain printerList() would find the layout row function above.
    std::vector<std::string> printers = host::printerList();
    std::string chosen = host::defaultPrinterName();
    // A default the list does not hold: the first printer listed is chosen instead.
    if (std::find(printers.begin(), printers.end(), chosen) == printers.end())
        chosen = printers.empty() ? std::string() : printers.front();
    Create({}, {}, {}, {}, {}, host::Value(false));
    auto list = combo("ComboBox");
    for (const auto& name : printers)
        list->AddItem(host::Value(name));
    choosePrinter(chosen);
    // Only a shown dialog takes the focus: a direct print never shows it.
    if (getModalState() == 2 || isVisible())
        SetFocus(button("PBOk"));
}

std::string DRUCKEN::chosenPrinter() const {
    return combo("ComboBox")->entry()->text();
}

void DRUCKEN::choosePrinter(const std::string& name) {
    auto list = combo("ComboBox");
    for (int i = 1; i <= list->list()->numItems(); ++i)
        if (list->GetItem(host::Value(i)) == name) {
            list->SelectItem(host::Value(i));
            return;
        }
    // A name the list does not hold still becomes the chosen one, since chosenPrinter reads the
    // entry and not the selection.
    list->entry()->setText(name);
}

void DRUCKEN::setup() {
    // Only one printer is kept. Set up A and print on A, and the same object is used; set up A,
    // then B, and a return to A makes a new object without the first settings.
    std::string chosen = chosenPrinter();
    // Printer names are compared exactly: a prepared printer must not serve another whose name it
    // begins with.
    if (!CurrPrinter || *CurrPrinter != chosen || !Printer) {
        CurrPrinter = chosen;
        Printer = host::make<host::Printer>(chosen);
    }
    Printer->setupDialog();
}

bool DRUCKEN::drucken(bool lDialog) {
    std::string chosen = chosenPrinter();
    if (!CurrPrinter || *CurrPrinter != chosen || !Printer) {
        CurrPrinter = chosen;
        Printer = host::make<host::Printer>(chosen);
    }
    output::PrintRequest request;
    // Any other value of cArt prints the record of dataDialog, with no buttons blocked.
    request.list = cArt == "Liste";
    if (request.list) {
        auto list = std::dynamic_pointer_cast<ListDialog>(dataDialog);
        if (list) {
            request.choice = list->choice();
            if (!lDialog)
                request.blockedButtons = list->outputButtons();
        } else if (dataDialog) {
            // A dialog that is no ListDialog has no options to ask, so only its class name goes
            // into the choice.
            request.choice.className = dataDialog->className();
        }
        // Started by OK, the dialog ends right after the job, so its buttons need no enabling
        // again.
        if (lDialog) {
            request.blockedButtons = {control("PBOk"), control("PBCancel"), control("PBDrucker")};
            request.enableAfter = false;
        }
    } else {
        request.choice = output::recordChoice(dataDialog);
    }
    return output::runPrintJob(*Printer, request);
}

}  // namespace vorovoz
