/*
 * Keeps a table of 100 messages in 7 languages and the current language, both guarded by one
 * mutex. The functions that read or change a message take the lock, build the table if it is still
 * empty, and then look up a single cell. Helpers ending in Locked expect the lock to be held
 * already. Values are deep-copied on their way into the table and on reading, so a caller's array
 * and a cell stay separate. Changing the language also changes the runtime's date format.
 */
#include "library/base/messages.h"

#include <array>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/core/literal.h"
#include "platform/core/settings.h"

namespace {

constexpr int kRows = 100;
constexpr int kLanguages = 7;
constexpr int kGerman = 4;

using Row = std::array<host::Value, kLanguages>;

// One message: the German value, the English value of languages 1-3 and 5-7, and where
// language 1 says it differently, its own value.
struct Message {
    host::Value german;
    host::Value english;
    // Nil means that language 1 uses the English value too.
    host::Value firstLanguage;
};

// Even a single caption becomes an array, so button lists have one form whatever their length.
host::Value captions(std::initializer_list<std::string> texts) {
    host::Array items;
    for (const std::string& t : texts)
        items.emplace_back(t);
    return host::Value::array(std::move(items));
}

// The place in this list is the message id, counted from 1, and callers use fixed numbers such as
// 13 for the box title. A row put in the middle would shift all later ids, so new rows belong at
// the end. There may be at most kRows of them, because buildLocked does not check the index.
std::vector<Message> messages() {
    // A std::string rather than a literal, so that plain literals can be joined to it with +.
    const std::string cr(1, '\r');
    return {
        {"Applikation wirklich beenden?", "Do you really want to close the application ?", {}},
        {"Beenden", "Close", {}},
        {"Neuen Satz erzeugen?", "Create a new record?", {}},
        {"Neuer Satz", "New record", {}},
        {"Neuen Satz anhängen?"_cp, "Append new record?", {}},
        {"Append", "Append", {}},
        {"Kann Satzsperre nicht durchführen!"_cp, "Record locking failed!", {}},
        {"Satzsperre", "Lock error", {}},
        {"Satz wirklich löschen?"_cp, "Confirm delete?", {}},
        {"Löschen"_cp, "Delete", {}},
        {"Kann Satzsperre nicht durchführen! Nochmals versuchen?"_cp,
         "Record locking failed! Try again?",
         {}},
        {"Kann Datei nicht finden!", "Can not find file!", {}},
        {"Fehler", "Error", {}},
        {"Kann Datei nicht öffnen!"_cp, "Can not open file!", {}},
        {"Kann Datei nicht anlegen!", "Can not create file!", {}},
        {"LOF: Letzter Datensatz", "Last record of file", {}},
        {"EOF: Erzeuge neuen Datensatz", "Create a new record", {}},
        {"BOF: Erster Datensatz", "Begining of file", {}},
        {"ungültiges Datum"_cp, "Invalid date!", {}},
        {"Wert darf nicht leer sein!", "Value is required!", {}},
        {"Suche: ", "Search letter: ", {}},
        {"Satzinhalt wurde zwischenzeitlich geändert!"_cp + cr + "Satz wird neu eingelesen",
         "Record has been changed by another user!" + cr + "New data will be read",
         "Record was changed by another user!" + cr + "New data will be read"},
        {captions({"&Ok"}), captions({"&Ok"}), {}},
        {captions({"&Ok", "&Abbrechen"}), captions({"&Ok", "&Cancel"}), {}},
        {captions({"&Wiederholen", "&Abbrechen"}), captions({"&Retry", "&Cancel"}), {}},
        {captions({"&Abbrechen", "&Wiederholen", "&Ignorieren"}),
         captions({"&Abort", "&Retry", "&Ignore"}),
         {}},
        {captions({"&Ja", "&Nein"}), captions({"&Yes", "&No"}), {}},
        {captions({"&Ja", "&Nein", "&Abbrechen"}), captions({"&Yes", "&No", "&Cancel"}), {}},
        {captions({"&Abbrechen"}), captions({"&Cancel"}), {}},
        {captions({"&Ok"}), captions({"&Enter"}), {}},
        {captions({"&Ok", "&Abbrechen"}), captions({"&Enter", "&Cancel"}), {}},
        {captions({"Element nach oben verschieben"}), captions({"Move item up"}), {}},
        {captions({"Element nach unten verschieben"}), captions({"Move item down"}), {}},
        {captions({"Element nach links verschieben"}), captions({"Move item to left"}), {}},
        {captions({"Element nach rechts verschieben"}), captions({"Move item to right"}), {}},
    };
}

struct DateFormats {
    const char* century;
    const char* twoDigits;
};

// Indexed by language minus 1: the fourth pair, with dots, is the German one.
constexpr DateFormats kDateFormats[kLanguages] = {
    {"mm/dd/yyyy", "mm/dd/yy"}, {"dd/mm/yyyy", "dd/mm/yy"}, {"dd/mm/yyyy", "dd/mm/yy"},
    {"dd.mm.yyyy", "dd.mm.yy"}, {"dd-mm-yyyy", "dd-mm-yy"}, {"yyyy/mm/dd", "yy/mm/dd"},
    {"mm-dd-yyyy", "mm-dd-yy"},
};

// Not recursive: code that holds it must not call an exported function of this table, which would
// lock again. GETSYSMSG therefore takes no lock itself and leaves that to GETRESMSG.
std::mutex gMutex;
std::vector<Row> gTable;  // empty until built
// Must stay within 1 to kLanguages, because cellLocked uses it as an index without a check;
// SETLANGUAGE ensures this.
int gLanguage = 1;

// Every cell gets a value of its own, so no two cells share an array.
void buildLocked() {
    // A second build would throw away the values SETSYSMSG has stored.
    if (!gTable.empty())
        return;
    gTable.assign(kRows, Row{});
    // Ids without a row in messages() keep this empty text, so a lookup there gives a text and not
    // nil.
    for (Row& row : gTable)
        row.fill(host::Value(""));
    std::vector<Message> table = messages();
    for (int language = 1; language <= kLanguages; ++language)
        for (std::size_t id = 0; id < table.size(); ++id) {
            const Message& m = table[id];
            // German is chosen first, then language 1's own value if there is one, otherwise
            // English. For message 22, language 1 gets "Record was changed" and language 2 "Record
            // has been changed".
            const host::Value& v = language == kGerman                         ? m.german
                                   : language == 1 && !m.firstLanguage.isNil() ? m.firstLanguage
                                                                               : m.english;
            gTable[id][language - 1] = v.deepCopy();
        }
}

// A whole number in [low, high], or none.
std::optional<int> wholeIn(const host::Value& v, int low, int high) {
    if (!v.isNumber())
        return std::nullopt;
    double n = v.number();
    // Written as a negated range test so that NaN fails as well. The range comes first because
    // casting a double too large for int is undefined; 2.5 passes it but differs from int 2 and
    // gives none.
    if (!(n >= low && n <= high) || n != double(int(n)))
        return std::nullopt;
    return int(n);
}

// The cell of id and language, or none when either is out of range.
host::Value* cellLocked(const host::Value& nId, const host::Value& nLanguage) {
    std::optional<int> id = wholeIn(nId, 1, kRows);
    // Only a language that is no number falls back to the current one; a number out of range, such
    // as 9, gives no cell.
    std::optional<int> language = nLanguage.isNumber() ? wholeIn(nLanguage, 1, kLanguages) : gLanguage;
    if (!id || !language)
        return nullptr;
    // The pointer leads into the shared table, so callers must finish with it before they release
    // the lock.
    return &gTable[*id - 1][*language - 1];
}

}  // namespace

