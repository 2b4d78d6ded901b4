/*
 * Answers decoration sizes from a fixed mapping of border types. The title bar height is the one
 * value that can change: it sits in a process-wide atomic, so a height set by a test applies to
 * all later calls.
 */
#include "platform/gui/system_metrics.h"

#include <atomic>

namespace host {
namespace {
std::atomic<int> gCaptionHeight{19};
}  // namespace

int metrics::captionHeight() {
    return gCaptionHeight;
}

int metrics::borderWidth(int border) {
    switch (border) {
        case 2:
        case 5:
            return 4;
        case 1:
        case 4:
            return 3;
        case 3:
        case 11:
            return 1;
        default:
            return 0;
    }
}

bool metrics::sizingBorder(int border) {
    return border == 2 || border == 5;
}

void test::setCaptionHeight(int pixels) {
    gCaptionHeight = pixels;
}

}  // namespace host
