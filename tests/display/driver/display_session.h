#pragma once
// The test side of the real-display tests: one X server (Xvfb, German keyboard layout) per test
// executable, a program under test started on it with the probe switched on, real input sent
// through the server with xdotool, and the probe asked about the model and the screen.
// No sleeps: every wait is a wait for an answer, a condition or the process's end, bounded by one
// generous bound (faultBound) that only a fault reaches: a wait costs time only when it fails, and
// a machine busy with other builds and tests makes a case slower, never red. A wait that asks
// again pauses a moment between its questions (PollPause), so as not to take a core from the
// program it waits for.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace display_test {

// The bound of every wait of the driver: a minute, stretched by DISPLAY_TEST_WAIT_SCALE (the
// sanitizer presets run the programs several times slower). A case that bounds a wait of its own
// takes this bound too.
std::chrono::milliseconds faultBound();

// A program found on PATH, "" when there is none.
std::string findInPath(const std::string& program);
// Starts a program (searched on PATH) with an argument vector and an environment; answers its
// process id, -1 when it could not start.
pid_t spawnProgram(const std::vector<std::string>& args, const std::vector<std::string>& environment);
// Waits for a program started so; answers its exit status, -1 when it ended by a signal.
int waitProgram(pid_t pid);

// What runs at the X server besides the programs: nothing, or a window manager (openbox) that
// frames the top-level windows and decides which one is active. With the window manager besides:
// `panel`, where a panel comes on request (layBottomPanel), and `twoMonitors`, a screen of
// 2560 x 1024 shown on two monitors of 1280 x 1024 side by side, the left one primary, with a panel
// along the bottom of both from the start; `panelOnOneMonitor`, the same two monitors with a panel
// along the bottom of the right one only. Small screens as users still have them, with the window
// manager: `small`, 800 x 600; `smallWithPanel`, 800 x 600 with a panel along the bottom from the
// start; `medium`, 1024 x 768; `mediumWithPanel`, 1024 x 768 with such a panel.
enum class Desk {
    bare,
    windowManager,
    panel,
    twoMonitors,
    panelOnOneMonitor,
    small,
    smallWithPanel,
    medium,
    mediumWithPanel,
    // 800 x 600 with a task bar of kPanelHeight pixels along the left edge.
    smallWithSidePanel,
    // 800 x 600 without a window manager.
    smallBare,
    // Two monitors of different sizes side by side, their tops aligned: 1,024 x 768 (primary, left)
    // and 800 x 600 (right); below the small one lies a strip of the screen no monitor shows.
    unequalMonitors,
};
// Whether a window manager runs at the desk.
bool managed(Desk desk);
// The size of the desk's screen in pixels.
int screenWidth(Desk desk);
int screenHeight(Desk desk);
// A panel's height: a task bar that reserves its strip of the screen (a strut).
constexpr int kPanelHeight = 60;

// An X server of this test executable: started at the first call for its kind of desk (Xvfb on a
// free display, 1280 x 1024 x 24 unless the desk says otherwise, black root, keyboard layout "de"),
// ended when the executable ends. Answers the display name (":N"), or "" when the server (or its
// window manager, panel or monitors) did not start.
std::string xDisplay(Desk desk = Desk::bare);

// Lays a panel of kPanelHeight pixels along the bottom edge of the desk's screen (once: later calls
// find it there) and waits until the window manager's work area leaves it out; false when it never
// does.
bool layBottomPanel(Desk desk);

// The tools the suite needs that are missing from PATH ("" when none is): Xvfb, xdotool, setxkbmap,
// and openbox for a desk with a window manager.
std::string missingTools(Desk desk = Desk::bare);

// A state line of the probe, field by field (focus, active, lit, modal, tops).
struct State {
    std::map<std::string, std::string> fields;
    std::string line;
    std::string operator[](const std::string& key) const {
        auto it = fields.find(key);
        return it == fields.end() ? std::string() : it->second;
    }
};

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool valid() const { return width > 0 && height > 0; }
};

// A program under test on the X server. The destructor kills it (SIGKILL) when it still runs.
class Program {
public:
    // Starts argv[0] with its arguments, DISPLAY set to the suite's server, Qt on xcb and the probe
    // on a directory of its own; waits (bounded) until the probe answers. `desk` chooses the server.
    // A variable of `extraEnvironment` ("NAME=value") replaces the one the test runs with.
    explicit Program(std::vector<std::string> argv, std::vector<std::string> extraEnvironment = {},
                     Desk desk = Desk::bare);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Whether the program started and its probe answered.
    bool ready() const { return ready_; }
    pid_t pid() const { return pid_; }
    // The probe's directory; screen.png and model.png land there when a comparison differs.
    const std::string& probeDirectory() const { return directory_; }

