/*
 * Describes the offer window as a table of its controls: three group frames, the labels and
 * entries that belong in them, and two command buttons. Entries given a field name are bound to
 * that field of the offer record, with its width as the buffer length. The window code finds the
 * controls again by the names set here, such as Matnr, pbLiefname or sKost1, so a name changed
 * here must change there too. The two costs have no field and appear in captions laid over
 * disabled entries.
 */
#include "platform/core/literal.h"
#include "program/forms/layout_rows.h"
#include "program/requests/request_offer_layouts.h"

namespace vorovoz {

using namespace rows;

// Built on the first call and shared afterwards, so the reference stays valid. Positions are
// absolute, so moving a frame means moving its rows as well: Static1 covers y 408 to 468 and thus
// holds the row at 420 to 444. Likewise sKost1 at {208, 122}, 150 by 20, sits just inside SLE1 at
// {204, 120}, 156 by 24, and the two must move together.
const LayoutTable& offerLayout() {
    static const LayoutTable kLayout{
        "_ANGEBOT",
        {125, 92},
        {790, 510},
        {
            frame("Static1", {12, 408}, {756, 60}, "Angebotkennung"),
            frame("Static2", {12, 180}, {756, 216}, "Angebotdaten"),
            frame("Static3", {12, 72}, {756, 96}, "Preisvergleich"),
            label("Static4", {24, 420}, {60, 24}, "Material Nr.:"),
            entry("Matnr", {84, 420}, {96, 24}, "MATNR", 10),
            label("Static5", {192, 420}, {60, 24}, "B&enennung:"),
            entry("Ben", {252, 420}, {336, 24}, "BEN", 40),
            label("Static6", {600, 420}, {72, 24}, "Vorovoz Nr.:"),
            entry("Anfrnr", {672, 420}, {60, 24}, "ANFRNR", 6),
            button("pbAnfrnr", {732, 420}, {23, 23}),
            label("Static7", {24, 348}, {132, 24}, "Menge für Preisvergleich:"_cp),
            entry("Menge_vgl", {156, 348}, {120, 24}, "MENGE_VGL", 10),
            label("Static8", {288, 348}, {48, 24}, "Lieferant:"),
            entry("Liefname", {408, 348}, {156, 24}, "LIEFNAME", 10),
            button("pbLiefname", {564, 348}, {23, 23}),
            label("Static9", {600, 348}, {36, 24}, "D&atum:"),
            entry("Datum", {672, 348}, {84, 24}, "DATUM", 8),
            label("Static10", {24, 312}, {120, 24}, "Preis / 100:"),
            entry("Preis", {156, 312}, {120, 24}, "PREIS", 9),
            label("Static11", {288, 312}, {48, 24}, "Menge:"),
            entry("Menge", {408, 312}, {120, 24}, "MENGE", 10),
            label("Static12", {24, 276}, {108, 24}, "Werkzeugkosten:"),
            entry("Wkzkost", {156, 276}, {120, 24}, "WKZKOST", 10),
            label("Static13", {288, 276}, {108, 24}, "Werkzeugauslegung:"),
            entry("Wkzfach", {408, 276}, {48, 24}, "WKZFACH", 3),
            label("Static14", {468, 276}, {36, 24}, "fach"),
            label("Static15", {24, 240}, {120, 24}, "Zahlungsbedingungen:"),
            entry("Bedzahl", {156, 240}, {120, 24}, "BEDZAHL", 10),
            label("Static16", {288, 240}, {108, 24}, "Lieferbedingungen:"),
            entry("Bedlief", {408, 240}, {120, 24}, "BEDLIEF", 10),
            label("Static17", {600, 240}, {72, 24}, "Liefertermin:"),
            entry("Termin", {672, 240}, {84, 24}, "TERMIN", 8),
            label("Static18", {24, 192}, {108, 24}, "B&emerkung:"),
            entry("Bem", {156, 192}, {600, 24}, "BEM", 40),
            label("Static19", {24, 120}, {168, 24}, "Preis x Menge für Preisvergleich:"_cp),
            disabled(entry("SLE1", {204, 120}, {156, 24})),
            label("sKost1", {208, 122}, {150, 20}, "Kost1"),
            label("Static20", {24, 84}, {132, 24}, "inklusive  Werkzeugkosten:"),
            disabled(entry("SLE2", {204, 84}, {156, 24})),
            label("sKost2", {208, 86}, {150, 20}, "Kost2"),
            button("PBSave", {36, 12}, {100, 25}, "&Sichern"),
            button("PBCancel", {144, 12}, {100, 25}, "A&bbrechen"),
        }};
    return kLayout;
}

}  // namespace vorovoz
