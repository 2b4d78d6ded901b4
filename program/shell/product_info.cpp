/*
 * Shows the fixed texts behind the two items of the Help menu. INFO joins its lines into the
 * single string the message box takes, while ABOUT hands its strings straight to the about box;
 * neither keeps any state.
 */
#include "program/shell/product_info.h"

#include <iterator>
#include <string>

#include "library/application/message_boxes.h"
#include "library/application/vkAbout.h"
#include "platform/core/literal.h"
#include "program/services/pictures.h"

namespace vorovoz {

void INFO() {
    // Lines with characters outside ASCII carry the _cp suffix, the plain ones do without it.
    const std::string lines[] = {
        "VOROVOZ Version 1.1",
        "",
        "Es werden Vorovozn zu bestimmten Materialnummern an Lieferanten nach Lieferantengruppen erstellt.",
        "Nach Erhalt der Angebote können die entsprechenden Kosten verglichen werden."_cp,
        "",
        "Hilfe zu Bildschirmmasken:",
        "",
        "User:",
        "eindeutiges Pflichtfeld: Name",
        "",
        "Lieferanten:",
        "eindeutiges Pflichtfeld: Kurzname",
        "Postleitzahl: 5-stellig numerisch",
        "",
        "Lieferantengruppen:",
        "eindeutiges Pflichtfeld: Code",
        "",
        "Vorovozn:",
        "eindeutiges Pflichtfeld: Vorovoznummer (automatische Vergabe)",
        "Pflichtfelder: Datum, Material Nr., Menge für Preisvergleich, Termin"_cp,
        "Bemerkung: max. 7 Zeilen",
        "",
        "Angebote:",
        "Pflichtfelder: Material Nr., Menge für Preisvergleich, Lieferant, Datum, Preis"_cp,
        "bei Eingabe einer Vorovoz Nr. wird die Material Nr. und Benennung aus der Vorovoz übernommen,"_cp,
        "die Menge für Preisvergleich wird nur übernommen, falls sie noch nicht gepflegt wurde."_cp,
    };
    std::string text = lines[0];
    // Starts at 1 because the first line already seeds the text, so no semicolon leads it. An
    // empty entry leaves two in a row, as in "VOROVOZ Version 1.1;;Es werden", which makes the
    // blank line; a semicolon inside an entry would split it.
    for (size_t i = 1; i < std::size(lines); ++i)
        text += ";" + lines[i];
    INFOBOX(text, "Produktinformation");
}

void ABOUT() {
    VKABOUTBOX("Info", "Quorvant", "Version 1.1", "© Quorvant. Alle Rechte vorbehalten."_cp, "\r\r",
               picture::kAbout);
}

}  // namespace vorovoz
