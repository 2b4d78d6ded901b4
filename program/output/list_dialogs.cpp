#include "program/output/list_dialogs.h"

#include <map>
#include <mutex>

#include "platform/core/literal.h"
#include "platform/db/database.h"
#include "program/forms/layout_rows.h"
#include "program/forms/record_window.h"
#include "program/output/output_functions.h"
#include "program/output/output_values.h"
#include "program/services/action_registry.h"
#include "program/services/pictures.h"
#include "program/services/settings_keys.h"

namespace vorovoz {

namespace {

using namespace rows;

ControlRow control(std::string name, ControlKind kind, Point pos, Point size, std::string caption) {
    ControlRow row;
    row.name = std::move(name);
    row.kind = kind;
    row.pos = pos;
    row.size = size;
    row.caption = std::move(caption);
    return row;
}

ControlRow radio(std::string name, Point pos, Point size, std::string caption, bool selected = false) {
    ControlRow row = control(std::move(name), ControlKind::RadioButton, pos, size, std::move(caption));
    if (selected)
        row.selection = true;
    return row;
}

ControlRow check(std::string name, Point pos, Point size, std::string caption) {
    ControlRow row = control(std::move(name), ControlKind::CheckBox, pos, size, std::move(caption));
    row.tabStop = true;
    return row;
}

std::vector<ControlRow> buttons(int y, int x0) {
    return {button("PBDrucken", {x0, y}, {100, 25}, "&Drucken"),
            button("PBCB", {x0 + 108, y}, {100, 25}, "&Ablage"),
            button("PBEdit", {x0 + 216, y}, {100, 25}, "Editor"),
            button("PBCancel", {x0 + 324, y}, {100, 25}, "A&bbrechen")};
}

std::vector<ControlRow> join(std::vector<ControlRow> a, const std::vector<ControlRow>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const LayoutTable kAfListe{
    "_AFLISTE",
    {482, 397},
    {499, 159},
    join(buttons(13, 30),
         {radio("rbLieferanten", {36, 84}, {180, 24}, "aktuelle Vorovoz an Lieferanten", true),
          radio("rbKomplett", {36, 60}, {180, 24}, "Komplettliste Vorovozn")})};

const LayoutTable kAgListe{
    "_AGLISTE",
    {482, 381},
    {499, 175},
    join({radio("rbAnfrnr", {36, 108}, {192, 24}, "Preisvergleich von aktueller Vorovoz", true),
          radio("rbMatnr", {36, 84}, {228, 24}, "Preisvergleich von aktueller Materialnummer"),
          radio("rbKomplett", {36, 60}, {144, 24}, "Komplettliste Angebote"),
          label("Static1", {336, 108}, {132, 24}, "Menge für Preisvergleich:"_cp),
          entry("sleMenge_vgl", {336, 84}, {120, 24})},
         buttons(12, 36))};

const LayoutTable kLgListe{
    "_LGLISTE",
    {437, 479},
    {499, 134},
    join({radio("Radiobutton1", {36, 60}, {180, 24}, "Komplettliste Lieferantengruppen", true),
          check("cbmitLief", {252, 60}, {168, 24}, "mit zugehörigen Lieferanten"_cp)},
         buttons(13, 30))};

const LayoutTable kLiListe{
    "_LILISTE",
    {437, 479},
    {499, 134},
    join({radio("Radiobutton1", {36, 60}, {140, 24}, "Komplettliste Lieferanten", true)}, buttons(13, 30))};

const LayoutTable kUsListe{
    "_USLISTE",
    {368, 427},
    {499, 134},
    join({radio("Radiobutton1", {36, 60}, {120, 24}, "Komplettliste User", true)}, buttons(13, 30))};

const ListDialogForm kListForms[] = {
    {kUsListe, "USLISTE", "User"},
    {kLiListe, "LILISTE", "Lieferanten"},
    {kLgListe, "LGLISTE", "Lieferantengruppen"},
    {kAfListe, "AFLISTE", "Vorovozn"},
    {kAgListe, "AGLISTE", "Angebote"},
};

bool selected(const ListDialog& d, std::string_view name) {
    host::ObjectRef c = d.control(name);
    if (auto r = std::dynamic_pointer_cast<vkRadiobutton>(c))
        return r->getData().isLogical() && r->getData().logical();
    if (auto b = std::dynamic_pointer_cast<vkCheckBox>(c))
        return b->getData().isLogical() && b->getData().logical();
    return false;
}

}  // namespace

ListDialog::ListDialog(const ListDialogForm& listForm, const DialogArgs& args)
    : FormLayout<vkDialog>(listForm.layout, args), listForm_(listForm) {
    title(listForm.title);
    EnableFocusFrame(ini::switchOn(ini::kFocusFrame));
    if (listForm.className == "AGLISTE")
        sle("sleMenge_vgl")->Picture("9999999999");
}

void ListDialog::setActions() {
    std::weak_ptr<host::Object> self = weak_from_this();
    struct Action {
        const char* button;
        int bitmap;
        std::function<void(const std::shared_ptr<ListDialog>&)> run;
        bool output;
    };
    const Action actions[] = {
        {"PBDrucken", picture::kPrint, [](auto& d) { DRUCKE("Liste", d); }, true},
        {"PBCB", picture::kCopy, [](auto& d) { CBEDITOR(d, "C"); }, true},
        {"PBEdit", picture::kEditor, [](auto& d) { CBEDITOR(d, "E"); }, true},
        {"PBCancel", picture::kCancel, [](auto& d) { d->EndDialog(); }, false},
    };
    for (const auto& a : actions) {
        auto b = button(a.button);
        b->Bitmap(a.bitmap);
        auto run = a.run;
        const bool output = a.output;
        b->Activate(host::Value(host::Block([self, run, output](const host::Args&) {
            auto d = std::dynamic_pointer_cast<ListDialog>(self.lock());
            if (!d)
                return host::Value();
            // Each output is an operation of the record window it lists from: a file it meets
            // replaced or damaged is opened again before the user tries again in this dialog, as the
            // box says, not only once the dialog has ended.
            if (auto window = std::dynamic_pointer_cast<RecordWindow>(d->dataDialog()))
                window->onFiles(FileOperation::Kind::look, [&] {
                    // The letters and the price comparison are of the request or offer the window
                    // shows, as the table holds it: one another station changed or deleted since the
                    // window read it is read again first, and nothing goes out until the user has
                    // seen it so. The other lists are of the whole table.
                    const output::OutputChoice choice = d->choice();
                    const bool ofShownRecord = choice.supplierLetter || choice.byRequest || choice.byMaterial;
                    if (output && ofShownRecord && !window->shownRecordStands())
                        return false;
                    return run(d), true;
                });
            else
                run(d);
            return host::Value();
        })));
    }
}

const host::Class& ListDialog::classObject() const {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<host::Class>> classes;
    std::lock_guard guard(mutex);
    auto& c = classes[listForm_.className];
    if (!c)
        c = std::make_unique<host::Class>(
            listForm_.className, std::vector<const host::Class*>{&layoutClass(listForm_.layout, VKDIALOG())});
    return *c;
}

void ListDialog::create() {
    // The comparison quantity is given to its entry before the entry is made, so that the entry
    // edits it as a number: given afterwards, it stood as the text of the entry's own blank text,
    // and the digits typed or pasted after a Tab went in front of it (250000 typed over 1000
    // compared 2.500.001.000 pieces).
    if (listForm_.className == "AGLISTE")
        sle("sleMenge_vgl")->SetData(output::fieldValue("MENGE_VGL"));
    Create({}, {}, {}, {}, {}, host::Value(false));
    if (listForm_.className == "AGLISTE") {
        // Decided on the stored request number, which the comparison keys on: the record window
        // offers its list command only while nothing is edited, so it is also what the window shows.
        if (output::isBlank(output::fieldText("ANFRNR"))) {
            auto byRequest = std::static_pointer_cast<vkRadiobutton>(control("rbAnfrnr"));
            byRequest->SetData(host::Value(false));
            byRequest->Disable();
            std::static_pointer_cast<vkRadiobutton>(control("rbMatnr"))->SetData(host::Value(true));
        }
    } else if (listForm_.className == "LGLISTE") {
        std::static_pointer_cast<vkCheckBox>(control("cbmitLief"))->SetData(host::Value(true));
    }
}

output::OutputChoice ListDialog::choice() const {
    output::OutputChoice c;
    c.className = listForm_.className;
    if (c.className == "AFLISTE") {
        c.supplierLetter = selected(*this, "rbLieferanten");
    } else if (c.className == "AGLISTE") {
        c.byRequest = selected(*this, "rbAnfrnr");
        c.byMaterial = selected(*this, "rbMatnr");
        c.quantity = sle("sleMenge_vgl")->GetData(host::Value(false));
    } else if (c.className == "LGLISTE") {
        c.withMembers = selected(*this, "cbmitLief");
    }
    output::takeGroupAreas(dataDialog_, c);
    return c;
}

std::vector<host::ObjectRef> ListDialog::outputButtons() const {
    return {control("PBDrucken"), control("PBCB"), control("PBEdit"), control("PBCancel")};
}

std::shared_ptr<ListDialog> newListDialog(const std::string& className, const DialogArgs& args) {
    for (const auto& listForm : kListForms)
        if (listForm.className == className) {
            auto d = host::make<ListDialog>(listForm, args);
            d->setActions();
            return d;
        }
    return nullptr;
}

namespace {

host::Block listDialogAction(std::string className) {
    return host::Block([className](const host::Args& args) {
        auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : host::Value(); };
        auto d = newListDialog(className, {arg(0), arg(1), arg(2), arg(3), arg(4), arg(5)});
        return d ? host::Value(std::static_pointer_cast<host::Object>(d)) : host::Value();
    });
}

const ActionRegistration kUsListeAction{"USLISTE", listDialogAction("USLISTE")};
const ActionRegistration kLiListeAction{"LILISTE", listDialogAction("LILISTE")};
const ActionRegistration kLgListeAction{"LGLISTE", listDialogAction("LGLISTE")};
const ActionRegistration kAfListeAction{"AFLISTE", listDialogAction("AFLISTE")};
const ActionRegistration kAgListeAction{"AGLISTE", listDialogAction("AGLISTE")};

}  // namespace

}  // namespace vorovoz
