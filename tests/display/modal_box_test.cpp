// The confirmation box on delete at the real display: it stays above its owner and keeps the
// keyboard when the user clicks the main window, and the record window gets the keyboard back.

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
    s = focusOn("Artikel 1/loeschen");
    EXPECT_EQ(s["focus"], "Artikel 1/loeschen") << "the keyboard goes back where it was";
    EXPECT_EQ(s["lit"], "Lager|Artikel 1") << "the focused window's title is lit again";
    EXPECT_EQ(demo->waitScreenMatches(), "same");
}

}  // namespace
