// The tool bar of a record window at a desk with a window manager: it stands inside the window's
// border, across its client region, as the window opens, dragged to another size, maximised and
// restored. One standing at the window's outer corner lies over the left border and ends short of
// the right one.

#include <sstream>
#include <string>

#include "clerk_day_fixture.h"

namespace {

using display_test::Desk;
using display_test::ScreenRect;

class RecordToolBarTest : public ClerkDayAtAManagedDeskTest {
protected:
    static std::string text(const ScreenRect& r) {
        return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
               std::to_string(r.height);
    }

    static ScreenRect clientOf(display_test::Program& p, const std::string& title) {
        std::istringstream in(p.ask("client " + title));
        ScreenRect r;
        in >> r.x >> r.y >> r.width >> r.height;
        return in ? r : ScreenRect{};
    }

    // The bar spans the client region from its left edge to its right one, on its top (a record
    // window has no menu bar); the screen shows what the model draws, and the border on either side
    // looks the same along the bar as along the form.
    static void expectBarAcrossClient(display_test::Program& p, const std::string& title) {
        ASSERT_NE(p.ask("tools"), "none") << title;
        ScreenRect window = p.where(title), in = clientOf(p, title), bar = p.where("rtoolbar");
        ASSERT_TRUE(window.valid() && in.valid() && bar.valid()) << title;
        std::string where = "window " + text(window) + ", client " + text(in) + ", tool bar " + text(bar);
        EXPECT_GT(in.x, window.x) << "no border: " << where;
        EXPECT_EQ(bar.x, in.x) << where;
        EXPECT_EQ(bar.width, in.width) << where;
        EXPECT_EQ(bar.y, in.y) << where;
        EXPECT_EQ(p.waitScreenMatches(), "same") << p.probeDirectory();
        EXPECT_EQ(p.ask("sides " + title), "0") << "something lies over the border: " << where;
    }

    // Drags the window's right border by dx and its bottom border by dy (through its lower right
    // corner); waits until it has its new size.
    static void dragCorner(display_test::Program& p, const std::string& title, int dx, int dy) {
        ScreenRect before = p.where(title);
        ASSERT_TRUE(p.waitInput(title));
        p.moveTo(before.x + before.width - 2, before.y + before.height - 2);
        p.mouseDown();
        p.moveTo(before.x + before.width - 2 + dx, before.y + before.height - 2 + dy);
        p.mouseUp();
        ScreenRect after;
        p.waitUntil([&](const display_test::State&) {
            after = p.where(title);
            return after.width == before.width + dx && after.height == before.height + dy;
        });
        ASSERT_EQ(text(after), text({before.x, before.y, before.width + dx, before.height + dy}))
            << "the corner drag did not resize the window";
        EXPECT_EQ(p.ask("idle"), "idle");
    }

    static void clickFrameButton(display_test::Program& p, const std::string& title,
                                 const std::string& state) {
        std::istringstream at(p.ask("framebutton maximise " + title));
        int x = -1, y = -1;
        at >> x >> y;
        ASSERT_TRUE(at) << "no maximise button";
        ASSERT_TRUE(p.waitInput(title));
        p.clickAt(x, y);
        ASSERT_EQ(p.askUntil("framestate " + title, state), state);
        EXPECT_EQ(p.ask("idle"), "idle");
    }
};

TEST_F(RecordToolBarTest, EveryRecordWindowOpensWithItsToolBarInsideItsBorder) {
    display_test::Program p({VOROVOZ_PROBED}, {}, Desk::windowManager);
    ASSERT_TRUE(p.ready());
    struct Window {
        const char* menuKey;
        const char* title;
    };
    for (const Window& w : {Window{"u", "User [neu]"}, Window{"l", "Lieferanten [neu]"},
                            Window{"g", "Lieferantengruppen [neu]"}, Window{"v", "Vorovozn [neu]"},
                            Window{"b", "Angebote [neu]"}}) {
        SCOPED_TRACE(w.title);
        fileMenu(p, w.menuKey);
        ASSERT_EQ(waitActive(p, w.title)["active"], w.title);
        expectBarAcrossClient(p, w.title);
        closeWindow(p, w.title);
    }
}

TEST_F(RecordToolBarTest, TheOfferWindowsToolBarStaysInsideItsBorderInEverySize) {
    const std::string offer = "Angebote [neu]";
    display_test::Program p({VOROVOZ_PROBED}, {}, Desk::windowManager);
    ASSERT_TRUE(p.ready());
    fileMenu(p, "b");
    ASSERT_EQ(waitActive(p, offer)["active"], offer);
    expectBarAcrossClient(p, offer);
    {
        SCOPED_TRACE("dragged larger");
        dragCorner(p, offer, 60, 30);
        expectBarAcrossClient(p, offer);
    }
    {
        SCOPED_TRACE("dragged smaller");
        dragCorner(p, offer, -140, -70);
        expectBarAcrossClient(p, offer);
    }
    {
        SCOPED_TRACE("maximised");
        clickFrameButton(p, offer, "maximised");
        expectBarAcrossClient(p, offer);
    }
    {
        SCOPED_TRACE("restored");
        clickFrameButton(p, offer, "normal");
        expectBarAcrossClient(p, offer);
    }
}

}  // namespace
