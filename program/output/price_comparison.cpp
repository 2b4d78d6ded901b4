// The price comparison of the offers for one request or one material number, printed and as text.

#include <functional>

#include "platform/core/text.h"
#include "platform/db/database.h"
#include "program/output/list_bodies.h"
#include "program/output/lookup_table.h"
#include "program/output/output_values.h"
#include "program/services/table_walk.h"

namespace vorovoz::output {

namespace {

const std::string kHeading1 =
    "Lieferant                       Preis/100    Werkzeug- Werkzeug-         Menge Datum  "
    "  Preisvergleich          Liefer-     Zahlungs-   Bemerkung";
const std::string kHeading2 =
    std::string(48, ' ') +
    "kosten auslegung                        ohne/mit Werkzeugkosten bedingungen bedingungen";
// The widest row, with a date of ten characters.
constexpr int kRowWidth = 178;

constexpr int kOrderByRequest = 2;   // ANGEBOT2.NTX: ANFRNR + LIEFNAME
constexpr int kOrderByMaterial = 6;  // ANGEBOT6.NTX: MATNR + LIEFNAME

std::string requestLine() {
    return "Vorovoznummer:   " + fieldText("ANFRNR") + " vom: " + fieldDate("DATUM");
}
std::string materialLine() {
    return "Materialnummer:  " + fieldText("MATNR") + " " + fieldText("BEN");
}
std::string quantityLine(double quantity) {
    return "Vergleichsmenge: " + host::text::trimLeft(pictured(quantity, kQuantityPicture));
}

std::string offerRow(double quantity) {
    OfferCosts c = offerCosts(fieldValue("PREIS").number(), quantity, fieldValue("WKZKOST").number());
    return fieldText("LIEFNAME") + std::string(21, ' ') + fieldNumber("PREIS", kPricePicture) + " " +
           fieldNumber("WKZKOST", kToolCostPicture) + "  " + whole(fieldValue("WKZFACH").number(), 3) +
           " fach " + fieldNumber("MENGE", kQuantityPicture) + " " + fieldDate("DATUM") + " " +
           pictured(c.withoutTool, kCostPicture) + " " + pictured(c.withTool, kCostPicture) + " " +
           fieldText("BEDLIEF") + "  " + fieldText("BEDZAHL") + "  " + fieldText("BEM");
}

// The offers of the key, in the order of the index; answers the key field's name.
struct Selection {
    const char* field;
    std::string key;
};

Selection position(const OutputChoice& choice) {
    auto& a = host::db::area();
    Selection s{choice.byRequest ? "ANFRNR" : "MATNR", {}};
    s.key = fieldText(s.field);
    a.setOrder(choice.byRequest ? kOrderByRequest : kOrderByMaterial);
    a.seek(host::Value(s.key), false);
    return s;
}

bool inSelection(const Selection& s) {
    return !host::db::area().eof() && fieldText(s.field) == s.key;
}

// Runs `each` on every offer of the choice's key, standing on it, in the order of the key's index,
// also on offers another program appended without their keys.
void forEachOffer(const OutputChoice& choice, const std::function<void()>& each) {
    Selection s = position(choice);
    walkInOrder(host::db::area(), s.key, [&] { return inSelection(s); }, each);
}

// The supplier's two name lines, when the supplier is found.
bool supplierNames(LookupTable& suppliers, std::string& name1, std::string& name2) {
    if (!suppliers.seek(fieldText("LIEFNAME")))
        return false;
    name1 = fieldText("NAME1", suppliers.area());
    name2 = fieldText("NAME2", suppliers.area());
    return true;
}

}  // namespace

void printPriceComparison(PrintPage& page, const OutputChoice& choice) {
    double quantity = comparisonQuantity(choice.quantity);
    LookupTable suppliers("LIEF.DBF", "LIEF1.NTX");
    page.stepRule(30);
    page.font("12.Courier New");
    if (choice.byRequest)
        page.stepText(50, 50, requestLine());
    page.stepText(50, 50, materialLine());
    page.stepText(50, 50, quantityLine(quantity));
    page.stepRule(30);
    page.fittingFont("Courier New", 8, kRowWidth);
    page.pageNumber(50);
    page.stepText(50, 50, kHeading1);
    page.stepText(40, 50, kHeading2);
    page.y -= 50;
    forEachOffer(choice, [&] {
        page.record();
        // An offer's block is its row and the supplier's two names: never split across pages.
        if (page.needsPage(120)) {
            page.newPage();
            if (choice.byRequest)
                page.stepText(100, 50, requestLine());
            page.stepText(choice.byRequest ? 50 : 100, 50, materialLine());
            page.text(page.right() - 350, page.y, pageLabel(++page.pageCount));
            page.stepRule(30);
            page.stepText(50, 50, kHeading1);
            page.stepText(40, 50, kHeading2);
            page.y -= 50;
        }
        page.stepText(40, 50, offerRow(quantity));
        std::string name1, name2;
        if (supplierNames(suppliers, name1, name2)) {
            page.stepText(40, 50, name1);
            page.stepText(40, 50, name2);
        }
        page.y -= 50;
    });
}

void textPriceComparison(TextList& out, const OutputChoice& choice) {
    double quantity = comparisonQuantity(choice.quantity);
    LookupTable suppliers("LIEF.DBF", "LIEF1.NTX");
    out.line("PREISVERGLEICH");
    out.line();
    if (choice.byRequest)
        out.line(requestLine());
    out.line(materialLine());
    out.line(quantityLine(quantity));
    out.line();
    out.line(kHeading1);
    out.line(kHeading2);
    out.line();
    forEachOffer(choice, [&] {
        out.record();
        out.line(offerRow(quantity));
        std::string name1, name2;
        if (supplierNames(suppliers, name1, name2)) {
            out.line(name1);
            out.line(name2);
        }
        out.line();
    });
}

}  // namespace vorovoz::output
