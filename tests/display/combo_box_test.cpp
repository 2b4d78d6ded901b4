// The drop-down combo box of a record window at the real display: the keys that open and close its
// list, the focus it shows, and that a new record saves the row the user chose, not the one shown
// for an empty field.

#include "tests/display/demo_fixture.h"

namespace {

using display_test::State;

TEST_F(DemoTest, TheComboListOpensAndClosesWithAltDownAndF4) {
    ASSERT_EQ(demo->ask("open"), "Artikel 1");
    focusOn("Artikel 1/name");
    demo->key({"alt+g"});
    ASSERT_EQ(focusOn("Artikel 1/gruppe")["focus"], "Artikel 1/gruppe");
    EXPECT_EQ(demo->waitScreenMatches(), "same") << "the focus mark on the entry";
    struct Step {
        const char* key;
        const char* expected;
    } steps[] = {
        {"alt+Down", "open=1 text="},       {"Escape", "open=0 text="},      {"F4", "open=1 text="},
        {"Down", "open=1 text=Holz"},       {"Down", "open=1 text=Metall"},  {"F4", "open=0 text=Metall"},
        {"alt+Down", "open=1 text=Metall"}, {"Return", "open=0 text=Metall"}};
    for (const Step& step : steps) {
        demo->key({step.key});
        EXPECT_EQ(demo->askUntil("combo Artikel 1/gruppe", step.expected), step.expected) << step.key;
        EXPECT_EQ(demo->waitScreenMatches(), "same") << step.key;
    }
    EXPECT_EQ(demo->state()["focus"], "Artikel 1/gruppe") << "Esc and Enter closed only the list";
}

TEST_F(DemoTest, TheComboShowsItsFocusMarkWhenTabbedIntoAndDropsItWhenLeft) {
    ASSERT_EQ(demo->ask("open"), "Artikel 1");
    focusOn("Artikel 1/name");
    demo->key({"alt+a"});
    ASSERT_EQ(focusOn("Artikel 1/aktiv")["focus"], "Artikel 1/aktiv");
    // The mark is the entry's field in the marking's dark blue (9), read from the screen.
    const std::string markPixels = "pixels 9 Artikel 1/gruppe";
    EXPECT_EQ(demo->ask(markPixels), "0");
    demo->key({"shift+Tab"});
    ASSERT_EQ(focusOn("Artikel 1/gruppe")["focus"], "Artikel 1/gruppe");
    EXPECT_EQ(demo->waitScreenMatches(), "same");
    EXPECT_GT(std::atoi(demo->ask(markPixels).c_str()), 100) << "no focus mark when tabbed into";
    demo->key({"Tab"});
    ASSERT_EQ(focusOn("Artikel 1/aktiv")["focus"], "Artikel 1/aktiv");
    EXPECT_EQ(demo->waitScreenMatches(), "same");
    EXPECT_EQ(demo->ask(markPixels), "0") << "the mark stays after the focus left";
}

// A drop-down list shows an empty field empty, with no row chosen: saving another edit leaves the
// field empty, as shown. A row the user marks himself is saved, the first one too.
TEST_F(DemoTest, ARecordSavesTheGroupOnlyOnceTheUserChoosesIt) {
    ASSERT_EQ(demo->ask("open"), "Artikel 1");
    focusOn("Artikel 1/name");
    EXPECT_EQ(demo->ask("combo Artikel 1/gruppe"), "open=0 text=") << "an empty field shows no row";
    demo->type("Tisch");
    demo->key({"alt+s"});
    ASSERT_EQ(demo->askUntil("records", "1"), "1");
    auto rows = records("ARTIKEL.DBF");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["NAME"], "Tisch");
    EXPECT_EQ(rows[0]["GRUPPE"], "") << "the first row shown was saved as chosen";

    // The record read again: the user marks the first row himself.
    ASSERT_EQ(demo->ask("open"), "Artikel 2");
    EXPECT_EQ(demo->askUntil("text Artikel 2/name", "Tisch"), "Tisch");
    demo->key({"alt+g"});
    ASSERT_EQ(focusOn("Artikel 2/gruppe")["focus"], "Artikel 2/gruppe");
    EXPECT_EQ(demo->ask("combo Artikel 2/gruppe"), "open=0 text=");
    demo->key({"Down"});
    EXPECT_EQ(demo->askUntil("combo Artikel 2/gruppe", "open=0 text=Holz"), "open=0 text=Holz");
    demo->key({"Down"});
    EXPECT_EQ(demo->askUntil("combo Artikel 2/gruppe", "open=0 text=Metall"), "open=0 text=Metall");
    demo->key({"Up"});
    EXPECT_EQ(demo->askUntil("combo Artikel 2/gruppe", "open=0 text=Holz"), "open=0 text=Holz");
    demo->key({"alt+s"});
    demo->waitUntil([&](const State&) {
        rows = records("ARTIKEL.DBF");
        return rows.size() == 1 && rows[0]["GRUPPE"] == "Holz";
    });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["GRUPPE"], "Holz") << "the group chosen was not saved";
}

}  // namespace
