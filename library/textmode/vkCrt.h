#pragma once
// The console window of the library, and the functions that open, close and measure one: a
// console window opened in the middle of the graphical application becomes the host application
// window (modal by default) until it is closed and hands that role back.
//
// Rows are counted from 0 at the top; maxRow and maxCol are the numbers of rows and columns, so
// COL2X(window, maxCol) is the window's width. GUI thread only.

#include <memory>

#include "platform/core/value.h"
#include "platform/gui/console_window.h"
#include "platform/gui/text_browse.h"

class vkCrt : public host::ConsoleWindow {
public:
    const host::Class& classObject() const override;

    // The host console window's init, then modeless and not auto-modal.
    std::shared_ptr<vkCrt> Init(std::shared_ptr<host::Window> oParent, std::shared_ptr<host::Window> oOwner,
                                host::PointF aPos, int nRows, int nCols, std::string cTitle);
    std::shared_ptr<vkCrt> Create();
    // Stores the state and passes it to the host's modal state; nothing changes nothing.
    std::shared_ptr<vkCrt> SetModalState(const host::Value& n = {});
    int GetModalState() const { return nModalState; }
    // {xPos, yPos}.
    host::Value CurrentPos() const;

    host::Value Cargo;
    bool lAutoModal = false;

protected:
    int nModalState = 1;
};

const host::Class& VKCRT();

// Opens a console window (title, the previous application window as output, position code 0-9,
// rows, columns, auto-modal, modal); answers it.
std::shared_ptr<vkCrt> OPENCRT(const host::Value& cTitle = {}, host::ObjectRef* oPrevious = nullptr,
                               const host::Value& nPosition = {}, const host::Value& nRows = {},
                               const host::Value& nCols = {}, const host::Value& lAutoModal = {},
                               const host::Value& lModal = {});
// Closes a window OPENCRT opened and makes the previous application window the application
// window again.
void CLOSECRT(const host::Value& oCrt, const host::Value& oPrevious = {});

// Columns or rows of a console window in pixels: Int(n × (size / maxCol)).
double COL2X(const host::ConsoleWindow& oCrt, double nCols);
double ROW2X(const host::ConsoleWindow& oCrt, double nRows);
// Whether a text position {row, column} lies in the browse's data area (bounds included).
bool MOUSEINTB(const host::TextBrowse& oBrowse, const host::Value& aPos);
// Whether a pixel position {x, y} lies in the window's rectangle (right and top edges included).
bool MOUSEINXBP(const host::Value& oWindow, const host::Value& aPos);
// Shows every Get of the list again from its variable, with the cursor off meanwhile.
void GETREFRESH(const host::Value& aGetList);
// Points the browse's navigation blocks at the work area of the alias.
void BUILDBROWSE(host::TextBrowse& oBrowse, const std::string& cAlias);
