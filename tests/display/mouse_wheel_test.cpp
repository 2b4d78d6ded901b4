// The mouse wheel at the real display: it scrolls the multi-line entry under the pointer, three
// lines a notch, leaving the caret, the text and the focus where they are.

#include "tests/display/demo_fixture.h"

namespace {

TEST_F(DemoTest, TheWheelScrollsTheMultiLineEntryUnderThePointer) {
    ASSERT_EQ(demo->ask("open"), "Artikel 1");
    focusOn("Artikel 1/name");
    demo->key({"alt+t"});
    ASSERT_EQ(focusOn("Artikel 1/notiz")["focus"], "Artikel 1/notiz");
    for (int line = 1; line <= 9; ++line) {
        demo->type(std::to_string(line));
        if (line < 9)
            demo->key({"Return"});
    }
    // The view follows the caret to the last line.
    int top = 0;
    demo->waitUntil([&](const display_test::State&) {
        return (top = std::atoi(demo->ask("topline Artikel 1/notiz").c_str())) >= 4;
    });
    ASSERT_GE(top, 4) << "the nine lines fit without scrolling";
    display_test::ScreenRect r = demo->where("Artikel 1/notiz");
    ASSERT_TRUE(r.valid());
    demo->moveTo(r.x + 40, r.y + 20);

    struct Step {
        int notches;
        int top;
    } steps[] = {{1, top - 3}, {5, 1}, {-1, 4}, {-5, top}};
    for (const Step& step : steps) {
        demo->wheel(step.notches);
        std::string expected = std::to_string(step.top);
        EXPECT_EQ(demo->askUntil("topline Artikel 1/notiz", expected), expected) << step.notches;
        EXPECT_EQ(demo->waitScreenMatches(), "same") << step.notches;
    }
    EXPECT_EQ(demo->state()["focus"], "Artikel 1/notiz");
    demo->type("0");  // the caret stayed at the end of the last line
    EXPECT_EQ(demo->askUntil("topline Artikel 1/notiz", std::to_string(top)), std::to_string(top));
}

}  // namespace
