#pragma once
// The fixed texts of the request letter that both renderings share (code page 850).

#include <array>
#include <string>

namespace vorovoz::output::letter {

// The customer's sender block: company, post box, postal code and town, telephone, telefax.
extern const std::array<std::string, 5> kSender;
// The quality-planning note: German, English, the brochure's title with its abbreviation.
extern const std::array<std::string, 3> kQualityNote;
// The drawing-check request as printed: three German, then three English lines.
extern const std::array<std::string, 6> kDrawingCheck;

}  // namespace vorovoz::output::letter
