#include "platform/print/paper.h"

#include <utility>

namespace host {

namespace {

// What every printer is assumed to reach: 5 mm from each edge of the sheet.
constexpr int kMargin = 50;

}  // namespace

Size paperExtent(Paper paper, Orientation orientation) {
    Size size = paper == Paper::letter ? Size{2159, 2794} : Size{2100, 2970};
    if (orientation == Orientation::landscape)
        std::swap(size.width, size.height);
    return size;
}

std::array<int, 6> paperSize(Paper paper, Orientation orientation) {
    Size s = paperExtent(paper, orientation);
    int w = s.width, h = s.height;
    return {w, h, kMargin, kMargin, w - kMargin, h - kMargin};
}

std::string_view paperName(Paper paper) {
    return paper == Paper::letter ? "Letter" : "A4";
}

}  // namespace host
