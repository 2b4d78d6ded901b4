// Tooltips at the real display: a tip comes up after one rest of the pointer while the status
// bar's clock ticks, shows its text, goes when the pointer leaves the program's window, and goes
// after its time while the pointer rests.

#include "tests/display/demo_fixture.h"

namespace {

// The tip's answer once it is shown ("1 <colours>"), or the last answer; bounded.
std::string waitForTip(display_test::Program& demo) {
    std::string answer;
    for (int tries = 0; tries < 25 && answer.rfind("1 ", 0) != 0; ++tries)
        answer = demo.askUntil("tip", "shown", 200);
    return answer;
}

// Moves the pointer onto a named window and lets it rest there until its tip shows. On a loaded
// machine X may hand the program the motion late or merged with another; a second move (a pixel
// further) then starts the rest again. Answers the tip's answer.
std::string restOn(display_test::Program& demo, const std::string& name) {
    display_test::ScreenRect r;
    demo.waitUntil([&](const display_test::State&) { return (r = demo.where(name)).valid(); });
    if (!r.valid())
        return "not shown";
    std::string tip;
    for (int move = 0; move < 3 && tip.rfind("1 ", 0) != 0; ++move) {
        demo.moveTo(r.x + 30 + move, r.y + 8);
        tip = waitForTip(demo);
    }
    return tip;
}

TEST_F(DemoTest, ATipComesUpAfterOneRestShowsItsTextAndGoesWhenThePointerLeaves) {
    ASSERT_EQ(demo->ask("open"), "Artikel 1");
    focusOn("Artikel 1/name");
    ASSERT_EQ(demo->ask("tipduration 0"), "set");
    std::string tip = restOn(*demo, "Artikel 1/name");
    ASSERT_EQ(tip.substr(0, 2), "1 ") << "no tip after a rest: " << tip;
    // A box of one colour with a frame of another: a text makes more.
    EXPECT_GT(std::atoi(tip.c_str() + 2), 2) << "the tip shows no text";
    EXPECT_EQ(demo->waitScreenMatches(), "same");
    demo->moveTo(1279, 1023);  // off the program's window, onto the bare screen
    EXPECT_EQ(demo->askUntil("tip", "0"), "0") << "the tip stays after the pointer left";
    EXPECT_EQ(demo->waitScreenMatches(), "same");
}

// Only quiet questions while the pointer rests: a question through the program's queue is an event
// of its GUI thread and would end the rest as the user's own input does, hiding the tip whether or
// not its time runs out.
TEST_F(DemoTest, ATipGoesAfterItsTimeWhileThePointerRests) {
    ASSERT_EQ(demo->ask("open"), "Artikel 1");
    focusOn("Artikel 1/name");
    ASSERT_EQ(demo->ask("tipduration 1"), "set");
    display_test::ScreenRect r;
    demo->waitUntil([&](const display_test::State&) { return (r = demo->where("Artikel 1/ort")).valid(); });
    ASSERT_TRUE(r.valid());
    std::string shown;
    // A second move, a pixel further, when X merged the first with another (see restOn).
    for (int move = 0; move < 3 && shown != "1"; ++move) {
        demo->moveTo(r.x + 30 + move, r.y + 8);
        shown = demo->askUntil("tipshown", "1", 3000);
    }
    ASSERT_EQ(shown, "1") << "no tip after a rest";
    EXPECT_EQ(demo->askUntil("tipshown", "0", 10000), "0") << "the tip stays while the pointer rests";
    EXPECT_EQ(demo->waitScreenMatches(), "same");
}

}  // namespace
