#include "tests/display/driver/display_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tests/display/driver/bounded_run.h"
#include "tests/display/driver/poll_pause.h"
#include "tests/display/driver/screen_layout.h"

extern char** environ;

namespace display_test {
namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> environmentWithout(const std::vector<std::string>& prefixes) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        bool drop = false;
        for (auto& p : prefixes)
            drop = drop || entry.rfind(p, 0) == 0;
        if (!drop)
            env.push_back(entry);
    }
    return env;
}

Clock::time_point faultDeadline() {
    return Clock::now() + faultBound();
}

int millisLeft(Clock::time_point deadline) {
    // Rounded up: with less than a millisecond left a poll would end at once, before the deadline,
    // and a wait that asks again and again took its empty result for the program's answer.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : int(left);
}

// An X server of the suite; ended by the executable's exit. With a window manager (openbox), top-level
// windows get its frames and it decides which of them is active, as at a user's desk.
struct XServer {
    pid_t pid = -1;
    pid_t managerPid = -1;
    std::string display;
    Desk kind;
    // A connection of the suite's own: the panel's window lives as long as it does, and it asks the
    // server where a window is shown.
    std::unique_ptr<ScreenLayout> layout;
    bool panelLaid = false;

    explicit XServer(Desk desk) : kind(desk) {
        if (!missingTools(desk).empty())
            return;
        bool windowManager = managed(desk);
        int fds[2];
        if (pipe(fds) != 0)
            return;
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        std::string size =
            std::to_string(screenWidth(desk)) + "x" + std::to_string(screenHeight(desk)) + "x24";
        pid = spawnProgram({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", size, "-br",
                            "-nolisten", "tcp", "-noreset"},
                           environmentWithout({"DISPLAY="}));
        close(fds[1]);
        // Xvfb writes its display number once it accepts clients.
        std::string number;
        auto deadline = faultDeadline();
        pollfd p{fds[0], POLLIN, 0};
        while (pid > 0 && number.find('\n') == std::string::npos && poll(&p, 1, millisLeft(deadline)) > 0) {
            char buffer[32];
            ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            number.append(buffer, std::size_t(n));
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos)
            return;
        display = ":" + number.substr(0, number.find('\n'));
        auto env = environmentWithout({"DISPLAY="});
        env.push_back("DISPLAY=" + display);
        if (runBounded({"setxkbmap", "de"}, env, faultBound()) != 0)
            display.clear();
        if (windowManager && !display.empty())
            startWindowManager(env);
        if (!display.empty() && windowManager)
            layOut(desk);
        // Asked where it shows a window, as at a managed desk.
        else if (!display.empty() && desk != Desk::bare)
            layout = ScreenLayout::connect(display);
    }
    void layOut(Desk desk) {
        layout = ScreenLayout::connect(display);
        const char* failed = !layout                           ? "no connection of its own"
                             : !layout->windowManagerAnswers() ? "openbox's loop never answered"
                                                               : nullptr;
        if (!failed && (desk == Desk::twoMonitors || desk == Desk::panelOnOneMonitor)) {
            if (!layout->setMonitors({{0, 0, 1280, 1024}, {1280, 0, 1280, 1024}}))
                failed = "the server refused the monitors";
            else if (!layBottomPanel())
                failed = "openbox never left the panel out of its work area";
        }
        if (!failed && (desk == Desk::smallWithPanel || desk == Desk::mediumWithPanel) && !layBottomPanel())
            failed = "openbox never left the panel out of its work area";
        if (!failed && desk == Desk::smallWithSidePanel && !layout->addLeftPanel(kPanelHeight))
            failed = "openbox never left the side panel out of its work area";
        if (!failed && desk == Desk::unequalMonitors &&
            !layout->setMonitors({{0, 0, 1024, 768}, {1024, 0, 800, 600}}))
            failed = "the server refused the monitors";
        if (failed) {
            // Said here: a program started at no display looks like one that never answers.
            std::fprintf(stderr, "display test: the desk at %s did not come up: %s\n", display.c_str(),
                         failed);
            display.clear();
        }
    }
    bool layBottomPanel() {
        if (!layout)
            return false;
        if (!panelLaid)
            panelLaid = kind == Desk::panelOnOneMonitor ? layout->addBottomPanel(1280, 1280, kPanelHeight)
                                                        : layout->addBottomPanel(0, width(), kPanelHeight);
        return panelLaid;
    }
    int width() const { return screenWidth(kind); }
    // Starts openbox and waits (bounded) until it manages the screen: xdotool's question about
    // the desktops fails until a window manager answers for them.
    void startWindowManager(const std::vector<std::string>& env) {
        managerPid = spawnProgram({"openbox", "--sm-disable"}, env);
        auto deadline = Clock::now() + std::chrono::seconds(20);
        PollPause pause;
        while (managerPid > 0 && Clock::now() < deadline) {
            if (runBounded({"xdotool", "get_num_desktops"}, env, faultBound()) == 0)
                return;
            pause.wait(-1, deadline);
        }
        display.clear();
    }
    ~XServer() {
        if (managerPid > 0) {
            kill(managerPid, SIGTERM);
            waitProgramBounded(managerPid, faultBound(), "openbox");
        }
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitProgramBounded(pid, faultBound(), "Xvfb");
        }
    }
};

