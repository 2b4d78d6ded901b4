/*
 * Turns drawing calls into CanvasOp records and those records into text. The drawing methods share
 * one pattern: call changed(), fill in the fields their kind uses, copy the clip in force and
 * append to ops_. The clip is noted with the operation, not applied to it, and no pixels are
 * produced. toString formats one record with the helpers at the top, and listing and lines build
 * on it. Measuring text leaves the record alone and goes through the screen's measure, scaled to
 * this canvas.
 */
#include "platform/gfx/recording_canvas.h"

#include <cstdio>

#include "platform/core/cp850.h"

namespace host {

namespace {

std::string point(Point p) {
    return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

std::string rect(const Rect& r) {
    return "(" + std::to_string(r.x1) + "," + std::to_string(r.y1) + "," + std::to_string(r.x2) + "," +
           std::to_string(r.y2) + ")";
}

// Each name brings its own leading blank so that pen() can append it directly; solid adds nothing,
// so a plain pen prints as its colour alone.
const char* lineTypeName(LineType type) {
    switch (type) {
        case LineType::solid:
            return "";
        case LineType::dot:
            return " dot";
        case LineType::shortDash:
            return " shortdash";
        case LineType::dashDot:
            return " dashdot";
        case LineType::doubleDot:
            return " doubledot";
        case LineType::longDash:
            return " longdash";
        case LineType::dashDoubleDot:
            return " dashdoubledot";
        case LineType::invisible:
            return " invisible";
        case LineType::alternate:
            return " alternate";
    }
    return "";
}

// The width shows only above 1, so widths 0 and 1 read the same; width 3 dash-dot in colour 5
// gives "c5 w3 dashdot".
std::string pen(const Pen& p) {
    std::string s = colorName(p.color);
    if (p.width > 1)
        s += " w" + std::to_string(p.width);
    return s + lineTypeName(p.type);
}

std::string fontName(const Font& f) {
    std::string s = f.compoundName();
    if (f.bold)
        s += " bold";
    if (f.italic)
        s += " italic";
    if (f.underline)
        s += " underline";
    if (f.strikeOut)
        s += " strikeout";
    return s;
}

}  // namespace

// Colour numbers that share an RGB give the same name, so a recording cannot tell which of them
// the caller used.
std::string colorName(Rgb rgb) {
    for (int n = 0; n <= kColorPaleGray; ++n)
        if (paletteColor(n) == rgb)
            return "c" + std::to_string(n);
    char buf[16];
    // The padding keeps leading zeros: a packed value of 0x12ab prints as #0012ab.
    std::snprintf(buf, sizeof buf, "#%06x", unsigned(rgb.packed()));
    return buf;
}

std::string CanvasOp::toString() const {
    switch (kind) {
        case Kind::line:
            // The host:: prefix is needed because inside CanvasOp the plain names pen and rect
            // mean its members, which hide the helper functions.
            return "line " + host::pen(pen) + " " + point(from) + "-" + point(to);
        case Kind::rect:
            return "box " + host::pen(pen) + " " + host::rect(rect);
        case Kind::fill:
            return "fill " + colorName(color) + " " + host::rect(rect);
        case Kind::text: {
            std::string s = "text " + colorName(color);
            if (background)
                s += " on " + colorName(*background);
            return s + " " + fontName(font) + " " + point(from) + " \"" + cp850::toUtf8(text) + "\"";
        }
        case Kind::image:
            return "image " + std::to_string(imageSize.width) + "x" + std::to_string(imageSize.height) + " " +
                   host::rect(source) + " -> " + host::rect(rect) +
                   (rasterOp == RasterOp::paint ? " or" : " copy");
    }
    return {};
}

RecordingCanvas::RecordingCanvas(Size size, double unitsPerPoint)
    : size_(size), unitsPerPoint_(unitsPerPoint) {}

void RecordingCanvas::drawLine(Point from, Point to, const Pen& pen) {
    changed();
    CanvasOp op;
    op.kind = CanvasOp::Kind::line;
    op.from = from;
    op.to = to;
    op.pen = pen;
    op.clip = clip_;
    ops_.push_back(std::move(op));
}

void RecordingCanvas::drawRect(const Rect& rect, const Pen& pen) {
    changed();
    CanvasOp op;
    op.kind = CanvasOp::Kind::rect;
    op.rect = rect;
    op.pen = pen;
    op.clip = clip_;
    ops_.push_back(std::move(op));
}

void RecordingCanvas::fillRect(const Rect& rect, Rgb color) {
    changed();
    CanvasOp op;
    op.kind = CanvasOp::Kind::fill;
    op.rect = rect;
    op.color = color;
    op.clip = clip_;
    ops_.push_back(std::move(op));
}

void RecordingCanvas::drawText(Point baselineStart, const Font& font, std::string_view cp850Text, Rgb color,
                               std::optional<Rgb> background) {
    changed();
    CanvasOp op;
    op.kind = CanvasOp::Kind::text;
    op.from = baselineStart;
    op.font = font;
    // Copied because the view may point into a buffer that is gone by the time the recording is
    // read.
    op.text = std::string(cp850Text);
    op.color = color;
    op.background = background;
    op.clip = clip_;
    ops_.push_back(std::move(op));
}

TextExtent RecordingCanvas::measureText(const Font& font, std::string_view cp850Text) const {
    constexpr double kScreen = 96.0 / 72.0;
    // An exact comparison is enough: the constructor's default is the same expression, and a value
    // that differs slightly only takes the scaled path with a factor close to 1.
    if (unitsPerPoint_ == kScreen)
        return screenTextExtent(font, cp850Text);
    // A font of p points on this canvas covers as many units as one of p * units / screen-units
    // points covers screen pixels.
    Font scaled = font;
    // With 4 units per point, a 10 point font is measured as one of 10 * 4 / (96 / 72) = 30
    // points.
    scaled.points = font.points * unitsPerPoint_ / kScreen;
    return screenTextExtent(scaled, cp850Text);
}

// Keeps the picture's size but not its pixels, so different pictures of one size record alike and
// the image need not outlive the call.
void RecordingCanvas::drawImage(const Image& image, const Rect& source, const Rect& target, RasterOp op) {
    changed();
    CanvasOp rec;
    rec.kind = CanvasOp::Kind::image;
    rec.rect = target;
    rec.source = source;
    rec.imageSize = {image.width, image.height};
    rec.rasterOp = op;
    rec.clip = clip_;
    ops_.push_back(std::move(rec));
}

std::string RecordingCanvas::listing() const {
    std::string out;
    for (const auto& op : ops_) {
        // Testing the text so far instead of an index works because toString gives a non-empty
        // line for each kind recorded here.
        if (!out.empty())
            out += "\n";
        out += op.toString();
    }
    return out;
}

std::vector<std::string> RecordingCanvas::lines() const {
    std::vector<std::string> out;
    out.reserve(ops_.size());
    for (const auto& op : ops_)
        out.push_back(op.toString());
    return out;
}

}  // namespace host
