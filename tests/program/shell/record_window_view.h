#pragma once
// What of a record window's form the user sees on the screen, and its vertical scroll bar's arrow
// clicked until a control comes into sight.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/display/driver/display_session.h"

namespace record_window_view {

inline std::string text(const display_test::ScreenRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

inline bool inside(const display_test::ScreenRect& inner, const display_test::ScreenRect& outer) {
    return inner.valid() && inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width && inner.y + inner.height <= outer.y + outer.height;
}

// Where the record window in front shows its form on the screen: below its tool bar, above and
// left of its scroll bars when it has them.
inline display_test::ScreenRect formView(display_test::Program& p, const std::string& window) {
    p.ask("tools");
    display_test::ScreenRect client, tools = p.where("rtoolbar");
    std::istringstream(p.ask("client " + window)) >> client.x >> client.y >> client.width >> client.height;
    int right = client.x + client.width, bottom = client.y + client.height;
    if (p.ask("scrollbars " + window) == "2") {
        right = p.where(window + "/vscroll").x;
        bottom = p.where(window + "/hscroll").y;
    }
    int top = tools.valid() ? tools.y + tools.height : client.y;
    return {client.x, top, right - client.x, bottom - top};
}

// Whether the user sees the named control of the window in front whole.
inline bool seen(display_test::Program& p, const std::string& window, const std::string& control) {
    return inside(p.where(window + "/" + control), formView(p, window));
}

inline std::string whereSeen(display_test::Program& p, const std::string& window, const std::string& control) {
    return control + " at " + text(p.where(window + "/" + control)) + ", the form seen at " +
           text(formView(p, window)) + ", the window at " + text(p.where(window)) + " in the main window's room " +
           text(p.where("appframe"));
}

// Clicks the arrow at the foot of the window's vertical scroll bar until the control comes into
// sight; each click must move the form.
inline void scrollDownTo(display_test::Program& p, const std::string& window, const std::string& control) {
    for (int clicks = 0; !seen(p, window, control); ++clicks) {
        ASSERT_LT(clicks, 100) << whereSeen(p, window, control);
        display_test::ScreenRect bar = p.where(window + "/vscroll"), before = p.where(window + "/" + control);
        ASSERT_TRUE(p.click(window + "/vscroll", bar.width / 2, bar.height - bar.width / 2));
        p.waitUntil([&](const display_test::State&) { return p.where(window + "/" + control).y != before.y; });
        ASSERT_LT(p.where(window + "/" + control).y, before.y) << "the arrow did not move the form";
    }
}

// A new supplier typed into the supplier window in front and saved by a click on "Sichern",
// scrolled into sight by the window's scroll bar; waits until the window shows the saved record.
inline void saveNewSupplier(display_test::Program& p, const std::string& name) {
    const std::string window = "Lieferanten [neu]", edited = "Lieferanten [neu geändert]";
    ASSERT_EQ(p.state()["focus"], window + "/Liefname");
    p.type(name);
    ASSERT_EQ(p.askUntil("text " + edited + "/Liefname", name), name);
    scrollDownTo(p, edited, "PBSave");
    ASSERT_EQ(p.askUntil("enabled " + edited + "/PBSave", "1"), "1");
    ASSERT_TRUE(p.click(edited + "/PBSave", 10, 10));
    ASSERT_EQ(
        p.waitUntil([](const display_test::State& s) { return s["active"] == "Lieferanten"; })["active"],
        "Lieferanten");
}

}  // namespace record_window_view
