// The record window's commands: the context menu, the tool bar that shares its ids, the command
// groups and the thirteen hot keys, and the messages the window answers by name.

#include "library/bars/vkContextMenu.h"
#include "library/bars/vkToolBar.h"
#include "library/data/area_bracket.h"
#include "platform/core/literal.h"
#include "program/forms/record_window.h"
#include "program/services/action_registry.h"
#include "program/services/record_window_functions.h"

namespace vorovoz {
namespace {

// Hot keys: 0x10000 plus the Windows virtual-key code, plus 0x40000 with Alt.
enum HotKey : int {
    kAltHome = 327716,
    kAltPgUp = 327713,
    kAltPgDn = 327714,
    kAltEnd = 327715,
    kAltUp = 327718,
    kAltDown = 327720,
    kAltLeft = 327717,
    kAltRight = 327719,
    kAltIns = 327725,
    kAltDel = 327726,
    kF2 = 65649,
    kF3 = 65650,
    kF4 = 65651,
};

host::Value windowValue(RecordWindow& w) {
    return host::Value(w.shared_from_this());
}

}  // namespace

// The sort and search commands work on the window's own table, whichever area another window or a
// lookup left selected; the caller's selection comes back afterwards.
void RecordWindow::sortBy(const char* direction) {
    AreaBracket area(dbSelect());
    SORTIERUNG(shared_from_this(), direction);
}

void RecordWindow::searchRecord() {
    AreaBracket area(dbSelect());
    runShared("SEEKRECORD", {windowValue(*this)});
    afterMove();
}

void RecordWindow::runShared(std::string_view action, const host::Args& args) {
    runAction(action, args);
}

void RecordWindow::buildMenu() {
    using namespace command;
    auto menu = std::dynamic_pointer_cast<vkMenu>(CreateContextMenu("Edit Activities"));
    auto item = [&](int id, const std::string& caption, host::Block action, const std::string& status) {
        menu->AddItem(host::Value(), id, caption, host::Value(std::move(action)), status);
    };
    auto separator = [&] { menu->AddItem(host::Value(), kSeparator); };
    item(kFirst, "Zum ~Anfang", command([](RecordWindow& w) { w.GoTop(), w.afterMove(); }),
         "Zum ersten Datensatz springen  [Alt+Pos1]");
    item(kPrevious, "~Zurück"_cp, command([](RecordWindow& w) { w.Skip(-1), w.afterMove(); }),
         "Zum vorherigen Datensatz springen  [Alt+BildOben]");
    item(kNext, "~Vor", command([](RecordWindow& w) { w.Skip(), w.afterMove(); }),
         "Zum nächsten Datensatz springen  [Alt+BildUnten]"_cp);
    item(kLast, "Zum ~Ende", command([](RecordWindow& w) { w.GoBottom(), w.afterMove(); }),
         "Zum letzten Datensatz springen  [Alt+Ende]");
    separator();
    int newId = settings_.duplicate ? kNew : kDuplicate;
    item(newId, "~Neu", command([](RecordWindow& w) { w.appendData(); }),
         "Neuen Datensatz anfügen  [Alt+Einfg]"_cp);
    if (settings_.duplicate)
        item(kDuplicate, "~Duplizieren", command([](RecordWindow& w) { w.duplicateRecord(); }),
             "Aktuellen Datensatz duplizieren");
    item(kDelete, "~Löschen"_cp, command([](RecordWindow& w) { w.deleteRecord(); }),
         "Aktuellen Datensatz löschen  [Alt+Entf]"_cp);
    separator();
    item(kUndo, "~Rückgängig"_cp, command([](RecordWindow& w) { w.UndoAll(); }),
         "Alle Änderungen zurücknehmen"_cp);
    item(kClose, "A~bbrechen", command([](RecordWindow& w) { w.EndDialog(); }),
         "Detailsicht schließen  [Esc]"_cp);

    host::Array groupOne{kFirst, kPrevious, kNext, kLast, kSort, kSeek, kClipboard, kPrint, kList};
    host::Array groupTwo =
        settings_.duplicate ? host::Array{kNew, kDuplicate, kDelete} : host::Array{kDuplicate, kDelete};
    host::Array groupFour = settings_.duplicate ? host::Array{kNew, kDuplicate} : host::Array{kDuplicate};
    menu->AddCtrlGroup(1, host::Value::array(groupOne));
    menu->AddCtrlGroup(2, host::Value::array(groupTwo));
    menu->AddCtrlGroup(3, host::Value::array({kUndo}));
    menu->AddCtrlGroup(4, host::Value::array(groupFour));
    menu->AddCtrlGroup(5, host::Value::array({kDelete}));
    menu->AddCtrlGroup(6, host::Value::array({kClose}));
}

void RecordWindow::buildToolbar() {
    using namespace command;
    auto bar = std::dynamic_pointer_cast<vkToolBar>(CreateToolbar());
    auto fromMenu = [&](int id, int bitmap) { bar->AddItem(id, bitmap); };
    auto own = [&](int id, int bitmap, host::Block action, const std::string& tooltip) {
        bar->AddItem(id, bitmap, host::Value(std::move(action)), tooltip);
    };
    auto separator = [&] { bar->AddItem(kSeparator, kSeparator); };
    fromMenu(kClose, 2002);
    separator();
    fromMenu(kFirst, 2007);
    fromMenu(kPrevious, 2018);
    fromMenu(kNext, 2019);
    fromMenu(kLast, 2006);
    separator();
    own(kSort, 2109, command([](RecordWindow& w) { w.sortBy("+"); }), "Sortierung ändern  [Alt+Rechts]"_cp);
    own(kSeek, 2009, command([](RecordWindow& w) { w.searchRecord(); }), "Datensatz suchen  [Alt+Oben]");
    separator();
    own(kClipboard, 2110, command([](RecordWindow& w) { w.runShared("HARDCOPYCB", {windowValue(w)}); }),
        "Satz in Zwischenablage kopieren [F2]");
    own(kPrint, 2111, command([](RecordWindow& w) {
            w.runShared("DRUCKE", {"Satz", windowValue(w)});
        }),
        "Hardcopy [F3]");
    own(kList, 2069, command([](RecordWindow& w) { LISTE(w.shared_from_this()); }), "Liste ausgeben [F4]");
    separator();
    own(kCopy, 2030, command([](RecordWindow& w) { w.CopyMarked(); }), "Kopieren [Strg+C]");
    own(kCut, 2032, command([](RecordWindow& w) { w.CutMarked(); }), "Ausschneiden [Strg+X]");
    own(kPaste, 2031, command([](RecordWindow& w) { w.PasteMarked(); }), "Einfügen [Strg+V]"_cp);
    separator();
    if (settings_.duplicate)
        fromMenu(kNew, 2010);
    fromMenu(kDuplicate, settings_.duplicate ? 2115 : 2010);
    fromMenu(kStateItem, 2017);
}

void RecordWindow::bindHotKeys(bool active) {
    if (!active) {
        // While a record is edited or entered the keys do nothing.
        for (int key : {kAltHome, kAltPgUp, kAltPgDn, kAltEnd, kAltUp, kAltDown, kAltLeft, kAltRight, kAltIns,
                        kAltDel, kF2, kF3, kF4})
            AddEventKey(key, host::Block([](const host::Args&) { return host::Value(); }));
        return;
    }
    AddEventKey(kAltHome, command([](RecordWindow& w) { w.GoTop(), w.afterMove(); }));
    AddEventKey(kAltPgUp, command([](RecordWindow& w) { w.Skip(-1), w.afterMove(); }));
    AddEventKey(kAltPgDn, command([](RecordWindow& w) { w.Skip(), w.afterMove(); }));
    AddEventKey(kAltEnd, command([](RecordWindow& w) { w.GoBottom(), w.afterMove(); }));
    AddEventKey(kAltUp, command([](RecordWindow& w) { w.searchRecord(); }));
    AddEventKey(kAltDown, command([](RecordWindow& w) { w.sortBy("1"); }));
    AddEventKey(kAltLeft, command([](RecordWindow& w) { w.sortBy("-"); }));
    AddEventKey(kAltRight, command([](RecordWindow& w) { w.sortBy("+"); }));
    AddEventKey(kAltIns, command([](RecordWindow& w) { w.appendData(); }));
    AddEventKey(kAltDel, command([](RecordWindow& w) { w.deleteRecord(); }));
    AddEventKey(kF2, command([](RecordWindow& w) { w.runShared("HARDCOPYCB", {windowValue(w)}); }));
    AddEventKey(kF3, command([](RecordWindow& w) { w.runShared("DRUCKE", {"Satz", windowValue(w)}); }));
    AddEventKey(kF4, command([](RecordWindow& w) { LISTE(w.shared_from_this()); }));
}

bool RecordWindow::hasMessage(std::string_view name) const {
    std::string n = host::cp850::upper(name);
    return n == "ASUCHEN" || n == "SATZREFRESH" || n == "CLOSEDIALOG" || n == "DLGSTATUSHANDLER" ||
           vkDataDialog::hasMessage(name);
}

host::Value RecordWindow::sendMessage(std::string_view name, const host::Args& args) {
    std::string n = host::cp850::upper(name);
    if (n == "ASUCHEN") {
        if (host::arg(args, 0).isArray())
            aSuchen_ = host::arg(args, 0).array();
        return host::Value(aSuchen_);
    }
    if (n == "SATZREFRESH")
        return afterMove(), host::Value();
    if (n == "CLOSEDIALOG")
        return host::Value(CloseDialog());
    if (n == "DLGSTATUSHANDLER")
        return DlgStatusHandler(int(host::arg(args, 1).number())), host::Value(shared_from_this());
    return vkDataDialog::sendMessage(name, args);
}

}  // namespace vorovoz
