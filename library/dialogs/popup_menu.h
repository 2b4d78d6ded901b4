#pragma once
// A menu that pops up over a window (bars/vkMenu.h and its context menu) as the controls below the
// bars show one: the menu derives from this. A control makes its own context menu through the
// installed bars (DialogBars::contextMenu in vkDialog.h).

#include "platform/core/value.h"

class PopupMenu {
public:
    virtual ~PopupMenu() = default;
    // Makes the host menu to open over the window, unless it is made already.
    virtual void createPopupOver(const host::Value& oWindow) = 0;
    // Opens the menu at aPos in the window's own coordinates.
    virtual void openPopup(const host::Value& oWindow, const host::Value& aPos) = 0;
    // The title line of the menu; a value that is no text clears it.
    virtual void popupTitle(const host::Value& cTitle) = 0;
};
