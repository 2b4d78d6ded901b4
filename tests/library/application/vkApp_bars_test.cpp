// The main window's tool bar, status bar and frame: from the first show on they stand where a size
// change puts them, within the window's border, so the child area between the bars is the same room
// before and after the first resize, maximised and restored, and the frame surrounds it with the
// same margin towards either bar.

#include "library/application/vkApp.h"

#include <string>
#include <utility>
#include <vector>

#include "library/bars/vkMenu.h"
#include "library/bars/vkToolBar.h"
#include "library/dialogs/window_access.h"
#include "platform/gui/input.h"
#include "tests/library/application/app_test_support.h"

namespace {

using N = std::vector<double>;

// {x, y, width, height} of a window in its parent, nothing for a window that does not exist.
N place(const host::ObjectRef& object) {
    auto* w = dynamic_cast<host::Window*>(object.get());
    if (!w || w->status() != 1)
        return {};
    host::PointF p = w->currentPos();
    host::SizeF s = w->currentSize();
    return {p.x, p.y, s.width, s.height};
}

struct Layout {
    N client, toolBar, statusBar, area, frame;
    friend bool operator==(const Layout&, const Layout&) = default;
};

std::ostream& operator<<(std::ostream& out, const N& r) {
    for (double v : r)
        out << v << ' ';
    return out;
}

std::ostream& operator<<(std::ostream& out, const Layout& l) {
    return out << "client " << l.client << "| tool bar " << l.toolBar << "| status bar " << l.statusBar
               << "| area " << l.area << "| frame " << l.frame;
}

Layout layout(vkApp& app) {
    host::PointF p = app.clientPos();
    host::SizeF s = app.clientSize();
    return {{p.x, p.y, s.width, s.height},
            place(app.Toolbar()),
            place(app.Statusbar()),
            place(app.drawingArea()),
            place(app.Frame())};
}

TEST_F(AppTest, TheBarsAndTheFrameStandWhereASizeChangePutsThemFromTheFirstShowOn) {
    struct Case {
        const char* name;
        bool toolBar, statusBar;
    } cases[] = {
        {"menu, tool bar and status bar", true, true},
        {"menu and tool bar", true, false},
        {"status bar alone", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto app = INITMDIAPP(0.9);
        if (c.toolBar) {
            app->CreateMenu(host::Value::array({host::Value::array({100, "~Datei"})}));
            auto bar = std::dynamic_pointer_cast<vkToolBar>(app->CreateToolbar());
            for (int id = 1001; id <= 1003; ++id)
                bar->AddItem(id, 2001);
        }
        if (c.statusBar)
            app->CreateStatusbar();
        app->Create();
        app->Show();
        drain();
        const host::SizeF size = app->currentSize();
        std::vector<std::pair<std::string, Layout>> seen{{"first show", layout(*app)}};

        host::input::resize(app, {size.width - 100, size.height - 80});
        drain();
        seen.emplace_back("smaller", layout(*app));
        host::input::resize(app, size);
        drain();
        seen.emplace_back("resized back", layout(*app));
        app->setFrameState(host::kFrameMaximized);
        drain();
        seen.emplace_back("maximised", layout(*app));
        app->setFrameState(host::kFrameNormal);
        drain();
        seen.emplace_back("restored", layout(*app));
        EXPECT_EQ(seen[2].second, seen[0].second);
        EXPECT_EQ(seen[4].second, seen[0].second);
        EXPECT_GT(seen[3].second.client[2], seen[0].second.client[2]);

        // Both bars span the client region inside the window's border, as the frame does; the
        // child area keeps the frame's margin of 2 pixels from either bar, and the frame fills that
        // margin all round, in every size.
        for (const auto& [when, l] : seen) {
            SCOPED_TRACE(testing::Message() << when << ": " << l);
            const double left = l.client[0], width = l.client[2];
            EXPECT_GT(left, 0);
            EXPECT_EQ(l.area[0], left + 2);
            EXPECT_EQ(l.area[2], width - 4);
            if (c.toolBar) {
                EXPECT_EQ(l.toolBar[0], left);
                EXPECT_EQ(l.toolBar[2], width);
                EXPECT_EQ(l.toolBar[1] + l.toolBar[3], l.client[1] + l.client[3]);
                EXPECT_EQ(l.toolBar[1], l.area[1] + l.area[3] + 2);
            }
            if (c.statusBar) {
                EXPECT_EQ(l.statusBar[0], left);
                EXPECT_EQ(l.statusBar[2], width);
                // On the bottom of the client region, not over the window's lower border.
                EXPECT_EQ(l.statusBar[1], l.client[1]);
                EXPECT_EQ(l.area[1], l.statusBar[1] + l.statusBar[3] + 2);
                EXPECT_EQ(l.frame, N({l.area[0] - 2, l.area[1] - 2, l.area[2] + 4, l.area[3] + 4}));
                EXPECT_EQ(l.frame[1], l.statusBar[1] + l.statusBar[3]);
                if (c.toolBar) {
                    EXPECT_EQ(l.frame[1] + l.frame[3], l.toolBar[1]);
                }
            }
        }
        const Layout& first = seen[0].second;
        EXPECT_EQ(first.toolBar.empty(), !c.toolBar);
        EXPECT_EQ(first.statusBar.empty(), !c.statusBar);
        // Only a window with a status bar has a frame.
        EXPECT_EQ(first.frame.empty(), !c.statusBar);
        app->AppClose();
    }
}

}  // namespace
