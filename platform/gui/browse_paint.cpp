// How the host browse draws itself: a sunken frame in the background colour, the heading row, the
// rows it holds, the cursor row marked, and a thumb at the right edge showing where the cursor
// stands in the source.

#include <algorithm>

#include "platform/gfx/font.h"
#include "platform/gui/browse.h"
#include "platform/gui/part_look.h"

namespace host {
namespace {
constexpr int kPad = 2;
// Serves both as the width of the strip and as the height of the thumb in it.
constexpr int kThumbStrip = 12;
constexpr int kCellPad = 3;
constexpr int kMinCellText = 4;  // characters a column is at least wide
}  // namespace

int Browse::rowHeight() const {
    // At least 1, because pageRows() and rowAt() divide by it.
    return std::max(1, textExtent(fontCompoundName(), "Ag").height + 2);
}

int Browse::headingHeight() const {
    return rowHeight() + 3;
}

int Browse::pageRows() const {
    // With a height of 200 and rows of 18, the heading takes 21, leaving 200 - 4 - 21 = 175
    // pixels, which is 9 whole rows.
    int inner = roundCoordinate(currentSize().height) - 2 * kPad - headingHeight();
    return std::max(1, inner / rowHeight());
}

int Browse::rowAt(PointF local) const {
    // The y axis points up. This is the top pixel of the first row and must agree with the top
    // that drawLook() hands to drawRows().
    int top = roundCoordinate(currentSize().height) - 1 - kPad - headingHeight();
    int fromTop = top - int(local.y);
    // Tested before the division, which truncates toward zero: 5 pixels into the heading, -5 / 18
    // would give 0 and so row 1.
    if (fromTop < 0 || local.x < kPad)
        return 0;
    int r = fromTop / rowHeight() + 1;
    return r <= rowCount() ? r : 0;
}

int Browse::cellsWidth() const {
    return std::max(0, roundCoordinate(currentSize().width) - 2 * kPad - kThumbStrip);
}

// A column without a width given takes the widest of its heading and the cells of the first page
// it shows, so that it does not jump from page to page.
void Browse::measureColumns(PS& ps) {
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        BrowseColumn& column = *columns_[c];
        // A width measured earlier counts as settled too, so later pages do not change it.
        if (column.widthGiven() || column.width() > 0)
            continue;
        int w = std::max(textWidth(ps, column.heading()), textWidth(ps, std::string(kMinCellText, 'X')));
        for (const Row& row : rows_)
            w = std::max(w, textWidth(ps, column.cellText(row.cells[c])));
        // Without rows the width stays 0, so the next paint measures again; drawHeading() uses the
        // heading's own width meanwhile.
        if (!rows_.empty())
            column.setWidth(w + 2 * kCellPad);
        else
            column.setWidth(0);
    }
}

void Browse::drawLook(PS& ps) {
    // The rows must be read first, since measureColumns() looks at their cells, and the font must
    // be chosen before any text is measured.
    ensureRows();
    Size size = ps.size();
    drawSunkenField(ps, size, colorBG());
    usePartFont(ps, *this);
    ps.setTextAlignment(kAlignLeft, kVAlignDefault);
    measureColumns(ps);
    int top = size.height - 1 - kPad;
    drawHeading(ps, top);
    drawRows(ps, top - headingHeight());
    drawThumb(ps, top);
}

void Browse::drawHeading(PS& ps, int top) {
    int h = headingHeight(), x = kPad, right = kPad + cellsWidth();
    int bottom = top - h + 1;
    for (const auto& column : columns_) {
        int w = column->width() > 0 ? column->width() : textWidth(ps, column->heading()) + 2 * kCellPad;
        if (x >= right)
            break;
        // Both ends are inclusive: a column at x 2 with width 50 covers 2 to 51 and the next
        // starts at 52. The last visible column is cut at the thumb strip.
        int x2 = std::min(x + w - 1, right - 1);
        ps.setAreaColor(column->headBackground());
        ps.box({double(x), double(bottom)}, {double(x2), double(top)}, kBoxFill);
        // Raised edges over the heading's own colour.
        ps.setLineColor(kColorWhite);
        ps.drawLine(PointF{double(x), double(bottom)}, PointF{double(x), double(top)});
        // No start point means the line goes on from where the previous one ended.
        ps.drawLine(std::nullopt, PointF{double(x2), double(top)});
        ps.setLineColor(kColorNeutral);
        ps.drawLine(PointF{double(x2), double(top - 1)}, PointF{double(x2), double(bottom)});
        ps.drawLine(std::nullopt, PointF{double(x + 1), double(bottom)});
        ps.setTextColor(column->headForeground());
        ps.drawText(PointF{double(x + kCellPad), double(bottom + 2 + descent(ps))}, column->heading());
        x += w;
    }
}