    // Sends a probe command and answers its reply ("" when the program ended or none came within
    // the bound). A program that leaves a command unanswered for the whole bound has stopped: its
    // thread stacks and the driver's last request go to the error stream, the case fails, and
    // every later command answers "" at once, so that the case ends instead of the test run.
    std::string ask(const std::string& command);
    // Asks again until the answer is the expected one (input through the X server arrives after a
    // command sent at once); answers the last answer. This wait and the others below are bounded by
    // faultBound() as a whole, and one that reaches its bound fails the case.
    std::string askUntil(const std::string& command, const std::string& expected);
    // Asks again until `holds` is true of the answer; answers the last answer.
    std::string askUntil(const std::string& command, const std::function<bool(const std::string&)>& holds);
    State state();
    // Asks for the state until `condition` holds; answers the last state (check with `condition`).
    State waitUntil(const std::function<bool(const State&)>& condition);
    // Compares the screen with the model's render until they are the same; answers the last reply.
    std::string waitScreenMatches();
    ScreenRect where(const std::string& name);

    // Real input through the X server, to the window holding the X keyboard focus or under the
    // pointer. Keys are xdotool key names ("Tab", "ctrl+F6", "alt+n", "adiaeresis"). They are sent
    // once the X server gives the keyboard to a window of the program and its focus window takes
    // input: a window just closed or mapped leaves the keyboard with none for a moment, a disabled
    // focus window drops keys, and keys typed then are lost.
    void key(const std::vector<std::string>& keys);
    // Presses the keys while the program is stopped, once it has the keyboard: they wait for it
    // together in its connection to the X server and come in at once when it goes on, as keys typed
    // while a program is busy for a moment do.
    void keyWhileBusy(const std::vector<std::string>& keys);
    // The same for keys and then a click of button 1 at a point of the screen.
    void keyAndClickWhileBusy(const std::vector<std::string>& keys, int x, int y);
    // Waits until the X server gives the keyboard to a window of the program; answers its title
    // ("none" after the bound).
    std::string waitKeyboard();
    // Presses each key in turn and waits until the focus has left the control it was on. A focus
    // move discards the keys typed ahead of it, so text typed right after a Tab can be lost on a
    // loaded machine unless the move is waited for.
    void keyMovingFocus(const std::vector<std::string>& keys);
    // Types text through the German layout, umlauts included.
    void type(const std::string& utf8);
    // Clicks (button 1) at a point of a named window, from its top-left corner (y down), once the
    // window system shows it and it takes input (bounded wait); false when it never does. A click
    // meant for a window that takes none (behind a modal box) goes to its point with clickAt.
    bool click(const std::string& name, int dx, int dy, int button = 1);
    void clickAt(int x, int y, int button = 1);
    // Waits until the named window takes input (probe command `enabled`), bounded; false when it
    // never does. For mouse actions aimed at a point of it (clickAt, mouseDown, a frame's button).
    bool waitInput(const std::string& name);
    // Two clicks of button 1 at a point, quickly enough for a double click.
    void doubleClickAt(int x, int y);
    void moveTo(int x, int y);
    // Turns the mouse wheel where the pointer is by notches (positive: away from the user).
    void wheel(int notches);
    // Presses or releases a mouse button where the pointer is, to hold a press between the two.
    void mouseDown(int button = 1);
    void mouseUp(int button = 1);

    // Waits for the program's end; answers its exit status, -1 on a signal or after the bound.
    int waitExit();

private:
    std::string askBefore(const std::string& command, std::chrono::steady_clock::time_point deadline);
    State stateBefore(std::chrono::steady_clock::time_point deadline);
    // The program left `command` unanswered at the bound: tells where it stands and fails the case.
    void reportSilence(const std::string& command);
    void xdotool(std::vector<std::string> args);
    // Runs xdotool with args while the program is stopped, once it has the keyboard.
    void xdotoolWhileStopped(const std::vector<std::string>& args);

    std::string display_;
    pid_t pid_ = -1;
    int pidFd_ = -1;
    int commandFd_ = -1;
    int replyFd_ = -1;
    int nextId_ = 1;
    bool ready_ = false;
    bool ended_ = false;   // the process ended (its pidfd said so)
    bool silent_ = false;  // it left a command unanswered for the whole bound
    std::string lastRequest_;
    bool reaped_ = false;  // and waitExit collected its status
    int exitStatus_ = -1;
    std::string directory_;
    std::string pending_;
};

// Where the X server itself shows the window of that title on the desk's screen (root
// coordinates, y down; a window manager's frame left out); invalid while it shows none.
ScreenRect shownWindow(Desk desk, const std::string& title);
// The same with the window manager's frame around it, its title bar included.
ScreenRect shownWithFrame(Desk desk, const std::string& title);
// The states the window manager gives the viewable window of that title (_NET_WM_STATE, the names
// of its atoms, such as "_NET_WM_STATE_MAXIMIZED_VERT"); empty when it gives none or there is none.
std::vector<std::string> shownStates(Desk desk, const std::string& title);

// Runs this test program again on the display, running only the test `filter`, with `extra`
// ("NAME=value") added to its environment.
std::unique_ptr<Program> startSelf(const std::string& filter, std::vector<std::string> extra);

}  // namespace display_test
