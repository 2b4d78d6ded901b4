#pragma once
// The members of a supplier group as the outputs list them, read through the supplier-group
// window's own membership and supplier work areas. Those areas are put back where they stood, with
// their notifications held meanwhile, so the window keeps acting on the rows it showed.
//
// GUI thread.

#include <functional>
#include <string>

#include "program/output/output_choice.h"

namespace vorovoz::output {

// The member heading: "Name" above NAME1, "Ort" above the country code.
extern const std::string kMemberHeading;

// Calls `line` with each member line of the group `code` in the order of the membership area
// (CODE + LIEFNAME): the short name, and when the supplier is found, " " NAME1 " " NAME2 " "
// LKZ "-" PLZ " " ORT. `first` is called once before the first member. Answers whether the group
// has any membership row.
bool forEachMember(const OutputChoice& choice, const std::string& code, const std::function<void()>& first,
                   const std::function<void(const std::string& line)>& line);

}  // namespace vorovoz::output