void Browse::drawRows(PS& ps, int top) {
    int rh = rowHeight(), right = kPad + cellsWidth();
    bool enabled = acceptsInput(), focus = hasInputFocus();
    for (int r = 0; r < rowCount(); ++r) {
        int y2 = top - r * rh, y1 = y2 - rh + 1;
        // A row that would reach into the bottom padding is left out whole, along with those after
        // it.
        if (y1 < kPad)
            break;
        bool marked = r == cursor_;
        int x = kPad;
        for (std::size_t c = 0; c < columns_.size() && x < right; ++c) {
            const BrowseColumn& column = *columns_[c];
            int w = column.width();
            int x2 = std::min(x + w - 1, right - 1);
            int fill = column.cellBackground().value_or(kFieldColor);
            int ink = column.cellForeground().value_or(enabled ? colorFG() : kDisabledTextColor);
            // The cursor row overrides the column's own colours, and turns gray while the part
            // lacks the focus.
            if (marked) {
                fill = focus ? kMarkColor : kColorDarkGray;
                ink = kMarkTextColor;
            }
            ps.setAreaColor(fill);
            ps.box({double(x), double(y1)}, {double(x2), double(y2)}, kBoxFill);
            std::string text = column.cellText(rows_[std::size_t(r)].cells[c]);
            int tx = x + kCellPad;
            // With x2 at 51 and a text 20 wide, drawing starts at 51 - 3 - 20 + 1 = 29. A text too
            // wide for the cell starts at the left padding instead, so its beginning stays
            // visible.
            if (column.align() == kAlignCellRight)
                tx = std::max(tx, x2 - kCellPad - textWidth(ps, text) + 1);
            ps.setTextColor(ink);
            ps.drawText(PointF{double(tx), double(y1 + 1 + descent(ps))}, text);
            x += w;
        }
        // Drawn after the row's cells so that their fills do not cover it; x now stands one past
        // the last column drawn.
        if (marked && focus)
            drawFocusRect(ps, {kPad, y1, std::min(x, right) - 1, y2});
    }
}

// The thumb stands at the cursor's position among the source's positions.
void Browse::drawThumb(PS& ps, int top) {
    int x1 = kPad + cellsWidth(), x2 = x1 + kThumbStrip - 1;
    ps.setAreaColor(kColorPaleGray);
    ps.box({double(x1), double(kPad)}, {double(x2), double(top)}, kBoxFill);
    // The empty strip is already painted, so a source without these blocks just shows no thumb.
    if (rows_.empty() || !nav_.position || !nav_.lastPosition)
        return;
    double first = nav_.firstPosition ? nav_.firstPosition().number() : 1;
    double last = nav_.lastPosition().number();
    double at = nav_.position().number();
    // With one position or none there is no range to divide by, and the thumb rests at the top.
    if (last <= first)
        at = first;
    // The distance the thumb can travel. With top 197 it is 197 - 2 + 1 - 12 = 184; position 51 of
    // 1 to 101 is a share of 0.5, so the thumb's top edge is at 197 - 92 = 105. At the last
    // position it is at 13, and the thumb ends on the bottom padding.
    int span = top - kPad + 1 - kThumbStrip;
    double share = last > first ? std::clamp((at - first) / (last - first), 0.0, 1.0) : 0.0;
    int y2 = top - int(share * span);
    drawRaisedFace(ps, {x1, y2 - kThumbStrip + 1, x2, y2}, false);
}

}  // namespace host
