#pragma once
// The bodies of the outputs, printed and as text. Each works on the selected work area (the table
// of the record window behind the list) as the job left it and appends to the page or the text.
//
// GUI thread.

#include "program/output/output_choice.h"
#include "program/output/print_page.h"
#include "program/output/text_list.h"

namespace vorovoz::output {

// Master-data lists: users, suppliers, supplier groups (with their members when asked).
void printUserList(PrintPage& page);
void printSupplierList(PrintPage& page);
void printGroupList(PrintPage& page, const OutputChoice& choice);
void textUserList(TextList& out);
void textSupplierList(TextList& out);
void textGroupList(TextList& out, const OutputChoice& choice);

// The complete request and offer lists.
void printRequestList(PrintPage& page);
void printOfferList(PrintPage& page);
void textRequestList(TextList& out);
void textOfferList(TextList& out);

// The request letter to every supplier of the request's group: one page each in print, one text
// with every address and one letter body. Answers the number of suppliers written to: 0 when the
// group has none (then nothing is printed), -1 when a table could not be opened (the user has been
// told).
int printRequestLetter(PrintPage& page);
int textRequestLetter(TextList& out);

// The price comparison by request or by material number.
void printPriceComparison(PrintPage& page, const OutputChoice& choice);
void textPriceComparison(TextList& out, const OutputChoice& choice);

// The printed record sheet of the record window's class.
void printRecordSheet(PrintPage& page, const OutputChoice& choice);
// The same record as labelled text lines (for the clipboard).
void textRecordSheet(TextList& out, const OutputChoice& choice);

}  // namespace vorovoz::output
