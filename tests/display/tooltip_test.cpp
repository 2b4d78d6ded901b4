// Tooltips at the real display: a tip comes up after one rest of the pointer while the status
// bar's clock ticks, stays, shows its text readably, goes when the pointer leaves the program's window, and
// goes after its time while the pointer rests.

#include "tests/display/demo_fixture.h"

namespace {

// Moves the pointer onto a named window once and waits until the quiet question `until` (asked
// quietly: a question through the program's queue is an event of its GUI thread and would end the
// rest as the user's own input does) answers "1", which it then answers.
std::string restOn(display_test::Program& demo, const std::string& name,
                   const std::string& until = "tipshown") {
    display_test::ScreenRect r;
    demo.waitUntil([&](const display_test::State&) { return (r = demo.where(name)).valid(); });
    if (!r.valid())
        return "not shown";
    demo.moveTo(r.x + 30, r.y + 8);
    return demo.askUntil(until, "1");
}

TEST_F(DemoTest, ATipComesUpAfterOneRestShowsItsTextAndGoesWhenThePointerLeaves) {
    ASSERT_EQ(demo->ask("open"), "Artikel 1");
    focusOn("Artikel 1/name");
    ASSERT_EQ(demo->ask("tipduration 0"), "set");
    ASSERT_EQ(restOn(*demo, "Artikel 1/name"), "1") << "no tip after one rest";
    // The tip's own resize, queued by showing it, hid it at once: it still shows once the queue is
    // empty.
    ASSERT_EQ(demo->ask("idle"), "idle");
    EXPECT_EQ(demo->ask("tipshown"), "1") << "the tip went while the pointer rests";
    std::string tip = demo->ask("tip");
    ASSERT_EQ(tip.substr(0, 2), "1 ") << tip;
    // A box of one colour with a frame of another: a text makes more.
    EXPECT_GT(std::atoi(tip.c_str() + 2), 2) << "the tip shows no text";
    // The text on the tip's face reads as well as printed text should (a ratio of 4.5 at least).
    std::string contrast = demo->ask("tipcontrast");
    EXPECT_GE(std::atoi(contrast.c_str()), 45) << "the tip's text is hard to read: " << contrast;
    EXPECT_EQ(demo->waitScreenMatches(), "same");
    demo->moveTo(1279, 1023);  // off the program's window, onto the bare screen
    EXPECT_EQ(demo->askUntil("tip", "0"), "0") << "the tip stays after the pointer left";
    EXPECT_EQ(demo->waitScreenMatches(), "same");
}

TEST_F(DemoTest, ATipGoesAfterItsTimeWhileThePointerRests) {
    ASSERT_EQ(demo->ask("open"), "Artikel 1");
    focusOn("Artikel 1/name");
    ASSERT_EQ(demo->ask("tipduration 1"), "set");
    // A tip made once, whether or not it still shows when asked: a busy machine may answer after
    // its second has passed.
    ASSERT_EQ(restOn(*demo, "Artikel 1/ort", "tipmade"), "1") << "no tip after one rest";
    EXPECT_EQ(demo->askUntil("tipshown", "0"), "0") << "the tip stays while the pointer rests";
    EXPECT_EQ(demo->waitScreenMatches(), "same");
}

}  // namespace
