/*
 * Builds a dialog on the ARTIKEL table in which each input control is linked to one field by a
 * field block, with three buttons that save, delete and close. The controls are created on the
 * dialog's drawing area, then named for the probe, and the dialog is shown last. The title handed
 * back is the one the window was opened with, so a caller can tell several record windows apart.
 */
#include "tests/display/demo/record_window.h"

#include "library/controls/vkCheckBox.h"
#include "library/controls/vkComboBox.h"
#include "library/controls/vkMLE.h"
#include "library/controls/vkPushButton.h"
#include "library/controls/vkSLE.h"
#include "library/data/vkDataDialog.h"
#include "platform/core/literal.h"
#include "platform/db/database.h"
#include "platform/events/event_codes.h"
#include "platform/events/event_queue.h"
#include "tests/display/demo/child_window.h"
#include "tests/display/probe/display_probe.h"

namespace demo {
namespace {

using host::Value;

Value object(const std::shared_ptr<host::Object>& o) {
    return Value(o);
}

// Wraps a plain function in the block form that the push button takes: the event's arguments are
// dropped and an empty Value is answered. Only x is left to the caller; at 10, 110 and 210 the 90
// wide buttons stand 10 apart.
std::shared_ptr<vkPushButton> button(const std::shared_ptr<host::Window>& area, const std::string& caption,
                                     double x, std::function<void()> run) {
    auto b = host::make<vkPushButton>(object(area), Value(), at(x, 8), Value::array({90, 24}));
    b->SetCaption(caption);
    b->Activate(host::Block([run](const host::Args&) {
        run();
        return Value();
    }));
    b->Create();
    return b;
}

}  // namespace

// The names here are the ones the field blocks in openRecordWindow ask for, so a renamed field
// must be changed in both places.
std::vector<host::db::FieldDefinition> articleFields() {
    return {{"NAME", 'C', 20}, {"ORT", 'C', 20}, {"NOTIZ", 'C', 80}, {"GRUPPE", 'C', 10}, {"AKTIV", 'L', 1}};
}

std::string openRecordWindow() {
    // Counts the windows opened in this process and never goes down: the first is "Artikel 1", the
    // next "Artikel 2", even if the first has been closed.
    static int opened = 0;
    std::string title = "Artikel " + std::to_string(++opened);
    auto d = childWindow<vkDataDialog>(title, [](vkDataDialog& w) { w.ConnectDB(Value("ARTIKEL")); });
    auto area = d->drawingArea();
    Value parent = object(area);

    label(area, "&Name:", 10, 260);
    auto name = vkSLE::New(parent, {}, at(90, 260), Value::array({200, 22}));
    name->dataLink(host::db::fieldBlock("NAME"));
    name->Tooltip("Name des Artikels");
    name->Create();
    label(area, "&Ort:", 10, 228);
    auto ort = vkSLE::New(parent, {}, at(90, 228), Value::array({200, 22}));
    ort->dataLink(host::db::fieldBlock("ORT"));
    ort->Tooltip("Lagerort");
    ort->Create();
    label(area, "No&tiz:", 10, 196);
    // Positions count upwards from the bottom: 146 + 72 = 218 puts the top edge level with that of
    // a 22 high row at 196, where the label stands.
    auto notiz = vkMLE::New(parent, {}, at(90, 146), Value::array({300, 72}));
    notiz->dataLink(host::db::fieldBlock("NOTIZ"));
    notiz->Create();
    label(area, "&Gruppe:", 10, 112);
    // The height takes in the opened list, so the box reaches from 40 to 134, the top of the row
    // at 112.
    auto gruppe = vkComboBox::New(parent, {}, at(90, 40), Value::array({160, 94}));
    gruppe->type(3);
    gruppe->AddItem(Value::array({"Holz", "Metall", "Glas"}));
    gruppe->dataLink(host::db::fieldBlock("GRUPPE"));
    gruppe->Create();
    auto aktiv = vkCheckBox::New(parent, {}, at(280, 112), Value::array({100, 22}));
    aktiv->setCaption("&Aktiv");
    aktiv->dataLink(host::db::fieldBlock("AKTIV"));
    aktiv->Create();

    // The blocks are held by buttons lying on the dialog, so a shared pointer in them could keep
    // the dialog alive through its own children. If the dialog is gone, lock() gives null and the
    // click does nothing.
    std::weak_ptr<vkDataDialog> weak = d;
    auto speichern = button(area, "&Speichern", 10, [weak] {
        if (auto w = weak.lock())
            w->writeData();
    });
    auto loeschen = button(area, "&Löschen"_cp, 110, [weak] {
        if (auto w = weak.lock())
            w->deleteData(true);
    });
    auto schliessen = button(area, "S&chließen"_cp, 210, [weak] {
        // Closing goes through the event queue instead of being done inside the button's own
        // block.
        if (auto w = weak.lock())
            host::PostAppEvent(host::event::kClose, Value(), Value(), w);
    });
    display_probe::name(name, "name");
    display_probe::name(ort, "ort");
    display_probe::name(notiz, "notiz");
    display_probe::name(gruppe, "gruppe");
    display_probe::name(aktiv, "aktiv");
    display_probe::name(speichern, "speichern");
    display_probe::name(loeschen, "loeschen");
    display_probe::name(schliessen, "schliessen");
    d->Show();
    return title;
}

}  // namespace demo
