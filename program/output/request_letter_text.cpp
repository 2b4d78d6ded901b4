// The request letter as text: every member supplier's address, then one letter body.

#include "platform/core/literal.h"
#include "platform/core/text.h"
#include "platform/db/database.h"
#include "program/output/letter_texts.h"
#include "program/output/list_bodies.h"
#include "program/output/lookup_table.h"
#include "program/output/output_values.h"
#include "program/services/table_walk.h"

namespace vorovoz::output {

namespace {

const char* const kFillIn = "_______________";

// The longest labels have 55 characters, for example "Erstmusterliefertermin / Initial samples
// delivery date:", so a width of 56 starts all the blanks to fill in at one column with a space
// before them.
std::string fill(const std::string& label) {
    return host::text::padRight(label, 56) + kFillIn;
}

// Writes the part of the letter that is the same for all suppliers. It names the area for each
// field it reads, so it does not depend on which table is selected after the supplier walk.
void body(TextList& out, int requestArea, int userArea) {
    auto r = [&](const char* name) { return fieldText(name, requestArea); };
    out.line(std::string(85, '='));
    out.line("Bearbeiter / Contact:  " + r("NAME"));
    out.line("Durchwahl / Extension: " + fieldText("TELEFON", userArea));
    out.line("Telefax / Facsimile:   " + fieldText("TELEFAX", userArea));
    out.line("eMail:                 " + fieldText("EMAIL", userArea));
    out.line("Datum / Date:          " + fieldDate("DATUM", requestArea));
    out.line("Projekt / Project:     " + r("PROJEKT"));
    out.line();
    out.line("Vorovoz Nr. / Request for quotation no.:    " + r("ANFRNR"));
    out.line("Zieltermin Angebot / Target date for quote: " + fieldDate("TERMIN", requestArea));
    out.line();
    out.line("Wir bitten um Ihr Angebot für / We ask you for your quotation: "_cp);
    out.line("GEMÄSS BEILIEGENDER SPEZIFIKATION BZW. ZEICHNUNG"_cp);
    out.line("ACCORDING TO ATTACHED SPECIFICATION / DRAWING");
    out.line();
    out.line("Bezeichnung / Part name:     " + r("BEN"));
    out.line("Material-Nr. / Part no.:     " + r("MATNR"));
    out.line("Zeichnungsstand / Index:     " + r("ZEICHNUNG"));
    out.line("Serienstart / SOP:           " + r("SERIE"));
    out.line("Jahresbedarf / pcs per year: " +
             host::text::trimLeft(fieldNumber("MENGE_VGL", kQuantityPicture, requestArea)));
    out.line();
    out.line("Bemerkung / Comment:");
    // Blank remark lines are dropped, so the text closes up. The printed letter skips them too but
    // keeps their height as a gap. An empty remark leaves just its label.
    for (const auto& l : remarkLines(r("BEM")))
        if (!isBlank(l))
            out.line(l);
    out.line();
    out.line("Maßgebend für die Auftragserteilung sind unsere allgemeinen Einkaufsbedingungen."_cp);
    out.line("Authoritative for the contract award process are our common purchasing requirements.");
    out.line();
    for (const auto& l : letter::kQualityNote)
        out.line(l);
    out.line();
    // The entries are addressed one by one because the last two are joined into one line here,
    // while the printed letter sets each on its own. The list must therefore keep at least six
    // entries, in this order.
    const auto& check = letter::kDrawingCheck;
    out.line(check[0]);
    out.line(check[1]);
    out.line(check[2]);
    out.line(check[3]);
    out.line(check[4] + " " + check[5]);
    out.line();
    out.line("Kostensenkung: Falls Sie durch Verwendung eines anderen Werkstoffes oder");
    out.line("Veränderung von Maßen und Toleranzen unsere technischen Forderungen"_cp);
    out.line("trotzdem erfüllen können, machen Sie uns bitte Ihren entsprechenden Vorschlag."_cp);
    out.line("Cost reduction: If you have any proposal to use different material or change");
    out.line("dimensions or tolerances in a way that still fulfils our technical requirement,");
    out.line("please let us know.");
    out.line();
    // The labels for "indirekt" and "Transport" start with 33 blanks, which puts them under
    // "direkt" and "Verpackung" in the line before. Change the wording of such a pair together.
    const std::string fields[] = {
        "Teilepreis [DM % / Stck.] / piece price [per 100 pcs]:",
        "Materialpreisbasis / Materialprice-base [DM/KG]:",
        "Gewicht pro Stück / Weight per pc:"_cp,
        "Materialkosten / Material cost:",
        "Prozeßkosten / Process cost:     direkt     / direct:"_cp,
        "                                 indirekt   / indirect:",
        "sonstige Kosten / other cost:    Verpackung / packing:",
        "                                 Transport / transport:",
        "Preisgültigkeit (von-bis) / Price valid (from-until):"_cp,
        "Angebotsbindefrist / Quotation is valid until:",
        "Erstmusterliefertermin / Initial samples delivery date:",
    };
    for (const auto& f : fields) {
        out.line(fill(f));
        out.line();
    }
    // This label is too long for one line, so it stands outside the array: only its second line
    // gets the blank to fill in.
    out.line("voraussichtl. Serieneinsatz ab Freigabe /");
    out.line(fill("estimated time until series start after release:"));
    out.line();
    out.line(fill("Mindestabrufmenge / Minimum batch size:"));
    out.line();
    out.line(fill("Verpackung (Vorschlag) / Package (proposal):"));
}

}  // namespace

// Returns the number of supplier addresses written, or -1 when one of the three tables can't be
// opened. In that case out already holds the title and an empty line, so the caller has to look at
// the result before using the text.
int textRequestLetter(TextList& out) {
    out.line("Vorovoz an Lieferanten");
    out.line();
    int requestArea = host::db::selected();
    std::string code = fieldText("CODE");
    LookupTable users("USER.DBF", "USER1.NTX");
    LookupTable suppliers("LIEF.DBF", "LIEF1.NTX");
    LookupTable members("LIEFGRP2.DBF", "LGRP21.NTX");
    if (!users.ok() || !suppliers.ok() || !members.ok())
        return -1;
    users.seek(fieldText("NAME"));
    int written = 0;
    auto& m = host::db::area(members.area());
    if (members.seek(code)) {
        // The index keeps the members of one group together, so the walk starts at the first match
        // and ends at the first other code. With member codes A, A, B and code A, two members are
        // visited and B stops it.
        walkRecords(m, [&] {
            if (fieldText("CODE", members.area()) != code)
                return false;
            // A member whose supplier record is missing is passed over without being counted, and
            // the walk goes on with the next one.
            if (!suppliers.seek(fieldText("LIEFNAME", members.area())))
                return true;
            int s = suppliers.area();
            out.line(std::string(85, '_'));
            out.line(fieldText("NAME1", s));
            out.line(fieldText("NAME2", s));
            out.line(fieldText("STRASSE", s));
            out.line(fieldText("LKZ", s) + "-" + fieldText("PLZ", s) + " " + fieldText("ORT", s));
            ++written;
            return true;
        });
    } else {
        // Written only when the group has no member at all. Members whose supplier records are all
        // missing also give a result of 0, but without this line.
        out.line(std::string(85, '_'));
        out.line("keine Lieferanten zugeordnet");
    }
    // The body follows once, after the last address, and is written even when no supplier was
    // found.
    body(out, requestArea, users.area());
    return written;
}

}  // namespace vorovoz::output
