// A dialog with a tab control at the real display: riders switched by a click, by Ctrl+Tab and by
// an Alt hot key, Tab through a page on to the dialog's button, Shift+Tab and Tab from the button back
// into the shown page, and each step as the model renders it.

#include "tests/display/demo_fixture.h"

namespace {

TEST_F(DemoTest, TabPagesSwitchByMouseAndKeysAndTabLeavesThePage) {
    ASSERT_EQ(demo->ask("tabs"), "Reiter");
    ASSERT_EQ(focusOn("Reiter/strasse")["focus"], "Reiter/strasse") << "the first page's first entry";
    EXPECT_EQ(demo->waitScreenMatches(), "same");

    ASSERT_TRUE(demo->click("Reiter/rider2", 20, 8));
    EXPECT_EQ(focusOn("Reiter/rabatt")["focus"], "Reiter/rabatt") << "a click on the second rider";
    EXPECT_EQ(demo->waitScreenMatches(), "same") << "the second page in front";

    struct Step {
        const char* key;
        const char* focus;
    } steps[] = {{"ctrl+Tab", "Reiter/notiz"}, {"alt+a", "Reiter/strasse"}, {"Tab", "Reiter/ort"},
                 {"Tab", "Reiter/ok"},         {"shift+Tab", "Reiter/ort"}, {"Tab", "Reiter/ok"},
                 {"Tab", "Reiter/strasse"}};
    for (const Step& step : steps) {
        demo->key({step.key});
        EXPECT_EQ(focusOn(step.focus)["focus"], step.focus) << step.key;
        EXPECT_EQ(demo->waitScreenMatches(), "same") << step.key;
    }
}

}  // namespace
