#pragma once
// The text-mode Get: a Get editing object shown in the cells of a console window at its row and
// column, and the reading loop that edits a list of them with the keyboard and the mouse.
//
// The loop (readGets) gives each Get the focus in turn and shows its buffer after every key, with
// the cursor on its position. Keys: characters type (insert or overstrike, as the insert mode
// says; Insert switches it), Left, Right, Home, End, Backspace, Delete and Ctrl+T edit; Enter,
// Down and Tab go to the next Get, Up and Shift+Tab to the previous one; Enter on the last Get and
// PgDn end the reading and keep the edits; Esc ends it and drops the edits of the Get it stands in.
// A Get whose buffer changed writes its variable (assign) when the cursor leaves it. A click on a
// Get's cells (with the console's mouse on) moves there. Events for other windows are dispatched
// meanwhile, so the rest of the application keeps painting.

#include <memory>
#include <vector>

#include "platform/core/get.h"
#include "platform/gui/console_window.h"

namespace host {

// Colours of a Get: while it is being edited and otherwise.
inline constexpr int kGetEditForeground = -2;  // white
inline constexpr int kGetEditBackground = 1;   // on blue
inline constexpr int kGetForeground = 7;       // black
inline constexpr int kGetBackground = 15;      // on pale grey

class ConsoleGet : public Get {
public:
    ConsoleGet(std::shared_ptr<ConsoleWindow> console, int row, int col, Block variable, std::string name,
               std::string picture);

    int row() const { return row_; }
    int col() const { return col_; }
    // Whether a cell lies on the Get's buffer.
    bool covers(ConsoleWindow::CellPos cell) const;

    // Shows the buffer in the console (the editing operations and updateBuffer call it).
    void display() override;

private:
    std::weak_ptr<ConsoleWindow> console_;
    int row_;
    int col_;
};

// Reads the Gets in the console; answers true when the reading ended with the edits kept (Enter
// on the last Get, PgDn), false for Esc, an empty list or a console that is gone.
bool readGets(const std::shared_ptr<ConsoleWindow>& console,
              const std::vector<std::shared_ptr<ConsoleGet>>& gets);

}  // namespace host
