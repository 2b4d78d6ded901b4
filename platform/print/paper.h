#pragma once
// Paper the printers know, and the paper-size query of the runtime's printer object: six numbers in
// 0.1 mm, y up from the paper's lower-left corner, which is the origin of a printer page.

#include <array>
#include <string_view>

#include "platform/gfx/geometry.h"

namespace host {

enum class Paper { a4, letter };
enum class Orientation { portrait, landscape };

// Width and height of the sheet as it lies (landscape swaps them), in 0.1 mm.
Size paperExtent(Paper paper, Orientation orientation);

// Paper width, paper height, then the printable area's left, bottom, right and top edges, all in
// 0.1 mm from the lower-left corner: the area keeps 5 mm from every edge
// (A4 portrait: {2100, 2970, 50, 50, 2050, 2920}).
std::array<int, 6> paperSize(Paper paper, Orientation orientation);

// "A4", "Letter".
std::string_view paperName(Paper paper);

}  // namespace host
