// The system menu of a frame the host draws: opened by a click on its icon or by Alt+Space (Alt+minus
// in a child window), its commands enabled as the frame allows, each doing what the frame's buttons
// and keys do.

#include <gtest/gtest.h>

#include "platform/core/literal.h"
#include "platform/events/key_codes.h"
#include "platform/gui/input.h"
#include "platform/gui/input_state.h"
#include "platform/gui/menu.h"
#include "platform/gui/system_metrics.h"
#include "tests/platform/events/ui_test_support.h"

namespace host::testing {
namespace {

// The helpers turn the menu and the frame into short strings, so that a case compares a whole
// state with one literal.
class SystemMenuTest : public UiTest {
protected:
    // The open system menu's items, "-" after a disabled one, "|" for a separator; "" when none is open.
    static std::string openItems() {
        // The last of the open menus is the one read; the cast gives null if it is no Menu.
        auto open = Menu::openMenus();
        auto menu = open.empty() ? nullptr : std::dynamic_pointer_cast<Menu>(open.back());
        if (!menu)
            return "";
        std::string s;
        for (int i = 1; i <= menu->numItems(); ++i) {
            const Menu::Item* it = menu->item(i);
            // Without a tab, find gives npos and substr takes the whole caption. The tilde stays
            // in, so the expected strings also fix each mnemonic letter.
            std::string caption = it->isSeparator() ? "|" : it->caption.substr(0, it->caption.find('\t'));
            s += (s.empty() ? "" : " ") + caption + (it->enabled ? "" : "-");
        }
        return s;
    }
    static PointF iconCentre(const Dialog& d) {
        Rect r = d.systemIconRect();
        return {(r.x1 + r.x2) / 2.0, (r.y1 + r.y2) / 2.0};
    }
    static std::string geometryOf(const Dialog& d) {
        auto i = [](double v) { return std::to_string(int(v)); };
        return i(d.currentPos().x) + "," + i(d.currentPos().y) + " " + i(d.currentSize().width) + "x" +
               i(d.currentSize().height) + " state " + std::to_string(d.getFrameState());
    }
};

// The cases run in order on the same doc, each starting from the geometry the one before it left:
// maximised (state 2), normal (3), minimised (1), normal again, then moved and sized. Reordering
// or dropping one changes what later ones must expect. The letters typed are the mnemonics after
// the tildes, such as x for Ma~ximieren. One arrow key moves or sizes by 8: 10,10 becomes 18,18
// after Right and Up, and a width of 300 becomes 308 after Right.
TEST_F(SystemMenuTest, TheIconAndTheKeysOpenTheMenuAndItsCommandsWorkTheChildWindow) {
    auto main = dialog("main", {0, 0}, {800, 600});
    SizeF area = main->drawingArea()->currentSize();
    auto doc = dialog("doc", {10, 10}, {300, 200}, main->drawingArea());
    auto other = dialog("other", {400, 10}, {300, 200}, main->drawingArea());
    auto field = child<TracedStatic>("field", doc->drawingArea(), {10, 10}, {80, 20});
    SetAppFocus(field);
    run();
    ASSERT_FALSE(doc->systemIconRect().isEmpty());
    const std::string normalItems =
        "~Wiederherstellen- ~Verschieben ~Größe ändern Mi~nimieren Ma~ximieren | ~Schließen | Nä~chstes"_cp;
    // The height of a minimised child window: its caption and a border above and below, cut to an
    // int as geometryOf cuts the real size.
    const std::string caption = std::to_string(int(metrics::captionHeight() + 2.0 * metrics::borderWidth(2)));
    enum class Open { click, altSpace, altMinus };
    struct Case {
        const char* what;
        Open open;
        std::string items;      // as the menu opens
        std::vector<int> keys;  // then typed
        std::string geometry;   // of doc afterwards
        std::string events;     // that reached the frames
    } cases[] = {
        {"maximise",
         Open::click,
         normalItems,
         {'x'},
         "0,0 " + std::to_string(int(area.width)) + "x" + std::to_string(int(area.height)) + " state 2",
         ""},
        {"restore",
         Open::altSpace,
         "~Wiederherstellen ~Verschieben- ~Größe ändern- Mi~nimieren Ma~ximieren- | ~Schließen | Nä~chstes"_cp,
         {'w'},
         "10,10 300x200 state 3",
         ""},
        // As by its button: the next child window becomes the active one.
        {"minimise",
         Open::altMinus,
         normalItems,
         {'n'},
         "0,0 160x" + caption + " state 1",
         "displayLost(doc) displayGained(other)"},
        {"restore by the arrows",
         Open::click,
         "~Wiederherstellen ~Verschieben ~Größe ändern- Mi~nimieren- Ma~ximieren | ~Schließen | Nä~chstes"_cp,
         {key::kEnter},
         "10,10 300x200 state 3",
         ""},
        {"move",
         Open::altSpace,
         normalItems,
         {'v', key::kRight, key::kUp, key::kEnter},
         "18,18 300x200 state 3",
         ""},
        {"size", Open::altSpace, normalItems, {'g', key::kRight, key::kEnter}, "18,18 308x200 state 3", ""},
        {"a menu put away changes nothing",
         Open::click,
         normalItems,
         {key::kEsc},
         "18,18 308x200 state 3",
         ""},
        {"close", Open::altSpace, normalItems, {'s'}, "18,18 308x200 state 3", "close(doc)"},
        {"next",
         Open::altMinus,
         normalItems,
         {'c'},
         "18,18 308x200 state 3",
         "displayLost(doc) displayGained(other)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The minimise case leaves other active, so the focus goes back into doc before each case,
        // and the events this causes are dropped from the trace.
        SetAppFocus(field);
        run();
        trace.take();
        if (c.open == Open::click)
            input::click(doc, iconCentre(*doc));
        else
            input::key(c.open == Open::altSpace ? key::alt(' ') : key::kAltMinus);
        std::string seen = run();
        EXPECT_EQ(openItems(), c.items);
        for (int k : c.keys) {
            input::key(k);
            seen += " " + run();
        }
        EXPECT_EQ(openItems(), "");
        EXPECT_EQ(geometryOf(*doc), c.geometry);
        std::string frames;
        // The events are picked kind by kind, so the joined string lists close, displayLost and
        // displayGained in that order, whatever order they came in.
        for (const char* kind : {"close(", "displayLost(", "displayGained("})
            for (auto at = seen.find(kind); at != std::string::npos; at = seen.find(kind, at + 1))
                frames += (frames.empty() ? "" : " ") + seen.substr(at, seen.find(')', at) + 1 - at);
        EXPECT_EQ(frames, c.events) << seen;
        // The keys that worked the menu were never the field's, only the one that opened it.
        std::size_t fieldKeys = 0;
        for (auto at = seen.find("key(field"); at != std::string::npos; at = seen.find("key(field", at + 1))
            ++fieldKeys;
        // A click opens the menu without a key for field; an opening key reaches field once, and
        // the menu takes the keys that follow.
        EXPECT_EQ(fieldKeys, c.open == Open::click ? 0u : 1u) << seen;
        // The menu, and a move or sizing started from it, must have given the keyboard back by
        // now.
        EXPECT_EQ(detail::keyGrab(), nullptr);
    }
}

// Switching the system menu off also removes the frame's close button, and Alt+Space then goes
// from field up to top like any unused key.
TEST_F(SystemMenuTest, AFrameWithoutSystemMenuShowsNoIconAndLetsItsKeysThrough) {
    auto top = dialog("top", {100, 100}, {300, 200});
    auto field = child<TracedStatic>("field", top->drawingArea(), {10, 10}, {80, 20});
    SetAppFocus(field);
    run();
    top->sysMenu(false);
    EXPECT_TRUE(top->systemIconRect().isEmpty());
    EXPECT_TRUE(top->frameButtonRect(Dialog::FrameButton::close).isEmpty());
    input::key(key::alt(' '));
    // Alt adds 327680 to the character's code, so Alt+Space is 327680 + 32 = 327712.
    EXPECT_EQ(run(), "key(field 327712) key(top 327712)");
    EXPECT_EQ(openItems(), "");
    // Switched on again (a dialog turned modal), the icon shows at once and opens the menu.
    trace.paints = true;
    top->sysMenu(true);
    // rfind from position 0 can match only at the start, so the paint of top must be the first
    // event in the trace.
    EXPECT_EQ(run().rfind("paint(top)", 0), 0u);
    trace.paints = false;
    input::click(top, iconCentre(*top));
    run();
    // top is no child window, so Nä~chstes and the separator before it are absent.
    EXPECT_EQ(openItems(),
              "~Wiederherstellen- ~Verschieben ~Größe ändern Mi~nimieren Ma~ximieren | ~Schließen"_cp);
    input::key(key::kEsc);
    run();
}

// The border of 1 goes with a disabled size command, and the two buttons switched off with
// disabled minimise and maximise. Restore is disabled because the box is already in its normal
// state.
TEST_F(SystemMenuTest, AModalBoxWithoutSizingOrButtonsOffersMovingAndClosing) {
    auto box = make<TracedDialog>("box", &trace);
    box->init({}, {}, {100, 100}, {300, 200});
    box->border(1);
    box->minButton(false);
    box->maxButton(false);
    box->create();
    box->setModalState(kApplicationModal);
    SetAppFocus(box);
    run();
    input::key(key::alt(' '));
    run();
    EXPECT_EQ(openItems(),
              "~Wiederherstellen- ~Verschieben ~Größe ändern- Mi~nimieren- Ma~ximieren- | ~Schließen"_cp);
    for (int k : {int('v'), key::kLeft, key::kEnter}) {
        input::key(k);
        run();
    }
    // One Left takes 8 from x, so 100 becomes 92, and Enter ends the move; y and the size stay.
    EXPECT_EQ(geometryOf(*box), "92,100 300x200 state 3");
    box->destroy();
}

}  // namespace
}  // namespace host::testing
