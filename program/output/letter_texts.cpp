/*
 * Holds the fixed wording of the request letter as arrays with one string for each line, so the
 * line breaks are set here by hand. The sizes are repeated in the header's declarations and must
 * change with them; a string too few would leave an empty last line.
 */
#include "program/output/letter_texts.h"

#include "platform/core/literal.h"

namespace vorovoz::output::letter {

const std::array<std::string, 5> kSender{"Corvane Schalter und Sensoren GmbH", "Postfach 12 40",
                                         "D-78044 Villingen-Schwenningen"_cp, "Telefon +49 (0)7721 850-0",
                                         "Telefax +49 (0)7721 850-199"};

const std::array<std::string, 3> kQualityNote{
    "Qualitätsplanung und Erstbemusterung nach unserer Broschüre"_cp,
    "Quality planning and initial sampling as in our brochure",
    "\"Corvane Lieferanten-Qualitätsprogramm\" (CLQ)"_cp};

// Each language is one sentence over three lines: entries 0 to 2 German, 3 to 5 English.
const std::array<std::string, 6> kDrawingCheck{"Bitte prüfen Sie alle Zeichnungsmerkmale auch auf"_cp,
                                               "prozeßfähige Fertigung (cpk > 1,33) und auf die"_cp,
                                               "Qualitätsforderungen des CLQ."_cp,
                                               "Please check all drawing characteristics also for",
                                               "capable production (cpk > 1,33) and for the",
                                               "quality requirements of the CLQ."};

}  // namespace vorovoz::output::letter
