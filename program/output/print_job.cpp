#include "program/output/print_job.h"

#include <optional>

#include "library/application/message_boxes.h"
#include "platform/core/literal.h"
#include "program/output/list_bodies.h"
#include "program/output/list_frame.h"
#include "program/output/output_values.h"
#include "program/output/print_page.h"
#include "program/shell/settings_keys.h"

namespace vorovoz::output {

namespace {

const char* const kProduct = "QUORVANT V. 1.1";

void pageHeader(PrintPage& page) {
    page.font("48.Corvane_Elektronik");
    page.text(page.right() - 240, page.top() - 280, "a");
    page.font("12.Arial");
    page.line(50, page.top() - 100, page.right(), page.top() - 100);
    page.text(50, page.top() - 170, kProduct);
    page.text(50, page.top() - 270, dateLine(page.headerText));
    page.y = page.top() - 270;
}

// Answers false when the body printed nothing worth a document (the user has been told why).
bool listBodyPrinted(PrintPage& page, const OutputChoice& choice, Body body) {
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
            if (suppliers == 0)
                ERRORBOX(
                    host::Value("Der Vorovoz sind keine Lieferanten zugeordnet;Es wird nichts gedruckt"_cp));
            return suppliers > 0;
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
    return true;
}

bool failed(host::Printer& printer, const std::string& reason) {
    printer.abortDoc();
    ERRORBOX(host::Value("Der Druck ist nicht möglich;"_cp + reason));
    return false;
}

}  // namespace

bool runPrintJob(host::Printer& printer, const PrintRequest& request) {
    PrintPage page(printer, ini::read(ini::kRemark));
    Body body = request.list ? listBody(request.choice) : Body::none;
    if (!printer.startDoc(request.choice.title.empty() ? std::string(kProduct) : request.choice.title))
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
    return true;
}

}  // namespace vorovoz::output
