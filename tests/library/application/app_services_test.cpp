// The small window services and the tooltip switches on the process's event-dispatch thread.

#include <gtest/gtest.h>

#include "library/dialogs/app_functions.h"
#include "library/dialogs/app_switches.h"
#include "library/dialogs/vkEventDispatch.h"
#include "platform/core/clock.h"
#include "platform/core/literal.h"
#include "platform/events/event_queue.h"
#include "platform/gfx/ps.h"
#include "platform/gfx/recording_canvas.h"
#include "platform/gui/desktop.h"
#include "platform/gui/dialog.h"
#include "platform/gui/focus.h"
#include "platform/gui/static.h"
#include "platform/sys/modules.h"
#include "platform/threads/host_lock.h"
#include "platform/threads/thread.h"

namespace {

host::Value pair(double x, double y) {
    return host::Value::array({x, y});
}

// The numbers of an array, to compare arrays by content.
std::vector<double> numbers(const host::Value& v) {
    std::vector<double> out;
    if (v.isArray())
        for (const host::Value& e : *v.array())
            out.push_back(e.number());
    return out;
}

using N = std::vector<double>;

TEST(GETRESSTRING, ReadsTheProgramsStringTable) {
    std::string thirty = "Preisvergleich für Material 12"_cp;
    ASSERT_EQ(thirty.size(), 30u);
    host::modules::defineString(host::modules::kProgram, 4711, thirty);
    struct Case {
        int id;
        host::Value length;
        std::string expected;
    } cases[] = {
        {4711, {}, thirty},        // default buffer of 101
        {4711, 11, "Preisvergl"},  // the buffer limits, one place for the zero
        {4711, "zehn", thirty},    // not a number: 101
        {4799, 5, "     "},        // no such string: the blanks stay
        {4799, {}, std::string(101, ' ')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GETRESSTRING(c.id, c.length), c.expected) << c.id << " " << c.length.number();
}

class WindowServices : public ::testing::Test {
protected:
    host::HostLockGuard lock;
};

TEST_F(WindowServices, DrawLineSetsOnlyTheColourAndIgnoresAnythingButASpace) {
    auto top = host::make<host::Dialog>();
    top->init({}, {}, {10, 10}, {200, 100});
    top->create();
    auto ps = top->lockPS();
    ASSERT_TRUE(ps);
    auto canvas = std::dynamic_pointer_cast<host::RecordingCanvas>(top->canvas());
    ASSERT_TRUE(canvas);
    ps->setLineAttributes({host::Value(), 2});  // a width that DRAWLINE must keep
    canvas->clear();
    DRAWLINE(host::Value(std::static_pointer_cast<host::Object>(ps)), 2, pair(1, 1), pair(20, 1));
    DRAWLINE(host::Value("kein PS"), 5, pair(1, 1), pair(20, 1));
    DRAWLINE(host::Value(), 5, pair(1, 1), pair(20, 1));
    ASSERT_EQ(canvas->ops().size(), 1u);
    EXPECT_EQ(canvas->ops()[0].kind, host::CanvasOp::Kind::line);
    EXPECT_EQ(ps->lineColor(), 2);
    EXPECT_EQ(ps->lineAttributes()[1].number(), 2);
    top->unlockPS(ps);
    top->destroy();
}

TEST_F(WindowServices, ClientToScreenAddsTheChainUpToTheApplicationWindow) {
    auto app = host::make<host::Dialog>();
    app->init({}, {}, {100, 50}, {600, 400});
    app->create();
    GETAPP(host::Value(std::static_pointer_cast<host::Object>(app)));
    auto child = host::make<host::Dialog>();
    child->init(app->drawingArea(), {}, {10, 20}, {300, 200});
    child->create();
    auto label = host::make<host::Static>();
    label->init(child->drawingArea(), {}, {5, 7}, {50, 20});
    label->create();

    host::PointF area = app->drawingArea()->currentPos();
    host::PointF childArea = child->drawingArea()->currentPos();
    double x = 5 + childArea.x + 10 + area.x + 100 + 1;
    double y = 7 + childArea.y + 20 + area.y + 50 + 2;
    host::Value given = pair(1, 2);
    host::Value result = CLIENTTOSCREEN(label, given);
    EXPECT_EQ(numbers(result), (N{x, y}));
    EXPECT_EQ(numbers(given), (N{1, 2}));
    EXPECT_NE(result.array(), given.array());
    // Not an array: the position counts as {0, 0}; the desktop answers {0, 0} whatever is given.
    EXPECT_EQ(numbers(CLIENTTOSCREEN(label, "7")), (N{x - 1, y - 2}));
    EXPECT_EQ(numbers(CLIENTTOSCREEN(host::AppDesktop(), pair(30, 40))), (N{0, 0}));
    // The walk ends at the desktop for a window outside the application window.
    auto other = host::make<host::Dialog>();
    other->init({}, {}, {300, 200}, {100, 100});
    other->create();
    EXPECT_EQ(numbers(CLIENTTOSCREEN(other, pair(3, 4))), (N{303, 204}));
    other->destroy();
    app->destroy();
    __RESETAPP();
}

// Records the events it gets and posts a follow-up for 1048700.
class Relay : public host::Window {
public:
    std::vector<int> codes;
    void handleEvent(int code, const host::Value& mp1, const host::Value& mp2) override {
        codes.push_back(code);
        if (code == 1048700)
            host::PostAppEvent(code + 1, {}, {}, std::dynamic_pointer_cast<host::Window>(shared_from_this()));
        host::Window::handleEvent(code, mp1, mp2);
    }
};

TEST_F(WindowServices, YieldEventLoopDispatchesWhatIsWaitingAndWhatItsHandlersPostWithoutWaiting) {
    auto relay = host::make<Relay>();
    relay->init({}, {}, {0, 0}, {10, 10});
    relay->create();
    YIELDEVENTLOOP();  // its first paint
    relay->codes.clear();
    host::PostAppEvent(1048700, {}, {}, relay);
    YIELDEVENTLOOP();
    EXPECT_EQ(relay->codes, (std::vector<int>{1048700, 1048701}));
    YIELDEVENTLOOP();  // an empty queue returns at once
    EXPECT_EQ(host::NextAppEvent(), 0);
    relay->destroy();
}

// One process-wide instance: the order of these steps matters, so they form one test.
TEST_F(WindowServices, TheDispatchThreadIsMadeOnceAndANewerInstanceStopsTheOlder) {
    auto clock = host::clock::installManual(host::Date{2460000}, 9);
    __RESETDISPATCH();  // whatever instance an earlier test started
    auto first = STARTDISPATCH();
    ASSERT_TRUE(first);
    EXPECT_EQ(STARTDISPATCH(), first);
    EXPECT_TRUE(first->active());

    EXPECT_FALSE(ENABLETOOLTIP(true));
    EXPECT_TRUE(ENABLETOOLTIP());
    EXPECT_TRUE(ENABLETOOLTIP("ja"));
    EXPECT_EQ(numbers(SETTOOLTIP(10, 2, 7)), (N{0, 0, 0}));
    EXPECT_EQ(numbers(SETTOOLTIP(host::Value(), host::Value(), 3)), (N{0.1, 2, 7}));
    EXPECT_EQ(numbers(SETTOOLTIP()), (N{0.1, 2, 3}));

    // The dialog application's own instance takes the place of the first, which ends.
    auto second = host::make<vkEventDispatch>()->Init();
    second->start();
    EXPECT_EQ(STARTDISPATCH(), second);
    EXPECT_TRUE(first->StopExecute());
    EXPECT_TRUE(first->synchronize());
    EXPECT_FALSE(first->active());
    EXPECT_FALSE(ENABLETOOLTIP());  // the new instance starts with its defaults
    EXPECT_EQ(numbers(SETTOOLTIP()), (N{0, 0, 0}));

    // A stopped instance stays and is not restarted.
    second->StopExecute(true);
    EXPECT_TRUE(second->synchronize());
    EXPECT_EQ(STARTDISPATCH(), second);
    EXPECT_FALSE(second->active());
    host::clock::install(nullptr);
}

}  // namespace
