#pragma once
// The runtime's presentation space: drawing attributes, a current font, a current point and the
// retained graphic segments, drawing through a Device onto a Canvas. It is thin on purpose: it
// resolves colour numbers and attributes, rounds page coordinates and applies the device's origin
// and clip; the canvas does the drawing.
//
// Coordinates are page units (pixels on windows and images, 0.1 mm on printer pages) from the
// lower-left corner of the device, y up; fractions round half away from zero.
//
// Threads: a PS is used under the host lock (any thread may draw while it holds it); it has no
// lock of its own. A PS without a device, or whose device has no canvas, draws nothing and raises
// no error; its queries still answer (text boxes measure at screen resolution).

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/value.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/device.h"
#include "platform/gfx/font.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/palette.h"

namespace host {

class FontObject;

// Element indexes (0-based) of the runtime's attribute arrays, and the values the PS knows.
// Line attributes: 4 elements.
inline constexpr int kLineAttrColor = 0;
inline constexpr int kLineAttrMixMode = 1;  // stored only
inline constexpr int kLineAttrWidth = 2;    // device units; 0 draws 1 wide
inline constexpr int kLineAttrType = 3;     // kLineType...
inline constexpr int kLineAttrCount = 4;
inline constexpr int kLineTypeDefault = 0;  // solid
inline constexpr int kLineTypeDot = 1;
inline constexpr int kLineTypeShortDash = 2;
inline constexpr int kLineTypeDashDot = 3;
inline constexpr int kLineTypeDoubleDot = 4;
inline constexpr int kLineTypeLongDash = 5;
inline constexpr int kLineTypeDashDoubleDot = 6;
inline constexpr int kLineTypeSolid = 7;
inline constexpr int kLineTypeInvisible = 8;
inline constexpr int kLineTypeAlternate = 9;

// Area attributes: 5 elements. Boxes are filled solid in the area colour; the rest is stored.
inline constexpr int kAreaAttrColor = 0;
inline constexpr int kAreaAttrBackColor = 1;
inline constexpr int kAreaAttrMixMode = 2;
inline constexpr int kAreaAttrBackMixMode = 3;
inline constexpr int kAreaAttrPattern = 4;
inline constexpr int kAreaAttrCount = 5;

// String attributes: 12 elements. Colour, background colour and mix, and alignment are used;
// the others are stored.
inline constexpr int kStringAttrColor = 0;
inline constexpr int kStringAttrBackColor = 1;
inline constexpr int kStringAttrMixMode = 2;
inline constexpr int kStringAttrBackMixMode = 3;  // kBackMix...
inline constexpr int kStringAttrHorizAlign = 8;   // kAlign...
inline constexpr int kStringAttrVertAlign = 9;    // kVAlign...
inline constexpr int kStringAttrCount = 12;
inline constexpr int kBackMixDefault = 0;  // leave the background alone
inline constexpr int kBackMixLeaveAlone = 1;
inline constexpr int kBackMixOverpaint = 2;  // fill the text cell with the background colour first
inline constexpr int kAlignDefault = 0;      // left
inline constexpr int kAlignLeft = 1;
inline constexpr int kAlignCenter = 2;
inline constexpr int kAlignRight = 3;
inline constexpr int kVAlignDefault = 0;  // the point is on the base line
inline constexpr int kVAlignTop = 1;
inline constexpr int kVAlignHalf = 2;  // the point is halfway between top and bottom of the cell
inline constexpr int kVAlignBase = 3;
inline constexpr int kVAlignBottom = 4;

// Fill argument of box().
inline constexpr int kBoxOutline = 0;  // the default: the outline in the line colour
inline constexpr int kBoxFill = 1;     // filled in the area colour, no outline
inline constexpr int kBoxOutlineFill = 2;

// The five points of a text box, relative to the point the text is drawn at (alignment applied):
// upper-left, lower-left, upper-right, lower-right, and the concatenation point where a following
// text would start.
using TextBox = std::array<Point, 5>;

class PS : public Object {
public:
    explicit PS(std::shared_ptr<Device> device = {});

    // The runtime's presentation space, created on a device or configured again.
    void setDevice(std::shared_ptr<Device> device);
    // The device the presentation space draws on.
    const std::shared_ptr<Device>& device() const { return device_; }
    PageUnits units() const;
    // The device's size in page units; {0, 0} without a device.
    Size size() const;

