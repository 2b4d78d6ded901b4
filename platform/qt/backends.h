#pragma once
// What the lower areas ask of the display, answered by Qt: the screen's text measure, the system
// clipboard and the PDF writer of printouts. gfx/, gui/ and print/ link nothing of Qt; these are
// installed into them instead.

namespace host::qt {

// Installs all three. Bringing Qt up (ensureApplication, so also startDisplay) installs them;
// tests whose parts lay text out, copy or print as the program does call it before they begin.
// Makes no QGuiApplication (the first measurement does); safe to call again.
void installBackends();

}  // namespace host::qt
