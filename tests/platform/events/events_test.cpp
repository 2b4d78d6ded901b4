/*
 * Checks the application event queue and how focus, key and mouse input find their window. The
 * window tests build dialogs through UiTest, call run() to discard the events of setting up, then
 * feed input or posts and compare the trace of the next run() with an exact string, so both the
 * events and their order are pinned. Tests that call AppEvent fetch an event themselves, without
 * dispatching it, and look at its fields. The exit test starts this program again as a child
 * process and judges it by its exit status.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/events/app_keys.h"
#include "platform/events/key_codes.h"
#include "platform/gui/input.h"
#include "platform/gui/input_state.h"
#include "platform/threads/sleep.h"
#include "platform/threads/thread.h"
#include "tests/platform/events/ui_test_support.h"
#include "tests/platform/sys/self_run.h"

namespace host::testing {
namespace {

using QueueTest = UiTest;

TEST_F(QueueTest, PostedEventsComeFirstInFirstOutWithArraysCopiedAtThePost) {
    auto a = dialog("a");
    run();
    Value pos = Value::array({Value(1), Value(2)});
    // The array is changed to 99 after this post, so a queue that shared it instead of copying it
    // would show {99,2} below.
    PostAppEvent(event::kLeftDown, pos, Value(), a);
    PostAppEvent(event::kUser + 19, Value(true), Value(0), a);
    PostAppEvent(event::kActivate, Value(), Value(), nullptr);  // no target: nothing posted
    (*pos.array())[0] = Value(99);
    // NextAppEvent only looks: the event it names is still there for the AppEvent that follows. It
    // answers 0 once the queue is empty, as the last check shows.
    EXPECT_EQ(NextAppEvent(), event::kLeftDown);
    Event e = AppEvent();
    EXPECT_EQ(e.code, event::kLeftDown);
    EXPECT_EQ(valueText(e.mp1), "{1,2}");
    EXPECT_EQ(e.target, a);
    EXPECT_FALSE(e.fromInput);
    EXPECT_EQ(AppEvent().code, event::kUser + 19);
    EXPECT_EQ(NextAppEvent(), 0);
}

TEST_F(QueueTest, APostFromAnotherThreadWakesAWaitingFetch) {
    auto a = dialog("a");
    run();
    auto t = make<Thread>();
    // The block captures the local a by reference, so the thread has to be finished, through the
    // synchronize at the end, before this scope is left.
    t->start(Block([&](const Args&) {
        Sleep(30);
        PostAppEvent(event::kUser + 3, Value(7), Value(), a);
        return Value();
    }));
    // AppEvent waits with the host lock released; the worker's Sleep ends when the test lets
    // time pass, which its own Sleep does.
    Sleep(30);
    Event e = AppEvent();
    EXPECT_EQ(e.code, event::kUser + 3);
    EXPECT_EQ(e.mp1.number(), 7);
    t->synchronize(0);
}

TEST_F(QueueTest, LastAppEventStaysUntilTheThreadsNextFetchAndHoldsTheWindowWeakly) {
    auto a = dialog("a");
    run();
    PostAppEvent(event::kMotion, Value::array({Value(5), Value(6)}), Value(), a);
    PostAppEvent(event::kUser + 1, Value(), Value(), a);
    // Takes only the motion event. The user event stays queued, which shows that the last event
    // changes with a fetch and not with a post.
    AppEvent();
    int gui = currentThreadId();
    LastEvent seen;
    auto reader = make<Thread>();
    reader->start(Block([&](const Args&) {
        seen = LastAppEvent(gui);
        return Value();
    }));
    // The reader writes seen, so the test may read it only after waiting for that thread.
    reader->synchronize(0);
    EXPECT_EQ(seen.code, event::kMotion);
    EXPECT_EQ(valueText(seen.mp1), "{5,6}");
    EXPECT_EQ(seen.target.lock(), a);
    // The reader has fetched nothing itself, so its own last event has code 0, although it asked
    // for the GUI thread's.
    EXPECT_EQ(LastAppEvent(reader->threadId()).code, 0);
    AppEvent();
    EXPECT_EQ(LastAppEvent(gui).code, event::kUser + 1);
}

TEST_F(QueueTest, ClearTypeAheadRemovesOnlyKeys) {
    auto a = dialog("a");
    run();
    SetAppFocus(a);
    run();
    // The two keys surround the posted event, so clearing must pick keys out of both ends of the
    // queue and leave what lies between them.
    input::key('x');
    PostAppEvent(event::kUser + 2, Value(), Value(), a);
    input::key('y');
    ClearTypeAhead();
    EXPECT_EQ(run(), std::to_string(event::kUser + 2) + "(a)");
}

TEST_F(QueueTest, EventsForADestroyedWindowStillReachItsObjectHarmlessly) {
    auto a = dialog("a");
    auto b = child<TracedButton>("b", a->drawingArea(), {10, 10}, {80, 24});
    int activated = 0;
    b->setSlot(Slot::activate, Block([&](const Args&) {
                   ++activated;
                   return Value();
               }));
    run();
    PostAppEvent(event::kActivate, Value(), Value(), b);
    PostAppEvent(event::kKeyboard, Value(key::kEnter), Value(), b);
    PostAppEvent(event::kPaint, Value(), Value(), b);
    std::weak_ptr<Window> weak = b;
    a->destroy();
    // Drops the test's own reference. The window is already destroyed, so from here on the queued
    // events are what keeps the object.
    b.reset();
    EXPECT_FALSE(weak.expired());  // the queue keeps the object alive
    trace.paints = true;
    // The events still arrive at handleEvent, which writes the trace, but the activate slot set
    // above no longer runs, so the counter stays 0. Once the last event is dispatched the queue
    // lets go and the weak pointer expires.
    EXPECT_EQ(run(), "activate(b) key(b 13) paint(b)");
    EXPECT_EQ(activated, 0);
    EXPECT_TRUE(weak.expired());
}

TEST_F(QueueTest, TheIdleHookAnswersANestedLoopThatWouldWait) {
    auto a = dialog("a");
    run();
    int idleCalls = 0;
    // The queue is empty when AppEvent is called, so the fetch would wait; the hook runs instead
    // and posts the event that ends the wait. The hook holds references to locals of this test and
    // must be removed before they go out of scope.
    test::setIdleHook([&] {
        ++idleCalls;
        PostAppEvent(event::kClose, Value(), Value(), a);
    });
    // A modal loop of the library: fetch until the close event comes.
    Event e = AppEvent();
    test::setIdleHook({});
    EXPECT_EQ(e.code, event::kClose);
    EXPECT_EQ(idleCalls, 1);
}

// A thread the program leaves running to its end (the end signals' watcher, a reader of commands)
// may post while the process returns from main and its static objects end. The post must land in a
// queue that is still whole: one already taken apart writes the event into memory that by then may
// belong to someone else, and the exit dies by a signal or damages what it still has to do.
void postWhileTheProcessEnds() {
    // Held through a plain pointer that is never deleted, so no destructor at exit can take the
    // target away before or during the post.
    static auto* target = new std::shared_ptr<EventTarget>(std::make_shared<EventTarget>());
    // What the queue may have given back is handed out again, as the exit's other work does.
    constexpr unsigned char kMark = 0xA5;
    // Allocates four blocks for each size from 16 to 1024 bytes in steps of 8, that is 127 sizes
    // and 508 blocks, each filled with the mark. If the queue had freed its memory, some of it
    // would likely be among them, and a post into it would change a mark.
    std::vector<std::vector<unsigned char>> taken;
    for (std::size_t size = 16; size <= 1024; size += 8)
        for (int i = 0; i < 4; ++i)
            taken.emplace_back(size, kMark);
    PostAppEvent(event::kUser + 5, Value(5), Value(), *target);
    const bool othersWritten = std::any_of(taken.begin(), taken.end(), [&](const auto& block) {
        return std::any_of(block.begin(), block.end(), [&](unsigned char b) { return b != kMark; });
    });
    // _Exit ends the process at once, without running further exit handlers, and the parent sees
    // status 2 instead of 0.
    if (othersWritten)
        std::_Exit(2);
}

// A plain TEST without the UiTest fixture, whose SetUp could use the queue before the child has
// registered its handler. The same body serves both processes: the environment variable selects
// the child's branch, which ends in std::exit and never reaches the parent's part.
TEST(QueueAtExitTest, APostWhileTheProcessEndsLandsInAWholeQueue) {
    if (std::getenv("QUEUE_AT_EXIT_CHILD")) {
        // Registered before the queue is first used, the handler runs after the queue's own end
        // would come, as a post of a thread left running can.
        std::atexit(postWhileTheProcessEnds);
        // First use of the queue in the child. Exit handlers and destructors of static objects run
        // in reverse order of registration and construction, so this call must stay after the
        // atexit above.
        ASSERT_EQ(NextAppEvent(), 0);
        // And a thread that posts and fetches all through the end, over whatever the posts reach.
        static std::atomic<bool> posting{false};
        // The thread is detached and never ends, so it captures nothing from this stack frame; the
        // flag it sets is static for the same reason.
        std::thread([] {
            auto target = std::make_shared<EventTarget>();
            for (;;) {
                PostAppEvent(event::kUser + 6, Value(6), Value(), target);
                AppEvent();
                posting = true;
            }
        }).detach();
        // Waits until the thread has posted and fetched at least once, so that it is surely
        // running when the exit begins.
        while (!posting)
            std::this_thread::yield();
        // Runs the exit handlers and static destructors while the detached thread goes on posting.
        std::exit(0);
    }
    pid_t child = testing_process::startSelf("QueueAtExitTest.*", {"QUEUE_AT_EXIT_CHILD=1"});
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The signal number has a meaning only when the child did not exit normally, which is just
    // when this message is printed.
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    // Here -1 stands for a death by signal, so it can't be mistaken for the status 0 of a good
    // run.
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
}

using FocusTest = UiTest;

TEST_F(FocusTest, FocusChangesAtOnceAndQueuesLostThenGainedWithDisplayFocusFirst) {
    auto a = dialog("a");
    auto a1 = child<TracedStatic>("a1", a->drawingArea(), {10, 10}, {50, 20});
    auto a2 = child<TracedStatic>("a2", a->drawingArea(), {10, 40}, {50, 20});
    auto b = dialog("b", {500, 100});
    auto b1 = child<TracedStatic>("b1", b->drawingArea(), {10, 10}, {50, 20});
    run();
    std::shared_ptr<Window> seenAtFocusLost;
    // SetAppFocus without an argument answers the current focus. Asked from inside the focusLost
    // slot it already names the new window, because the events are dispatched after the change.
    a1->setSlot(Slot::focusLost, Block([&](const Args&) {
                    seenAtFocusLost = SetAppFocus();
                    return Value();
                }));

    SetAppFocus(a1);
    EXPECT_EQ(SetAppFocus(), a1);
    EXPECT_EQ(run(), "displayGained(a) focusGained(a1)");
    SetAppFocus(a2);
    EXPECT_EQ(SetAppFocus(), a2);
    EXPECT_EQ(run(), "focusLost(a1) focusGained(a2)");
    EXPECT_EQ(seenAtFocusLost, a2);
    // The focus moves to another dialog, so a display pair for the two frames comes before the
    // focus pair for the two parts. Between a1 and a2, inside one dialog, there was no display
    // pair.
    SetAppFocus(b1);
    EXPECT_EQ(run(), "displayLost(a) displayGained(b) focusLost(a2) focusGained(b1)");
    EXPECT_EQ(activeFrame(), b);
    // The active frame comes to the front of the top-level windows.
    EXPECT_EQ(AppDesktop()->topChild(), b);
    // Setting the focus to the window that has it queues nothing.
    SetAppFocus(b1);
    EXPECT_EQ(run(), "");
}

TEST_F(FocusTest, RefusesWindowsNotCreatedButAcceptsDisabledOnes) {
    auto a = dialog("a");
    auto s = child<TracedStatic>("s", a->drawingArea(), {10, 10}, {50, 20});
    auto never = make<TracedStatic>("never", &trace);
    // Initialized but not created, unlike the windows that child() makes; this is what makes
    // SetAppFocus refuse it.
    never->init(a->drawingArea(), {}, {0, 0}, {10, 10});
    run();
    SetAppFocus(never);
    EXPECT_EQ(SetAppFocus(), nullptr);
    s->disable();
    SetAppFocus(s);
    EXPECT_EQ(SetAppFocus(), s);
    // Destroying the window that has the focus leaves no focus at all; it does not pass to the
    // parent.
    s->destroy();
    EXPECT_EQ(SetAppFocus(), nullptr);
}

TEST_F(FocusTest, DisplayFocusGainedRunsTheSetDisplayFocusSlot) {
    auto a = dialog("a");
    int calls = 0;
    a->setSlot(Slot::setDisplayFocus, Block([&](const Args&) {
                   ++calls;
                   return Value();
               }));
    run();
    SetAppFocus(a);
    EXPECT_EQ(calls, 0);  // not inside SetAppFocus
    run();
    EXPECT_EQ(calls, 1);
}

using KeyTest = UiTest;

TEST_F(KeyTest, AKeyTheFocusedPartDoesNotUseClimbsToItsDialog) {
    auto a = dialog("a");
    auto label = child<TracedStatic>("label", a->drawingArea(), {10, 10}, {80, 20});
    std::vector<int> dialogKeys;
    a->setSlot(Slot::keyboard, Block([&](const Args& args) {
                   dialogKeys.push_back(int(arg(args, 0).number()));
                   return Value();
               }));
    SetAppFocus(label);
    run();
    input::key('a');
    input::key(key::kTab);
    EXPECT_EQ(run(), "key(label 97) key(a 97) key(label 9) key(a 9)");
    EXPECT_EQ(dialogKeys, (std::vector<int>{'a', key::kTab}));
}

TEST_F(KeyTest, KeysAPartUsesStopThereAndOthersGoOn) {
    auto a = dialog("a");
    auto ok = child<TracedButton>("ok", a->drawingArea(), {10, 10}, {80, 24});
    int activated = 0;
    ok->setSlot(Slot::activate, Block([&](const Args&) {
                    ++activated;
                    return Value();
                }));
    SetAppFocus(ok);
    run();
    input::key(key::kEnter);
    input::key(key::kEsc);
    // Enter is used by the button and does not climb, while Esc goes on to the dialog. The
    // activate comes last because handling Enter queues it behind the Esc that was already
    // waiting.
    EXPECT_EQ(run(), "key(ok 13) key(ok 27) key(a 27) activate(ok)");
    EXPECT_EQ(activated, 1);
}

TEST_F(KeyTest, TheKeyboardSlotTakesTheKeyInsteadOfThePart) {
    auto a = dialog("a");
    auto s = child<TracedStatic>("s", a->drawingArea(), {10, 10}, {80, 24});
    std::string got;
    // The slot gets the key code as its first argument and the window itself as its third. With a
    // slot set the key also stops here: the trace has no key(a 113).
    s->setSlot(Slot::keyboard, Block([&](const Args& args) {
                   got = valueText(arg(args, 0)) + (arg(args, 2).objectAs<Window>() == s ? " self" : "");
                   return Value();
               }));
    SetAppFocus(s);
    run();
    input::key('q');
    EXPECT_EQ(run(), "key(s 113)");
    EXPECT_EQ(got, "113 self");
}

TEST_F(KeyTest, AnApplicationKeyBindingTakesTheKeyFirst) {
    auto a = dialog("a");
    SetAppFocus(a);
    run();
    Args got;
    Value bound = Value(Block([&](const Args& args) {
        got = args;
        return Value();
    }));
    int altX = key::alt('X');
    // With two arguments SetAppEvent binds and with one it reads the binding. Binding nil, as
    // below, removes it.
    EXPECT_TRUE(SetAppEvent(altX, bound).isNil());
    EXPECT_TRUE(SetAppEvent(altX) == bound);
    input::key(altX);
    // A bound key reaches no window, so the trace is empty.
    EXPECT_EQ(run(), "");
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].number(), altX);
    EXPECT_TRUE(got[1].isNil() && got[2].isNil());
    SetAppEvent(altX, Value());
    EXPECT_TRUE(SetAppEvent(altX).isNil());
    input::key(altX);
    // 327768 is 327680 + 88, the code of 'X' with the alt marking above it.
    EXPECT_EQ(run(), "key(a 327768)");
}

TEST_F(KeyTest, AKeyGrabTakesTypedKeysBeforeBindingsWithoutMovingTheFocus) {
    auto a = dialog("a");
    auto entry = child<TracedStatic>("entry", a->drawingArea(), {10, 10}, {80, 20});
    auto menu = child<TracedStatic>("menu", a->drawingArea(), {10, 40}, {80, 60});
    int bound = 0;
    SetAppEvent(key::f(2), Value(Block([&](const Args&) {
                    ++bound;
                    return Value();
                })));
    SetAppFocus(entry);
    run();
    detail::setKeyGrab(menu);
    EXPECT_EQ(detail::keyGrab(), menu);
    input::key('x');
    input::key(key::f(2));
    // No focus events: the entry must not think the user left it.
    EXPECT_EQ(run(), "key(menu 120) key(a 120) key(menu 65649) key(a 65649)");
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(SetAppFocus(), entry);
    // Posted keys are no typed keys: they go where they are posted.
    PostAppEvent(event::kKeyboard, Value('p'), Value(), entry);
    EXPECT_EQ(run(), "key(entry 112) key(a 112)");

    // A grab window outside the application-modal window gets nothing; keys take their usual way.
    auto box = dialog("box");
    SetAppFocus(box);
    box->setModalState(kApplicationModal);
    run();
    input::key('y');
    EXPECT_EQ(run(), "key(box 121)");
    box->setModalState(kModeless);
    SetAppFocus(entry);
    run();

    // Released, or its window destroyed, the grab ends.
    detail::setKeyGrab(nullptr);
    input::key(key::f(2));
    input::key('z');
    // F2 is missing from the trace because the binding takes it again, now that no grab stands
    // before it.
    EXPECT_EQ(run(), "key(entry 122) key(a 122)");
    EXPECT_EQ(bound, 1);
    detail::setKeyGrab(menu);
    menu->destroy();
    EXPECT_EQ(detail::keyGrab(), nullptr);
    // Creating the window again does not bring the grab back.
    menu->create();
    EXPECT_EQ(detail::keyGrab(), nullptr);
    input::key('z');
    EXPECT_EQ(run(), "key(entry 122) key(a 122)");
    // The bound block refers to the local counter, so it must be unbound before the test ends.
    SetAppEvent(key::f(2), Value());
}

using MouseTest = UiTest;

TEST_F(MouseTest, AClickGoesToTheWindowUnderThePointerInItsCoordinates) {
    auto a = dialog("a", {100, 100}, {300, 200});
    auto lower = child<TracedWindow>("lower", a->drawingArea(), {10, 10}, {100, 50});
    auto upper = child<TracedWindow>("upper", a->drawingArea(), {50, 30}, {100, 50});
    run();
    input::click(a->drawingArea(), {20, 20});
    // {60,40} lies in both windows. The later one, upper, is on top and gets it at {60-50, 40-30}
    // = {10,10}. The first click, at {20,20}, is in lower only.
    input::click(a->drawingArea(), {60, 40});
    EXPECT_EQ(run(),
              "displayGained(a) focusGained(a) lbDown(lower {10,10}) lbUp(lower {10,10}) click(lower) "
              "lbDown(upper {10,10}) lbUp(upper {10,10}) click(upper)");
    input::click(upper, {5, 5}, input::Button::right);
    // The right button gives a press and a release but no click event.
    EXPECT_EQ(run(), "rbDown(upper {5,5}) rbUp(upper {5,5})");
}

TEST_F(MouseTest, TextStaticsLetTheMouseThroughUnlessTheyListen) {
    auto a = dialog("a");
    auto box = child<TracedStatic>("box", a->drawingArea(), {10, 10}, {200, 100});
    box->type(kStaticRaisedBox);
    auto text = child<TracedStatic>("text", box, {10, 10}, {100, 20});
    text->setCaption("Hallo");
    run();
    input::click(text, {5, 5});
    // The text sits at {10,10} in the box, so its point {5,5} arrives at the box as {15,15}.
    EXPECT_EQ(run(), "displayGained(a) focusGained(a) lbDown(box {15,15}) lbUp(box {15,15}) click(box)");
    // Setting a slot for the button is enough to make the text take the mouse itself, even though
    // the slot does nothing.
    text->setSlot(Slot::lbDown, Block([](const Args&) { return Value(); }));
    input::press(text, {5, 5});
    EXPECT_EQ(run(), "lbDown(text {5,5})");
    input::release(text, {5, 5});
}

TEST_F(MouseTest, CaptureSendsMotionAndButtonUpToTheCapturingWindowInItsCoordinates) {
    auto a = dialog("a", {100, 100}, {300, 200});
    auto w = child<TracedWindow>("w", a->drawingArea(), {10, 10}, {50, 50});
    run();
    input::press(w, {5, 5});
    w->captureMouse(true);
    input::move(w, {200, -20});
    input::release(w, {200, -20});
    // The capture ends before run() dispatches anything, yet the release still goes to w: the
    // receiving window is settled when the input is made, not when it is dispatched.
    w->captureMouse(false);
    EXPECT_EQ(
        run(),
        "displayGained(a) focusGained(a) lbDown(w {5,5}) motion(w {200,-20}) lbUp(w {200,-20}) click(w)");
}

TEST_F(MouseTest, DisabledWindowsAndStaleClicksGetNoInput) {
    auto a = dialog("a");
    auto w = child<TracedWindow>("w", a->drawingArea(), {10, 10}, {50, 50});
    SetAppFocus(w);
    run();
    w->disable();
    input::click(w, {5, 5});
    input::key('k');
    EXPECT_EQ(run(), "");
    // Now w itself is enabled and its parent is not, which blocks the input just the same.
    a->drawingArea()->disable();
    w->enable();
    input::click(w, {5, 5});
    EXPECT_EQ(run(), "");
    // A click the user made before the window was enabled again (queued while the program was
    // busy) is dropped; keys keep their type-ahead.
    std::int64_t before = clock::elapsed().count() / 1000;
    // Moves the manual clock on, so that the time in before is clearly earlier than the enabling
    // that follows. The last argument of click below dates the click back to it.
    Sleep(10);
    a->drawingArea()->enable();
    input::click(w, {5, 5}, input::Button::left, before);
    EXPECT_EQ(run(), "");
    input::click(w, {5, 5});
    input::key('k');
    EXPECT_EQ(run(), "lbDown(w {5,5}) lbUp(w {5,5}) click(w) key(w 107) key(a 107)");
}

TEST_F(MouseTest, AnApplicationModalWindowBlocksInputToOthersButNotPaintsAndPosts) {
    auto main = dialog("main", {0, 0}, {500, 400});
    auto target = child<TracedWindow>("target", main->drawingArea(), {10, 10}, {50, 50});
    auto box = dialog("box", {600, 100}, {200, 100});
    auto ok = child<TracedButton>("ok", box->drawingArea(), {10, 10}, {80, 24});
    run();
    box->setModalState(kApplicationModal);
    SetAppFocus(target);  // the program may still move the focus
    run();
    trace.paints = true;
    input::click(target, {5, 5});
    input::key('x');
    input::close(main);
    PostAppEvent(event::kUser + 5, Value(), Value(), target);
    target->invalidateRect();
    // The click, the key and the close request are dropped; the posted event and the paint get
    // through.
    EXPECT_EQ(run(), std::to_string(event::kUser + 5) + "(target) paint(target)");
    trace.paints = false;
    SetAppFocus(ok);
    run();
    // The two activates have different sources. The click queues its own while the input is made,
    // before lbUp; the space key queues one only when it is dispatched, behind everything already
    // waiting, so that one comes last.
    input::key(key::kSpace);
    input::click(ok, {5, 5});
    // The button's native effect (activate on release) comes before the release is queued.
    EXPECT_EQ(run(), "key(ok 32) lbDown(ok {5,5}) activate(ok) lbUp(ok {5,5}) click(ok) activate(ok)");
    box->setModalState(kModeless);
    input::click(target, {5, 5});
    EXPECT_EQ(run(),
              "displayLost(box) displayGained(main) focusLost(ok) focusGained(main) lbDown(target {5,5}) "
              "lbUp(target {5,5}) click(target)");
}

TEST_F(MouseTest, ShiftAndCtrlStateAsReported) {
    input::setModifiers(true, false);
    EXPECT_TRUE(input::shiftDown());
    EXPECT_FALSE(input::ctrlDown());
    input::setModifiers(false, true);
    EXPECT_FALSE(input::shiftDown());
    EXPECT_TRUE(input::ctrlDown());
    // Leaves no modifier set for tests that run later in the same process.
    input::setModifiers(false, false);
}

}  // namespace
}  // namespace host::testing
