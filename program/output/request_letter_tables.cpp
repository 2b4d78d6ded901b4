/*
 * Supplies the fixed wording of the printed request letter together with the place of each text
 * and box. The page drawing code loops over the three lists, adds the left margin to each x and
 * scales each distance from the top to the paper height. Each list is built on the first call and
 * kept in a function-local static, so callers share one read-only copy whose reference stays valid
 * while the program runs. The values from the database are placed by the drawing code at the same
 * heights, so a label moved here needs its value moved there.
 */
#include "program/output/request_letter_tables.h"

#include "platform/core/literal.h"
#include "program/output/letter_texts.h"

namespace vorovoz::output {

namespace {

// A named function, not a lambda called in place: clang 14 crashes trying to evaluate such a lambda
// as a constant when it builds "..."_cp texts.
std::vector<LetterLabel> buildLetterLabels() {
    // An x of 0 is the left column and 930 the right one. The gap between 1510 and 1970 belongs to
    // the remark: its lines start at 1580 in steps of 50, so the seventh stands at 1880, still
    // above the terms.
    std::vector<LetterLabel> l{
        {0, 600, "Firma / Company"_cp},
        {930, 600, "Bearbeiter / Contact:"_cp},
        {930, 650, "Durchwahl / Extension:"_cp},
        {930, 700, "Telefax / Facsimile:"_cp},
        {930, 750, "eMail:"_cp},
        {930, 800, "Datum / Date:"_cp},
        {930, 850, "Projekt / Project:"_cp},
        {930, 1100, "GEMÄSS BEILIEGENDER SPEZIFIKATION BZW. ZEICHNUNG"_cp},
        {930, 1140, "ACCORDING TO ATTACHED SPECIFICATION / DRAWING"_cp},
        {0, 1210, "Bezeichnung / Part name:"_cp},
        {0, 1260, "Material-Nr. / Part no.:"_cp},
        {0, 1310, "Zeichnungsstand / Index:"_cp},
        {0, 1360, "Serienstart / SOP:"_cp},
        {0, 1410, "Jahresbedarf / pcs per year:"_cp},
        {0, 1510, "Bemerkung / Comment:"_cp},
        {0, 1970, "Maßgebend für die Auftragserteilung sind unsere allgemeinen"_cp},
        {0, 2010, "Einkaufsbedingungen."_cp},
        {0, 2050, "Authoritative for the contract award process are our common"_cp},
        {0, 2090, "purchasing requirements."_cp},
        {0, 2610, "Kostensenkung: Falls Sie durch Verwendung eines anderen Werk-"_cp},
        {0, 2650, "stoffes oder Veränderung von Maßen und Toleranzen unsere"_cp},
        {0, 2690, "technischen Forderungen trotzdem erfüllen können, machen Sie uns"_cp},
        {0, 2730, "bitte Ihren entsprechenden Vorschlag."_cp},
        {0, 2770, "Cost reduction: If you have any proposal to use different"_cp},
        {0, 2810, "material or change dimensions or tolerances in a way that"_cp},
        {0, 2850, "still fulfils our technical requirement, please let us know."_cp},
    };
    // Lines follow at 40 apart from 2170, so four fit (2170, 2210, 2250, 2290) before the drawing
    // check begins at 2330. A fifth line would print over it.
    for (std::size_t i = 0; i < letter::kQualityNote.size(); ++i)
        l.push_back({0, 2170 + 40 * double(i), letter::kQualityNote[i]});
    // The sixth line stands at 2330 + 5 * 40 = 2530. The cost reduction paragraph starts at 2610,
    // so there is room for seven lines at most.
    for (std::size_t i = 0; i < letter::kDrawingCheck.size(); ++i)
        l.push_back({0, 2330 + 40 * double(i), letter::kDrawingCheck[i]});
    return l;
}

}  // namespace

const std::vector<LetterLabel>& letterLabels() {
    static const std::vector<LetterLabel> labels = buildLetterLabels();
    return labels;
}

// Kept apart from letterLabels because these are drawn in a larger font. The request number and
// the target date are printed at 1000, level with the English half of their labels, and the
// sentence at 1100 and 1140 shares its rows with the specification note in the right column.
const std::vector<LetterLabel>& letterRequestLabels() {
    static const std::vector<LetterLabel> labels{
        {0, 960, "Vorovoz Nr. /"_cp},
        {930, 960, "Zieltermin Angebot /"_cp},
        {0, 1000, "Request for quotation no.:"_cp},
        {930, 1000, "Target date for quote:"_cp},
        {0, 1100, "Wir bitten um Ihr Angebot für /"_cp},
        {0, 1140, "We ask you for your quotation:"_cp},
    };
    return labels;
}

const std::vector<LetterField>& letterFields() {
    // The numbers after the labels are lower edge, upper edge and, for two fields, the dividing
    // line. Distances grow downwards, so lower is the larger one: 1290 and 1220 give a box 70
    // high. The lower edge equals the position of the field's last label. The two cost fields with
    // two entries are 110 high and split in the middle, as 1795 lies between 1740 and 1850. Fields
    // without a fourth value keep split at 0 and get no line.
    static const std::vector<LetterField> fields{
        {{{930, 1250, "Teilepreis / piece price"_cp}, {930, 1290, "DM % / Stck. / per 100 pcs:"_cp}},
         1290,
         1220},
        {{{930, 1380, "Materialpreisbasis"_cp}, {930, 1420, "Materialprice-base (DM/KG):"_cp}}, 1420, 1350},
        {{{930, 1510, "Gewicht / Weight"_cp}, {930, 1550, "pro Stück / per pc:"_cp}}, 1550, 1480},
        {{{930, 1640, "Materialkosten /"_cp}, {930, 1680, "Material cost:"_cp}}, 1680, 1610},
        {{{930, 1770, "Prozeßkosten / Process cost:"_cp},
          {930, 1810, "direkt / direct:"_cp},
          {930, 1850, "indirekt / indirect:"_cp}},
         1850,
         1740,
         1795},
        {{{930, 1940, "sonstige Kosten / other cost:"_cp},
          {930, 1980, "Verpackung / packing:"_cp},
          {930, 2020, "Transport / transport:"_cp}},
         2020,
         1910,
         1965},
        {{{930, 2125, "Preisgültigkeit (von-bis) /"_cp}, {930, 2165, "Price valid (from-until):"_cp}},
         2165,
         2095},
        {{{930, 2255, "Angebotsbindefrist /"_cp}, {930, 2295, "Quotation is valid until:"_cp}}, 2295, 2225},
        {{{930, 2385, "Erstmusterliefertermin /"_cp}, {930, 2425, "Initial samples delivery date:"_cp}},
         2425,
         2355},
        {{{930, 2515, "voraussichtl. Serieneinsatz ab"_cp},
          {930, 2555, "Freigabe / estimated time until"_cp},
          {930, 2595, "series start after release:"_cp}},
         2595,
         2525},
        {{{930, 2685, "Mindestabrufmenge /"_cp}, {930, 2725, "Minimum batch size:"_cp}}, 2725, 2655},
        {{{930, 2815, "Verpackung (Vorschlag) /"_cp}, {930, 2855, "Package (proposal):"_cp}}, 2855, 2785},
    };
    return fields;
}

}  // namespace vorovoz::output
