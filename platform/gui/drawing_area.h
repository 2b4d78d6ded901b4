#pragma once

#include "platform/gui/window.h"

namespace host {

// The inner window of a dialog: the parent of its controls. It uses no keys (they go on to the
// dialog); its mouse events evaluate the lbDown, lbUp, motion and RbDown slots; its paint event
// fills its background and evaluates the paint slot.
// Its child windows (controls, and the dialogs of a multiple-document main window) keep their
// distance from its top-left corner when it is resized, as a native window's children do.
class DrawingArea : public Window {
public:
    const Class& classObject() const override;

protected:
    void sizeChanged(SizeF oldSize) override;
};

}  // namespace host
