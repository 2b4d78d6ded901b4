#pragma once
// What an output reads from the window that asked for it: the class name it dispatches on and the
// user's choices in a list option dialog, or the record window's title and, for supplier groups,
// the window's member and supplier work areas.

#include <string>

#include "platform/core/value.h"

namespace vorovoz::output {

enum class Body { none, users, suppliers, groups, letter, requestList, comparison, offerList };

struct OutputChoice {
    // The list option dialog's class ("USLISTE" ...) or the record window's ("USER" ...).
    std::string className;
    bool supplierLetter = false;  // AFLISTE: rbLieferanten
    bool byRequest = false;       // AGLISTE: rbAnfrnr
    bool byMaterial = false;      // AGLISTE: rbMatnr
    bool withMembers = false;     // LGLISTE: cbmitLief
    host::Value quantity;         // AGLISTE: sleMenge_vgl as the user left it
    int memberArea = 0;           // LIEFGRP window: nLG2 (LIEFGRP2.DBF, CODE + LIEFNAME)
    int supplierArea = 0;         // LIEFGRP window: nLI (LIEF.DBF, LIEFNAME)
    std::string title;            // the record window's title
};

// What a record window offers its record sheet and clipboard text: its class name, its title (as
// its title bar shows it) and, for the supplier-group window, its member and supplier work areas.
OutputChoice recordChoice(const host::ObjectRef& window);
// The supplier-group window's member and supplier work areas into the choice, when the window is
// one; nothing otherwise.
void takeGroupAreas(const host::ObjectRef& window, OutputChoice& choice);

// The list body of a list option dialog's class and choices (exact class names, first match).
Body listBody(const OutputChoice& choice);

// The comparison quantity of sleMenge_vgl: a number as it is; a text with every "." removed, read
// as the number it begins with (0 when none).
double comparisonQuantity(const host::Value& quantity);

}  // namespace vorovoz::output
