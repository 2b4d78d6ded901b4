// The bars of a dialog stand inside its border, across its client region: the tool bar on the top
// of the client region right above the drawing area, from the first show on and after every size
// change, and the status bar of a dialog in an application mode on its bottom. A bar at the
// window's outer corner covers the left border and stops short of the right one by as much.

#include <string>
#include <vector>

#include "library/bars/vkStatusBar.h"
#include "library/bars/vkToolBar.h"
#include "platform/gui/dialog.h"
#include "tests/library/bars/bars_fixture.h"

namespace {

using host::Value;
using N = std::vector<double>;

N place(const host::Window& w) {
    host::PointF p = w.currentPos();
    host::SizeF s = w.currentSize();
    return {p.x, p.y, s.width, s.height};
}

N client(const host::Dialog& d) {
    host::PointF p = d.clientPos();
    host::SizeF s = d.clientSize();
    return {p.x, p.y, s.width, s.height};
}

std::string text(const N& r) {
    std::string out;
    for (double v : r)
        out += std::to_string(int(v)) + " ";
    return out;
}

using DialogBarPlacesTest = BarsTest;

TEST_F(DialogBarPlacesTest, TheToolBarStandsAcrossTheClientRegionAboveTheDrawingAreaInEverySize) {
    struct Case {
        const char* name;
        int border;
        bool contextMenu;  // as the record windows have it; else a menu bar
    };
    for (const Case& c :
         {Case{"sizing border, menu bar", 2, false}, Case{"sizing border, context menu", 2, true},
          Case{"thin border, menu bar", 1, false}, Case{"line border, context menu", 3, true}}) {
        SCOPED_TRACE(c.name);
        auto d = dialog();
        d->border(c.border);
        if (c.contextMenu)
            d->CreateContextMenu(Value("Angebote"));
        else
            d->CreateMenu(Value::array({Value::array({100, "~Datei"})}));
        auto bar = std::dynamic_pointer_cast<vkToolBar>(d->CreateToolbar());
        ASSERT_TRUE(bar);
        bar->AddItem(1001, 2002);
        d->Create();
        d->Show();
        drain();
        ASSERT_GT(d->clientPos().x, 0) << "the border takes no room";
        const host::SizeF size = d->currentSize();

        auto check = [&](const char* when) {
            SCOPED_TRACE(when);
            N in = client(*d), at = place(*bar), area = place(*d->drawingArea());
            std::string where = "client " + text(in) + "| bar " + text(at) + "| area " + text(area);
            EXPECT_EQ(at, N({in[0], in[1] + in[3] - bar->Height(), in[2], bar->Height()})) << where;
            // Right above the drawing area, as wide.
            EXPECT_EQ(at[1], area[1] + area[3]) << where;
            EXPECT_EQ(at[0], area[0]) << where;
            EXPECT_EQ(at[2], area[2]) << where;
        };
        check("first show");
        host::input::resize(d, {size.width - 120, size.height - 60});
        drain();
        check("smaller");
        host::input::resize(d, {size.width + 80, size.height + 40});
        drain();
        check("larger");
        d->setFrameState(host::kFrameMaximized);
        drain();
        check("maximised");
        d->setFrameState(host::kFrameNormal);
        drain();
        check("restored");
    }
}

TEST_F(DialogBarPlacesTest, TheStatusBarOfADialogInAnApplicationModeStandsOnTheBottomOfTheClientRegion) {
    for (int border : {2, 1}) {
        SCOPED_TRACE("border " + std::to_string(border));
        auto d = dialog(2);
        d->border(border);
        d->Create();
        auto bar = std::dynamic_pointer_cast<vkStatusBar>(d->CreateStatusbar());
        ASSERT_TRUE(bar);
        bar->Create();
        bar->Show();
        drain();
        N in = client(*d);
        ASSERT_GT(in[0], 0) << "the border takes no room";
        EXPECT_EQ(place(*bar), N({in[0], in[1], in[2], bar->Height()})) << "client " << text(in);
    }
}

}  // namespace
