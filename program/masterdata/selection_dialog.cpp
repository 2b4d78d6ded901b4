/*
 * Runs a modal two-list picker whose only state is the rows of its two list boxes. AUSWAHLDLG
 * builds the dialog, connects its buttons, creates it hidden, fills both lists and then waits in
 * the modal loop. The two transfer buttons both end in move(), which takes the marked texts out of
 * one list and adds them to the other. Saving reads the chosen list back row by row and ends the
 * dialog with that array, while cancelling ends it without a value.
 */
#include "program/masterdata/selection_dialog.h"

#include "library/controls/vkListBox.h"
#include "platform/core/literal.h"
#include "program/forms/layout_rows.h"
#include "program/services/pictures.h"
#include "program/services/settings_keys.h"

namespace vorovoz {

using namespace rows;

namespace {

ControlRow list(std::string name, Point pos, Point size) {
    ControlRow row = control(ControlKind::ListBox, std::move(name), pos, size);
    row.markMode = 3;
    row.tabStop = true;
    return row;
}

}  // namespace

// Vertical positions count from the bottom edge: the remaining list's frame spans 60 to 252, the
// transfer buttons 252 to 277, and the chosen list's frame starts at 288, above them.
const LayoutTable& selectionLayout() {
    static const LayoutTable kLayout{
        "_AUSWAHL",
        {174, 107},
        {790, 521},
        {
            frame("sWahl", {12, 288}, {756, 192}, ""),
            frame("sRest", {12, 60}, {756, 192}, ""),
            list("lbWahl", {24, 300}, {732, 156}),
            list("lbRest", {24, 72}, {732, 156}),
            button("PBHinz", {276, 252}, {100, 25}, "Hinzufügen"_cp),
            button("PBEntf", {396, 252}, {100, 25}, "Entfernen"),
            button("PBSave", {36, 12}, {100, 25}, "&Sichern"),
            button("PBCancel", {144, 12}, {100, 25}, "A&bbrechen"),
        },
    };
    return kLayout;
}

AUSWAHL::AUSWAHL(const DialogArgs& args) : FormLayout<vkDialog>(selectionLayout(), args) {
    EnableFocusFrame(ini::read(ini::kFocusFrame) == "ON");
    for (const char* name : {"lbWahl", "lbRest"})
        std::dynamic_pointer_cast<vkListBox>(control(name))->setFontCompoundName("9.Courier New");
    const std::tuple<const char*, int, const char*> looks[] = {
        {"PBHinz", picture::kAddToSelection, "Daten in die Auswahl aufnehmen"},
        {"PBEntf", picture::kRemoveFromSelection, "Daten aus der Auswahl entfernen"},
        {"PBSave", picture::kSave, "Änderungen sichern"},
        {"PBCancel", picture::kCancel, "Abbrechen ohne Sichern"},
    };
    // The tooltips are UTF-8 literals with umlauts, so they are converted to code page 850 here,
    // as _cp does for the captions in the layout.
    for (const auto& [name, bitmap, tooltip] : looks) {
        button(name)->Bitmap(bitmap);
        button(name)->Tooltip(host::cp850::fromUtf8(tooltip));
    }
}

const host::Class& AUSWAHL::classObject() const {
    static const host::Class c("AUSWAHL", {&layoutClass(selectionLayout(), VKDIALOG())});
    return c;
}

void AUSWAHL::init() {
    // weak_from_this() yields an empty pointer until a shared pointer owns the dialog, so calling
    // this from the constructor would leave every button without effect. A strong pointer in the
    // blocks would make the dialog and its buttons keep each other alive.
    std::weak_ptr<host::Object> weak = weak_from_this();
    auto on = [weak](void (AUSWAHL::*method)()) {
        return host::Value(host::Block([weak, method](const host::Args&) {
            if (auto d = std::dynamic_pointer_cast<AUSWAHL>(weak.lock()))
                ((*d).*method)();
            return host::Value();
        }));
    };
    button("PBHinz")->Activate(on(&AUSWAHL::hinz));
    button("PBEntf")->Activate(on(&AUSWAHL::entf));
    button("PBSave")->Activate(on(&AUSWAHL::sichern));
    button("PBCancel")->Activate(host::Value(host::Block([weak](const host::Args&) {
        if (auto d = std::dynamic_pointer_cast<AUSWAHL>(weak.lock()))
            d->EndDialog();
        return host::Value();
    })));
}

void AUSWAHL::create() {
    Create({}, {}, {}, {}, {}, host::Value(false));
    button("PBSave")->Disable();
}

void AUSWAHL::move(const char* from, const char* to) {
    auto source = std::dynamic_pointer_cast<vkListBox>(control(from));
    auto target = std::dynamic_pointer_cast<vkListBox>(control(to));
    std::vector<int> marked = source->GetSelected();
    // With nothing marked the lists and the state of the save button stay as they are.
    if (marked.empty())
        return;
    // The texts are read before any row is deleted, because each deletion renumbers the rows below
    // it: with rows 2 and 4 marked, deleting 2 first would turn 4 into 3.
    host::Array texts;
    for (int row : marked)
        texts.push_back(host::Value(source->GetItem(host::Value(row))));
    // From the last to the first, so the positions still to go stay valid.
    for (auto it = marked.rbegin(); it != marked.rend(); ++it)
        source->DelItem(host::Value(*it));
    target->AddItem(host::Value::array(std::move(texts)));
    // Save stays enabled even if a later move restores the original lists, since nothing compares
    // them.
    button("PBSave")->Enable();
}

void AUSWAHL::hinz() {
    move("lbRest", "lbWahl");
}

void AUSWAHL::entf() {
    move("lbWahl", "lbRest");
}

// Rows count from 1. An empty chosen list still returns an array, with no elements, so the caller
// can tell it from a cancel.
void AUSWAHL::sichern() {
    auto chosen = std::dynamic_pointer_cast<vkListBox>(control("lbWahl"));
    host::Array texts;
    for (int row = 1; row <= chosen->numItems(); ++row)
        texts.push_back(host::Value(chosen->GetItem(host::Value(row))));
    EndDialog(host::Value::array(std::move(texts)));
}

host::Value AUSWAHLDLG(const std::string& cTitle, const std::string& cChosen, const host::Value& aChosen,
                       const std::string& cRest, const host::Value& aRest) {
    auto dialog =
        host::make<AUSWAHL>(DialogArgs{mainDrawingArea(), {}, host::Value::array({50, 50}), {}, {}, {}});
    dialog->init();
    dialog->SetModal();
    dialog->border(2);
    dialog->Center();
    dialog->title(cTitle);
    dialog->create();
    dialog->label("sWahl")->setCaption(host::Value(cChosen));
    dialog->label("sRest")->setCaption(host::Value(cRest));
    // Entries go in directly rather than through move(), so save remains disabled after filling. A
    // value that is no array, or an empty one, leaves its list empty.
    for (auto [name, entries] : {std::pair{"lbWahl", aChosen}, {"lbRest", aRest}})
        if (entries.isArray() && !entries.array()->empty())
            std::dynamic_pointer_cast<vkListBox>(dialog->control(name))->AddItem(entries);
    return dialog->ShowModal();
}

}  // namespace vorovoz
