// The offer window's lookups of requests and suppliers and its price comparison. Lookup values are
// read from the lookup's own work area by number, never from "the selected area": a window that
// gets the display focus while a search runs selects its own area again. A request or supplier
// another program appended without its keys is found as well (seekKey).

#include "library/dialogs/app_functions.h"
#include "platform/core/text.h"
#include "platform/db/database.h"
#include "program/requests/offer_prices.h"
#include "program/requests/offer_window.h"
#include "program/requests/request_window.h"
#include "program/services/action_registry.h"
#include "program/services/file_operation.h"
#include "program/services/table_walk.h"

namespace vorovoz {
namespace {

std::string padRight(std::string text, std::size_t width) {
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

}  // namespace

void ANGEBOT::lockMaterial(bool readOnly) {
    sle("Matnr")->editable(!readOnly);
    sle("Ben")->editable(!readOnly);
}

void ANGEBOT::showComparison(double price, double quantity, double toolCost) {
    PriceComparison c = comparePrice(price, quantity, toolCost);
    label("sKost1")->setCaption(costCaption(c.cost));
    label("sKost2")->setCaption(costCaption(c.costWithTool));
}

void ANGEBOT::showShownComparison() {
    showComparison(entryNumber(sle("Preis")->text(), true), entryNumber(sle("Menge_vgl")->text(), false),
                   entryNumber(sle("Wkzkost")->text(), true));
}

// The request the request area stands on, into the form; the comparison quantity only when none
// is typed yet.
void ANGEBOT::takeRequest() {
    host::db::WorkArea& request = host::db::area(nAF);
    sle("Matnr")->SetData(request.fieldGet("MATNR"));
    sle("Ben")->SetData(request.fieldGet("BEN"));
    if (entryNumber(sle("Menge_vgl")->text(), false) == 0)
        sle("Menge_vgl")->SetData(request.fieldGet("MENGE_VGL"));
}

bool ANGEBOT::PostValid(const host::ObjectRef& oCtrl) {
    std::string message;
    if (oCtrl == control("Anfrnr")) {
        std::string number = host::text::trimRight(sle("Anfrnr")->text());
        if (number.empty()) {
            lockMaterial(false);
        } else if (nAF > 0 && seekKey(host::db::area(nAF), host::Value(padRight(number, 6)))) {
            takeRequest();
            lockMaterial(true);
        } else {
            message = "Vorovoz nicht vorhanden!";
        }
    } else if (oCtrl == control("Liefname")) {
        std::string name = padRight(host::text::trimRight(sle("Liefname")->text()), 10);
        if (nLI <= 0 || !seekKey(host::db::area(nLI), host::Value(name)))
            message = "Lieferant nicht vorhanden!";
    } else if (oCtrl == control("Preis") || oCtrl == control("Menge_vgl") || oCtrl == control("Wkzkost")) {
        showShownComparison();
    }
    if (message.empty())
        return true;
    // A seek that failed found nothing for all anyone knows: the error's box told the user to try
    // again, and the record is not said to be missing.
    if (!FileOperation::metError())
        SETSTATUSMESSAGE(message, 10, 400, false);
    return false;
}

void ANGEBOT::Suche(const host::ObjectRef& oButton) {
    if (oButton == control("pbAnfrnr")) {
        if (lookUp(VOROVOZ::searchDefinitions(), nAF)) {
            sle("Anfrnr")->SetData(host::db::area(nAF).fieldGet("ANFRNR"));
            takeRequest();
            lockMaterial(true);
        }
    } else if (oButton == control("pbLiefname")) {
        if (lookUp(supplierSearchDefinitions(), nLI))
            sle("Liefname")->SetData(host::db::area(nLI).fieldGet("LIEFNAME"));
    }
}

void ANGEBOT::SatzRefresh() {
    host::db::WorkArea& offer = host::db::area(dbSelect());
    showComparison(offer.fieldGet("PREIS").number(), offer.fieldGet("MENGE_VGL").number(),
                   offer.fieldGet("WKZKOST").number());
    lockMaterial(!host::text::trimRight(offer.fieldGet("ANFRNR").text()).empty());
}

}  // namespace vorovoz
