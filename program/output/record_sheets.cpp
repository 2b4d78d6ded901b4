// The printed sheet of one record: labels first, then from the top again the values.

#include "platform/core/literal.h"
#include "platform/core/text.h"
#include "platform/db/database.h"
#include "program/output/group_members.h"
#include "program/output/list_bodies.h"
#include "program/output/lookup_table.h"
#include "program/output/output_values.h"

namespace vorovoz::output {

namespace {

constexpr int kMemberWidth = 103;
// Where the names looked up in another table begin on a request's or an offer's sheet.
constexpr double kLookupColumn = 700;

std::string f(const char* name, int area = 0) {
    return fieldText(name, area);
}
std::string number(const char* name, std::string_view picture) {
    return host::text::trimLeft(fieldNumber(name, picture));
}

// One line of a sheet: the step before it, its label (may be empty) and its value.
struct SheetLine {
    double step;
    std::string label;
    std::string value;
};

void labelPass(PrintPage& page, const std::vector<SheetLine>& lines) {
    page.y = page.top();
    for (const auto& l : lines) {
        page.y -= l.step;
        if (!l.label.empty())
            page.text(50, page.y, l.label);
    }
}

void valuePass(PrintPage& page, double x, const std::vector<SheetLine>& lines) {
    page.y = page.top();
    for (const auto& l : lines)
        page.stepText(l.step, x, l.value);
}

void simpleSheet(PrintPage& page, double x, const std::vector<SheetLine>& lines) {
    labelPass(page, lines);
    page.font("12.Courier New");
    valuePass(page, x, lines);
}

void groupMembers(PrintPage& page, const OutputChoice& choice) {
    page.pageNumber(50);
    page.fittingFont("Courier New", 12, kMemberWidth);
    page.stepText(100, 50, kMemberHeading);
    page.y -= 50;
    forEachMember(
        choice, f("CODE"), [] {},
        [&](const std::string& line) {
            if (page.needsPage(50)) {
                page.newPage();
                page.pageNumber(200);
                page.stepText(100, 50, kMemberHeading);
                page.y -= 50;
            }
            page.stepText(50, 50, line);
        });
}

void requestSheet(PrintPage& page) {
    std::vector<SheetLine> lines{
        {500, "Vorovoz Nr.:"_cp, f("ANFRNR")},
        {70, "Datum:"_cp, fieldDate("DATUM")},
        {70, "Bearbeiter:"_cp, f("NAME")},
        {150, "Projekt:"_cp, f("PROJEKT")},
        {70, "Termin für Angebotsvorlage:"_cp, fieldDate("TERMIN")},
        {150, "Material Nr:"_cp, f("MATNR")},
        {70, "Benennung:"_cp, f("BEN")},
        {70, "Zeichnungsstand:"_cp, f("ZEICHNUNG")},
        {70, "Serienstart:"_cp, f("SERIE")},
        {70, "Menge für Preisvergleich:"_cp, number("MENGE_VGL", kQuantityPicture)},
        {70, "Lieferantengruppe:"_cp, f("CODE")},
        {150, "Bemerkung:"_cp, ""},
    };
    labelPass(page, lines);
    page.font("12.Courier New");
    lines.pop_back();
    valuePass(page, 550, lines);
    {
        LookupTable groups("LIEFGRP1.DBF", "LGRP11.NTX");
        if (groups.seek(f("CODE"))) {
            // The two names of full width reach past the printable edge in the values' size: a long
            // pair is set smaller, whole.
            std::string names =
                host::text::trimRight(f("BEN1", groups.area()) + "  " + f("BEN2", groups.area()));
            page.fittingFontFor("Courier New", 12, names, kLookupColumn, page.right());
            page.text(kLookupColumn, page.y, names);
            page.font("12.Courier New");
        }
    }
    page.y -= 80;
    // A remark line another program stored longer than the request window makes them ran off the
    // sheet, and lines beyond the twentieth below its foot: such a line is broken into lines of
    // the value column (set smaller until it fitted, a remark of one long line came out too small
    // to be read), and more lines than the sheet holds stand closer together and smaller, the
    // last above the foot.
    const std::size_t columns = page.columnsIn("Courier New", 12, page.right() - 550);
    const std::vector<std::string> remark = remarkLinesWithin(f("BEM"), columns);
    double step = 70, points = 12;
    if (const double room = page.y - 70 - page.bottomLimit;
        remark.size() > 1 && step * double(remark.size() - 1) > room) {
        step = room / double(remark.size() - 1);
        points = 12 * step / 70;
    }
    for (std::size_t i = 0; i < remark.size(); ++i) {
        page.y -= i == 0 ? 70 : step;
        if (!isBlank(remark[i])) {
            page.fittingFontFor("Courier New", points, host::text::trimRight(remark[i]), 550, page.right());
            page.text(550, page.y, remark[i]);
        }
    }
}

void offerSheet(PrintPage& page) {
    std::vector<SheetLine> labels{
        {500, "Material Nr:"_cp, ""},
        {70, "Benennung:"_cp, ""},
        {70, "Vorovoz Nr.:"_cp, ""},
        {150, "Menge für Preisvergleich:"_cp, ""},
        {70, "Lieferant:"_cp, ""},
        {150, "Datum:"_cp, ""},
        {70, "Preis pro 100:"_cp, ""},
        {70, "Menge:"_cp, ""},
        {70, "Werkzeugkosten:"_cp, ""},
        {70, "Werkzeugauslegung:"_cp, ""},
        {150, "Zahlungsbedingungen:"_cp, ""},
        {70, "Lieferbedingungen:"_cp, ""},
        {70, "Liefertermin:"_cp, ""},
        {150, "Bemerkung:"_cp, ""},
        {200, "Preisvergleich:"_cp, ""},
        {70, "Preis x Menge für Preisvergleich:"_cp, ""},
        {70, "inklusive Werkzeugkosten:"_cp, ""},
    };
    labelPass(page, labels);
    page.font("12.Courier New");
    page.y = page.top();
    page.stepText(500, 550, f("MATNR"));
    page.stepText(70, 550, f("BEN"));
    page.stepText(70, 550, f("ANFRNR"));
    page.stepText(150, 550, number("MENGE_VGL", kQuantityPicture));
    page.stepText(70, 550, f("LIEFNAME"));
    {
        LookupTable suppliers("LIEF.DBF", "LIEF1.NTX");
        if (suppliers.seek(f("LIEFNAME"))) {
            // A short name of more than five characters reaches past the names' column: the names
            // then begin a blank after it instead of being printed over it.
            double x = kLookupColumn;
            if (double end = 550 + page.ps().queryTextBox(host::text::trimRight(f("LIEFNAME")))[2].x;
                end > kLookupColumn)
                x = end + page.ps().queryTextBox(" ")[2].x;
            page.text(x, page.y, f("NAME1", suppliers.area()));
            page.stepText(60, x, f("NAME2", suppliers.area()));
        } else {
            page.y -= 60;
        }
    }
    page.stepText(90, 550, fieldDate("DATUM"));
    page.stepText(70, 550, number("PREIS", kMoneyPricePicture));
    page.stepText(70, 550, number("MENGE", kQuantityPicture));
    page.stepText(70, 550, number("WKZKOST", kMoneyToolCostPicture));
    page.stepText(70, 550, whole(fieldValue("WKZFACH").number(), 3) + " fach");
    page.stepText(150, 550, f("BEDZAHL"));
    page.stepText(70, 550, f("BEDLIEF"));
    page.stepText(70, 550, fieldDate("TERMIN"));
    page.stepText(220, 50, f("BEM"));
    OfferCosts c = offerCosts(fieldValue("PREIS").number(), fieldValue("MENGE_VGL").number(),
                              fieldValue("WKZKOST").number());
    page.stepText(200, 650, pictured(c.withoutTool, kMoneyCostPicture));
    page.stepText(70, 650, pictured(c.withTool, kMoneyCostPicture));
}

}  // namespace

void printRecordSheet(PrintPage& page, const OutputChoice& choice) {
    const std::string& n = choice.className;
    page.stepText(100, 50, choice.title);
    page.stepRule(50);
    page.font("10.Arial");
    page.y = page.top();
    if (n == "USER") {
        simpleSheet(page, 400,
                    {{500, "Name:", f("NAME")},
                     {100, "Anrede:", f("ANREDE")},
                     {100, "Telefon:", f("TELEFON")},
                     {100, "Telefax:", f("TELEFAX")},
                     {100, "eMail:", f("EMAIL")}});
    } else if (n == "LIEF") {
        simpleSheet(page, 400,
                    {{500, "Kurzname:", f("LIEFNAME")},
                     {100, "Name:", f("NAME1")},
                     {100, "", f("NAME2")},
                     {100, "Straße Nr.:"_cp, f("STRASSE")},
                     {100, "Land-PLZ Ort:", f("LKZ") + "-" + f("PLZ") + " " + f("ORT")}});
    } else if (n == "LIEFGRP") {
        simpleSheet(page, 400,
                    {{500, "Code:", f("CODE")}, {100, "Benennung:", f("BEN1")}, {50, "", f("BEN2")}});
        groupMembers(page, choice);
    } else if (n == "VOROVOZ") {
        requestSheet(page);
    } else if (n == "ANGEBOT") {
        offerSheet(page);
    }
}

}  // namespace vorovoz::output
