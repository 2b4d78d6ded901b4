#pragma once
// A column of the host browse: a data block that reads (no argument) and writes (one argument) the
// cell of the data source's current row, a heading, a width, a picture and colours.
//
// Presentation parameters of a column, rows {id, value}: 110 alignment of the cells (1 left, 2
// right), 116 width in pixels, 117 heading foreground colour, 118 heading background colour, 123
// heading caption, 130 edit picture of the cells; the window ids 2 and 4 colour the cells.

#include <optional>
#include <string>

#include "platform/core/value.h"

namespace host {

inline constexpr int kColumnAlign = 110;
inline constexpr int kColumnWidth = 116;
inline constexpr int kColumnHeadForeground = 117;
inline constexpr int kColumnHeadBackground = 118;
inline constexpr int kColumnHeading = 123;
inline constexpr int kColumnPicture = 130;

inline constexpr int kAlignCellLeft = 1;
inline constexpr int kAlignCellRight = 2;

class BrowseColumn : public Object {
public:
    // pp: the rows above, applied at once; typeSetting is kept for the application.
    BrowseColumn(Block data = {}, Value pp = {}, Value typeSetting = Value(4));
    const Class& classObject() const override;

    const Block& dataBlock() const { return data_; }
    void setDataBlock(Block data) { data_ = std::move(data); }
    // Applies the rows of pp that the column knows; other rows are ignored.
    void configure(const Value& pp);

    const std::string& heading() const { return heading_; }
    std::string picture() const { return picture_; }
    int align() const { return align_; }
    // Width in pixels; 0 until set or measured by the browse.
    int width() const { return width_; }
    void setWidth(int width) { width_ = width; }
    bool widthGiven() const { return widthGiven_; }
    int headForeground() const { return headFg_; }
    int headBackground() const { return headBg_; }
    std::optional<int> cellForeground() const { return cellFg_; }
    std::optional<int> cellBackground() const { return cellBg_; }
    Value typeSetting() const { return typeSetting_; }

    // Free slot for the application (the library keeps a 12-element array here).
    Value cargo;

    // The cell as the column shows it: through the picture when there is one, else numbers by
    // the default conversion, dates in the date format, logicals as T and F.
    std::string cellText(const Value& v) const;

private:
    Block data_;
    Value typeSetting_;
    std::string heading_;
    std::string picture_;
    int align_ = kAlignCellLeft;
    int width_ = 0;
    bool widthGiven_ = false;
    int headFg_ = 7;
    int headBg_ = 15;
    std::optional<int> cellFg_;
    std::optional<int> cellBg_;
};

}  // namespace host
