/*
 * Turns drawing calls into canvas operations, using the line, area and text attributes, the font
 * and a current position. Each call rounds its coordinates, resolves colours and packs the result
 * into an operation that needs only a canvas and an origin. perform stores that operation while a
 * segment is open and otherwise hands it to run, which sets the clip, draws and reports the
 * touched rectangle to the device. Because operations carry resolved values, later attribute
 * changes do not alter a recorded segment.
 */
#include "platform/gfx/ps.h"

#include <cmath>

#include "platform/gfx/font_object.h"
#include "platform/gfx/rect_region.h"

namespace host {

namespace {

// Answers the values held before the call, so a caller can pass them back to restore them. A short
// array changes only the leading attributes, entries past N are ignored, and an entry that is not
// a number leaves its attribute alone.
template <std::size_t N>
Array setAttributes(std::array<int, N>& current, const Array& attrs) {
    Array previous;
    previous.reserve(N);
    for (int v : current)
        previous.emplace_back(v);
    for (std::size_t i = 0; i < N && i < attrs.size(); ++i)
        if (attrs[i].isNumber())
            current[i] = int(std::lround(attrs[i].number()));
    return previous;
}

template <std::size_t N>
Array toArray(const std::array<int, N>& current) {
    Array out;
    out.reserve(N);
    for (int v : current)
        out.emplace_back(v);
    return out;
}

LineType lineType(int type) {
    switch (type) {
        case kLineTypeDot:
            return LineType::dot;
        case kLineTypeShortDash:
            return LineType::shortDash;
        case kLineTypeDashDot:
            return LineType::dashDot;
        case kLineTypeDoubleDot:
            return LineType::doubleDot;
        case kLineTypeLongDash:
            return LineType::longDash;
        case kLineTypeDashDoubleDot:
            return LineType::dashDoubleDot;
        case kLineTypeInvisible:
            return LineType::invisible;
        case kLineTypeAlternate:
            return LineType::alternate;
        default:
            return LineType::solid;
    }
}

// The rectangle a line or outline of width w may touch around the rectangle of its end points.
Rect grown(const Rect& r, int width) {
    // Half the width plus one unit of margin: width 1 grows by 1, width 4 by 3.
    int g = width / 2 + 1;
    return {r.x1 - g, r.y1 - g, r.x2 + g, r.y2 + g};
}

Point operator+(Point a, Point b) {
    return {a.x + b.x, a.y + b.y};
}

}  // namespace

PS::PS(std::shared_ptr<Device> device) : device_(std::move(device)) {}

// Recorded segments stay and draw on the new device, since an operation gets its canvas and origin
// only when it runs.
void PS::setDevice(std::shared_ptr<Device> device) {
    device_ = std::move(device);
}

PageUnits PS::units() const {
    return device_ ? device_->units() : PageUnits::pixels;
}

Size PS::size() const {
    return device_ ? device_->size() : Size{};
}

Array PS::setLineAttributes(const Array& attrs) {
    return setAttributes(line_, attrs);
}

Array PS::setAreaAttributes(const Array& attrs) {
    return setAttributes(area_, attrs);
}

Array PS::setStringAttributes(const Array& attrs) {
    return setAttributes(string_, attrs);
}

Array PS::lineAttributes() const {
    return toArray(line_);
}

Array PS::areaAttributes() const {
    return toArray(area_);
}

Array PS::stringAttributes() const {
    return toArray(string_);
}

void PS::setTextAlignment(int horiz, int vert) {
    string_[kStringAttrHorizAlign] = horiz;
    string_[kStringAttrVertAlign] = vert;
}

// A null or uncreated font is refused and the current one stays. The attributes are copied, so
// later changes to the object do not reach this presentation space until it is set again. The
// answer is also null when the previous font was set without an object.
std::shared_ptr<FontObject> PS::setFont(std::shared_ptr<FontObject> font) {
    if (!font || !font->isCreated())
        return nullptr;
    auto previous = std::move(fontObject_);
    font_ = font->font();
    fontObject_ = std::move(font);
    return previous;
}

bool PS::setFontCompoundName(std::string_view name) {
    auto font = Font::fromCompoundName(name);
    if (!font)
        return false;
    setFont(*font);
    return true;
}

void PS::setFont(const Font& font) {
    font_ = font;
    // A plain font has no object behind it; keeping the old one would make the next setFont hand
    // back an object that was no longer in use.
    fontObject_.reset();
}

Pen PS::currentPen() const {
    Pen pen;
    pen.color = paletteColor(line_[kLineAttrColor]).value_or(Rgb{});
    pen.width = std::max(1, line_[kLineAttrWidth]);
    pen.type = lineType(line_[kLineAttrType]);
    return pen;
}

void PS::drawLine(std::optional<PointF> from, PointF to) {
    Point a = roundPoint(from ? *from : current_);
    Point b = roundPoint(to);
    // The position moves even when nothing is drawn, and keeps its fraction, so a chain of lines
    // rounds each shared point to the same pixel.
    current_ = to;
    if (!paletteColor(line_[kLineAttrColor]) || line_[kLineAttrType] == kLineTypeInvisible)
        return;
    Pen pen = currentPen();
    perform([a, b, pen](Canvas& canvas, Point origin) {
        canvas.drawLine(a + origin, b + origin, pen);
        return grown(Rect::fromCorners(a + origin, b + origin), pen.width);
    });
}

// Any fill value other than kBoxFill and kBoxOutlineFill draws just the outline. The area goes
// first because the outline lies on the rectangle's own border pixels and would be painted over.
// The current position does not move.
void PS::box(PointF p1, PointF p2, int fill) {
    Rect r = Rect::fromCorners(roundPoint(p1), roundPoint(p2));
    bool filled = fill == kBoxFill || fill == kBoxOutlineFill;
    bool outlined = fill != kBoxFill;
    if (auto color = paletteColor(area_[kAreaAttrColor]); filled && color)
        perform([r, c = *color](Canvas& canvas, Point origin) {
            Rect t = r.translated(origin);
            canvas.fillRect(t, c);
            return t;
        });
    if (outlined && paletteColor(line_[kLineAttrColor]) && line_[kLineAttrType] != kLineTypeInvisible)
        perform([r, pen = currentPen()](Canvas& canvas, Point origin) {
            Rect t = r.translated(origin);
            canvas.drawRect(t, pen);
            return grown(t, pen.width);
        });
}

TextExtent PS::measure(std::string_view cp850Text) const {
    if (device_)
        if (Canvas* canvas = device_->canvas())
            return canvas->measureText(font_, cp850Text);
    return screenTextExtent(font_, cp850Text);
}

// The shift from the requested point to the start of the base line, with y up. For a text 40 wide
// with ascent 12 and descent 4, centre gives x -20 and right -40; top gives y -12, half -4 and
// bottom +4. With half, the cell then runs from -8 to +8 around the point.
Point PS::alignmentOffset(const TextExtent& e) const {
    Point off;
    switch (string_[kStringAttrHorizAlign]) {
        case kAlignCenter:
            off.x = -(e.width / 2);
            break;
        case kAlignRight:
            off.x = -e.width;
            break;
        default:
            break;
    }
    switch (string_[kStringAttrVertAlign]) {
        case kVAlignTop:
            off.y = -e.ascent;
            break;
        case kVAlignHalf:
            off.y = -((e.ascent - e.descent) / 2);
            break;
        case kVAlignBottom:
            off.y = e.descent;
            break;
        default:
            break;
    }
    return off;
}

void PS::drawText(std::optional<PointF> at, std::string_view cp850Text) {
    PointF p = at ? *at : current_;
    TextExtent extent = measure(cp850Text);
    Point start = roundPoint(p) + alignmentOffset(extent);
    // The next text starts where this one ends, whatever the alignment: 40 units centred on x 100
    // start at 80 and leave x at 120. y stays as given, without the vertical shift. This happens
    // before the colour check, so transparent text advances too.
    current_ = {double(start.x + extent.width), p.y};
    auto color = paletteColor(string_[kStringAttrColor]);
    if (!color || cp850Text.empty())
        return;
    std::optional<Rgb> background;
    if (string_[kStringAttrBackMixMode] == kBackMixOverpaint)
        background = paletteColor(string_[kStringAttrBackColor]);
    perform([start, extent, font = font_, text = std::string(cp850Text), c = *color, background](
                Canvas& canvas, Point origin) {
        Point s = start + origin;
        canvas.drawText(s, font, text, c, background);
        // Glyphs may overhang their advance a little (italics, "W" at the end).
        int slack = extent.height() / 2 + 1;
        return Rect{s.x - slack, s.y - extent.descent - 1, s.x + extent.width + slack,
                    s.y + extent.ascent + 1};
    });
}

// The corners of the text's cell and the end of its base line, relative to the point drawText
// would be given. Default alignment with width 40, ascent 12 and descent 4 yields {0, 12}, {0,
// -4}, {40, 12}, {40, -4} and {40, 0}.
TextBox PS::queryTextBox(std::string_view cp850Text) const {
    TextExtent e = measure(cp850Text);
    Point o = alignmentOffset(e);
    return {Point{o.x, o.y + e.ascent}, Point{o.x, o.y - e.descent}, Point{o.x + e.width, o.y + e.ascent},
            Point{o.x + e.width, o.y - e.descent}, Point{o.x + e.width, o.y}};
}

void PS::drawImage(const Image& image, const Rect& source, const Rect& target, RasterOp op) {
    if (image.isNull() || source.isEmpty() || target.isEmpty())
        return;
    // Drawing at once can use the caller's picture by reference, because run finishes before this
    // call returns; that saves copying the pixels.
    if (!openSegment_) {
        run([&](Canvas& canvas, Point origin) {
            Rect t = target.translated(origin);
            canvas.drawImage(image, source, t, op);
            return t;
        });
        return;
    }
    // A retained segment outlives the caller's picture: keep a copy.
    perform([copy = std::make_shared<Image>(image), source, target, op](Canvas& canvas, Point origin) {
        Rect t = target.translated(origin);
        canvas.drawImage(*copy, source, t, op);
        return t;
    });
}

void PS::perform(Op op) {
    if (openSegment_) {
        segments_[openSegment_].push_back(std::move(op));
        return;
    }
    run(op);
}

// Without a device, a canvas or a visible part this does nothing. An operation can run several
// times for one drawing, once per uncovered piece, so it must draw the same thing each time and
// change no state.
void PS::run(const Op& op) {
    if (!device_)
        return;
    Canvas* canvas = device_->canvas();
    if (!canvas)
        return;
    Size cs = canvas->size();
    Rect clip = device_->clip().intersected(Rect{0, 0, cs.width - 1, cs.height - 1});
    if (clip.isEmpty())
        return;
    // Put back after drawing, since the canvas may be shared with other devices.
    auto previousClip = canvas->clip();
    std::vector<Rect> holes = device_->clipHoles(clip);
    if (holes.empty()) {
        canvas->setClip(clip);
        Rect touched = op(*canvas, device_->origin()).intersected(clip);
        canvas->setClip(previousClip);
        if (!touched.isEmpty())
            device_->drawn(touched);
        return;
    }
    // The canvas clips to one rectangle: the operation runs once for each piece of what is left.
    for (const Rect& part : subtracted(clip, holes)) {
        canvas->setClip(part);
        Rect touched = op(*canvas, device_->origin()).intersected(part);
        if (!touched.isEmpty())
            device_->drawn(touched);
    }
    canvas->setClip(previousClip);
}

// Segments do not nest: 0 means that none is open, and so also serves as the refusal.
int PS::openSegment() {
    if (openSegment_)
        return 0;
    openSegment_ = nextSegment_++;
    // Creates the entry right away, so a segment closed without any drawing is still found by
    // drawSegment.
    segments_[openSegment_];
    return openSegment_;
}

int PS::closeSegment() {
    return std::exchange(openSegment_, 0);
}

bool PS::drawSegment(int id) {
    auto it = segments_.find(id);
    if (it == segments_.end() || id == openSegment_)
        return false;
    // Goes straight to run, so a replay is not recorded into a segment that happens to be open,
    // and it leaves attributes and position alone.
    for (const Op& op : it->second)
        run(op);
    return true;
}

void PS::releaseSegment(int id) {
    // Recording must end with the release, or the next perform would create the entry again under
    // the released id.
    if (id == openSegment_)
        openSegment_ = 0;
    segments_.erase(id);
}

PS::StateSaver::StateSaver(PS& ps)
    : ps_(ps),
      line_(ps.line_),
      area_(ps.area_),
      string_(ps.string_),
      font_(ps.font_),
      fontObject_(ps.fontObject_),
      current_(ps.current_) {}

// Puts back attributes, font and position; device and segments keep whatever changed meanwhile.
// The presentation space must outlive the saver.
PS::StateSaver::~StateSaver() {
    ps_.line_ = line_;
    ps_.area_ = area_;
    ps_.string_ = string_;
    ps_.font_ = font_;
    ps_.fontObject_ = fontObject_;
    ps_.current_ = current_;
}

}  // namespace host
