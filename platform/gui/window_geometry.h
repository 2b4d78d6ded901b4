#pragma once
// Geometry of the window model: PointF positions and SizeF sizes from platform/gfx/geometry.h,
// pixels from the lower-left corner of the parent, y up. Fractional values are kept as given (currentPos
// answers them back); drawing and hit tests round half away from zero.

#include "platform/gfx/geometry.h"

namespace host {

inline bool samePoint(const PointF& a, const PointF& b) {
    return a.x == b.x && a.y == b.y;
}
inline bool sameSize(const SizeF& a, const SizeF& b) {
    return a.width == b.width && a.height == b.height;
}

}  // namespace host
