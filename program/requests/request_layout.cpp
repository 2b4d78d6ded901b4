/*
 * Describes the request form as data, one row per control with its name, place and size and, where
 * it has one, its caption or field. The request window finds controls again by these names, so a
 * row renamed here must be renamed there too. The remark and the clerk list name no field here;
 * the window links them to BEM and NAME itself.
 */
#include "platform/core/literal.h"
#include "program/forms/layout_rows.h"
#include "program/requests/request_offer_layouts.h"

namespace vorovoz {

using namespace rows;

// The local static is built by the first call and shared by later ones. LiefGrpBen lies inside the
// disabled SLE1, x 520 to 750 within 516 to 756, so the two rows have to move together.
const LayoutTable& requestLayout() {
    static const LayoutTable kLayout{
        "_VOROVOZ",
        {217, 185},
        {790, 510},
        {
            frame("Static1", {12, 408}, {756, 60}, "Vorovozkennung"),
            frame("Static2", {12, 60}, {756, 336}, "Vorovozdaten"),
            label("Static3", {24, 420}, {72, 24}, "Vorovoz Nr.:"),
            label("Static4", {216, 420}, {48, 24}, "D&atum:"),
            systemColour(entry("Datum", {276, 420}, {108, 24}, "DATUM", 8)),
            label("Static5", {396, 420}, {60, 24}, "B&earbeiter:"),
            systemColour(dropDownList("cbName", {456, 324}, {300, 120})),
            label("Static6", {24, 348}, {60, 24}, "Projekt:"),
            systemColour(entry("Projekt", {96, 348}, {108, 24}, "PROJEKT", 10)),
            label("Static7", {228, 348}, {144, 24}, "Termin für Angebotsvorlage:"_cp),
            systemColour(entry("Termin", {396, 348}, {132, 24}, "TERMIN", 8)),
            label("Static8", {24, 312}, {60, 24}, "Material Nr.:"),
            systemColour(entry("Matnr", {96, 312}, {108, 24}, "MATNR", 10)),
            label("Static9", {228, 312}, {72, 24}, "B&enennung:"),
            systemColour(entry("Ben", {396, 312}, {360, 24}, "BEN", 40)),
            label("Static10", {228, 276}, {96, 24}, "Zeichnungsstand:"),
            systemColour(entry("Zeichnung", {396, 276}, {132, 24}, "ZEICHNUNG", 10)),
            label("Static11", {552, 276}, {60, 24}, "S&erienstart:"),
            systemColour(entry("Serie", {624, 276}, {132, 24}, "SERIE", 10)),
            label("Static12", {228, 240}, {132, 24}, "Menge für &Preisvergleich:"_cp),
            systemColour(entry("Menge_vgl", {396, 240}, {132, 24}, "MENGE_VGL", 10)),
            label("Static13", {228, 204}, {120, 24}, "Lieferantengruppe:"),
            systemColour(entry("Code", {396, 204}, {84, 24}, "CODE", 4)),
            button("pbLiefgrp", {480, 204}, {23, 23}),
            label("Static14", {228, 168}, {120, 24}, "B&emerkung:"),
            [] {
                // Y grows upwards: the top edge, 72 + 120 = 192, is level with that of the label,
                // 168 + 24, so a new height needs a new y. The lambda runs at once and lets the
                // scroll flags be changed on the finished row.
                ControlRow row = systemColour(control(ControlKind::Mle, "mleBem", {396, 72}, {288, 120}));
                row.horizScroll = false;
                row.vertScroll = false;
                return row;
            }(),
            button("PBSave", {36, 12}, {100, 25}, "&Sichern"),
            button("PBCancel", {144, 12}, {100, 25}, "A&bbrechen"),
            readOnly(systemColour(entry("Anfrnr", {96, 420}, {108, 24}, "ANFRNR", 6))),
            disabled(systemColour(entry("SLE1", {516, 204}, {240, 24}))),
            label("LiefGrpBen", {520, 205}, {230, 20}, ""),
        }};
    return kLayout;
}

}  // namespace vorovoz
