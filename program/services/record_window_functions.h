#pragma once
// Functions every record window shares: sort order, list dialog, key and emptiness tests. They work
// on the current work area, which must be the window's, and leave it as they found it (SORTIERUNG
// leaves the chosen order). An area at its end position (a new record) is left there, not on the
// record another station may have appended under the number it had. GUI thread.

#include "platform/core/value.h"

namespace vorovoz {

// Switches the window's sort order by the direction: "1" the first, "+" the next (after the last the
// first), "-" the previous (before the first the last); nothing or any other text keeps it. The
// record stays current; "TextMsg" of the main status bar shows the caption of the order's row in the
// window's aSuchen.
void SORTIERUNG(const host::ObjectRef& oWindow, const host::Value& cDirection = {});

// Opens the window's list option dialog modal and returns when it has ended. The dialog classes
// come from the subsystem that builds them: each registers an action under its class name
// ("USLISTE", "LILISTE", "LGLISTE", "AFLISTE", "AGLISTE") that answers a new dialog, not yet
// created, made with (parent, owner, position), and implements ListOptionDialog. A window of
// another class opens nothing.
void LISTE(const host::ObjectRef& oWindow);

// Whether no record has the key in order nOrder of the current work area, the one the area stands
// on included (a saved key is never edited, so only a new record's key is tested). When the key is
// taken, the status bar shows "Kennung bereits vorhanden!" for four seconds.
bool ISINDEXUNIQUE(int nOrder, const host::Value& xKey);

// Whether the current work area has no visible record.
bool ISDBFEMPTY();

}  // namespace vorovoz