XServer& server(Desk desk) {
    switch (desk) {
        case Desk::windowManager: {
            static XServer managed(desk);
            return managed;
        }
        case Desk::panel: {
            static XServer panelled(desk);
            return panelled;
        }
        case Desk::twoMonitors: {
            static XServer twoMonitors(desk);
            return twoMonitors;
        }
        case Desk::panelOnOneMonitor: {
            static XServer panelOnOne(desk);
            return panelOnOne;
        }
        case Desk::small: {
            static XServer small(desk);
            return small;
        }
        case Desk::smallWithPanel: {
            static XServer smallWithPanel(desk);
            return smallWithPanel;
        }
        case Desk::medium: {
            static XServer medium(desk);
            return medium;
        }
        case Desk::mediumWithPanel: {
            static XServer mediumWithPanel(desk);
            return mediumWithPanel;
        }
        case Desk::smallWithSidePanel: {
            static XServer smallWithSidePanel(desk);
            return smallWithSidePanel;
        }
        case Desk::smallBare: {
            static XServer smallBare(desk);
            return smallBare;
        }
        case Desk::unequalMonitors: {
            static XServer unequalMonitors(desk);
            return unequalMonitors;
        }
        default: {
            static XServer bare(desk);
            return bare;
        }
    }
}

}  // namespace

bool managed(Desk desk) {
    return desk != Desk::bare && desk != Desk::smallBare;
}

int screenWidth(Desk desk) {
    switch (desk) {
        case Desk::twoMonitors:
        case Desk::panelOnOneMonitor:
            return 2560;
        case Desk::unequalMonitors:
            return 1824;
        case Desk::small:
        case Desk::smallWithPanel:
        case Desk::smallWithSidePanel:
        case Desk::smallBare:
            return 800;
        case Desk::medium:
        case Desk::mediumWithPanel:
            return 1024;
        default:
            return 1280;
    }
}

int screenHeight(Desk desk) {
    switch (desk) {
        case Desk::small:
        case Desk::smallWithPanel:
        case Desk::smallWithSidePanel:
        case Desk::smallBare:
            return 600;
        case Desk::medium:
        case Desk::mediumWithPanel:
        case Desk::unequalMonitors:
            return 768;
        default:
            return 1024;
    }
}

