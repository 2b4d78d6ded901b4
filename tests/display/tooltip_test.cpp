// Tooltips at the real display: a tip comes up after one rest of the pointer while the status
// bar's clock ticks, shows its text, goes after its time while the pointer rests, and goes when the
// pointer leaves the program's window.

#include "tests/display/demo_fixture.h"

namespace {

// The tip's answer once it is shown ("1 <colours>"), or the last answer.
std::string waitForTip(display_test::Program& demo) {
    std::string answer;
    for (int tries = 0; tries < 100 && answer.rfind("1 ", 0) != 0; ++tries)
        answer = demo.askUntil("tip", "shown", 50);
    return answer;
}

TEST_F(DemoTest, ATipComesUpAfterOneRestShowsItsTextAndGoes) {
    ASSERT_EQ(demo->ask("open"), "Artikel 1");
    focusOn("Artikel 1/name");
    display_test::ScreenRect name = demo->where("Artikel 1/name");
    ASSERT_TRUE(name.valid());
    demo->moveTo(name.x + 30, name.y + 8);
    std::string tip = waitForTip(*demo);
    ASSERT_EQ(tip.substr(0, 2), "1 ") << "no tip after one move and a rest";
    // A box of one colour with a frame of another: a text makes more.
    EXPECT_GT(std::atoi(tip.c_str() + 2), 2) << "the tip shows no text";
    EXPECT_EQ(demo->waitScreenMatches(), "same");
    EXPECT_EQ(demo->askUntil("tip", "0", 6000), "0") << "the tip stays while the pointer rests";

    display_test::ScreenRect ort = demo->where("Artikel 1/ort");
    demo->moveTo(ort.x + 30, ort.y + 8);
    ASSERT_EQ(waitForTip(*demo).substr(0, 2), "1 ");
    demo->moveTo(1279, 1023);  // off the program's window, onto the bare screen
    EXPECT_EQ(demo->askUntil("tip", "0", 1000), "0") << "the tip stays after the pointer left";
    EXPECT_EQ(demo->waitScreenMatches(), "same");
}

}  // namespace
