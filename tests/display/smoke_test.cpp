// The harness itself: the demo program comes up on the suite's X server, its probe answers, a
// record window opens, and what X shows of the main window is the model's render.

#include <gtest/gtest.h>

#include "tests/display/driver/display_session.h"
#include "tests/platform/sys/scratch_dir.h"

namespace {

TEST(DisplayHarness, StartsTheProgramAndComparesTheScreen) {
    if (auto missing = display_test::missingTools(); !missing.empty())
        GTEST_SKIP() << "missing: " << missing;
    testing_files::ScratchDir dir;  // outlives the program, which writes into it
    ASSERT_FALSE(dir.path().empty());
    display_test::Program demo({DISPLAY_DEMO, dir.path()});
    ASSERT_TRUE(demo.ready());
    EXPECT_EQ(demo.waitScreenMatches(), "same");
    EXPECT_EQ(demo.ask("open"), "Artikel 1");
    auto s = demo.waitUntil([](const display_test::State& s) { return s["focus"] == "Artikel 1/name"; });
    EXPECT_EQ(s["focus"], "Artikel 1/name") << s.line;
    EXPECT_EQ(demo.waitScreenMatches(), "same") << demo.probeDirectory();
}

}  // namespace
