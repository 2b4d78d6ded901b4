#pragma once
// A rectangle with holes, as the rectangles that cover what is left: a drawing clipped to each of
// them in turn touches every pixel of the rest once and no pixel of a hole.

#include <vector>

#include "platform/gfx/geometry.h"

namespace host {

// The part of `area` outside every hole, as rectangles that do not overlap; empty when the holes
// cover it.
std::vector<Rect> subtracted(const Rect& area, const std::vector<Rect>& holes);

}  // namespace host
