#include "program/output/print_job.h"

#include <filesystem>
#include <optional>

#include "library/application/message_boxes.h"
#include "library/dialogs/app_functions.h"
#include "platform/core/cp850.h"
#include "platform/core/literal.h"
#include "platform/core/text.h"
#include "program/output/list_bodies.h"
#include "program/output/list_frame.h"
#include "program/output/output_values.h"
#include "program/output/print_page.h"
#include "program/services/file_operation.h"
#include "program/services/settings_keys.h"

namespace vorovoz::output {

namespace {

const char* const kProduct = "QUORVANT V. 1.1";
// The logo stands this far left of the printable right edge, beside the date line.
constexpr double kLogoFromRight = 240;
constexpr double kBeforeLogo = 30;

void pageHeader(PrintPage& page) {
    page.font("48.Corvane_Elektronik");
    page.text(page.right() - kLogoFromRight, page.top() - 280, "a");
    page.font("12.Arial");
    page.line(50, page.top() - 100, page.right(), page.top() - 100);
    page.text(50, page.top() - 170, kProduct);
    // The header text of the settings takes up to 60 characters: a long one in capitals reached
    // into the logo and was printed over it. Such a line is set smaller, whole, before the logo.
    std::string dated = dateLine(page.headerText);
    page.fittingFontFor("Arial", 12, host::text::trimRight(dated), 50,
                        page.right() - kLogoFromRight - kBeforeLogo);
    page.text(50, page.top() - 270, dated);
    page.font("12.Arial");
    page.y = page.top() - 270;
}

// Answers false when the body printed nothing worth a document (the user has been told why).
bool listBodyPrinted(PrintPage& page, const OutputChoice& choice, Body body) {
    // A walk stopped by an error of a file gives part of a list, which is not printed (the error's
    // box said what happened).
    FileOperation listing(FileOperation::Kind::look);
    switch (body) {
        case Body::users:
            printUserList(page);
            break;
        case Body::suppliers:
            printSupplierList(page);
            break;
        case Body::groups:
            printGroupList(page, choice);
            break;
        case Body::letter: {
            int suppliers = printRequestLetter(page);
            if (suppliers == 0 && listing.errors().empty())
                ERRORBOX(
                    host::Value("Der Vorovoz sind keine Lieferanten zugeordnet;Es wird nichts gedruckt"_cp));
            return suppliers > 0 && listing.errors().empty();
        }
        case Body::requestList:
            printRequestList(page);
            break;
        case Body::comparison:
            printPriceComparison(page, choice);
            break;
        case Body::offerList:
            printOfferList(page);
            break;
        case Body::none:
            break;
    }
    return listing.errors().empty();
}

// What the printout is, for its document title and the name of its file: the list, or the record
// window's title for its record sheet, with the request or material it is about.
std::string printoutName(const PrintRequest& request, Body body) {
    auto key = [](std::string_view field) { return host::text::trim(fieldText(field)); };
    switch (body) {
        case Body::users:
            return "Userliste";
        case Body::suppliers:
            return "Lieferantenliste";
        case Body::groups:
            return "Lieferantengruppenliste";
        case Body::letter:
            return "Vorovoz " + key("ANFRNR") + " an Lieferanten";
        case Body::requestList:
            return "Vorovozliste";
        case Body::comparison:
            return request.choice.byRequest ? "Preisvergleich Vorovoz " + key("ANFRNR")
                                            : "Preisvergleich Material " + key("MATNR");
        case Body::offerList:
            return "Angebotsliste";
        case Body::none:
            break;
    }
    return request.choice.title.empty() ? std::string(kProduct) : "Hardcopy " + request.choice.title;
}

// Tells where the printout went: the file the buyer looks for, or the printer that took it. The
// file's own name comes first and the folder after it, so that a narrow status bar cuts the folder
// rather than the name.
void tellOutput(const host::Printer& printer) {
    std::string told = "Gedruckt auf "_cp + printer.lastOutput();
    if (printer.isPdf()) {
        std::filesystem::path file(printer.lastOutput());
        told = "Gedruckt: "_cp + host::cp850::fromUtf8(file.filename().string()) + " im Ordner "_cp +
               host::cp850::fromUtf8(file.parent_path().string());
    }
    // Long enough to read a path, and for the buyer to look away and back.
    SETSTATUSMESSAGE(host::Value(told), host::Value(), host::Value(3000));
}

// The letter and the record sheets are forms laid out on an upright sheet. On a sheet the printer
// setup turned across, the letter's lines were pushed together until they ran into each other and
// the offer sheet's comparison costs fell off the page: they are printed upright, and the printer
// keeps the setup's choice for the lists, which the wider sheet suits.
class UprightForm {
public:
    UprightForm(host::Printer& printer, bool form) : printer_(printer), kept_(printer.settings()) {
        if (form && kept_.orientation == host::Orientation::landscape) {
            host::PrinterSettings upright = kept_;
            upright.orientation = host::Orientation::portrait;
            turned_ = printer_.setSettings(upright);
        }
    }
    ~UprightForm() {
        if (turned_)
            printer_.setSettings(kept_);
    }
    UprightForm(const UprightForm&) = delete;
    UprightForm& operator=(const UprightForm&) = delete;

private:
    host::Printer& printer_;
    host::PrinterSettings kept_;
    bool turned_ = false;
};

bool failed(host::Printer& printer, const std::string& reason) {
    printer.abortDoc();
    ERRORBOX(host::Value("Der Druck ist nicht möglich;"_cp + reason));
    return false;
}

}  // namespace

bool runPrintJob(host::Printer& printer, const PrintRequest& request) {
    Body body = request.list ? listBody(request.choice) : Body::none;
    UprightForm upright(printer, !request.list || body == Body::letter);
    PrintPage page(printer, ini::read(ini::kRemark));
    if (!printer.startDoc(printoutName(request, body)))
        return failed(printer, printer.lastError());
    try {
        page.font("48.Corvane_Elektronik");
        if (body != Body::letter)
            pageHeader(page);
        if (!request.list) {
            printRecordSheet(page, request.choice);
        } else {
            BlockedButtons blocked(request.blockedButtons, request.enableAfter);
            Progress progress("Liste wird gedruckt", "Liste wird gedruckt (");
            page.progress = &progress;
            AreaFreeze frozen;
            if (!listBodyPrinted(page, request.choice, body)) {
                printer.abortDoc();
                return false;
            }
        }
    } catch (const PrintFailure& failure) {
        return failed(printer, failure.what());
    }
    if (!printer.endDoc())
        return failed(printer, printer.lastError());
    tellOutput(printer);
    return true;
}

}  // namespace vorovoz::output