    // --- Attributes of lines, areas and texts ---
    // Each takes an array like the runtime's: an element that is nothing (or missing) keeps its
    // current value; a number sets it. Answers the complete previous array. Attributes stay until
    // set again: nothing restores them.
    Array setLineAttributes(const Array& attrs);
    Array setAreaAttributes(const Array& attrs);
    Array setStringAttributes(const Array& attrs);
    Array lineAttributes() const;
    Array areaAttributes() const;
    Array stringAttributes() const;
    // Shorthands of the same arrays.
    void setLineColor(int color) { line_[kLineAttrColor] = color; }
    void setAreaColor(int color) { area_[kAreaAttrColor] = color; }
    void setTextColor(int color) { string_[kStringAttrColor] = color; }
    void setTextAlignment(int horiz, int vert);
    int lineColor() const { return line_[kLineAttrColor]; }
    int areaColor() const { return area_[kAreaAttrColor]; }
    int textColor() const { return string_[kStringAttrColor]; }

    // --- The current font ---
    // Makes the font object's font current; answers the font object set before (nothing when the
    // current font came from a name or is the default). A font object that is not created is
    // refused: the font stays and the call answers nothing.
    std::shared_ptr<FontObject> setFont(std::shared_ptr<FontObject> font);
    // Makes the font of a compound name current ("8.Arial"); false and no change for a name that
    // is not one.
    bool setFontCompoundName(std::string_view name);
    void setFont(const Font& font);
    const Font& font() const { return font_; }

    // --- Current point and drawing of lines, boxes and texts ---
    PointF currentPoint() const { return current_; }
    void moveTo(PointF p) { current_ = p; }
    // A line in the line attributes from `from` (nothing: the current point) to `to`, both ends
    // included; `to` becomes the current point.
    void drawLine(std::optional<PointF> from, PointF to);
    // A box with corners p1 and p2 (both included), kBoxOutline / kBoxFill / kBoxOutlineFill.
    // The current point is not moved.
    void box(PointF p1, PointF p2, int fill = kBoxOutline);
    // Text at a point (nothing: the current point), placed by the string alignment (by default
    // the point starts the base line); the concatenation point becomes the current point.
    void drawText(std::optional<PointF> at, std::string_view cp850Text);
    // The box around a text in the current font, in page units.
    TextBox queryTextBox(std::string_view cp850Text) const;

    // Pixels of a picture scaled from `source` (y up, corners included) onto `target` (corners
    // included) with a raster operation. Used by Bitmap::draw.
    void drawImage(const Image& image, const Rect& source, const Rect& target, RasterOp op);

    // --- Graphic segments: recorded drawing that can be replayed and dropped ---
    // While a segment is open, drawing operations are retained in it, not drawn; drawing the
    // segment replays them, with the attributes and font each had when it was recorded, at the
    // device's position then. Answers the new segment's id (> 0); 0 when one is open already.
    int openSegment();
    // Answers the id of the segment closed; 0 when none was open.
    int closeSegment();
    bool drawSegment(int id);
    void releaseSegment(int id);

    // Saves attributes, font and current point; the destructor puts them back.
    class StateSaver {
    public:
        explicit StateSaver(PS& ps);
        ~StateSaver();
        StateSaver(const StateSaver&) = delete;
        StateSaver& operator=(const StateSaver&) = delete;

    private:
        PS& ps_;
        std::array<int, kLineAttrCount> line_;
        std::array<int, kAreaAttrCount> area_;
        std::array<int, kStringAttrCount> string_;
        Font font_;
        std::shared_ptr<FontObject> fontObject_;
        PointF current_;
    };

private:
    // Draws at the device's origin and answers the canvas rectangle it may have touched.
    using Op = std::function<Rect(Canvas&, Point origin)>;

    // Runs a drawing operation now, or keeps it in the open segment.
    void perform(Op op);
    void run(const Op& op);
    Pen currentPen() const;
    TextExtent measure(std::string_view cp850Text) const;
    Point alignmentOffset(const TextExtent& extent) const;

    std::shared_ptr<Device> device_;
    std::array<int, kLineAttrCount> line_{kColorNeutral, 0, 1, kLineTypeDefault};
    std::array<int, kAreaAttrCount> area_{kColorNeutral, kColorBackground, 0, 0, 0};
    std::array<int, kStringAttrCount> string_{kColorNeutral, kColorBackground, 0, kBackMixDefault};
    Font font_ = kDefaultFont;
    std::shared_ptr<FontObject> fontObject_;
    PointF current_;
    std::map<int, std::vector<Op>> segments_;
    int openSegment_ = 0;
    int nextSegment_ = 1;
};

}  // namespace host
