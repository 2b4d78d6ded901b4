#include "program/requests/request_window.h"

#include "library/data/table_open.h"
#include "library/dialogs/app_functions.h"
#include "library/dialogs/edit_protocol.h"
#include "platform/core/clock.h"
#include "platform/core/literal.h"
#include "platform/db/database.h"
#include "program/requests/remark_wrap.h"
#include "program/requests/request_offer_layouts.h"
#include "program/services/action_registry.h"
#include "program/services/file_operation.h"
#include "program/services/pictures.h"
#include "program/services/table_walk.h"

namespace vorovoz {
namespace {

const char* const kDuplicateFields[] = {"DATUM",     "NAME",  "PROJEKT",   "TERMIN", "MATNR", "BEN",
                                        "ZEICHNUNG", "SERIE", "MENGE_VGL", "CODE",   "BEM"};
const char* const kDuplicateControls[] = {"Datum",     "cbName", "Projekt",   "Termin", "Matnr", "Ben",
                                          "Zeichnung", "Serie",  "Menge_vgl", "Code",   "mleBem"};

std::string rtrim(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string padRight(std::string text, std::size_t width) {
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

LineModel linesOf(const vkMLE& entry) {
    return {[&entry](int pos) { return entry.lineFromChar(pos); },
            [&entry](int line) { return entry.charFromLine(line); }};
}

}  // namespace

std::string clerkPlaceholder() {
    return std::string(21, '_');
}

const RecordWindowSettings& VOROVOZ::settings() {
    static const RecordWindowSettings kSettings{
        requestLayout(), "VOROVOZ", "Vorovozn", picture::kRequestWindow, "VOROVOZ.DBF", true,
    };
    return kSettings;
}

host::ArrayRef VOROVOZ::searchDefinitions() {
    return host::Value::array(
               {
                   searchRow("Vorovoz Nr.", 1, {"ANFRNR", "DATUM", "MATNR", "BEN", "NAME", "CODE"},
                             "Vorovoz Nr.  suchen"),
                   searchRow("Material Nr.", 2, {"MATNR", "BEN", "ANFRNR", "DATUM", "NAME", "CODE"},
                             "Material Nr. suchen"),
                   searchRow("Datum [JJJJMMTT]", 3, {"DATUM", "ANFRNR", "MATNR", "BEN", "NAME", "CODE"},
                             "Datum suchen"),
                   searchRow("Bearbeiter", 4, {"NAME", "ANFRNR", "DATUM", "MATNR", "BEN", "CODE"},
                             "Bearbeiter suchen"),
                   searchRow("Lieferantengruppe", 5, {"CODE", "ANFRNR", "DATUM", "MATNR", "BEN", "NAME"},
                             "Lieferantengruppe suchen"),
               })
        .array();
}

VOROVOZ::VOROVOZ(const DialogArgs& args) : RecordWindow(settings(), args) {}

bool VOROVOZ::openLookups() {
    // The clerks, in the order of USER1.NTX, read once for the life of the window; those before a
    // damaged place of the index when the walk meets one (the user was told, and the window opens).
    int users = openLookupTable("USER.DBF", {"USER1.NTX"});
    if (users == 0)
        return false;
    host::Array names;
    host::db::WorkArea& area = host::db::area(users);
    walkFromTop(area, [&] {
        names.push_back(area.fieldGet("NAME"));
        return true;
    });
    host::db::close(users);
    auto clerks = combo("cbName");
    if (!names.empty())
        clerks->AddItem(host::Value::array(std::move(names)));
    // A drop-down list writes only a chosen row, never the text its entry shows: the placeholder
    // of a new request is not written into NAME (chooseClerk leaves no row chosen under it).
    clerks->dataLink(fieldBinding("NAME", [this] { return dbSelect(); }));
    if (!openLookup(nLG1, "LIEFGRP1.DBF", {"LGRP11.NTX", "LGRP12.NTX"}))
        return false;
    // A save opens and closes the counter. Were that the table's only opener, each save would start
    // the table's log of changes and end it with a checkpoint at the close, three disk syncs more
    // than the draw's own, which doubled the wall time of saving a new request. Silent: a counter
    // that cannot be opened is the save's to report.
    if (DBOPEN(host::Value(true), host::Value(), host::Value("ANFRNR.DBF"), host::Value(), host::Value(),
               host::Value(), host::Value(), host::Value(false)))
        counterKeptOpen = host::db::selected();
    return true;
}

void VOROVOZ::closeLookups() {
    RecordWindow::closeLookups();
    if (counterKeptOpen > 0)
        host::db::close(counterKeptOpen);
    counterKeptOpen = 0;
}

void VOROVOZ::configureFields() {
    mle("mleBem")->dataLink(fieldBinding("BEM", [this] { return dbSelect(); }));
    mle("mleBem")->FieldHolds(fieldHoldsCheck("BEM", [this] { return dbSelect(); }));
    aDuplicate = host::Value::array({});
    for (const char* name : {"Datum", "Matnr", "Menge_vgl", "Termin"})
        sle(name)->SetRequired(true);
    combo("cbName")->setFontCompoundName("9.Courier New");
    label("LiefGrpBen")->setFontCompoundName("9.Courier New");
    mle("mleBem")->setFontCompoundName("9.Courier New");
    sle("Menge_vgl")->Picture("9,999,999,999");
    auto validate = [this](const char* name) {
        std::weak_ptr<host::Object> control = this->control(name);
        std::weak_ptr<host::Object> window = shared_from_this();
        return host::Block([window, control](const host::Args&) {
            auto self = std::dynamic_pointer_cast<VOROVOZ>(window.lock());
            // A lookup's damaged or replaced file is opened again, as by any operation.
            return host::Value(!self || self->onFiles(FileOperation::Kind::look,
                                                      [&] { return self->PostValid(control.lock()); }));
        });
    };
    sle("Code")->PostValidate(validate("Code"));
    mle("mleBem")->PostValidate(validate("mleBem"));
}

void VOROVOZ::configureButtons() {
    setButton("pbLiefgrp", command([](RecordWindow& w) { static_cast<VOROVOZ&>(w).Suche(); }),
              picture::kSearch, "Lieferantengruppe suchen");
}

void VOROVOZ::refuse(const std::string& message) {
    SETSTATUSMESSAGE(message, 10, 400, false);
}

void VOROVOZ::showGroup(bool found) {
    label("LiefGrpBen")->setCaption(found ? host::db::area(nLG1).fieldGet("BEN1") : host::Value(""));
}

bool VOROVOZ::PostValid(const host::ObjectRef& oCtrl) {
    if (oCtrl == control("Code")) {
        std::string key = padRight(rtrim(sle("Code")->text()), 4);
        // Also a group another program appended without its keys (seekKey).
        bool found = nLG1 > 0 && seekKey(host::db::area(nLG1), host::Value(key));
        if (found) {
            // Read from the lookup's own area: the selection may have moved meanwhile.
            sle("Code")->SetData(host::db::area(nLG1).fieldGet("CODE"));
            showGroup(true);
            return true;
        }
        // The name of the group the code stood for before must not stand beside it. A seek that
        // failed found nothing for all anyone knows: the error's box told the user to try again.
        showGroup(false);
        if (!FileOperation::metError())
            refuse("Lieferantengruppe nicht vorhanden!");
        return false;
    }
    if (oCtrl == control("mleBem")) {
        auto remark = mle("mleBem");
        if (remarkLineCount(remark->text(), linesOf(*remark)) > 7) {
            refuse("Bemerkung länger als 7 Zeilen!"_cp);
            return false;
        }
        // The hard line ends make the stored remark longer than the text typed; a remark that
        // would no longer fit its field would be cut off when written.
        host::db::WorkArea& area = host::db::area(dbSelect());
        int width = area.fieldWidth(area.fieldPos("BEM"));
        if (width > 0 && int(hardWrap(remark->text(), linesOf(*remark)).size()) > width) {
            refuse("Bemerkung zu lang: höchstens "_cp + std::to_string(width) + " Zeichen mit Zeilenenden!");
            return false;
        }
    }
    return true;
}

void VOROVOZ::DuplicateData() {
    host::Array values;
    host::db::WorkArea& area = host::db::area(dbSelect());
    for (const char* field : kDuplicateFields)
        values.push_back(area.fieldGet(field));
    aDuplicate = host::Value::array(std::move(values));
    appendData();
    aDuplicate = host::Value::array({});
}

void VOROVOZ::newRecordDefaults() {
    if (aDuplicate.array()->empty()) {
        sle("Datum")->SetData(host::clock::today());
        label("LiefGrpBen")->setCaption(host::Value(""));
        chooseClerk({});
        return;
    }
    const host::Array& values = *aDuplicate.array();
    for (std::size_t i = 0; i < values.size() && i < std::size(kDuplicateControls); ++i) {
        if (std::string_view(kDuplicateControls[i]) == "cbName")
            chooseClerk(values[i].text());
        else
            controls().get<DataControl>(kDuplicateControls[i])->setControlData(values[i]);
    }
}

void VOROVOZ::chooseClerk(const std::string& name) {
    auto clerks = combo("cbName");
    // A blank name marks the first clerk of the list (texts compare as prefixes): with that mark
    // left under the placeholder, the first clerk would be stored without anyone choosing him.
    host::Array marked;
    for (int row : clerks->list()->markedRows())
        marked.push_back(row);
    clerks->list()->setData(host::Value::array(std::move(marked)), false);
    clerks->SetData(clerkPlaceholder());
    // The clerk of a duplicated request is marked as a choice, not as the value read, so that the
    // new record stores it like the other duplicated values.
    std::string wanted = rtrim(name);
    for (int row = 1; !wanted.empty() && row <= clerks->list()->numItems(); ++row)
        if (rtrim(clerks->GetItem(row)) == wanted) {
            clerks->SelectItem(row);
            break;
        }
}

void VOROVOZ::Suche() {
    auto groups =
        host::Value::array({
                               searchRow("Code", 1, {"CODE", "BEN1", "BEN2"}, "Code suchen"),
                               searchRow("Benennung", 2, {"BEN1", "BEN2", "CODE"}, "Benennung suchen"),
                           })
            .array();
    if (lookUp(groups, nLG1)) {
        sle("Code")->SetData(host::db::area(nLG1).fieldGet("CODE"));
        showGroup(true);
    }
}

void VOROVOZ::SatzRefresh() {
    if (nLG1 <= 0)
        return;
    host::Value code = host::db::area(dbSelect()).fieldGet("CODE");
    showGroup(seekKey(host::db::area(nLG1), code));
}

const MessageTable<VOROVOZ>& VOROVOZ::requestMessages() {
    static const MessageTable<VOROVOZ> table{
        {"VorovozSave",
         [](VOROVOZ& w, const host::Args&) { return w.VorovozSave(), host::Value(w.shared_from_this()); }},
        {"PostValid",
         [](VOROVOZ& w, const host::Args& args) {
             return host::Value(w.PostValid(host::arg(args, 0).object()));
         }},
        {"DuplicateData", [](VOROVOZ& w, const host::Args&) { return w.DuplicateData(), host::Value(); }},
        {"Suche", [](VOROVOZ& w, const host::Args&) { return w.Suche(), host::Value(w.shared_from_this()); }},
    };
    return table;
}

bool VOROVOZ::hasMessage(std::string_view name) const {
    return requestMessages().find(name) || RecordWindow::hasMessage(name);
}

host::Value VOROVOZ::sendMessage(std::string_view name, const host::Args& args) {
    if (const auto* method = requestMessages().find(name))
        return (*method)(*this, args);
    return RecordWindow::sendMessage(name, args);
}

void VOROVOZDLG(const host::Value& nDlgMode) {
    openRecordWindow([](const DialogArgs& args) { return newRecordWindow<VOROVOZ>(args); },
                     VOROVOZ::searchDefinitions(), nDlgMode);
}

namespace {
const ActionRegistration kOpener{"VOROVOZDLG", host::Block([](const host::Args& a) {
                                     VOROVOZDLG(host::arg(a, 0));
                                     return host::Value();
                                 })};
}  // namespace

}  // namespace vorovoz
