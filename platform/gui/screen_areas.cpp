/*
 * Finds the monitor for a rectangle or window, first by shared area and then by distance. The list
 * is fetched anew on each call from the installed source, with the desktop as the fallback, so it
 * has at least one entry.
 */
#include "platform/gui/screen_areas.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/gui/desktop.h"

namespace host {
namespace {

std::function<std::vector<ScreenArea>()>& source() {
    static std::function<std::vector<ScreenArea>()> s;
    return s;
}

double overlap(double a1, double a2, double b1, double b2) {
    // The clamp matters because two negative gaps would multiply to a positive area. The ranges 0
    // to 100 and 80 to 200 share 20.
    return std::max(0.0, std::min(a2, b2) - std::max(a1, b1));
}

// How far a point lies outside a rectangle (0 inside).
double distance(const ScreenRectF& r, PointF p) {
    double dx = std::max({r.pos.x - p.x, 0.0, p.x - r.right()});
    double dy = std::max({r.pos.y - p.y, 0.0, p.y - r.top()});
    return std::hypot(dx, dy);
}

}  // namespace

std::vector<ScreenArea> screenAreas() {
    std::vector<ScreenArea> areas;
    if (source())
        areas = source()();
    if (areas.empty()) {
        ScreenRectF desk{{0, 0}, Desktop::instance()->currentSize()};
        areas.push_back({desk, desk});
    }
    return areas;
}

ScreenArea screenAreaOf(const ScreenRectF& rect) {
    std::vector<ScreenArea> areas = screenAreas();
    const ScreenArea* best = &areas.front();
    double most = 0;
    for (const ScreenArea& a : areas) {
        double shared = overlap(rect.pos.x, rect.right(), a.whole.pos.x, a.whole.right()) *
                        overlap(rect.pos.y, rect.top(), a.whole.pos.y, a.whole.top());
        // On equal shares the earlier monitor wins.
        if (shared > most) {
            most = shared;
            best = &a;
        }
    }
    // A rectangle without area shares nothing either, so it is also placed by its centre. A centre
    // at x = 2000 lies 80 from a monitor that ends at 1920.
    if (most > 0)
        return *best;
    PointF centre{rect.pos.x + rect.size.width / 2, rect.pos.y + rect.size.height / 2};
    double nearest = std::numeric_limits<double>::max();
    for (const ScreenArea& a : areas)
        if (double d = distance(a.whole, centre); d < nearest) {
            nearest = d;
            best = &a;
        }
    return *best;
}

ScreenArea screenAreaOf(const std::shared_ptr<Window>& window) {
    if (!window || window->status() != 1 || window == Desktop::instance())
        return screenAreas().front();
    return screenAreaOf(ScreenRectF{window->positionOnDesktop(), window->currentSize()});
}

void setScreenAreaSource(std::function<std::vector<ScreenArea>()> s) {
    source() = std::move(s);
}

}  // namespace host
