#pragma once
// The host browse: a grid of rows and columns over a data source it reaches only through seven
// navigation blocks and the columns' data blocks.
//
// The data source has a current row. Between operations it stands on the row under the cursor, so
// the application always sees the record the user sees marked. The part keeps the values of the
// rows it shows (the row buffer) and reads a row (every column's data block once) only when the row
// comes into view or is refreshed: a page down reads the rows of the new page and nothing more; a
// move of the cursor within the page reads the one row it lands on.
//
// Navigation blocks (set as a set): skip(n) moves the current row n rows and answers the rows moved
// (signed; 0 at either end); goTop() and goBottom() go to the first and last row; the physical
// position (a record number; beyond the last position at the end position, which the source may
// show as an empty append row), the position (1 for the first row), the last position and the
// first position measure it, and draw the scroll thumb.
//
// Keys it uses: Up, Down, PgUp, PgDn, Ctrl+PgUp and Ctrl+Home (first row), Ctrl+PgDn and Ctrl+End
// (last row), Home and End (first and last row of the page). Every other key goes to the host
// parent. A left click on a row moves the cursor there; a right click on a cell calls itemRbDown.
// Every method is called with the host lock held, in the GUI thread.

#include <memory>
#include <optional>
#include <vector>

#include "platform/gui/browse_column.h"
#include "platform/gui/window.h"

namespace host {

struct BrowseNavigation {
    Block skip;
    Block goTop;
    Block goBottom;
    Block physicalPosition;
    Block position;
    Block lastPosition;
    Block firstPosition;
};

class Browse : public Window {
public:
    Browse();
    const Class& classObject() const override;

    // Replaces the seven blocks; the rows are read again at the next paint or refresh.
    void setNavigation(BrowseNavigation navigation);
    const BrowseNavigation& navigation() const { return nav_; }

    // --- Columns ---
    // addColumn(data block or column, width in pixels, heading, picture, type setting): a column
    // object given is added as it stands (the other arguments are ignored); answers the column.
    std::shared_ptr<BrowseColumn> addColumn(const Value& dataOrColumn, const Value& width = {},
                                            const Value& heading = {}, const Value& picture = {},
                                            const Value& typeSetting = Value(4));
    int columnCount() const { return int(columns_.size()); }
    // Column n from 1; nothing outside.
    std::shared_ptr<BrowseColumn> getColumn(int n) const;
    // Applies presentation parameters to column n; false outside.
    bool configureColumn(int n, const Value& pp);

    // --- Cursor operations (all through the navigation blocks) ---
    void down();
    void up();
    void pageDown();
    void pageUp();
    void goTop();
    void goBottom();
    // Reads every row shown again around the source's current row, which stays under the cursor
    // (on the same screen row where the rows allow).
    void refreshAll();
    // Re-reads the source's current row (a skip by 0) and its cells.
    void refreshCurrent();
    // Moves the cursor to screen row r (1 the top) when a row is shown there.
    void moveToRow(int r);
    // The rows are read again at the next paint or cursor operation (the source moved meanwhile).
    void invalidateRows();

    // --- What is shown ---
    // Rows that fit under the heading.
    int pageRows() const;
    // Rows shown, and the cursor's row among them (1 the top; 0 with no rows).
    int rowCount() const { return int(rows_.size()); }
    int cursorRow() const { return rows_.empty() ? 0 : cursor_ + 1; }
    // A buffered cell (row and column from 1); nothing outside.
    Value cell(int row, int column) const;
    // The texts of a shown row, as drawn, separated by "|".
    std::string rowText(int row) const;
    // The screen row (1 the top) under a point of the part; 0 for the heading or below the rows.
    int rowAt(PointF local) const;
    // Rows read through the data blocks since the part was made (each read evaluates every
    // column's block once), and skip block evaluations: what an operation costs the source.
    long rowsRead() const { return rowsRead_; }
    long skipCalls() const { return skipCalls_; }

    int rowHeight() const;
    int headingHeight() const;

    bool takesFocusOnClick() const override { return true; }
    bool nativeMouse(MouseAction action, int button, PointF local) override;
    // Moves the cursor a few rows per notch, as the arrow keys do.
    bool nativeWheel(int notches, PointF local) override;
    void handleEvent(int code, const Value& mp1, const Value& mp2) override;

    // A right click on a cell: pos is the click in the part's parent less the part's position
    // (so pos + the part's position is the click in the parent); value is the cell's value.
    virtual void itemRbDown(const Value& pos, const Value& value);

protected:
    void drawLook(PS& ps) override;
    bool useKey(int key) override;
    void sizeChanged(SizeF oldSize) override;
    // Around every operation that moves the source (cursor operations, refreshes, the reading of
    // the rows for a paint): a subclass can keep the source's observers quiet for the steps and
    // tell them the final row once. Calls nest; the part ends each bracket it begins.
    virtual void beginMoves() {}
    virtual void endMoves() {}

private:
    class MovesBracket;
    struct Row {
        std::vector<Value> cells;
        bool end = false;  // the end position, shown as the empty append row
    };
    long skipRows(long n);
    Row readRow(long lastPosition);
    long lastPosition();
    bool hasSource() const { return nav_.skip && !columns_.empty(); }
    // The buffer read again when stale (after new blocks or columns), without a repaint.
    void ensureRows();
    void fill();
    void dropEndRowsBelowCursor();
    void measureColumns(PS& ps);
    void drawHeading(PS& ps, int top);
    void drawRows(PS& ps, int top);
    void drawThumb(PS& ps, int top);
    int cellsWidth() const;

    BrowseNavigation nav_;
    std::vector<std::shared_ptr<BrowseColumn>> columns_;
    std::vector<Row> rows_;
    int cursor_ = 0;  // 0-based index into rows_
    bool stale_ = true;
    long rowsRead_ = 0;
    long skipCalls_ = 0;
};

}  // namespace host
