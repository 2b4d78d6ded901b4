/*
 * While it lives, the watch replaces the engine's error handler and sorts errors by whether they
 * name a field: one that does is kept and answered false, any other goes to the previous handler.
 * The caller asks for the refusal after its writes and hands it over to be worded for the user.
 */
#include "library/data/field_write_watch.h"

#include <cerrno>
#include <string>

#include "library/base/messages.h"
#include "library/data/data_messages.h"
#include "platform/core/literal.h"

namespace {

// Why the field took no value, in the user's words.
std::string reason(const host::Error& refusal) {
    switch (refusal.genCode) {
        case host::gen::kDataWidth:
            return "die Zahl hat zu viele Stellen";
        case host::gen::kDataType:
            // Both cases share one general code; only the system code tells an unencodable
            // character from a wrong type.
            if (refusal.osCode == EILSEQ)
                return "der Wert enthält ein Zeichen, das die Tabelle nicht speichern kann"_cp;
            return "der Wert hat nicht den Typ des Feldes";
        case host::gen::kUnlocked:
            return "der Satz ist nicht gesperrt";
        case host::gen::kReadOnly:
            return "die Datei ist nur zum Lesen geöffnet"_cp;
        default:
            return "der Wert ist in diesem Feld nicht zulässig"_cp;
    }
}

}  // namespace

FieldWriteWatch::FieldWriteWatch()
    : previous_(host::setErrorHandler([this](const host::Error& error) {
          if (error.field.empty()) {
              if (!previous_)
                  throw error;
              return previous_(error);
          }
          // Only the first is kept: if two fields refuse in turn, the user hears of the first.
          if (!refusal_)
              refusal_ = error;
          return false;
      })) {}

FieldWriteWatch::~FieldWriteWatch() {
    host::setErrorHandler(std::move(previous_));
}

void FieldWriteWatch::tell(const host::Error& refusal) {
    DataErrorBox("Das Feld " + refusal.field + " kann den Wert nicht aufnehmen: " + reason(refusal) +
                     ".;Es wurde nichts gespeichert.",
                 GETRESMSG(13).text());
}
