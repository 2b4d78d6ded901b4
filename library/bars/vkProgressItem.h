#pragma once
// The status item that shows that work is going on: a row of blocks filling the field from the left,
// advanced by a worker thread while the application works in the GUI thread, with an optional
// message centred over it.

#include <memory>

#include "library/bars/vkItem.h"
#include "platform/threads/signal.h"
#include "platform/threads/thread.h"

namespace host {
class PS;
}

// The GUI thread (Start, Stop, the properties, paint events) and the worker thread (Advance, and
// Stop when a worker calls it) both use the item; they interleave only at the platform's waits,
// under the host lock, so the state needs no lock of its own. The thread and the signal are made by
// Create and serve every run. The worker thread holds the item weakly between two calls of the
// worker: an item that is gone, destroyed or stopped ends the thread at the next repetition.
class vkProgressItem : public vkItem {
public:
    vkProgressItem(const host::Value& oParent = {}, const host::Value& nWidth = {});
    ~vkProgressItem() override;
    const host::Class& classObject() const override;
    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

    // Makes the thread object and the signal; does nothing on a created item.
    void Create(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
                const host::Value& aSize = {}, const host::Value& aPP = {},
                const host::Value& lVisible = {}) override;
    // Stops a running worker (and waits for it) before the window goes.
    void Destroy() override;

    // Starts the worker (a callable; nothing or a non-callable keeps the stored one) with the item
    // and up to five further arguments, then waits at most nMaxWait hundredths for its first
    // advance. False while running, and before the item is created (there is no thread yet).
    bool Start(const host::Value& uWorker = {}, const host::Args& aArgs = {});
    // Ends the worker, waits for its thread (at most kStopWait hundredths; never on the worker
    // thread itself) and clears the row. A stopped item ignores it.
    void Stop();
    // Adds the step (not a number: 1), signals a waiting Start, repaints. Only on a created item.
    void Advance(const host::Value& nStep = {});
    void handleEvent(int code, const host::Value& mp1, const host::Value& mp2) override;
    // Answers the bounds before the call as {minimum, maximum}.
    host::Value Range(const host::Value& nMin = {}, const host::Value& nMax = {});
    host::Value SetMessage(const host::Value& cText = {});
    // Properties: each answers the value before the call; a value of the wrong kind is ignored.
    host::Value Current(const host::Value& nValue = {});
    host::Value ProgressFunc(const host::Value& uWorker = {});
    host::Value Speed(const host::Value& nPause = {});
    bool Terminated() const { return lTerminated; }
    bool Running() const { return lRunning; }

    // Geometry of the current run and the message rectangle last painted, for tests.
    double SquareSize() const { return nSquare; }
    double SquareCount() const { return nSquareCnt; }
    double StepSize() const { return nStepsize; }
    host::Value MessageArea() const { return aMsgArea; }

    // Longest wait of Stop for a worker thread: a worker that never returns must not hang the GUI.
    static constexpr double kStopWait = 500;

    double nMaxWait = 100;
    std::shared_ptr<host::Thread> oThread;
    std::shared_ptr<host::Signal> oSignal;

protected:
    // Painting, in vkProgressItem_paint.cpp. Display locks the item's presentation space.
    void Display();
    void HDisplay(host::PS& ps, host::SizeF S);
    void VDisplay(host::PS& ps, host::SizeF S);

    double nSquare = 0;
    double nSquareCnt = 0;
    double nStepsize = 0;
    double nDist = 2;
    double nMinimum = 0;
    double nCurrent = 0;
    double nMaximum = 100;
    bool lTerminated = false;
    bool lRunning = false;
    host::Value uProgressFunc;
    double nSpeed = 3;
    std::string cMsg;
    host::Value aMsgArea = host::Value::array({});
};

const host::Class& VKPROGRESSITEM();

// The default worker: advances the item every Speed hundredths until it is stopped or no longer
// created. The pause ends early when Stop signals, so Stop never waits a whole pause.
host::Value __AUTORUNITEMPROGRESS(const host::Value& oItem);
