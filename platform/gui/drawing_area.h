#pragma once

#include "platform/gui/window.h"

namespace host {

// The inner window of a dialog: the parent of its controls. It uses no keys (they go on to the
// dialog); its mouse events evaluate the lbDown, lbUp, motion and RbDown slots; its paint event
// fills its background and evaluates the paint slot.
class DrawingArea : public Window {
public:
    const Class& classObject() const override;
};

}  // namespace host
