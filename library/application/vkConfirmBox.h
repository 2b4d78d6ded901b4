#pragma once
// The library's modal message box: a text of one or more lines, an optional system icon and a row
// of push buttons, cut to its contents and centred over its owner. It runs its own event loop on
// the calling thread until a button is chosen or the box is closed, destroys itself, hands the
// focus back and answers a code for the answer.
//
// GUI thread only, host lock held. Boxes may nest: a box opened from an event handled inside
// another box's loop ends before the outer one goes on.
//
// While the platform's box answerer is installed (host::setBoxAnswerer, tests) no window is made:
// the answerer gets the title, the text (lines joined by ";") and the captions, and its answer (the
// 1-based button, 0 for closed) is turned into the result code as a pressed button would be.

#include <memory>

#include "library/base/confirm_box.h"
#include "platform/core/value.h"

namespace host {
class Dialog;
class Window;
}  // namespace host

// Every argument is optional; a value of the wrong type takes its default:
//   oOwner    the owner window; else the active dialog, and the application object when that is no
//             host dialog
//   xText     a text (";" and carriage return break lines) or an array of lines; nothing: ""
//   cTitle    the title; else ""
//   xButtons  a style 0-4 or a caption list: texts, or {picture, caption[, enabled]}; a style
//             outside 0-4, an empty list or another value gives style 0
//   nIcon     16, 32, 48, 64 or a host system icon number; else no icon
//   nDefault  0, 256, 512 or a button position; else 1; a position past the buttons is 1
//   cFont, n8 accepted and not used
//   lFrame    whether the buttons paint their focus frame; else false
// Answers the style's return code (see TRANSRETURN) or, with a caption list, the position of the
// chosen button, 0 when the box was closed.
int VKCONFIRMBOX(const host::Value& oOwner = {}, const host::Value& xText = {},
                 const host::Value& cTitle = {}, const host::Value& xButtons = {},
                 const host::Value& nIcon = {}, const host::Value& nDefault = {},
                 const host::Value& cFont = {}, const host::Value& n8 = {}, const host::Value& lFrame = {});

// The caption list of a style (from the message table, in the current language); a value that is
// not a number comes back unchanged, a number outside 0-4 gives an empty list.
host::Value TRANSBUTTON(const host::Value& nStyle);
// The result code for the chosen position (0 = closed) under a style; without a numeric style the
// position itself. A Yes/No/Cancel box that is closed answers Cancel.
int TRANSRETURN(int nPos, const host::Value& nStyle);
// The button position for a default-button code: 0, 256, 512 give 1, 2, 3; others stay.
int TRANSDEFBUTTON(int nCode);
// The host system icon for a message-box icon: 16 -> 13, 32 -> 12, 48 -> 14, 64 -> 11; others stay.
int TRANSICON(int nIcon);
// The keyboard hook of the box's buttons: Esc closes the box, Enter activates the button.
void KEYHANDLER(int nKey, const std::shared_ptr<host::Window>& oButton);
// The piece of cText before the first cDelimiter; with pRest given, *pRest becomes the piece after
// it (up to the next delimiter).
std::string CUTSTR(const std::string& cDelimiter, const std::string& cText, std::string* pRest = nullptr);

// The innermost confirmation box being shown, or nothing (for tests and the screenshot).
std::shared_ptr<host::Dialog> ConfirmBoxWindow();
