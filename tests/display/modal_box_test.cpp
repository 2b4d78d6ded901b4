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

    // The main window takes no input while the box is up: the click goes to its point as it is.
    display_test::ScreenRect main = demo->where("main");
    ASSERT_TRUE(main.valid());
    demo->clickAt(main.x + 600, main.y + 600);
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

// Two boxes in a row ("Fragen": an error box, then a question), at the real display: keys the
// program takes in together with the Return that answers the error box go with that box, and the
// question waits for an answer of its own. A second Return, or a "j", answered the question unread.
TEST_F(DemoTest, TheQuestionAfterAnErrorBoxWaitsForItsOwnAnswer) {
    ASSERT_EQ(demo->ask("open"), "Artikel 1");
    focusOn("Artikel 1/name");
    const std::vector<std::vector<std::string>> typed = {{"Return", "Return"}, {"Return", "j"}};
    for (const auto& keys : typed) {
        SCOPED_TRACE(keys[1]);
        demo->key({"alt+d"});
        // The letter only once the menu is open: typed sooner it goes to the entry.
        ASSERT_EQ(demo->askUntil("menus", "1 ~Datei"), "1 ~Datei");
        demo->key({"f"});
        ASSERT_EQ(demo->waitUntil([](const State& s) { return s["modal"] == "Fehler"; })["modal"], "Fehler");
        demo->keyWhileBusy(keys);
        State s = demo->waitUntil([](const State& s) { return s["modal"] != "Fehler"; });
        EXPECT_EQ(s["modal"], "Frage") << "the question was answered by the key typed for the error box";
        if (s["modal"] == "Frage")
            demo->key({"n"});
        s = demo->waitUntil([](const State& s) { return s["modal"].empty(); });
        EXPECT_EQ(s["modal"], "");
    }
    EXPECT_EQ(demo->ask("answers"), "22");
    EXPECT_EQ(focusOn("Artikel 1/name")["focus"], "Artikel 1/name");
}

// Letters typed on a box and then a click on its close button, taken in together by the program:
// the letters were typed at the box and go with it; the entry the box was shown over does not get
// them, nor does the question after it. They came into the entry once both boxes had gone.
TEST_F(DemoTest, LettersTypedOnABoxBeforeItsCloseClickDoNotReachTheWindowBelow) {
    ASSERT_EQ(demo->ask("open"), "Artikel 1");
    focusOn("Artikel 1/name");
    demo->key({"alt+d"});
    ASSERT_EQ(demo->askUntil("menus", "1 ~Datei"), "1 ~Datei");
    demo->key({"f"});
    ASSERT_EQ(demo->waitUntil([](const State& s) { return s["modal"] == "Fehler"; })["modal"], "Fehler");
    int x = 0, y = 0;
    // The title bar is shown once the window system has exposed the box.
    std::string at = demo->askUntil("framebutton close Fehler", [](const std::string& a) { return a != "none"; });
    ASSERT_EQ(std::sscanf(at.c_str(), "%d %d", &x, &y), 2) << at;
    demo->keyAndClickWhileBusy({"x", "y"}, x, y);
    State s = demo->waitUntil([](const State& s) { return s["modal"] != "Fehler"; });
    EXPECT_EQ(s["modal"], "Frage");
    demo->key({"Escape"});
    s = demo->waitUntil([](const State& s) { return s["modal"].empty(); });
    EXPECT_EQ(s["modal"], "");
    EXPECT_EQ(demo->ask("answers"), "2");
    EXPECT_EQ(focusOn("Artikel 1/name")["focus"], "Artikel 1/name");
    EXPECT_EQ(demo->ask("text Artikel 1/name"), "");
}

}  // namespace