std::chrono::milliseconds faultBound() {
    // Only a fault reaches it: a case several times slower on a machine busy with other builds and
    // tests than on a calm one still ends well within it.
    static const std::chrono::milliseconds bound = [] {
        const char* text = std::getenv("DISPLAY_TEST_WAIT_SCALE");
        int factor = text ? std::atoi(text) : 1;
        return std::chrono::milliseconds(60000) * (factor > 0 ? factor : 1);
    }();
    return bound;
}

std::string findInPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        std::filesystem::path candidate = std::filesystem::path(dir) / program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}

pid_t spawnProgram(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (auto& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

int waitProgram(pid_t pid) {
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::unique_ptr<Program> startSelf(const std::string& filter, std::vector<std::string> extra) {
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // Under the sanitizers the child checks too; the session bus that Qt's X11 platform uses keeps a
    // buffer to the end, which is not ours to mend.
    extra.push_back(std::string("LSAN_OPTIONS=suppressions=") + LSAN_SYSTEM_SUPPRESSIONS);
    return std::make_unique<Program>(std::vector<std::string>{self, "--gtest_filter=" + filter}, extra);
}

std::string missingTools(Desk desk) {
    std::string missing;
    for (const char* tool : {"Xvfb", "xdotool", "setxkbmap", "openbox"})
        if ((managed(desk) || std::string(tool) != "openbox") && findInPath(tool).empty())
            missing += (missing.empty() ? "" : " ") + std::string(tool);
    return missing;
}

std::string xDisplay(Desk desk) {
    return server(desk).display;
}

bool layBottomPanel(Desk desk) {
    return !server(desk).display.empty() && server(desk).layBottomPanel();
}

ScreenRect shownWindow(Desk desk, const std::string& title) {
    XServer& x = server(desk);
    return x.layout ? x.layout->windowTitled(title) : ScreenRect{};
}

ScreenRect shownWithFrame(Desk desk, const std::string& title) {
    XServer& x = server(desk);
    return x.layout ? x.layout->windowWithFrame(title) : ScreenRect{};
}

std::vector<std::string> shownStates(Desk desk, const std::string& title) {
    XServer& x = server(desk);
    return x.layout ? x.layout->windowStates(title) : std::vector<std::string>{};
}

Program::Program(std::vector<std::string> argv, std::vector<std::string> extraEnvironment, Desk desk)
    : display_(xDisplay(desk)) {
    const std::string& display = display_;
    if (display.empty())
        return;
    char pattern[] = "/tmp/display-probe-XXXXXX";
    if (!mkdtemp(pattern))
        return;
    directory_ = pattern;
    if (mkfifo((directory_ + "/command").c_str(), 0600) != 0 ||
        mkfifo((directory_ + "/reply").c_str(), 0600) != 0)
        return;
    // Read and write ends both: neither side's open waits for the other. A program that stopped
    // reading fills the pipe: the write then fails instead of waiting.
    commandFd_ = open((directory_ + "/command").c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    replyFd_ = open((directory_ + "/reply").c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (commandFd_ < 0 || replyFd_ < 0)
        return;
    // A variable the case gives replaces the inherited one: with both in the block the program
    // would read the first, the inherited one, and the case's (a PATH to a print system of its
    // own) would never reach it.
    std::vector<std::string> dropped = {"DISPLAY=", "QT_QPA_PLATFORM=", "WAYLAND_DISPLAY=", "VOROVOZ_PROBE="};
    for (auto& e : extraEnvironment)
        if (auto eq = e.find('='); eq != std::string::npos)
            dropped.push_back(e.substr(0, eq + 1));
    auto env = environmentWithout(dropped);
    env.push_back("DISPLAY=" + display);
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("VOROVOZ_PROBE=" + directory_);
    for (auto& e : extraEnvironment)
        env.push_back(e);
    pid_ = spawnProgram(argv, env);
    if (pid_ <= 0)
        return;
    pidFd_ = int(syscall(SYS_pidfd_open, pid_, 0));
    ready_ = ask("idle") == "idle";
}

Program::~Program() {
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        waitProgram(pid_);
    }
    for (int fd : {pidFd_, commandFd_, replyFd_})
        if (fd >= 0)
            close(fd);
    if (!directory_.empty() && !std::getenv("DISPLAY_TEST_KEEP"))
        std::filesystem::remove_all(directory_);
}

std::string Program::askUntil(const std::string& command, const std::string& expected) {
    return askUntil(command, [&](const std::string& answer) { return answer == expected; });
}

std::string Program::askUntil(const std::string& command,
                              const std::function<bool(const std::string&)>& holds) {
    auto deadline = faultDeadline();
    std::string answer = askBefore(command, deadline);
    // A question cut short by the bound leaves the last answer that came as the one to judge.
    PollPause pause;
    while (!holds(answer) && Clock::now() < deadline && !ended_ && !silent_) {
        pause.wait(pidFd_, deadline);
        if (std::string next = askBefore(command, deadline); !next.empty() || Clock::now() < deadline)
            answer = next;
    }
    if (!holds(answer) && !ended_ && !silent_)
        ADD_FAILURE() << "display test: \"" << command << "\" still answered \"" << answer
                      << "\" at the wait's bound";
    return answer;
}

std::string Program::ask(const std::string& command) {
    return askBefore(command, faultDeadline());
}

void Program::reportSilence(const std::string& command) {
    silent_ = true;
    ADD_FAILURE() << "display test: the program under test left \"" << command
                  << "\" unanswered for the whole bound; the driver's last request before it: \""
                  << lastRequest_ << "\"; its threads follow";
    printThreadStacks(pid_);
}

// A wait that reaches its deadline while the program answers is the caller's to judge; one that
// reaches it with the command unanswered within a whole bound is a program that stopped.
std::string Program::askBefore(const std::string& command, Clock::time_point deadline) {
    if (commandFd_ < 0 || ended_ || silent_)
        return {};
    std::string previous = lastRequest_;
    lastRequest_ = command;
    std::string id = std::to_string(nextId_++);
    std::string line = id + " " + command + "\n";
    if (write(commandFd_, line.data(), line.size()) != ssize_t(line.size())) {
        lastRequest_ = previous;
        reportSilence(command);
        return {};
    }
    auto sent = Clock::now();
    for (;;) {
        for (std::size_t eol; (eol = pending_.find('\n')) != std::string::npos;) {
            std::string reply = pending_.substr(0, eol);
            pending_.erase(0, eol + 1);
            // Replies to questions that timed out earlier are dropped here.
            if (reply.rfind(id + " ", 0) == 0)
                return reply.substr(id.size() + 1);
        }
        pollfd fds[2] = {{replyFd_, POLLIN, 0}, {pidFd_, POLLIN, 0}};
        if (poll(fds, pidFd_ >= 0 ? 2 : 1, millisLeft(deadline)) <= 0) {
            // Only a command left unanswered for a whole bound tells of a stopped program; an
            // earlier deadline is the end of a caller's wait.
            if (Clock::now() >= sent + faultBound()) {
                lastRequest_ = previous;
                reportSilence(command);
            }
            return {};
        }
        if (fds[0].revents & POLLIN) {
            char buffer[4096];
            ssize_t n = read(replyFd_, buffer, sizeof buffer);
            if (n > 0)
                pending_.append(buffer, std::size_t(n));
        } else if (fds[1].revents & POLLIN) {
            ended_ = true;  // reaped by waitExit or the destructor
            return {};
        }
    }
}

State Program::state() {
    return stateBefore(faultDeadline());
}

State Program::stateBefore(Clock::time_point deadline) {
    State s;
    s.line = askBefore("state", deadline);
    std::stringstream fields(s.line);
    for (std::string field; std::getline(fields, field, '\t');) {
        auto eq = field.find('=');
        if (eq != std::string::npos)
            s.fields[field.substr(0, eq)] = field.substr(eq + 1);
    }
    return s;
}

State Program::waitUntil(const std::function<bool(const State&)>& condition) {
    auto deadline = faultDeadline();
    State s = stateBefore(deadline);
    PollPause pause;
    while (!condition(s) && Clock::now() < deadline && !ended_ && !silent_) {
        pause.wait(pidFd_, deadline);
        if (State next = stateBefore(deadline); !next.line.empty() || Clock::now() < deadline)
            s = next;
    }
    if (!condition(s) && !ended_ && !silent_)
        ADD_FAILURE() << "display test: a state waited for had not come at the wait's bound: " << s.line;
    return s;
}

std::string Program::waitScreenMatches() {
    return askUntil("compare", "same");
}

ScreenRect Program::where(const std::string& name) {
    std::stringstream in(ask("where " + name));
    ScreenRect r;
    in >> r.x >> r.y >> r.width >> r.height;
    return in ? r : ScreenRect{};
}

void Program::xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    std::string request;
    for (const std::string& a : args)
        request += (request.empty() ? "" : " ") + a;
    lastRequest_ = request;
    auto env = environmentWithout({"DISPLAY="});
    env.push_back("DISPLAY=" + display_);
    if (runBounded(args, env, faultBound()) == -2)
        ADD_FAILURE() << "display test: \"" << request << "\" did not end within the bound";
}

std::string Program::waitKeyboard() {
    return askUntil("keyboard",
                    [](const std::string& answer) { return !answer.empty() && answer != "none"; });
}

void Program::key(const std::vector<std::string>& keys) {
    waitKeyboard();
    // A key the program takes in while its focus window takes no input (a button an output runs
    // behind, disabled) is dropped.
    askUntil("keys", "1");
    std::vector<std::string> args{"key", "--clearmodifiers"};
    args.insert(args.end(), keys.begin(), keys.end());
    xdotool(args);
}

void Program::keyWhileBusy(const std::vector<std::string>& keys) {
    std::vector<std::string> args{"key", "--clearmodifiers"};
    args.insert(args.end(), keys.begin(), keys.end());
    xdotoolWhileStopped(args);
}

void Program::keyAndClickWhileBusy(const std::vector<std::string>& keys, int x, int y) {
    std::vector<std::string> args{"key", "--clearmodifiers"};
    args.insert(args.end(), keys.begin(), keys.end());
    args.insert(args.end(), {"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
    xdotoolWhileStopped(args);
}

void Program::xdotoolWhileStopped(const std::vector<std::string>& args) {
    waitKeyboard();
    siginfo_t stopped{};
    if (pid_ <= 0 || ::kill(pid_, SIGSTOP) != 0) {
        ADD_FAILURE() << "display test: the program could not be stopped";
        return;
    }
    if (::waitid(P_PID, id_t(pid_), &stopped, WSTOPPED | WEXITED | WNOWAIT) != 0) {
        // Stopped, maybe: let it run on, or every later wait of the case reaches its bound.
        ::kill(pid_, SIGCONT);
        ADD_FAILURE() << "display test: the program could not be stopped";
        return;
    }
    xdotool(args);
    // xdotool ends once the server has taken its input, but the events for the program may still
    // wait in the server's output: a round trip of another client comes only after the server has
    // written them out, so that the program, let go on, reads them all at once.
    xdotool({"sleep", "0"});
    ::kill(pid_, SIGCONT);
}

void Program::keyMovingFocus(const std::vector<std::string>& keys) {
    // The frame's title can change with the typing still on its way, so only the control counts.
    auto control = [](const std::string& focus) { return focus.substr(focus.rfind('/') + 1); };
    for (const std::string& k : keys) {
        std::string before = control(state()["focus"]);
        key({k});
        waitUntil([&](const State& s) { return control(s["focus"]) != before; });
    }
}

void Program::type(const std::string& utf8) {
    static const std::map<std::string, std::string> named{
        {" ", "space"},
        {".", "period"},
        {",", "comma"},
        {"-", "minus"},
        {"ä", "adiaeresis"},
        {"ö", "odiaeresis"},
        {"ü", "udiaeresis"},
        {"ß", "ssharp"},
        // xdotool sends a capital umlaut by its own key symbol on a spare key code, which X reads
        // as the small letter: the layout's own shifted key gives the capital.
        {"Ä", "shift+adiaeresis"},
        {"Ö", "shift+odiaeresis"},
        {"Ü", "shift+udiaeresis"},
        {"ø", "oslash"},
        {"§", "section"},
        {"&", "ampersand"},
        {"/", "slash"},
        {"@", "at"},
        {"*", "asterisk"},
        {"?", "question"},
    };
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t length = (static_cast<unsigned char>(utf8[i]) & 0x80) ? 2 : 1;
        std::string c = utf8.substr(i, length);
        i += length;
        auto it = named.find(c);
        keys.push_back(it != named.end() ? it->second : c);
    }
    key(keys);
}

bool Program::click(const std::string& name, int dx, int dy, int button) {
    // The window system may not show the window yet, and a window that takes no input yet (a button
    // an output runs behind, disabled) drops the click: wait for both, bounded.
    auto deadline = faultDeadline();
    ScreenRect r = where(name);
    PollPause pause;
    while (!r.valid() && millisLeft(deadline) > 0 && !ended_ && !silent_) {
        pause.wait(pidFd_, deadline);
        r = where(name);
    }
    if (!r.valid())
        return false;
    std::string takes = askBefore("enabled " + name, deadline);
    while (takes != "1" && millisLeft(deadline) > 0 && !ended_ && !silent_) {
        pause.wait(pidFd_, deadline);
        takes = askBefore("enabled " + name, deadline);
    }
    if (takes != "1") {
        if (!ended_ && !silent_)
            ADD_FAILURE() << "display test: \"" << name << "\" took no input at the wait's bound (" << takes
                          << ")";
        return false;
    }
    clickAt(r.x + dx, r.y + dy, button);
    return true;
}

bool Program::waitInput(const std::string& name) {
    return askUntil("enabled " + name, "1") == "1";
}

void Program::clickAt(int x, int y, int button) {
    xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", std::to_string(button)});
}

void Program::doubleClickAt(int x, int y) {
    // One request: two xdotool runs can lie further apart than a double click's time on a busy machine.
    xdotool(
        {"mousemove", std::to_string(x), std::to_string(y), "click", "--repeat", "2", "--delay", "50", "1"});
}

void Program::moveTo(int x, int y) {
    xdotool({"mousemove", std::to_string(x), std::to_string(y)});
}

void Program::wheel(int notches) {
    // X reports the wheel as buttons 4 (away from the user) and 5 (towards), one click a notch.
    std::string button = notches > 0 ? "4" : "5";
    xdotool({"click", "--repeat", std::to_string(std::abs(notches)), "--delay", "0", button});
}

void Program::mouseDown(int button) {
    xdotool({"mousedown", std::to_string(button)});
}

void Program::mouseUp(int button) {
    xdotool({"mouseup", std::to_string(button)});
}

int Program::waitExit() {
    if (pid_ <= 0 || reaped_)
        return reaped_ ? exitStatus_ : -1;
    pollfd p{pidFd_, POLLIN, 0};
    if (pidFd_ < 0)
        return -1;
    if (poll(&p, 1, int(faultBound().count())) <= 0) {
        ADD_FAILURE() << "display test: the program under test did not end within the bound; the "
                         "driver's last request: \""
                      << lastRequest_ << "\"; its threads follow";
        printThreadStacks(pid_);
        return -1;
    }
    ended_ = reaped_ = true;
    exitStatus_ = waitProgram(pid_);
    return exitStatus_;
}

}  // namespace display_test
