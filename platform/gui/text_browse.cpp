/*
 * Paints a table into console cells and moves through its source by the navigation blocks. The row
 * the source stands on is the current row, and rowPos_ says on which view line it is painted, so
 * the two have to change together. A move shifts the source first, settles rowPos_ where the view
 * line changes, and ends in refreshAll, which corrects rowPos_ near the source's start and
 * repaints. Painting itself walks the source through the view, so refreshAll has to bring it back
 * afterwards.
 */
#include "platform/gui/text_browse.h"

#include <algorithm>

#include "platform/core/dates.h"
#include "platform/core/numbers.h"
#include "platform/core/text.h"
#include "platform/events/key_codes.h"

namespace host {

namespace {

// Colours of the headings, the rows and the current row.
constexpr int kHeadingFg = 1, kHeadingBg = 15;
constexpr int kRowFg = 7, kRowBg = -2;
constexpr int kCurrentFg = -2, kCurrentBg = 1;

std::string cellText(const Value& v) {
    switch (v.type()) {
        case Value::Type::Text:
            return v.text();
        case Value::Type::Number:
            return str(v.numberWithDecimals());
        case Value::Type::Date:
            return dateToText(v.date());
        case Value::Type::Logical:
            return v.logical() ? "T" : "F";
        default:
            return "";
    }
}

}  // namespace

// A bottom of at least top + 1 leaves one data row under the headings, so rowCount() is at least 1
// and the clamp of rowPos_ in refreshAll has a valid range.
TextBrowse::TextBrowse(std::shared_ptr<ConsoleWindow> console, int top, int left, int bottom, int right)
    : console_(console),
      top_(top),
      left_(left),
      bottom_(std::max(bottom, top + 1)),
      right_(std::max(right, left)) {}

const Class& TextBrowse::classObject() const {
    static const Class c("HostTextBrowse", {&objectClass()});
    return c;
}

void TextBrowse::addColumn(std::string heading, Block data, int width) {
    // A column with an empty heading and no width still gets one cell.
    if (width <= 0)
        width = std::max<int>(1, int(heading.size()));
    columns_.push_back({std::move(heading), std::move(data), width});
}

Value TextBrowse::viewArea() const {
    return Value::array({dataTop(), left_, bottom_, right_});
}

long TextBrowse::skip(long n) {
    // Without a skipBlock nothing moves and the answer is 0, which the callers take as the end of
    // the source.
    if (n == 0 || !skipBlock)
        return 0;
    return long(skipBlock(Value(double(n))).number());
}

void TextBrowse::drawHeadings() {
    auto console = console_.lock();
    if (!console)
        return;
    std::string line;
    for (const Column& c : columns_)
        line += text::padRight(c.heading.substr(0, std::size_t(c.width)), c.width) + ' ';
    console->write({top_, left_},
                   text::padRight(line, right_ - left_ + 1).substr(0, std::size_t(right_ - left_ + 1)),
                   kHeadingFg, kHeadingBg);
}

void TextBrowse::drawRow(int viewRow, bool hasData) {
    auto console = console_.lock();
    if (!console)
        return;
    std::string line;
    if (hasData)
        for (const Column& c : columns_)
            line += text::padRight(cellText(c.data ? c.data() : Value()).substr(0, std::size_t(c.width)),
                                   c.width) +
                    ' ';
    bool current = hasData && viewRow == rowPos_ - 1;
    int width = right_ - left_ + 1;
    console->write({dataTop() + viewRow, left_}, text::padRight(line, width).substr(0, std::size_t(width)),
                   current ? kCurrentFg : kRowFg, current ? kCurrentBg : kRowBg);
}

void TextBrowse::refreshAll() {
    drawHeadings();
    rowPos_ = std::clamp(rowPos_, 1, rowCount());
    // Up to the view's top row; near the source's start there are fewer rows above.
    long back = skip(-(rowPos_ - 1));
    // back is zero or negative here. With rowPos_ 4 and the source on its second row, skip(-3)
    // answers -1 and rowPos_ becomes 2.
    rowPos_ = int(-back) + 1;
    // The view row the source stands on. It stays behind r once a skip fails, because the rows
    // after that are drawn blank without moving the source.
    int standsOn = 0;
    bool hasData = true;
    for (int r = 0; r < rowCount(); ++r) {
        if (r > 0 && hasData) {
            if (skip(1) == 1)
                standsOn = r;
            else
                hasData = false;
        }
        drawRow(r, hasData);
    }
    // With rowPos_ 2 and five filled rows, standsOn is 4, so skip(-3) puts the source back on the
    // current row.
    skip((rowPos_ - 1) - standsOn);
}

void TextBrowse::up() {
    long moved = skip(-1);
    hitTop_ = moved == 0;
    hitBottom_ = false;
    // On the first view line rowPos_ stays 1 and the rows scroll instead.
    if (moved && rowPos_ > 1)
        --rowPos_;
    refreshAll();
}

void TextBrowse::down() {
    long moved = skip(1);
    hitBottom_ = moved == 0;
    hitTop_ = false;
    if (moved && rowPos_ < rowCount())
        ++rowPos_;
    refreshAll();
}

void TextBrowse::pageUp() {
    // A move shorter than a page still counts, so the flag is set only when nothing moved at all.
    hitTop_ = skip(-rowCount()) == 0;
    hitBottom_ = false;
    refreshAll();
}

void TextBrowse::pageDown() {
    // In a ten-row view with rowPos_ 3 and four rows left, moved is 4 and rowPos_ becomes 7, so
    // the view keeps its top row.
    long moved = skip(rowCount());
    hitBottom_ = moved == 0;
    hitTop_ = false;
    // Fewer rows than a page were left: the last one is current, where it stands in the view.
    if (moved > 0 && moved < rowCount())
        rowPos_ = std::min(rowCount(), rowPos_ + int(moved));
    refreshAll();
}

void TextBrowse::goTop() {
    if (goTopBlock)
        goTopBlock();
    rowPos_ = 1;
    hitTop_ = hitBottom_ = false;
    refreshAll();
}

void TextBrowse::goBottom() {
    if (goBottomBlock)
        goBottomBlock();
    // The last row is wanted on the bottom line; with three source rows in a five-row view,
    // refreshAll brings this back to 3.
    rowPos_ = rowCount();
    hitTop_ = hitBottom_ = false;
    refreshAll();
}

bool TextBrowse::applyKey(int k) {
    switch (k) {
        case key::kUp:
            up();
            return true;
        case key::kDown:
            down();
            return true;
        case key::kPgUp:
            pageUp();
            return true;
        case key::kPgDn:
            pageDown();
            return true;
        case key::kCtrl + key::kPgUp:
            goTop();
            return true;
        case key::kCtrl + key::kPgDn:
            goBottom();
            return true;
        default:
            return false;
    }
}

bool TextBrowse::clickAt(ConsoleWindow::CellPos cell) {
    if (cell.row < dataTop() || cell.row > bottom_ || cell.col < left_ || cell.col > right_)
        return false;
    int wanted = cell.row - dataTop() + 1;
    // A click below the last row moves the source only as far as it can go, so rowPos_ follows the
    // count moved, not the one wanted.
    long moved = skip(wanted - rowPos_);
    rowPos_ += int(moved);
    refreshAll();
    return true;
}

}  // namespace host
