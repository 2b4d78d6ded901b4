#pragma once
// The event-dispatch thread: every 10 hundredths of a second it looks at the GUI thread's last event
// and paints the hover frames of tool-bar buttons and shows or hides tooltips. It dispatches nothing.

#include <atomic>
#include <memory>
#include <optional>

#include "platform/core/value.h"
#include "platform/events/event_queue.h"
#include "platform/threads/thread.h"

namespace host {
class Window;
class Static;
}  // namespace host

// One instance per process (STARTDISPATCH); an instance initialised later (the dialog application's
// own) replaces the older one, which is stopped: nothing could reach it any more to stop it. The
// thread runs under the host lock like every platform thread, so the windows and switches it reads
// are never changed at the same moment by the GUI thread. It holds windows weakly: a window the GUI
// thread destroys is simply gone for it.
class vkEventDispatch : public host::Thread {
public:
    vkEventDispatch();
    ~vkEventDispatch() override;

    const host::Class& classObject() const override;

    // Sets the defaults, watches the calling thread's events and makes this the process's instance,
    // stopping the one it replaces. Call it on the GUI thread before start(); answers the object.
    std::shared_ptr<vkEventDispatch> Init();
    void execute() override;
    // A logical given sets the stop request; answers it. A stop hides a tip that is up.
    bool StopExecute(std::optional<bool> lStop = {});

    // Written by ENABLETOOLTIP and SETTOOLTIP from the GUI thread.
    bool lTooltip = false;
    double nTipSensitivity = 0;  // seconds the pointer rests before the tip shows
    double nTipDuration = 0;     // seconds a tip stays; 0 without limit
    int nTipBgColor = 0;

    // One pass of the loop, for the thread and for tests that step it.
    void pass();
    bool TipIsShown() const { return lTipIsShown; }
    std::shared_ptr<host::Static> TipWindow() const { return oTip; }

private:
    void showTip();
    void hideTip();
    void DisplayToolTip(const std::shared_ptr<host::Window>& window);
    void PaintTheTip(const std::string& text);
    void removeHoverFrame();

    bool lTipIsShown = false;
    bool lStopExecute = false;
    // lStopExecute as the platform's wait may read it, outside the host lock.
    std::atomic<bool> stopRequested{false};
    int producerID;
    std::weak_ptr<host::Window> oLastMotionWin, oLastTipWin, oBlockedWin, oLastTB;
    std::shared_ptr<host::Static> oTip;
    host::Value aLastMotionPos;
    // The last event pass() went by, the tip's own events left out.
    host::LastEvent lastUserEvent;
    // Seconds on the platform clock, which may well start at 0; kNotTiming while not timing.
    static constexpr double kNotTiming = -1;
    double restStart = kNotTiming;
    double showTime = kNotTiming;
};

// Creates and starts the process's instance when there is none; answers it.
std::shared_ptr<vkEventDispatch> STARTDISPATCH();
// Stops the process's instance, waits for its thread and forgets it (the program ended; tests).
void __RESETDISPATCH();
const host::Class& VKEVENTDISPATCH();

// The desktop position of a point given relative to a window.
host::Value CALCABSOLUTEPOSITION(const host::Value& aPos, const std::shared_ptr<host::Window>& oWindow);
