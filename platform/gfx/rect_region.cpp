#include "platform/gfx/rect_region.h"

namespace host {

std::vector<Rect> subtracted(const Rect& area, const std::vector<Rect>& holes) {
    std::vector<Rect> parts;
    if (!area.isEmpty())
        parts.push_back(area);
    for (const Rect& hole : holes) {
        std::vector<Rect> next;
        for (const Rect& r : parts) {
            Rect cut = r.intersected(hole);
            if (cut.isEmpty()) {
                next.push_back(r);
                continue;
            }
            // The bands below and above the hole across the whole width, then the pieces left and
            // right of it between them.
            Rect bands[] = {{r.x1, r.y1, r.x2, cut.y1 - 1},
                            {r.x1, cut.y2 + 1, r.x2, r.y2},
                            {r.x1, cut.y1, cut.x1 - 1, cut.y2},
                            {cut.x2 + 1, cut.y1, r.x2, cut.y2}};
            for (const Rect& b : bands)
                if (!b.isEmpty())
                    next.push_back(b);
        }
        parts = std::move(next);
    }
    return parts;
}

}  // namespace host
