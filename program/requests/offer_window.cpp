/*
 * Runs the offer window: sets up and checks its entries, keeps the price comparison in step with
 * them and answers messages by name. configureFields hangs PostValid on five entries, so
 * validating one looks up a request or supplier or works out the costs anew; the two search
 * buttons lead to Suche instead. Duplicating hands the stored offer's values to the new one
 * through aDuplicate, which is empty at other times and so also tells an ordinary new offer from a
 * copy.
 */
#include "program/requests/offer_window.h"

#include "library/dialogs/form_state.h"
#include "platform/core/clock.h"
#include "platform/core/literal.h"
#include "platform/db/database.h"
#include "platform/events/key_codes.h"
#include "program/requests/request_offer_layouts.h"
#include "program/services/action_registry.h"
#include "program/services/pictures.h"

namespace vorovoz {

const RecordWindowSettings& ANGEBOT::settings() {
    static const RecordWindowSettings kSettings{
        offerLayout(), "ANGEBOT", "Angebote", picture::kOfferWindow, "ANGEBOT.DBF", true,
    };
    return kSettings;
}

host::ArrayRef ANGEBOT::searchDefinitions() {
    return host::Value::array(
               {
                   searchRow("Material Nr.", 1, {"MATNR", "ANFRNR", "LIEFNAME", "DATUM", "BEM"},
                             "Material Nr. suchen"),
                   searchRow("Vorovoz Nr.", 2, {"ANFRNR", "MATNR", "LIEFNAME", "DATUM", "BEM"},
                             "Vorovoz Nr.  suchen"),
                   searchRow("Lieferant", 3, {"LIEFNAME", "MATNR", "ANFRNR", "DATUM", "BEM"},
                             "Lieferant suchen"),
                   searchRow("Datum [JJJJMMTT]", 4, {"DATUM", "MATNR", "ANFRNR", "LIEFNAME", "BEM"},
                             "Datum suchen"),
                   searchRow("Bemerkung", 5, {"BEM", "MATNR", "ANFRNR", "LIEFNAME", "DATUM"},
                             "Bemerkung suchen"),
               })
        .array();
}

ANGEBOT::ANGEBOT(const DialogArgs& args) : RecordWindow(settings(), args) {}

// When VOROVOZ.DBF cannot be opened, LIEF.DBF is not tried. PostValid relies on order 1 of each:
// it seeks the request number padded to 6 characters in one and the supplier name padded to 10 in
// the other.
bool ANGEBOT::openLookups() {
    return openLookup(nAF, "VOROVOZ.DBF",
                      {"VOROVOZ1.NTX", "VOROVOZ2.NTX", "VOROVOZ3.NTX", "VOROVOZ4.NTX", "VOROVOZ5.NTX"}) &&
           openLookup(nLI, "LIEF.DBF", {"LIEF1.NTX", "LIEF2.NTX", "LIEF3.NTX", "LIEF4.NTX"});
}

void ANGEBOT::configureFields() {
    aDuplicate = host::Value::array({});
    // Anfrnr is not required: an offer may stand without a request, and Matnr and Ben are then
    // typed by hand.
    for (const char* name : {"Matnr", "Menge_vgl", "Liefname", "Datum"})
        sle(name)->SetRequired(true);
    label("sKost1")->setFontCompoundName("10.Courier New");
    label("sKost2")->setFontCompoundName("10.Courier New");
    // Without the group commas the pictures match the layout's lengths: Preis has eight digits and
    // a decimal point for length 9, Menge_vgl ten digits for length 10.
    sle("Menge_vgl")->Picture("9,999,999,999");
    sle("Menge")->Picture("9,999,999,999");
    sle("Preis")->Picture("999,999.99");
    sle("Wkzkost")->Picture("9,999,999.99");
    // A shared pointer in these blocks would keep the window alive as long as its entries hold
    // them. With the weak one, a block that runs after the window is gone answers true and checks
    // nothing.
    std::weak_ptr<host::Object> window = shared_from_this();
    for (const char* name : {"Anfrnr", "Liefname", "Preis", "Menge_vgl", "Wkzkost"}) {
        std::weak_ptr<host::Object> entry = control(name);
        sle(name)->PostValidate(host::Block([window, entry](const host::Args&) {
            auto self = std::dynamic_pointer_cast<ANGEBOT>(window.lock());
            // A lookup's damaged or replaced file is opened again, as by any operation.
            return host::Value(!self || self->onFiles(FileOperation::Kind::look,
                                                      [&] { return self->PostValid(entry.lock()); }));
        }));
    }
    // An amount undone in its entry (Ctrl+Z, Ctrl+U) is no longer the one the costs were worked
    // out from when the entry was left: they follow it at once, since the entry, unchanged now, is
    // not validated again at a save.
    for (const char* name : {"Preis", "Menge_vgl", "Wkzkost"})
        sle(name)->XKeyboard(host::Block([window](const host::Args& a) {
            const int key = int(host::arg(a, 0).number());
            auto self = std::dynamic_pointer_cast<ANGEBOT>(window.lock());
            if (self && (key == host::key::ctrlLetter('Z') || key == host::key::ctrlLetter('U')))
                self->showShownComparison();
            return host::Value();
        }));
}

void ANGEBOT::configureButtons() {
    for (auto [name, tooltip] :
         {std::pair{"pbAnfrnr", "Vorovoz Nr. suchen"}, {"pbLiefname", "Lieferant suchen"}}) {
        // Suche tells the two buttons apart by the object it is given, so each command carries its
        // own button.
        std::weak_ptr<host::Object> searchButton = control(name);
        setButton(name, command([searchButton](RecordWindow& w) {
                      static_cast<ANGEBOT&>(w).Suche(searchButton.lock());
                  }),
                  picture::kSearch, tooltip);
    }
}

void ANGEBOT::newRecordDefaults() {
    if (aDuplicate.array()->empty()) {
        sle("Datum")->SetData(host::clock::today());
        sle("Bedzahl")->SetData("unsere");
        sle("Bedlief")->SetData("unsere");
        // The record shown before may have had a request and left Matnr and Ben read-only.
        lockMaterial(false);
        label("sKost1")->setCaption(host::Value(""));
        label("sKost2")->setCaption(host::Value(""));
        return;
    }
    // Entry i takes value i from DuplicateData, so this list and kFields there must keep the same
    // order.
    static const char* const kControls[] = {"Anfrnr",  "Matnr",   "Ben",    "Menge_vgl", "Liefname",
                                            "Datum",   "Preis",   "Menge",  "Wkzkost",   "Wkzfach",
                                            "Bedzahl", "Bedlief", "Termin", "Bem"};
    const host::Array& values = *aDuplicate.array();
    for (std::size_t i = 0; i < values.size() && i < std::size(kControls); ++i)
        sle(kControls[i])->SetData(values[i]);
}

// A new offer shows no price comparison until its amounts are typed, also where it gets no
// defaults (on an empty table): the form's placeholders "Kost1" and "Kost2" stood there.
void ANGEBOT::stateSteps(int nState) {
    if (nState != change_state::kNewRecord || !aDuplicate.array()->empty())
        return;
    label("sKost1")->setCaption(host::Value(""));
    label("sKost2")->setCaption(host::Value(""));
}

void ANGEBOT::DuplicateData() {
    static const char* const kFields[] = {"ANFRNR",  "MATNR",   "BEN",    "MENGE_VGL", "LIEFNAME",
                                          "DATUM",   "PREIS",   "MENGE",  "WKZKOST",   "WKZFACH",
                                          "BEDZAHL", "BEDLIEF", "TERMIN", "BEM"};
    // The values come from the stored record, not from the entries, so typing not yet saved is not
    // copied.
    host::db::WorkArea& area = host::db::area(dbSelect());
    host::Array values;
    for (const char* field : kFields)
        values.push_back(area.fieldGet(field));
    // Filled before appendData so that newRecordDefaults and stateSteps see a copy being made, and
    // emptied after it; left filled, it would put this offer's values into the next ordinary new
    // one.
    aDuplicate = host::Value::array(std::move(values));
    appendData();
    aDuplicate = host::Value::array({});
}

const MessageTable<ANGEBOT>& ANGEBOT::offerMessages() {
    static const MessageTable<ANGEBOT> table{
        {"PostValid",
         [](ANGEBOT& w, const host::Args& args) {
             return host::Value(w.PostValid(host::arg(args, 0).object()));
         }},
        {"DuplicateData", [](ANGEBOT& w, const host::Args&) { return w.DuplicateData(), host::Value(); }},
        {"Suche",
         [](ANGEBOT& w, const host::Args& args) {
             return w.Suche(host::arg(args, 0).object()), host::Value(w.shared_from_this());
         }},
    };
    return table;
}

bool ANGEBOT::hasMessage(std::string_view name) const {
    return offerMessages().find(name) || RecordWindow::hasMessage(name);
}

// The window's own messages come first and the rest go to RecordWindow. hasMessage looks in the
// same two places, so a new message needs only a row in offerMessages.
host::Value ANGEBOT::sendMessage(std::string_view name, const host::Args& args) {
    if (const auto* method = offerMessages().find(name))
        return (*method)(*this, args);
    return RecordWindow::sendMessage(name, args);
}

void ANGEBOTDLG(const host::Value& nDlgMode) {
    openRecordWindow([](const DialogArgs& args) { return newRecordWindow<ANGEBOT>(args); },
                     ANGEBOT::searchDefinitions(), nDlgMode);
}

namespace {
// Nothing refers to this object; it is there for its construction, which registers the action as
// the program loads.
const ActionRegistration kOpener{"ANGEBOTDLG", host::Block([](const host::Args& a) {
                                     ANGEBOTDLG(host::arg(a, 0));
                                     return host::Value();
                                 })};
}  // namespace

}  // namespace vorovoz
