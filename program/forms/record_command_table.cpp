// The record window's commands, declared once each: the context menu, the tool bar that shares
// their ids, the command groups and the hot keys are made from these rows.

#include "library/data/area_bracket.h"
#include "platform/core/literal.h"
#include "platform/db/database.h"
#include "platform/events/key_codes.h"
#include "program/forms/key_names.h"
#include "program/forms/record_window.h"
#include "program/services/pictures.h"
#include "program/services/record_window_functions.h"

namespace vorovoz {

namespace {

using namespace command;
namespace key = host::key;

host::Value windowValue(RecordWindow& w) {
    return host::Value(w.shared_from_this());
}

}  // namespace

std::string RecordCommand::hint() const {
    return key ? help + "[" + keyName(key) + "]" : help;
}

const std::vector<RecordCommand> RecordWindow::kCommands{
    {.id = kFirst,
     .caption = "Zum ~Anfang"_cp,
     .help = "Zum ersten Datensatz springen  "_cp,
     .key = key::altKey(key::kHome),
     .bound = true,
     .picture = picture::kFirstRecord,
     .groups = {kGroupBrowse},
     .action = [](RecordWindow& w) { w.GoTop(), w.afterMove(); }},
    {.id = kPrevious,
     .caption = "~Zurück"_cp,
     .help = "Zum vorherigen Datensatz springen  "_cp,
     .key = key::altKey(key::kPgUp),
     .bound = true,
     .picture = picture::kPreviousRecord,
     .groups = {kGroupBrowse},
     .action = [](RecordWindow& w) { w.Skip(-1), w.afterMove(); }},
    {.id = kNext,
     .caption = "~Vor"_cp,
     .help = "Zum nächsten Datensatz springen  "_cp,
     .key = key::altKey(key::kPgDn),
     .bound = true,
     .picture = picture::kNextRecord,
     .groups = {kGroupBrowse},
     .action = [](RecordWindow& w) { w.Skip(), w.afterMove(); }},
    {.id = kLast,
     .caption = "Zum ~Ende"_cp,
     .help = "Zum letzten Datensatz springen  "_cp,
     .key = key::altKey(key::kEnd),
     .bound = true,
     .picture = picture::kLastRecord,
     .groups = {kGroupBrowse},
     .action = [](RecordWindow& w) { w.GoBottom(), w.afterMove(); }},
    {.id = kNew,
     .caption = "~Neu"_cp,
     .help = "Neuen Datensatz anfügen  "_cp,
     .key = key::altKey(key::kInsert),
     .bound = true,
     .picture = picture::kNewRecord,
     .groups = {kGroupChange, kGroupAdd},
     .action =
         [](RecordWindow& w) {
             w.startNewRecord("Neu (" + keyName(key::altKey(key::kInsert)) + ")", [&w] { w.appendData(); });
         },
     .writes = true},
    {.id = kDuplicate,
     .caption = "~Duplizieren"_cp,
     .help = "Aktuellen Datensatz duplizieren"_cp,
     .picture = picture::kDuplicateRecord,
     .groups = {kGroupChange, kGroupAdd},
     .action = [](RecordWindow& w) { w.startNewRecord("Duplizieren", [&w] { w.duplicateRecord(); }); },
     .writes = true},
    {.id = kDelete,
     .caption = "~Löschen"_cp,
     .help = "Aktuellen Datensatz löschen  "_cp,
     .key = key::altKey(key::kDelete),
     .bound = true,
     .groups = {kGroupChange, kGroupDelete},
     .action = [](RecordWindow& w) { w.deleteShown(); },
     .writes = true,
     .deletes = true},
    {.id = kUndo,
     .caption = "~Rückgängig"_cp,
     .help = "Alle Änderungen zurücknehmen"_cp,
     .groups = {kGroupUndo},
     .action = [](RecordWindow& w) { w.UndoAll(); }},
    {.id = kClose,
     .caption = "A~bbrechen"_cp,
     .help = "Detailsicht schließen  "_cp,
     .key = key::kEsc,
     .picture = picture::kCloseWindow,
     .groups = {kGroupClose},
     .action = [](RecordWindow& w) { w.EndDialog(); }},
    {.id = kSort,
     .help = "Sortierung ändern  "_cp,
     .key = key::altKey(key::kRight),
     .bound = true,
     .picture = picture::kSortOrder,
     .groups = {kGroupBrowse},
     .action = [](RecordWindow& w) { w.sortBy("+"); }},
    // The first and the previous sort order have a key alone.
    {.key = key::altKey(key::kDown), .bound = true, .action = [](RecordWindow& w) { w.sortBy("1"); }},
    {.key = key::altKey(key::kLeft), .bound = true, .action = [](RecordWindow& w) { w.sortBy("-"); }},
    {.id = kSeek,
     .help = "Datensatz suchen  "_cp,
     .key = key::altKey(key::kUp),
     .bound = true,
     .picture = picture::kSearch,
     .groups = {kGroupBrowse},
     .action = [](RecordWindow& w) { w.searchRecord(); }},
    {.id = kClipboard,
     .help = "Satz in Zwischenablage kopieren "_cp,
     .key = key::f(2),
     .bound = true,
     .picture = picture::kRecordToClipboard,
     .groups = {kGroupBrowse},
     .action =
         [](RecordWindow& w) {
             // A copy of the record as stored: one another station changed or deleted since the
             // window read it is read again first.
             if (!w.shownRecordStands())
                 return;
             AreaBracket area(w.dbSelect());
             w.runShared("HARDCOPYCB", {windowValue(w)});
         }},
    {.id = kPrint,
     .help = "Hardcopy "_cp,
     .key = key::f(3),
     .bound = true,
     .picture = picture::kPrintRecord,
     .groups = {kGroupBrowse},
     .action =
         [](RecordWindow& w) {
             if (!w.shownRecordStands())
                 return;
             AreaBracket area(w.dbSelect());
             w.runShared("DRUCKE", {"Satz", windowValue(w)});
         }},
    {.id = kList,
     .help = "Liste ausgeben "_cp,
     .key = key::f(4),
     .bound = true,
     .picture = picture::kListOutput,
     .groups = {kGroupBrowse},
     .action =
         [](RecordWindow& w) {
             AreaBracket area(w.dbSelect());
             LISTE(w.shared_from_this());
         }},
    {.id = kCopy,
     .help = "Kopieren "_cp,
     .key = key::ctrlLetter('C'),
     .picture = picture::kCopy,
     .action = [](RecordWindow& w) { w.CopyMarked(); }},
    {.id = kCut,
     .help = "Ausschneiden "_cp,
     .key = key::ctrlLetter('X'),
     .picture = picture::kCut,
     .action = [](RecordWindow& w) { w.CutMarked(); }},
    {.id = kPaste,
     .help = "Einfügen "_cp,
     .key = key::ctrlLetter('V'),
     .picture = picture::kPaste,
     .action = [](RecordWindow& w) { w.PasteMarked(); }},
    // Its tooltip and action follow the change state.
    {.id = kStateItem, .picture = picture::kDeleteRecord},
};

const std::vector<RecordCommand>& RecordWindow::commands() const {
    static const std::vector<RecordCommand> withoutDuplicate = [] {
        std::vector<RecordCommand> rows;
        for (RecordCommand c : kCommands) {
            if (c.id == kDuplicate)
                continue;
            if (c.id == kNew)
                c.id = kDuplicate;
            rows.push_back(std::move(c));
        }
        return rows;
    }();
    return settings_.duplicate ? kCommands : withoutDuplicate;
}

// The sort and search commands, like the sheet, print and list keys above, work on the window's own
// table, whichever area another window or a lookup left selected; the caller's selection comes
// back afterwards.
void RecordWindow::sortBy(const char* direction) {
    AreaBracket area(dbSelect());
    SORTIERUNG(shared_from_this(), direction);
}

void RecordWindow::searchRecord() {
    // A search tried again in the open dialog after a file's error opens the window's table again
    // first: the selection given back is then the area the table is open in now, not the one closed.
    const int before = host::db::selected();
    const int own = dbSelect();
    host::db::select(own);
    runShared("SEEKRECORD", {windowValue(*this)});
    afterMove();
    host::db::select(before == own ? dbSelect() : before);
}

}  // namespace vorovoz
