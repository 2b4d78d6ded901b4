// The mouse and the look on a tab page: the dialog's context menu under a right click on the page,
// and the focus frame a control of the page asks its page to paint.

#include <gtest/gtest.h>

#include "library/bars/vkMenu.h"
#include "platform/gfx/recording_canvas.h"
#include "platform/gui/menu.h"
#include "tests/library/tabs/tab_fixture.h"

namespace {

using host::Value;

// Right clicks on a page and a focus frame requested by a control, each checked by where the
// result appears on the desktop or the canvas. Open menus are kept outside the fixture, so its
// destructor closes them; otherwise a menu left by a failed check would be counted in the next
// test.
class PageMouseTest : public TabTest {
protected:
    ~PageMouseTest() override { host::Menu::closeAll(); }
};

TEST_F(PageMouseTest, ARightClickOnAPageOpensTheDialogsContextMenuWhereTheClickWas) {
    auto menu = std::dynamic_pointer_cast<vkMenu>(dialog->CreateContextMenu(Value("Satz")));
    ASSERT_TRUE(menu);
    menu->AddItem(Value(), 1001, Value("~Kopieren"));
    menu->Create();  // the fixture's dialog is created already
    makeTabs({"&Adresse", "&Lang"});
    showTabs();
    auto area = pages[0]->drawingArea();
    host::input::click(area, {40, 60}, host::input::Button::right);
    drain();
    auto open = host::Menu::openMenus();
    ASSERT_EQ(open.size(), 1u) << "the dialog's context menu";
    host::PointF click = area->positionOnDesktop();
    host::PointF corner = open[0]->positionOnDesktop();
    EXPECT_EQ(corner.x, click.x + 40) << "its upper-left corner at the click";
    // Positions name the lower-left corner, so the menu's height is added to reach its upper edge.
    EXPECT_EQ(corner.y + open[0]->currentSize().height, click.y + 60);
    // The first menu has to go, or the count of one after the second click would not hold.
    host::Menu::closeAll();

    // Scrolled content: still where the click was.
    auto tall = pages[1]->drawingArea();
    // The area is made 100 pixels taller than its page, which puts the page into scroll mode. The
    // entry lies in that extra height, from 60 to 80 pixels above the page's own.
    tall->setSize({pages[1]->currentSize().width, pages[1]->currentSize().height + 100});
    place<TestEntry>(tall, 10, pages[1]->currentSize().height + 60, 100, 20);
    clickRider(1);
    ASSERT_TRUE(pages[1]->IsScrollMode());
    host::input::click(tall, {40, 160}, host::input::Button::right);
    drain();
    open = host::Menu::openMenus();
    ASSERT_EQ(open.size(), 1u);
    // The click is given in the area's coordinates, so the expected height starts from the area's
    // desktop position, not from the page's.
    EXPECT_EQ(open[0]->positionOnDesktop().y + open[0]->currentSize().height,
              tall->positionOnDesktop().y + 160);
}

TEST_F(PageMouseTest, AControlsFocusFrameIsPaintedThroughItsPage) {
    auto canvas = std::make_shared<host::RecordingCanvas>();
    dialog->setCanvas(canvas);
    makeTabs({"&Adresse"});
    auto entry = place<TestEntry>(pages[0]->drawingArea(), 10, 10, 100, 20);
    entry->EnableFocusFrame(true);
    showTabs();
    canvas->clear();
    entry->PaintFocusFrame(Value(4));
    host::Rect area = pages[0]->drawingArea()->rectInTopLevel();
    bool framed = false;
    // The canvas uses top-level coordinates, so the area's corner is added. The line sought is the
    // inner ring's bottom edge, from 10 - 1 = 9 to 10 + 100 = 110. If several lines match, the
    // last one drawn decides, since that is the colour left visible.
    for (const host::CanvasOp& op : canvas->ops())
        if (op.kind == host::CanvasOp::Kind::line && op.from.x == area.x1 + 9 && op.from.y == area.y1 + 9 &&
            op.to.x == area.x1 + 110)
            framed = op.toString().find("c4") != std::string::npos;
    EXPECT_TRUE(framed) << "a frame in the colour asked for, just outside the entry";
}

}  // namespace
