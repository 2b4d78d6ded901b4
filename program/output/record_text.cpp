// One record as labelled text lines, for the clipboard.

#include "platform/core/literal.h"
#include "platform/core/text.h"
#include "platform/db/database.h"
#include "program/output/group_members.h"
#include "program/output/list_bodies.h"
#include "program/output/lookup_table.h"
#include "program/output/output_values.h"

namespace vorovoz::output {

namespace {

using host::text::padRight;

// With area left at 0 this reads the record the sheet is about. A lookup passes its own area
// instead, as requestText and offerText do for the group and the supplier.
std::string f(const char* name, int area = 0) {
    return fieldText(name, area);
}
// The picture pads a number on the left for columns. The sheets put one value after each label, so
// the leading blanks are cut and the number starts right where the text values start.
std::string number(const char* name, std::string_view picture) {
    return host::text::trimLeft(fieldNumber(name, picture));
}

// The pad width of 9 is the longest label plus one blank: "Telefon:" has 8 characters. A longer
// label needs a larger width on all five lines to keep the values in one column.
void userText(TextList& out) {
    out.line(padRight("Name:", 9) + f("NAME"));
    out.line(padRight("Anrede:", 9) + f("ANREDE"));
    out.line(padRight("Telefon:", 9) + f("TELEFON"));
    out.line(padRight("Telefax:", 9) + f("TELEFAX"));
    out.line(padRight("eMail:", 9) + f("EMAIL"));
}

void supplierText(TextList& out) {
    out.line(padRight("Kurzname:", 14) + f("LIEFNAME"));
    out.line(padRight("Name:", 14) + f("NAME1"));
    // NAME2 continues the name without a label of its own, so 14 blanks, the width of the padded
    // labels, put it right under NAME1.
    out.line(std::string(14, ' ') + f("NAME2"));
    out.line(padRight("Straße Nr.:"_cp, 14) + f("STRASSE"));
    out.line(padRight("Land-PLZ Ort:", 14) + f("LKZ") + "-" + f("PLZ") + " " + f("ORT"));
}

// Writes the group's own fields, then its members. The heading goes to forEachMember as a
// callback, so that function decides whether and when it is written, and each member line it
// builds goes straight into out.
void groupText(TextList& out, const OutputChoice& choice) {
    out.line(padRight("Code:", 11) + f("CODE"));
    out.line(padRight("Benennung:", 11) + f("BEN1") + " " + f("BEN2"));
    auto heading = [&] {
        out.line();
        out.line(kMemberHeading);
        out.line();
    };
    forEachMember(choice, f("CODE"), heading, [&](const std::string& line) { out.line(line); });
}

void requestText(TextList& out) {
    // The longest label, "Termin für Angebotsvorlage:", has 27 characters, so 28 leaves one blank
    // before the value. That count takes the ü as one byte, as in code page 850; in UTF-8 it takes
    // two.
    auto label = [](const std::string& l) { return padRight(l, 28); };
    out.line(label("Vorovoz Nr.:") + f("ANFRNR"));
    out.line(label("Datum:") + fieldDate("DATUM"));
    out.line(label("Bearbeiter:") + f("NAME"));
    out.line();
    out.line(label("Projekt:") + f("PROJEKT"));
    out.line(label("Termin für Angebotsvorlage:"_cp) + fieldDate("TERMIN"));
    out.line();
    out.line(label("Material Nr.:") + f("MATNR"));
    out.line(label("Benennung:") + f("BEN"));
    out.line(label("Zeichnungsstand:") + f("ZEICHNUNG"));
    out.line(label("Serienstart:") + f("SERIE"));
    out.line(label("Menge für Preisvergleich:"_cp) + number("MENGE_VGL", kQuantityPicture));
    // The line starts with the bare code and is written only after the lookup, so a code without a
    // group record still appears, just without the two name parts.
    std::string group = label("Lieferantengruppe:") + f("CODE");
    {
        LookupTable groups("LIEFGRP1.DBF", "LGRP11.NTX");
        if (groups.seek(f("CODE")))
            group += " " + f("BEN1", groups.area()) + "  " + f("BEN2", groups.area());
    }
    out.line(group);
    out.line();
    out.line("Bemerkung:");
    out.line(f("BEM"));
}

void offerText(TextList& out) {
    auto label = [](const std::string& l) { return padRight(l, 26); };
    out.line(label("Material Nr.:") + f("MATNR"));
    out.line(label("Benennung:") + f("BEN"));
    out.line(label("Vorovoz Nr.:") + f("ANFRNR"));
    out.line();
    out.line(label("Menge für Preisvergleich:"_cp) + number("MENGE_VGL", kQuantityPicture));
    // When the supplier is found, this one string becomes two lines through its own line break.
    // The 37 blanks before NAME2 are 26 for the label, 10 for LIEFNAME and 1 for the separating
    // blank, which puts NAME2 under NAME1.
    std::string supplier = label("Lieferant:") + f("LIEFNAME");
    {
        LookupTable suppliers("LIEF.DBF", "LIEF1.NTX");
        if (suppliers.seek(f("LIEFNAME")))
            supplier += " " + f("NAME1", suppliers.area()) + "\r\n" + std::string(37, ' ') +
                        f("NAME2", suppliers.area());
    }
    out.line(supplier);
    out.line(label("Datum:") + fieldDate("DATUM"));
    out.line(label("Preis pro 100:") + number("PREIS", kMoneyPricePicture));
    out.line(label("Menge:") + number("MENGE", kQuantityPicture));
    out.line(label("Werkzeugkosten:") + number("WKZKOST", kMoneyToolCostPicture));
    out.line(label("Werkzeugauslegung:") + whole(fieldValue("WKZFACH").number(), 3) + " fach");
    out.line();
    out.line(label("Zahlungsbedingungen:") + f("BEDZAHL"));
    out.line(label("Lieferbedingungen:") + f("BEDLIEF"));
    out.line(label("Liefertermin:") + fieldDate("TERMIN"));
    out.line();
    out.line("Bemerkung:");
    out.line(f("BEM"));
    out.line();
    out.line("Preisvergleich:");
    // The comparison uses MENGE_VGL, the request's comparison quantity, and not the offer's own
    // MENGE shown further up. Both totals come from this one call, so they rest on the same price
    // and quantity.
    OfferCosts c = offerCosts(fieldValue("PREIS").number(), fieldValue("MENGE_VGL").number(),
                              fieldValue("WKZKOST").number());
    // These two labels are longer than the rest, hence their own width: "Preis x Menge für
    // Preisvergleich:" has 33 characters, and 34 adds one blank.
    out.line(padRight("Preis x Menge für Preisvergleich:"_cp, 34) +
             pictured(c.withoutTool, kMoneyCostPicture));
    out.line(padRight("inklusive Werkzeugkosten:", 34) + pictured(c.withTool, kMoneyCostPicture));
}

}  // namespace

// Chooses the sheet by the class name, compared exactly. A name outside these five leaves out
// unchanged. Only the group sheet needs the whole choice, because it passes it on to the member
// listing.
void textRecordSheet(TextList& out, const OutputChoice& choice) {
    const std::string& n = choice.className;
    if (n == "USER")
        userText(out);
    else if (n == "LIEF")
        supplierText(out);
    else if (n == "LIEFGRP")
        groupText(out, choice);
    else if (n == "VOROVOZ")
        requestText(out);
    else if (n == "ANGEBOT")
        offerText(out);
}

}  // namespace vorovoz::output
