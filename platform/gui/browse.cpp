/*
 * Keeps one page of rows read from a source that is moved mainly by relative skips, and moves a
 * cursor over them by key, mouse and wheel. rows_ holds the page and cursor_ the 0-based row in
 * it; the source has to stand on that row when an operation ends, so the methods correct cursor_
 * by how far skipRows really got. Changes of columns, source or size only set stale_, and
 * ensureRows then refills the page before the next move. Moves run inside a MovesBracket, and
 * brackets nest, as when goTop calls refreshAll.
 */
#include "platform/gui/browse.h"

#include <algorithm>

#include "platform/events/event_codes.h"
#include "platform/events/key_codes.h"
#include "platform/gui/system_metrics.h"

namespace host {

// Brackets one operation's moves of the source, also when a block throws.
class Browse::MovesBracket {
public:
    explicit MovesBracket(Browse& browse) : browse_(browse) { browse_.beginMoves(); }
    ~MovesBracket() { browse_.endMoves(); }
    MovesBracket(const MovesBracket&) = delete;
    MovesBracket& operator=(const MovesBracket&) = delete;

private:
    Browse& browse_;
};

Browse::Browse() {
    tabStop(true);
}

const Class& Browse::classObject() const {
    static const Class c("HostBrowse", {&Window::classObject()});
    return c;
}

// cursor_ stays as it is: the next fill takes it as the wanted screen row and adjusts it to what
// the new source has.
void Browse::setNavigation(BrowseNavigation navigation) {
    nav_ = std::move(navigation);
    stale_ = true;
    invalidateRect();
}

// A ready BrowseColumn is added as it is and the other arguments are ignored; otherwise a column
// is built from the block, with only those settings that have the expected type.
std::shared_ptr<BrowseColumn> Browse::addColumn(const Value& dataOrColumn, const Value& width,
                                                const Value& heading, const Value& picture,
                                                const Value& typeSetting) {
    auto column = dataOrColumn.objectAs<BrowseColumn>();
    if (!column) {
        Array pp;
        if (width.isNumber())
            pp.push_back(Value::array({kColumnWidth, width}));
        if (heading.isText())
            pp.push_back(Value::array({kColumnHeading, heading}));
        if (picture.isText())
            pp.push_back(Value::array({kColumnPicture, picture}));
        column = make<BrowseColumn>(dataOrColumn.block(), Value::array(std::move(pp)), typeSetting);
    }
    columns_.push_back(column);
    stale_ = true;
    invalidateRect();
    return column;
}

std::shared_ptr<BrowseColumn> Browse::getColumn(int n) const {
    return n >= 1 && n <= columnCount() ? columns_[std::size_t(n - 1)] : nullptr;
}

bool Browse::configureColumn(int n, const Value& pp) {
    auto column = getColumn(n);
    if (!column)
        return false;
    column->configure(pp);
    // A repaint is enough, since the rows hold the values the data blocks gave and cellText
    // formats them on demand.
    invalidateRect();
    return true;
}

// --- Reading the source ---------------------------------------------------------------------------

long Browse::skipRows(long n) {
    if (!nav_.skip)
        return 0;
    ++skipCalls_;
    Value moved = nav_.skip(Value(n));
    if (!moved.isNumber())
        return 0;
    // A block that claims more than was asked cannot be followed row by row.
    long m = long(moved.number());
    // The answer is kept between 0 and n: asked for 5 and told 8 gives 5, asked for -3 and told 2
    // gives 0.
    return n >= 0 ? std::clamp(m, 0L, n) : std::clamp(m, n, 0L);
}

// Without a block the answer is 0, which fill treats as an empty source.
long Browse::lastPosition() {
    return nav_.lastPosition ? long(nav_.lastPosition().number()) : 0;
}

// Reads the row the source stands on. A column without a data block still gets an empty value, so
// cells stays in step with columns_.
Browse::Row Browse::readRow(long last) {
    Row row;
    row.cells.reserve(columns_.size());
    for (const auto& column : columns_)
        row.cells.push_back(column->dataBlock() ? column->dataBlock()() : Value());
    if (nav_.physicalPosition)
        row.end = long(nav_.physicalPosition().number()) > last;
    ++rowsRead_;
    return row;
}

void Browse::ensureRows() {
    if (!stale_)
        return;
    MovesBracket moves(*this);
    fill();
}

void Browse::invalidateRows() {
    stale_ = true;
    invalidateRect();
}

// Reads the page around the current row: back to where the top row should be, then down. The
// source ends where the cursor is: the rows above it, as many as there are, then the rows below.
void Browse::fill() {
    // Cleared before any block runs, so one that leads back into ensureRows does not start a
    // second fill.
    stale_ = false;
    rows_.clear();
    if (!hasSource() || status() != 1) {
        cursor_ = 0;
        return;
    }
    long last = lastPosition();
    if (last <= 0) {
        cursor_ = 0;
        return;
    }
    int n = pageRows();
    int wanted = std::clamp(cursor_, 0, n - 1);
    // Counts the rows the source really went back: with 4 wanted and only 2 above, skipRows
    // answers -2 and the cursor row becomes 2.
    int cursor = int(-skipRows(-wanted));
    rows_.push_back(readRow(last));
    while (int(rows_.size()) < n) {
        if (skipRows(1) != 1)
            break;
        Row row = readRow(last);
        // The empty append row is shown only where the cursor stands on it.
        if (row.end && int(rows_.size()) != cursor) {
            // Puts the source back on the last row kept, which the skips after the loop count
            // from.
            skipRows(-1);
            break;
        }
        rows_.push_back(std::move(row));
    }
    int k = int(rows_.size());
    // For example, with n 10, k 4 and cursor 1, the source goes back 3 to the top row; two rows
    // found above raise cursor to 3, and from the new top row a skip of 3 reaches it.
    if (k < n) {
        // The source ended below: fill the page from above the top row.
        skipRows(-(k - 1));
        int added = 0;
        while (int(rows_.size()) < n && skipRows(-1) == -1) {
            rows_.insert(rows_.begin(), readRow(last));
            ++added;
        }
        cursor += added;
        skipRows(cursor);
    } else {
        // The source is on the bottom row here: with 10 rows and cursor 3 it goes back by 6.
        skipRows(cursor - (k - 1));
    }
    cursor_ = std::min(cursor, int(rows_.size()) - 1);
}

// --- Cursor operations ----------------------------------------------------------------------------

void Browse::refreshAll() {
    MovesBracket moves(*this);
    stale_ = true;
    // Fills at once instead of leaving it to ensureRows, so the source is back in step with
    // cursor_ on return.
    fill();
    invalidateRect();
}

void Browse::refreshCurrent() {
    MovesBracket moves(*this);
    ensureRows();
    if (rows_.empty())
        return;
    // Runs the skip block once more before the row is read again; the result can be ignored, as a
    // skip by 0 always counts as 0.
    skipRows(0);
    rows_[std::size_t(cursor_)] = readRow(lastPosition());
    invalidateRect();
}

// The row read replaces the cached one if the cursor can move within the page, is appended if the
// page is short, and otherwise pushes out the top row while cursor_ stays. An append row is
// accepted here, unlike in pageDown.
void Browse::down() {
    MovesBracket moves(*this);
    ensureRows();
    if (rows_.empty() || skipRows(1) != 1)
        return;
    Row row = readRow(lastPosition());
    if (cursor_ + 1 < int(rows_.size())) {
        rows_[std::size_t(++cursor_)] = std::move(row);
    } else if (int(rows_.size()) < pageRows()) {
        rows_.push_back(std::move(row));
        ++cursor_;
    } else {
        rows_.erase(rows_.begin());
        rows_.push_back(std::move(row));
    }
    invalidateRect();
}

void Browse::up() {
    MovesBracket moves(*this);
    ensureRows();
    if (rows_.empty())
        return;
    // Noted before the skip, but acted on only if the source really moved; otherwise the cursor
    // stays on the append row.
    bool leftEnd = rows_[std::size_t(cursor_)].end;
    if (skipRows(-1) != -1)
        return;
    if (leftEnd) {
        // The append row goes when the cursor leaves it.
        rows_.erase(rows_.begin() + cursor_);
        if (cursor_ > 0) {
            --cursor_;
            rows_[std::size_t(cursor_)] = readRow(lastPosition());
        } else {
            // The append row was the top one, so no cached row is left above it; a new fill brings
            // in the rows before it.
            refreshAll();
            return;
        }
    } else if (cursor_ > 0) {
        rows_[std::size_t(--cursor_)] = readRow(lastPosition());
    } else {
        // The cursor stays on screen row 0 while the page shifts down; a short page grows by one
        // row instead of losing its last.
        rows_.insert(rows_.begin(), readRow(lastPosition()));
        if (int(rows_.size()) > pageRows())
            rows_.pop_back();
    }
    invalidateRect();
}

// Scrolls by the rows that follow the page: the source passes the rows already shown and the new
// page's rows are read once each; the cursor keeps its screen row.
void Browse::pageDown() {
    MovesBracket moves(*this);
    ensureRows();
    if (rows_.empty())
        return;
    int n = pageRows(), k = int(rows_.size());
    // Takes the source to the last row shown. If nothing follows, the cursor stays there, so the
    // last page down ends on the bottom row.
    int at = cursor_ + int(skipRows(k - 1 - cursor_));
    long last = lastPosition();
    std::vector<Row> fresh;
    while (int(fresh.size()) < n && skipRows(1) == 1) {
        Row row = readRow(last);
        if (row.end) {
            skipRows(-1);
            break;
        }
        fresh.push_back(std::move(row));
    }
    if (fresh.empty()) {
        cursor_ = at;
        invalidateRect();
        return;
    }
    int f = int(fresh.size());
    // Drops as many old rows as came in: of 10 rows with 3 fresh ones, the last 7 stay. The min
    // covers a short page that got more new rows than it had.
    std::vector<Row> page(std::make_move_iterator(rows_.begin() + std::min(f, k)),
                          std::make_move_iterator(rows_.end()));
    for (Row& row : fresh)
        page.push_back(std::move(row));
    if (int(page.size()) > n)
        page.erase(page.begin(), page.begin() + (int(page.size()) - n));
    rows_ = std::move(page);
    int lastRow = int(rows_.size()) - 1;
    cursor_ = std::min(cursor_, lastRow);
    // The source is on the bottom row: with lastRow 9 and cursor_ 2 it skips by -7, and if it gets
    // less far, cursor_ shows the row it reached.
    cursor_ = lastRow + int(skipRows(cursor_ - lastRow));
    invalidateRect();
}

void Browse::pageUp() {
    MovesBracket moves(*this);
    ensureRows();
    if (rows_.empty())
        return;
    int n = pageRows();
    // Takes the source to the top row; if nothing lies above, the cursor stays there.
    int at = cursor_ + int(skipRows(-cursor_));
    long last = lastPosition();
    std::vector<Row> fresh;
    while (int(fresh.size()) < n && skipRows(-1) == -1)
        fresh.push_back(readRow(last));
    if (fresh.empty()) {
        cursor_ = at;
        dropEndRowsBelowCursor();
        invalidateRect();
        return;
    }
    // fresh was read upwards, nearest row first, so it is reversed to put the topmost row first.
    // Old rows then fill up the page: 3 fresh rows on a page of 10 keep the first 7.
    std::vector<Row> page(std::make_move_iterator(fresh.rbegin()), std::make_move_iterator(fresh.rend()));
    for (Row& row : rows_) {
        if (int(page.size()) >= n)
            break;
        page.push_back(std::move(row));
    }
    rows_ = std::move(page);
    int wanted = std::min(cursor_, int(rows_.size()) - 1);
    // The source is on the new top row, so the distance skipped is itself the cursor row.
    cursor_ = int(skipRows(wanted));
    dropEndRowsBelowCursor();
    invalidateRect();
}

// The bound cursor_ + 1 spares the cursor's own row, which may be the append row.
void Browse::dropEndRowsBelowCursor() {
    while (int(rows_.size()) > cursor_ + 1 && rows_.back().end)
        rows_.pop_back();
}

void Browse::goTop() {
    MovesBracket moves(*this);
    if (nav_.goTop)
        nav_.goTop();
    cursor_ = 0;
    refreshAll();
}

void Browse::goBottom() {
    MovesBracket moves(*this);
    if (nav_.goBottom)
        nav_.goBottom();
    // Asks for the bottom screen row, and fill lowers it if there are too few rows: 4 rows on a
    // page of 10 leave the cursor at 3.
    cursor_ = pageRows() - 1;
    refreshAll();
}

// r counts from 1; a row outside the page or the cursor's own row changes nothing and reads
// nothing.
void Browse::moveToRow(int r) {
    MovesBracket moves(*this);
    ensureRows();
    if (r < 1 || r > int(rows_.size()) || r - 1 == cursor_)
        return;
    long moved = skipRows(r - 1 - cursor_);
    cursor_ += int(moved);
    rows_[std::size_t(cursor_)] = readRow(lastPosition());
    dropEndRowsBelowCursor();
    invalidateRect();
}

void Browse::sizeChanged(SizeF oldSize) {
    Window::sizeChanged(oldSize);
    stale_ = true;
    invalidateRect();
}

// --- Keys and mouse -------------------------------------------------------------------------------

bool Browse::useKey(int key) {
    switch (key) {
        case key::kDown:
            down();
            return true;
        case key::kUp:
            up();
            return true;
        case key::kPgDn:
            pageDown();
            return true;
        case key::kPgUp:
            pageUp();
            return true;
        case key::ctrl(key::kPgUp):
        case key::ctrl(key::kHome):
            goTop();
            return true;
        case key::ctrl(key::kPgDn):
        case key::ctrl(key::kEnd):
            goBottom();
            return true;
        case key::kHome:
            moveToRow(1);
            return true;
        case key::kEnd:
            moveToRow(rowCount());
            return true;
        default:
            return false;
    }
}

bool Browse::nativeMouse(MouseAction action, int button, PointF local) {
    if (button == 1 && action == MouseAction::down)
        if (int r = rowAt(local))
            moveToRow(r);
    return false;
}

// Goes through up() and down() a row at a time, so the wheel moves the cursor and the source, not
// just the view.
bool Browse::nativeWheel(int notches, PointF) {
    for (int i = 0; i < std::abs(notches) * metrics::kWheelLines; ++i)
        notches > 0 ? up() : down();
    return true;
}

// A right press on a cell goes to itemRbDown and ends there; focus changes repaint and still reach
// Window.
void Browse::handleEvent(int code, const Value& mp1, const Value& mp2) {
    if (status() == 1) {
        if (code == event::kFocusGained || code == event::kFocusLost)
            invalidateRect();
        if (code == event::kRightDown && mp1.isArray() && mp1.array()->size() >= 2) {
            PointF p{(*mp1.array())[0].number(), (*mp1.array())[1].number()};
            int r = rowAt(p);
            // Columns start at x 2 and each owns its left edge but not its right: widths 50 and 30
            // give 2 to below 52 and 52 to below 82. c stays 0 beside them.
            int c = 0, x = 2;
            for (int i = 0; i < columnCount(); ++i) {
                if (p.x >= x && p.x < x + columns_[std::size_t(i)]->width())
                    c = i + 1;
                x += columns_[std::size_t(i)]->width();
            }
            if (r > 0 && c > 0) {
                itemRbDown(mp1, cell(r, c));
                return;
            }
        }
    }
    Window::handleEvent(code, mp1, mp2);
}

void Browse::itemRbDown(const Value&, const Value&) {}

// Reads the cached page as it stands, without filling it; numbers outside it give an empty value.
Value Browse::cell(int row, int column) const {
    if (row < 1 || row > rowCount() || column < 1 || column > columnCount())
        return {};
    return rows_[std::size_t(row - 1)].cells[std::size_t(column - 1)];
}

// A row outside the page still gives one field per column, formatted from empty values.
std::string Browse::rowText(int row) const {
    std::string s;
    for (int c = 1; c <= columnCount(); ++c)
        s += (c > 1 ? "|" : "") + columns_[std::size_t(c - 1)]->cellText(cell(row, c));
    return s;
}

}  // namespace host
