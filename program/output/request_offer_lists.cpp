// The complete request list and offer list, printed and as text.

#include "platform/db/database.h"
#include "program/output/list_bodies.h"
#include "program/output/output_values.h"
#include "program/services/table_walk.h"

namespace vorovoz::output {

namespace {

const std::string kRequestTitle = "Komplettliste Vorovozn";
const std::string kRequestHeading =
    "Vorovoz Datum    Bearbeiter           Projekt    Vorlage  MaterialNr.   Menge-Vgl. Gruppe";
const std::string kOfferTitle = "Komplettliste Angebote";
const std::string kOfferHeading =
    "MaterialNr. Vorovoz    Menge-Vgl. Lieferant  Datum     Preis/100         Menge "
    "Werkzeugkosten Liefertermin";
// Widest rows with dates of ten characters.
constexpr int kRequestWidth = 93, kOfferWidth = 106;

// Fields are joined with fixed gaps and not trimmed, so the columns line up only as long as each
// field keeps its stored width. A change here needs the matching change in kRequestHeading and
// kRequestWidth.
std::string requestRow() {
    return fieldText("ANFRNR") + "  " + fieldDate("DATUM") + " " + fieldText("NAME") + " " +
           fieldText("PROJEKT") + " " + fieldDate("TERMIN") + " " + fieldText("MATNR") + " " +
           fieldNumber("MENGE_VGL", kQuantityPicture) + " " + fieldText("CODE");
}

// Numbers keep the leading blanks of their pictures, which aligns them on the right under the
// heading.
std::string offerRow() {
    return fieldText("MATNR") + "  " + fieldText("ANFRNR") + "  " +
           fieldNumber("MENGE_VGL", kQuantityPicture) + " " + fieldText("LIEFNAME") + " " +
           fieldDate("DATUM") + " " + fieldNumber("PREIS", kPricePicture) + " " +
           fieldNumber("MENGE", kQuantityPicture) + "   " + fieldNumber("WKZKOST", kToolCostPicture) + " " +
           fieldDate("TERMIN");
}

void printList(PrintPage& page, const std::string& title, const std::string& heading, int width,
               std::string (*row)()) {
    auto& a = host::db::area();
    // The order is chosen before goTop, because the first record depends on the active index.
    a.setOrder(1);
    a.goTop();
    page.stepText(100, 50, title);
    page.stepRule(50);
    // The size is fitted to the widest row, not to the heading. The title is already drawn by then
    // and keeps the earlier font.
    page.fittingFont("Courier New", 10, width);
    page.pageNumber(50);
    page.stepText(100, 50, heading);
    page.y -= 50;
    // Also the records another program appended without their keys.
    walkInOrder(a, [] { return true; }, [&] {
        page.record();
        // Checked before the row is drawn, so no row falls below the page end. A new page repeats
        // the page number and heading but not the title.
        if (page.needsPage(50)) {
            page.newPage();
            page.pageNumber(200);
            page.stepText(100, 50, heading);
            page.y -= 50;
        }
        page.stepText(50, 50, row());
    });
}

// The text twin of printList, with the same order and walk but no pages or width. An empty table
// gives just the title and heading.
void textList(TextList& out, const std::string& title, const std::string& heading, std::string (*row)()) {
    auto& a = host::db::area();
    a.setOrder(1);
    a.goTop();
    out.line(title);
    out.line();
    out.line(heading);
    out.line();
    walkInOrder(a, [] { return true; }, [&] {
        out.record();
        out.line(row());
    });
}

}  // namespace

// Title, heading, width and row function belong together and must come from the same list, or the
// columns no longer match.
void printRequestList(PrintPage& page) {
    printList(page, kRequestTitle, kRequestHeading, kRequestWidth, requestRow);
}
void printOfferList(PrintPage& page) {
    printList(page, kOfferTitle, kOfferHeading, kOfferWidth, offerRow);
}
void textRequestList(TextList& out) {
    textList(out, kRequestTitle, kRequestHeading, requestRow);
}
void textOfferList(TextList& out) {
    textList(out, kOfferTitle, kOfferHeading, offerRow);
}

}  // namespace vorovoz::output
