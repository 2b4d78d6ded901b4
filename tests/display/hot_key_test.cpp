// Hot keys at the real display, with the German keyboard layout: Alt and the marked letter of a
// menu or of a check box's caption.

#include "tests/display/demo_fixture.h"

namespace {

TEST_F(DemoTest, AltAndAMenusMarkedLetterOpenItWithARecordWindowInFront) {
    ASSERT_EQ(demo->ask("open"), "Artikel 1");
    focusOn("Artikel 1/name");
    demo->key({"alt+d"});
    EXPECT_EQ(demo->askUntil("menus", "1 ~Datei"), "1 ~Datei");
    EXPECT_EQ(demo->waitScreenMatches(), "same");
    demo->key({"Escape"});
    EXPECT_EQ(demo->askUntil("menus", "0"), "0");
    demo->key({"alt+f"});
    EXPECT_EQ(demo->askUntil("menus", "1 ~Fenster"), "1 ~Fenster");
    demo->key({"Escape"});
    EXPECT_EQ(demo->askUntil("menus", "0"), "0");
}

TEST_F(DemoTest, AltAndTheMarkedLetterOfACheckBoxGoToTheBox) {
    ASSERT_EQ(demo->ask("open"), "Artikel 1");
    focusOn("Artikel 1/name");
    demo->key({"alt+a"});
    EXPECT_EQ(focusOn("Artikel 1/aktiv")["focus"], "Artikel 1/aktiv");
    EXPECT_EQ(demo->waitScreenMatches(), "same");
}

}  // namespace
