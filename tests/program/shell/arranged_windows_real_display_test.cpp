// Record windows arranged from the window menu at the real display: side by side, cascaded,
// maximised and restored, a form that fits shows no scroll bar, and the screen shows what the
// window model draws (no arrows of scroll bars gone left in the windows behind).

#include "clerk_day_fixture.h"

namespace {

using ArrangedWindowsTest = ClerkDayTest;

// A command of the main menu's "~Fenster" by its hot key.
void windowMenu(display_test::Program& p, const std::string& letter) {
    p.key({"F10"});
    ASSERT_EQ(p.askUntil("menus", "1 ~Datei"), "1 ~Datei");
    p.key({"Right"});
    ASSERT_EQ(p.askUntil("menus", "1 ~Fenster"), "1 ~Fenster");
    p.key({letter});
}

TEST_F(ArrangedWindowsTest, AFormThatFitsShowsNoScrollBarAfterTheWindowsAreArranged) {
    display_test::Program p({VOROVOZ_PROBED});
    ASSERT_TRUE(p.ready());
    EXPECT_EQ(p.ask("idle"), "idle");
    const std::vector<std::string> windows{"User [neu]", "Lieferanten [neu]"};
    fileMenu(p, "u");
    ASSERT_EQ(waitActive(p, windows[0])["active"], windows[0]);
    fileMenu(p, "l");
    ASSERT_EQ(waitActive(p, windows[1])["active"], windows[1]);
    auto size = [&](const std::string& title) {
        display_test::ScreenRect r = p.where(title);
        return std::to_string(r.width) + "x" + std::to_string(r.height);
    };
    const std::string normal = size(windows[1]);
    struct Step {
        const char* what;
        std::vector<std::string> keys;  // after the window menu's letter, if any
        std::string menuLetter;
    };
    const Step steps[] = {
        {"Vertikal", {}, "v"},          {"Überlappend", {}, "l"},        {"Horizontal", {}, "h"},
        {"Überlappend again", {}, "l"}, {"maximised", {"ctrl+F10"}, ""}, {"restored", {"ctrl+F5"}, ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        auto sizes = [&] { return size(windows[0]) + " " + size(windows[1]); };
        std::string before = sizes();
        if (!step.menuLetter.empty())
            windowMenu(p, step.menuLetter);
        for (const std::string& key : step.keys)
            p.key({key});
        p.waitUntil([&](const display_test::State&) { return sizes() != before; });
        EXPECT_EQ(p.ask("idle"), "idle");
        for (const std::string& w : windows)
            EXPECT_EQ(p.ask("scrollbars " + w), "0") << w << " at " << size(w);
        EXPECT_EQ(p.waitScreenMatches(), "same");
    }
    EXPECT_EQ(size(windows[1]), normal);
}

}  // namespace
