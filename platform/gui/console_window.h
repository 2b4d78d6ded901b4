#pragma once
// The text-mode console window: a grid of character cells in a fixed-pitch face, inside the
// graphical application. Rows count from 0 at the top, columns from 0 at the left; the window's
// pixel size is the grid's (columns × cell width by rows × cell height), so a cell's pixels follow
// from maxRow, maxCol and the size alone. Controls made in it (text-mode push buttons) are its
// host children, placed in its pixels (y up, as everywhere).
//
// Text goes into the cells with write(); the window paints its cells and, while the cursor is on
// and the window has the focus, the cursor as a bar under its cell. With the mouse on, button
// presses reach the window's mouse slots as for any part; cellAt() turns a position into a cell.
// Keys reach the keyboard slot, or the host parent as usual.

#include <optional>
#include <string>
#include <vector>

#include "platform/gui/window.h"

namespace host {

// Default colours of the cells: black on white.
inline constexpr int kConsoleForeground = 7;
inline constexpr int kConsoleBackground = -2;

class ConsoleWindow : public Window {
public:
    struct Cell {
        char ch = ' ';
        int fg = kConsoleForeground;
        int bg = kConsoleBackground;
    };
    struct CellPos {
        int row = 0;
        int col = 0;
        bool operator==(const CellPos&) const = default;
    };

    ConsoleWindow();
    const Class& classObject() const override;
    static const Class& consoleClass();

    // The window with rows × columns cells at pos (lower-left corner in the parent); its pixel size
    // follows from the font's cell.
    void init(std::shared_ptr<Window> parent, std::shared_ptr<Window> owner, PointF pos, int rows, int cols,
              std::string title);

    int maxRow() const { return int(cells_.size()); }
    int maxCol() const { return cols_; }
    double xSize() const { return currentSize().width; }
    double ySize() const { return currentSize().height; }
    double xPos() const { return currentPos().x; }
    double yPos() const { return currentPos().y; }
    int fontWidth() const { return fontWidth_; }
    int fontHeight() const { return fontHeight_; }
    static constexpr const char* kFont = "10.Courier New";

    // Frame switches, read before creation; each answers the value before the call.
    bool closeAble(std::optional<bool> v = {}) { return swapSetting(closeAble_, v); }
    bool minMax(std::optional<bool> v = {}) { return swapSetting(minMax_, v); }
    bool sysMenu(std::optional<bool> v = {}) { return swapSetting(sysMenu_, v); }

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }

    // 1 modeless, 2 application-modal: user input reaches only this window and its children.
    int setModalState(int state);
    int getModalState() const { return modalState_; }

    // Mouse events on or off; the text cursor off (0) or on (1). Each answers the state before.
    bool setMouse(bool on);
    bool mouseOn() const { return mouse_; }
    int setCursor(int shape);
    int cursorShape() const { return cursor_; }
    void setCursorPos(CellPos pos);
    CellPos cursorPos() const { return cursorPos_; }

    // Writes text into the cells from a cell on, cut at the row's end; repaints.
    void write(CellPos at, std::string_view cp850Text, int fg = kConsoleForeground,
               int bg = kConsoleBackground);
    // Blanks every cell.
    void clear();
    const Cell& cell(CellPos at) const { return cells_[std::size_t(at.row)][std::size_t(at.col)]; }
    // One row's characters.
    std::string rowText(int row) const;

    // The cell under a position in the window's pixels (y up); nothing outside the grid.
    std::optional<CellPos> cellAt(PointF local) const;
    // The pixel rectangle of a cell (y up).
    Rect cellRect(CellPos at) const;

    bool takesFocusOnClick() const override { return true; }
    void LbDown(const Value& pos) override;
    void LbUp(const Value& pos) override;
    void RbDown(const Value& pos) override;
    void Motion(const Value& pos) override;

protected:
    void drawLook(PS& ps) override;
    void destroying() override;

private:
    double cellWidth() const { return cols_ ? xSize() / cols_ : 0; }
    double cellHeight() const { return maxRow() ? ySize() / maxRow() : 0; }

    std::vector<std::vector<Cell>> cells_;
    int cols_ = 0;
    int fontWidth_ = 8;
    int fontHeight_ = 15;
    std::string title_;
    bool closeAble_ = true;
    bool minMax_ = true;
    bool sysMenu_ = true;
    int modalState_ = 1;
    bool mouse_ = false;
    int cursor_ = 1;
    CellPos cursorPos_;
};

}  // namespace host
