#pragma once
// The text-mode browse: rows of a data source shown in a rectangle of console cells, one line of
// column headings on top, the current row marked. It reads its data only through its navigation
// blocks, so it works on a work area (the library sets the blocks), an array or anything else:
//   skipBlock(n)  moves n rows (negative: back) and answers the signed count it moved,
//   goTopBlock(), goBottomBlock()  go to the first and the last row,
//   phyPosBlock(), posBlock(), lastPosBlock(), firstPosBlock()  positions, for a scroll indicator.
// Each column's data block answers the column's value for the row the source stands on.
//
// Drawing reads only the rows it shows: from the current row it skips back to the top row, walks
// down the rows of the view and skips back to the current row. Keys: Up, Down, PgUp, PgDn,
// Ctrl+PgUp (first row), Ctrl+PgDn (last row). A click into the data rows makes that row current.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/value.h"
#include "platform/gui/console_window.h"

namespace host {

class TextBrowse : public Object {
public:
    // The browse over the cells top..bottom, left..right (inclusive) of the console.
    TextBrowse(std::shared_ptr<ConsoleWindow> console, int top, int left, int bottom, int right);
    const Class& classObject() const override;

    Block skipBlock, goTopBlock, goBottomBlock, phyPosBlock, posBlock, lastPosBlock, firstPosBlock;

    // A column with its heading, data block and width in cells (0: the heading's length).
    void addColumn(std::string heading, Block data, int width = 0);
    std::size_t columnCount() const { return columns_.size(); }

    // The data rows' rectangle {top row, left column, bottom row, right column}.
    Value viewArea() const;
    int rowCount() const { return bottom_ - dataTop() + 1; }
    // The current row within the view, from 1.
    int rowPos() const { return rowPos_; }
    // The source could not move further up or down on the last move.
    bool hitTop() const { return hitTop_; }
    bool hitBottom() const { return hitBottom_; }

    // Shows the rows around the current one again (after the source changed).
    void refreshAll();
    void up();
    void down();
    void pageUp();
    void pageDown();
    void goTop();
    void goBottom();
    // A navigation key; answers whether the browse used it.
    bool applyKey(int key);
    // A click on a console cell: a data row becomes current; answers whether the cell was one.
    bool clickAt(ConsoleWindow::CellPos cell);

private:
    struct Column {
        std::string heading;
        Block data;
        int width;
    };
    int dataTop() const { return top_ + 1; }
    long skip(long n);
    void drawHeadings();
    void drawRow(int viewRow, bool hasData);

    std::weak_ptr<ConsoleWindow> console_;
    int top_, left_, bottom_, right_;
    std::vector<Column> columns_;
    int rowPos_ = 1;
    bool hitTop_ = false;
    bool hitBottom_ = false;
};

}  // namespace host