host::Value GETRESMSG(const host::Value& nId, const host::Value& nLanguage) {
    std::lock_guard lock(gMutex);
    buildLocked();
    host::Value* cell = cellLocked(nId, nLanguage);
    // A caller that edits the caption list it got must not change every later message box.
    return cell ? cell->deepCopy() : host::Value("");
}

host::Value GETSYSMSG(const host::Value& nId, const host::Value& nLanguage) {
    return GETRESMSG(nId, nLanguage);
}

host::Value SETSYSMSG(const host::Value& nId, const host::Value& xValue, const host::Value& nLanguage) {
    std::lock_guard lock(gMutex);
    buildLocked();
    host::Value* cell = cellLocked(nId, nLanguage);
    if (!cell)
        return host::Value("");
    // The old value can be moved out because the cell is overwritten at once. The new one is
    // copied deeply, so later changes to the caller's array do not reach the table.
    host::Value old = std::move(*cell);
    *cell = xValue.deepCopy();
    return old;
}

void SETLANGUAGE(const host::Value& nLanguage) {
    std::lock_guard lock(gMutex);
    buildLocked();
    gLanguage = wholeIn(nLanguage, 1, kLanguages).value_or(1);
    const DateFormats& formats = kDateFormats[gLanguage - 1];
    // Set while the lock is held, so two threads changing the language cannot leave the language
    // of one with the date format of the other. Language 4 with the century on gives "dd.mm.yyyy".
    host::settings::setDateFormat(host::settings::century() ? formats.century : formats.twoDigits);
}

bool isGermanLanguage() {
    std::lock_guard lock(gMutex);
    // Needs no built table: the language has its start value 1 from the beginning, so the answer
    // is false until SETLANGUAGE chooses 4.
    return gLanguage == kGerman;
}
