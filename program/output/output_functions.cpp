/*
 * Entry points for printing, for a list as text and for copying a record. Each collects the
 * window's choice and the settings, then leaves the work to the print dialog or the text
 * functions. The registrations at the end unpack an action's loose arguments into the typed calls.
 */
#include "program/output/output_functions.h"

#include "library/application/message_boxes.h"
#include "platform/core/literal.h"
#include "platform/gui/dialog.h"
#include "platform/print/print_system.h"
#include "program/output/drucken_dialog.h"
#include "program/output/list_bodies.h"
#include "program/output/list_dialogs.h"
#include "program/output/text_output.h"
#include "program/services/action_registry.h"
#include "program/services/settings_keys.h"

namespace vorovoz {

namespace {

host::Value argument(const host::Args& args, std::size_t i) {
    return i < args.size() ? args[i] : host::Value();
}
// A missing argument or one that is not text becomes an empty string, which CBEDITOR treats as the
// editor and DRUCKE as the record sheet.
std::string textArgument(const host::Args& args, std::size_t i) {
    host::Value v = argument(args, i);
    return v.isText() ? v.text() : std::string();
}

}  // namespace

void DRUCKE(const std::string& cArt, const host::ObjectRef& oDlg) {
    std::string setting = ini::read(ini::kPrinterSetup);
    // Checked before a dialog is made, so without a printer the user gets only the message.
    if (host::printerList().empty()) {
        ERRORBOX(
            host::Value("Es ist kein Drucker verfügbar;Installieren Sie einen Drucker unter Windows"_cp));
        return;
    }
    auto dialog =
        host::make<DRUCKEN>(DialogArgs{mainDrawingArea(), {}, host::Value::array({50, 50}), {}, {}, {}});
    dialog->setActions();
    // Window and kind are set before the branch, since both ways of printing need them.
    dialog->dataDialog = oDlg;
    dialog->cArt = cArt;
    if (setting == "ON") {
        dialog->SetModal();
        dialog->border(2);
        dialog->Center();
        dialog->create();
        dialog->ShowModal();
    } else {
        // The dialog is created but never shown modal; it only carries the print job, so it is
        // ended here by the code instead of by the user.
        dialog->create();
        dialog->drucken(false);
        dialog->EndDialog();
    }
}

void CBEDITOR(const host::ObjectRef& oList, const std::string& cZiel) {
    output::OutputChoice choice;
    std::vector<host::ObjectRef> buttons;
    if (auto list = std::dynamic_pointer_cast<ListDialog>(oList)) {
        choice = list->choice();
        buttons = list->outputButtons();
    } else if (oList) {
        // A window that is no list dialog passes on just its class name, with default choices and
        // no buttons to block.
        choice.className = oList->className();
    }
    auto text = output::listText(choice, buttons);
    // When listText gives no text, nothing is delivered and no editor is started.
    if (text)
        output::deliverText(*text, cZiel, ini::read(ini::kEditor));
}

void HARDCOPYCB(const host::ObjectRef& oDlg) {
    output::OutputChoice choice = output::recordChoice(oDlg);
    output::TextList out;
    out.text = output::textHeader(ini::read(ini::kRemark));
    // The title serves twice: as the first line of the text and in the clipboard's description,
    // where "User" gives "Datensatz User" and an empty title just "Datensatz".
    out.line(choice.title);
    out.line();
    output::textRecordSheet(out, choice);
    out.line();
    output::copyToClipboard(out.text,
                            choice.title.empty() ? std::string("Datensatz") : "Datensatz " + choice.title);
}

namespace {

// These constants register the actions when they are constructed at program start. The argument
// order differs: DRUCKE takes the text first and then the window, CBEDITOR the dialog first and
// then the text.
const ActionRegistration kDruckeAction{"DRUCKE", host::Block([](const host::Args& args) {
                                           DRUCKE(textArgument(args, 0), argument(args, 1).object());
                                           return host::Value();
                                       })};
const ActionRegistration kCbEditorAction{"CBEDITOR", host::Block([](const host::Args& args) {
                                             CBEDITOR(argument(args, 0).object(), textArgument(args, 1));
                                             return host::Value();
                                         })};
const ActionRegistration kHardCopyAction{"HARDCOPYCB", host::Block([](const host::Args& args) {
                                             HARDCOPYCB(argument(args, 0).object());
                                             return host::Value();
                                         })};

}  // namespace

}  // namespace vorovoz
