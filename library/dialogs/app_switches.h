#pragma once
// Process-wide switches of the library and small services around them. The switches are read by
// controls when they are initialised, so a change reaches only controls made afterwards.
// Called from the GUI thread (or any thread holding the host lock).

#include <optional>

#include "platform/core/value.h"

// The focus-frame switch of edit controls (on at load); answers the value after the call.
bool ENABLEFOCUSFRAME(std::optional<bool> lOn = {});
// The focus-frame switch of push buttons (off at load); answers the value after the call.
bool ENABLEBUTTONFOCUSFRAME(std::optional<bool> lOn = {});
// The frame colours {focus, required, no focus}, 5, 7, 15 at load. An array replaces the leading
// entries (at most three); answers a copy of the list after the call.
host::Value SETFRAMECOLOR(const host::Value& aColors = {});
// The runtime's insert mode; answers the mode before the call. A callable given once is kept and
// evaluated after every call that sets the mode. The first call without a mode switches it on.
bool SETINSERTMODE(std::optional<bool> lMode = {}, const host::Block& bNotify = {});
// Forgets that the insert mode was queried and its notification (the program ended; tests).
void __RESETINSERTMODE();
// The Alt key code of a caption's hot-key mark ("&", else "~"): 0 for a non-text, nothing for an
// empty text or a text without a mark.
host::Value GETALTHOTKEY(const host::Value& cCaption);
// Draws one line from aStart to aEnd in the colour on a presentation space; anything else that is
// given as oPS draws nothing. The space keeps the colour as its line colour afterwards.
void DRAWLINE(const host::Value& oPS, const host::Value& nColor, const host::Value& aStart,
              const host::Value& aEnd);
// The desktop position of aPos ({x, y}, anything else counts as {0, 0}) given relative to the
// window: the positions of the window and of its parents up to the application window or the
// desktop are added. {0, 0} for the desktop itself. Answers a new array.
host::Value CLIENTTOSCREEN(const host::ObjectRef& oWindow, const host::Value& aPos);
// String nId of the program's string table, at most nLength - 1 characters (101 when nLength is no
// number); a text of nLength blanks when there is no such string.
std::string GETRESSTRING(int nId, const host::Value& nLength = {});
// The class of the operating system: 2 for "WINDOWS NT...", 0 for "OS/2...", else 1; computed once.
int OSVERSION();

// The tooltip switch of the event-dispatch thread (started when there is none); answers the switch
// before the call.
bool ENABLETOOLTIP(std::optional<bool> lOn = {});
// The tooltip delay (given in hundredths, kept in seconds), display time in seconds and background
// colour; answers the three values before the call, in the stored units.
host::Value SETTOOLTIP(const host::Value& nSensitivity = {}, const host::Value& nDuration = {},
                       const host::Value& nColor = {});
