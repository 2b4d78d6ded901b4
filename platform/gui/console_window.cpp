/*
 * Keeps a grid of coloured characters and paints it into a window whose pixel size init() derives
 * from the font's cell. Writers change cells_ and ask for a repaint; drawLook later reads the
 * whole grid back. Cell geometry is computed from the window's current size, so painting and hit
 * testing agree after a resize. Rows count downwards while pixels count upwards, and cellAt and
 * cellRect do that flip.
 */
#include "platform/gui/console_window.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/ps.h"
#include "platform/gui/input_state.h"

namespace host {

ConsoleWindow::ConsoleWindow() = default;

const Class& ConsoleWindow::consoleClass() {
    // classObject() needs an instance and this function is static, so a temporary Window supplies
    // the base class, once.
    static const Class c("HostConsoleWindow", {&make<Window>()->classObject()});
    return c;
}

const Class& ConsoleWindow::classObject() const {
    return consoleClass();
}

void ConsoleWindow::init(std::shared_ptr<Window> parent, std::shared_ptr<Window> owner, PointF pos, int rows,
                         int cols, std::string title) {
    // At least one row and one column, so the cell size never divides by zero after init.
    rows = std::max(rows, 1);
    cols_ = std::max(cols, 1);
    cells_.assign(std::size_t(rows), std::vector<Cell>(std::size_t(cols_)));
    title_ = std::move(title);
    // The cell is the fixed-pitch face's advance by its line height.
    PS measure;
    measure.setFontCompoundName(kFont);
    TextBox box = measure.queryTextBox("M");
    // Corners 0 and 2 differ in x, corners 0 and 1 in y; the minimum of 1 keeps the window from
    // having no size.
    fontWidth_ = std::max(1, box[2].x - box[0].x);
    fontHeight_ = std::max(1, box[0].y - box[1].y);
    setFontCompoundName(kFont);
    // With a cell of 8 by 15 pixels, 25 rows of 80 columns give 640 by 375.
    Window::init(std::move(parent), std::move(owner), pos,
                 {double(cols_ * fontWidth_), double(rows * fontHeight_)});
    setColorBG(kConsoleBackground);
}

int ConsoleWindow::setModalState(int state) {
    int previous = modalState_;
    // Other values change nothing, so such a call merely reads the state.
    if (state != 1 && state != 2)
        return previous;
    modalState_ = state;
    detail::setModal(selfWindow(), state == 2);
    return previous;
}

bool ConsoleWindow::setMouse(bool on) {
    return std::exchange(mouse_, on);
}

int ConsoleWindow::setCursor(int shape) {
    int previous = std::exchange(cursor_, shape ? 1 : 0);
    if (previous != cursor_)
        invalidateRect();
    return previous;
}

void ConsoleWindow::setCursorPos(CellPos pos) {
    pos.row = std::clamp(pos.row, 0, maxRow() - 1);
    pos.col = std::clamp(pos.col, 0, maxCol() - 1);
    if (pos == cursorPos_)
        return;
    cursorPos_ = pos;
    if (cursor_)
        invalidateRect();
}

void ConsoleWindow::write(CellPos at, std::string_view cp850Text, int fg, int bg) {
    if (at.row < 0 || at.row >= maxRow())
        return;
    auto& row = cells_[std::size_t(at.row)];
    for (std::size_t i = 0; i < cp850Text.size(); ++i) {
        int col = at.col + int(i);
        // Text starting left of the grid loses its first characters: "ABCD" at column -2 puts C in
        // column 0.
        if (col < 0)
            continue;
        if (col >= maxCol())
            break;
        row[std::size_t(col)] = {cp850Text[i], fg, bg};
    }
    invalidateRect();
}

void ConsoleWindow::clear() {
    for (auto& row : cells_)
        std::fill(row.begin(), row.end(), Cell{});
    invalidateRect();
}

std::string ConsoleWindow::rowText(int row) const {
    std::string out;
    if (row < 0 || row >= maxRow())
        return out;
    for (const Cell& c : cells_[std::size_t(row)])
        out += c.ch;
    return out;
}

std::optional<ConsoleWindow::CellPos> ConsoleWindow::cellAt(PointF local) const {
    // The far edges are excluded, as x equal to xSize() would give column maxCol(), one past the
    // last.
    if (local.x < 0 || local.y < 0 || local.x >= xSize() || local.y >= ySize())
        return std::nullopt;
    int col = int(local.x / cellWidth());
    // With 25 rows of 15 pixels, y 374 is 24 rows up and so row 0, while y 0 is row 24.
    int rowFromBottom = int(local.y / cellHeight());
    return CellPos{maxRow() - 1 - rowFromBottom, col};
}

Rect ConsoleWindow::cellRect(CellPos at) const {
    // Both edges are inclusive, and each cell ends one pixel before the next begins, even at
    // fractional widths: at 8.5 pixels column 0 spans 0 to 8 and column 1 spans 9 to 16.
    int x1 = int(std::lround(at.col * cellWidth()));
    int x2 = int(std::lround((at.col + 1) * cellWidth())) - 1;
    int y1 = int(std::lround((maxRow() - 1 - at.row) * cellHeight()));
    int y2 = int(std::lround((maxRow() - at.row) * cellHeight())) - 1;
    return {x1, y1, x2, y2};
}

void ConsoleWindow::LbDown(const Value& pos) {
    // With the mouse off the event stops here and the base class does not see it; the other mouse
    // methods do the same.
    if (mouse_)
        Window::LbDown(pos);
}

void ConsoleWindow::LbUp(const Value& pos) {
    if (mouse_)
        Window::LbUp(pos);
}

void ConsoleWindow::RbDown(const Value& pos) {
    if (mouse_)
        Window::RbDown(pos);
}

void ConsoleWindow::Motion(const Value& pos) {
    if (mouse_)
        Window::Motion(pos);
}

void ConsoleWindow::drawLook(PS& ps) {
    ps.setFontCompoundName(kFont);
    TextBox box = ps.queryTextBox("M");
    // How far the text box reaches below the baseline: a lower edge of -3 gives 3, and the text is
    // drawn that much above the cell's bottom. A box without height gives 0.
    int descent = box[0].y - box[1].y > 0 ? -box[1].y : 0;
    for (int r = 0; r < maxRow(); ++r) {
        const auto& row = cells_[std::size_t(r)];
        // Runs of cells in one colour pair are drawn as one text, so the face keeps its spacing.
        for (int c = 0; c < maxCol();) {
            // The first cell matches itself, so a run has at least one cell and the loop advances.
            // If columns 0 to 9 differ in colour from 10 to 79, the row takes two runs.
            int end = c;
            while (end < maxCol() && row[std::size_t(end)].fg == row[std::size_t(c)].fg &&
                   row[std::size_t(end)].bg == row[std::size_t(c)].bg)
                ++end;
            Rect first = cellRect({r, c}), last = cellRect({r, end - 1});
            ps.setAreaColor(row[std::size_t(c)].bg);
            ps.box({double(first.x1), double(first.y1)}, {double(last.x2), double(last.y2)}, kBoxFill);
            std::string text;
            for (int i = c; i < end; ++i)
                text += row[std::size_t(i)].ch;
            ps.setTextColor(row[std::size_t(c)].fg);
            ps.drawText(PointF{double(first.x1), double(first.y1 + descent)}, text);
            c = end;
        }
    }
    // Drawn after the cells, whose fill would cover it; the bar is the cell's two lowest pixel
    // rows.
    if (cursor_ && hasInputFocus()) {
        Rect r = cellRect(cursorPos_);
        ps.setAreaColor(kConsoleForeground);
        ps.box({double(r.x1), double(r.y1)}, {double(r.x2), double(r.y1 + 1)}, kBoxFill);
    }
}

void ConsoleWindow::destroying() {
    // Modality is released while the window still exists, so input is not left confined to a
    // window that is going away.
    if (modalState_ == 2)
        detail::setModal(selfWindow(), false);
    modalState_ = 1;
}

}  // namespace host
