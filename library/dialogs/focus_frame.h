#pragma once
// The focus frame a dialog, a data view or a control group draws around one of its controls.

#include <array>

#include "platform/core/value.h"

namespace host {
class PS;
}

// Two lines, one and two pixels outside the rectangle {x, y, width, height} the control takes in
// the space of ps, in ps's line colour. A combo box is framed around its entry field only, without
// a bottom edge; a browse a pixel further out.
void drawFocusFrame(host::PS& ps, const host::ObjectRef& oCtrl, std::array<double, 4> rect);

// The rectangle the frame goes around: a combo box's entry field (its lowest 25 pixels), a browse's
// rectangle grown by a pixel, any other control's own.
std::array<double, 4> focusFrameArea(const host::ObjectRef& oCtrl, std::array<double, 4> rect);
