#pragma once
// Geometry of the drawing layer. Every coordinate is measured from the lower-left corner of its
// surface with y growing upwards, as the window model and the library count; the Qt backend turns
// y round in one place (RasterCanvas). Canvases work in whole device units; presentation spaces
// accept fractional coordinates and round them half away from zero (roundCoordinate).

#include <algorithm>
#include <cmath>

namespace host {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct PointF {
    double x = 0;
    double y = 0;
};

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct SizeF {
    double width = 0;
    double height = 0;
};

// A rectangle given by two corner pixels, both included, as boxes name them: {0, 0, 9, 9} covers
// 10 x 10 pixels. A rectangle whose x2 < x1 or y2 < y1 covers nothing.
struct Rect {
    int x1 = 0;
    int y1 = 0;
    int x2 = -1;
    int y2 = -1;

    // The rectangle of size s with its lower-left pixel at p.
    static Rect fromPosSize(Point p, Size s) { return {p.x, p.y, p.x + s.width - 1, p.y + s.height - 1}; }
    // Corners in any order.
    static Rect fromCorners(Point a, Point b) {
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }

    int width() const { return std::max(0, x2 - x1 + 1); }
    int height() const { return std::max(0, y2 - y1 + 1); }
    bool isEmpty() const { return x2 < x1 || y2 < y1; }
    bool contains(Point p) const { return p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2; }
    Rect intersected(const Rect& o) const {
        return {std::max(x1, o.x1), std::max(y1, o.y1), std::min(x2, o.x2), std::min(y2, o.y2)};
    }
    Rect translated(Point d) const { return {x1 + d.x, y1 + d.y, x2 + d.x, y2 + d.y}; }

    friend bool operator==(const Rect&, const Rect&) = default;
};

// The runtime accepts fractional coordinates (a half border, a scaled text position); the pixel
// they land on is found by rounding half away from zero, never by truncation.
inline int roundCoordinate(double v) {
    return int(std::lround(v));
}

inline Point roundPoint(PointF p) {
    return {roundCoordinate(p.x), roundCoordinate(p.y)};
}

}  // namespace host
