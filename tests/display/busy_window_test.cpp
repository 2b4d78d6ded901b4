// Clicks and keys at a window that takes no input for a moment, as one whose printout runs, at the
// real display: the driver waits until the window takes input again, and the click or the key has
// its effect. Sent at once, they were dropped.

#include <functional>

#include "tests/display/demo_fixture.h"

namespace {

using display_test::State;

TEST_F(DemoTest, AClickOrAKeyAtAWindowBusyForAMomentReachesItOnceItTakesInput) {
    ASSERT_EQ(demo->ask("open"), "Artikel 1");
    focusOn("Artikel 1/name");
    struct Case {
        const char* what;
        const char* from;  // the control with the focus before
        const char* busy;
        std::function<void()> input;
        std::function<bool()> reached;
    } cases[] = {
        {"a click into an entry", "Artikel 1/name", "Artikel 1/ort",
         [&] { ASSERT_TRUE(demo->click("Artikel 1/ort", 20, 8)); },
         [&] { return focusOn("Artikel 1/ort")["focus"] == "Artikel 1/ort"; }},
        {"a key into the entry with the focus", "Artikel 1/ort", "Artikel 1/ort", [&] { demo->type("x"); },
         [&] { return demo->askUntil("text Artikel 1/ort", "x") == "x"; }},
        {"a click into an entry of a window busy as a whole", "Artikel 1/ort", "Artikel 1",
         [&] { ASSERT_TRUE(demo->click("Artikel 1/name", 20, 8)); },
         [&] { return focusOn("Artikel 1/name")["focus"] == "Artikel 1/name"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(demo->click(c.from, 20, 8));
        ASSERT_EQ(focusOn(c.from)["focus"], c.from);
        ASSERT_EQ(demo->ask("busy " + std::string(c.busy)), "busy");
        ASSERT_NO_FATAL_FAILURE(c.input());
        EXPECT_TRUE(c.reached());
    }
}

}  // namespace
