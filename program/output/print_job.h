#pragma once
// One whole print job: the page header, the body the choice asks for, and the list frame around
// it, on a printer's document. Every failure of the print system (the document cannot be started,
// a page cannot be added, the file or the print system refuses the result) abandons the document
// and is shown in an error box; a request letter to a group without suppliers prints nothing and
// says so. The work area, the blocked buttons and the progress are restored on every way out.
//
// GUI thread.

#include <vector>

#include "platform/core/value.h"
#include "platform/print/printer.h"
#include "program/output/output_choice.h"

namespace vorovoz::output {

struct PrintRequest {
    OutputChoice choice;
    // "Liste": a list of a list option dialog; otherwise the record sheet of a record window.
    bool list = true;
    // The buttons blocked while a list prints, and whether they are enabled again afterwards.
    std::vector<host::ObjectRef> blockedButtons;
    bool enableAfter = true;
};

// Answers true when the document was completed.
bool runPrintJob(host::Printer& printer, const PrintRequest& request);

}  // namespace vorovoz::output
