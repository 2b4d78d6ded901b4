// The confirmation box on delete at the real display: it stays above its owner and keeps the
// keyboard when the user clicks the main window, and the record window gets the keyboard back.

#include <cstdio>

#include "tests/display/demo_fixture.h"

namespace {

using display_test::State;

TEST_F(DemoTest, TheDeleteBoxStaysInFrontWithTheKeyboardWhenTheMainWindowIsClicked) {
    ASSERT_EQ(demo->ask("open"), "Artikel 1");
    focusOn("Artikel 1/name");
    demo->type("Tisch");
    demo->key({"alt+s"});  // save, so that there is a record to delete
    demo->key({"alt+l"});  // delete: the box asks
    State s = demo->waitUntil([](const State& s) { return !s["modal"].empty(); });
    ASSERT_FALSE(s["modal"].empty()) << s.line;
    std::string box = s["modal"];
    EXPECT_EQ(demo->waitScreenMatches(), "same");

    ASSERT_TRUE(demo->click("main", 600, 600));
    s = demo->state();
    EXPECT_EQ(s["tops"], "Lager|" + box) << "the box went behind its owner";
    EXPECT_EQ(demo->waitScreenMatches(), "same");

    demo->key({"Escape"});
    s = demo->waitUntil([](const State& s) { return s["modal"].empty(); });
    EXPECT_EQ(s["modal"], "") << "Esc did not reach the box";
    // The refused delete ends, as every delete does, with the focus on the record's first control.
    s = focusOn("Artikel 1/name");
    EXPECT_EQ(s["focus"], "Artikel 1/name") << "the keyboard goes back to the record window";
    EXPECT_EQ(s["lit"], "Lager|Artikel 1") << "the focused window's title is lit again";
    EXPECT_EQ(demo->waitScreenMatches(), "same");
}

// At the real display, the delete box's buttons stand clear of its bottom border: the rows between
// them and the frame show only the box's face.
TEST_F(DemoTest, TheDeleteBoxButtonsStandClearOfTheBottomBorder) {
    ASSERT_EQ(demo->ask("open"), "Artikel 1");
    focusOn("Artikel 1/name");
    demo->type("Stuhl");
    demo->key({"alt+s"});
    demo->key({"alt+l"});
    State s = demo->waitUntil([](const State& s) { return !s["modal"].empty(); });
    ASSERT_FALSE(s["modal"].empty()) << s.line;
    ASSERT_EQ(demo->waitScreenMatches(), "same");
    int gap = -1;
    long ink = -1;
    std::string answer = demo->ask("buttongap");
    ASSERT_EQ(std::sscanf(answer.c_str(), "%d %ld", &gap, &ink), 2) << answer;
    EXPECT_GE(gap, 8) << "the buttons touch the bottom border";
    EXPECT_EQ(ink, 0);
    demo->key({"Escape"});
}

}  // namespace
