#pragma once
// The program side of the real-display tests: a small agent linked into a program under test. When
// the environment variable VOROVOZ_PROBE names a directory, it reads commands from the FIFO
// "command" there and answers each with one line on the FIFO "reply": "<id> <answer>". Commands are
// posted to the host queue and answered on the GUI thread between two events, so an answer
// describes one moment of the model, and works inside modal loops too.
//
// Built-in commands:
//   state            focus=<window> active=<frame title> lit=<titles drawn active, "|" between>
//                    modal=<title> tops=<showing top-level titles, bottom to top>
//                    keyboard=<the top-level window the X server gives the keyboard, or none>
//   keyboard         that last field alone, answered at once (not at a settled moment)
//   enabled <name>   "1" while the named window takes input (it and the windows it lies in enabled,
//                    and no application-modal window it does not lie in), "0" while it does not,
//                    or "none"
//   keys             "1" while a key typed now reaches a window that takes it (an open menu, else
//                    the focus window, or the application's key bindings when no window has the
//                    focus), else "0"
//   where <name>     the named window's rectangle on the screen: x y width height (y down);
//                    "none" while its top-level window is not shown by the window system
//   compare          "same" when what the window system shows equals the model's render of every
//                    showing top-level window, else "differ <pixels> <x1> <y1> <x2> <y2>" (the
//                    bounding box, screen coordinates) with screen.png and model.png written
//   shot             writes screen.png and model.png; answers the directory
//   shows <name>     how many pixels of the named window's rectangle the screen shows otherwise
//                    than the model's render of its top-level window, the frame a window manager
//                    replaces included: a part lying under that frame or off the screen counts;
//                    "none" while its top-level window is not shown
//   idle             answered once the host queue is empty
//   requeues         how many times, since the start, a command was put back into the queue to be
//                    answered about a settled moment; answered at once on the probe's own thread
// Commands are answered one at a time, in the order they came: the next goes into the host queue
// only once the GUI thread took the last, so that a test asking many questions at once never keeps
// them turning in the queue behind each other.
//   pixels <colour> <name>
//                    how many pixels of that palette colour the screen shows inside the window
//   framebutton <close|maximise|minimise> <title>
//                    the screen point (x y, y down) at the centre of that button of the dialog's
//                    title bar, "none" when it shows none
//   framestate <title>
//                    normal, maximised or minimised
//   client <title>   the dialog's client region on the screen (inside its border, title bar and
//                    menu bar): x y width height (y down), or "none"
//   sides <title>    how many pixels of the dialog's left and right border, along its client
//                    region, the screen shows otherwise than the same column beside the client
//                    region's lowest row: what lies over the border; "none" while it is not shown
//   menus            the open pull-down menus (the menu bar left out): their count, then each title
//   caret [<time> <timeout>]
//                    "blinking=<0|1> shown=<0|1>": whether the caret's blink will change it again,
//                    and its phase; with the two numbers (milliseconds) the blink's settings first
// Windows are named by `name`; dialogs answer to their title too, and "title/name" names a window
// inside the dialog of that title (of two dialogs of one title, the one whose window takes input).

#include <functional>
#include <memory>
#include <string>

namespace host {
class Window;
}

namespace display_probe {

// Answers a command's arguments with the answer line (without the id).
using Command = std::function<std::string(const std::string& args)>;

// Starts the reader when VOROVOZ_PROBE is set; answers whether it did. GUI thread, host lock held,
// display started.
bool start();
// Adds a command of the program under test (opening a window, reading a file).
void addCommand(const std::string& name, Command command);
// Adds a command answered at once on the probe's own thread under the host lock, not through the
// host queue, so that asking it gives the GUI thread no event: for watching what counts the user's
// last event (a tip's rest and time-out). It reads the model only (no display calls, nothing
// drawn). Add quiet commands before start().
void addQuietCommand(const std::string& name, Command command);
// Names a window for `where` and `state`. The window is held weakly.
void name(const std::shared_ptr<host::Window>& window, const std::string& name);
// The name `state` gives a window: its own name or its dialog's title, then "/" and the name of
// the control, "?" for an unnamed one.
std::string describe(const std::shared_ptr<host::Window>& window);
// The showing window of that name (as `where` takes it), nullptr when there is none.
std::shared_ptr<host::Window> find(const std::string& name);
// How many pixels of the window's rectangle the screen shows otherwise than the model's render of
// its top-level window (the `shows` command's count); -1 while that window is not shown. With
// Flush::first the display is made to show the model first, as every command does; with
// Flush::no the screen is taken as it is, for what the program has left the user to see (asked
// on the GUI thread in the middle of its own work).
enum class Flush { first, no };
long shownOtherwise(const std::shared_ptr<host::Window>& window, Flush flush);
// How many distinct colours the screen shows inside the window (a tip's text against its face).
int distinctColours(const std::shared_ptr<host::Window>& window);
// The contrast of the two colours the screen shows most inside a window (its face and what is
// drawn on it), in tenths of the usual luminance ratio (10: none, 210: black on white).
int contrastTenths(const std::shared_ptr<host::Window>& window);

}  // namespace display_probe
