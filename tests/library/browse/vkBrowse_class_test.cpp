// The data browse as a control: the outer rectangle of grid and search line, hiding and showing,
// events before creation, the right-click route to the dialog's context menu, re-anchoring when
// the dialog is resized, group membership and the properties.

#include "library/bars/dialog_bars.h"
#include "library/bars/vkContextMenu.h"
#include "library/base/messages.h"
#include "library/controls/vkGroup.h"
#include "platform/gui/dialog.h"
#include "platform/gui/menu.h"
#include "tests/library/browse/browse_fixture.h"

namespace {

using host::Value;

// Joins the numbers of an array value with commas, cut to whole numbers, so {10, 33} becomes
// "10,33". The value must hold an array: the pointer is used without a check.
std::string text(const Value& v) {
    std::string s;
    for (const Value& e : *v.array())
        s += (s.empty() ? "" : ",") + std::to_string(long(e.number()));
    return s;
}
// Takes the plain window on purpose. The browse has a currentPos of its own that answers the outer
// rectangle, while this one reads where the window itself lies.
std::string pos(const host::Window& w) {
    return std::to_string(long(w.currentPos().x)) + "," + std::to_string(long(w.currentPos().y));
}
std::string size(const host::Window& w) {
    return std::to_string(long(w.currentSize().width)) + "," + std::to_string(long(w.currentSize().height));
}

// Writes down the events that reach the browse.
class TracedBrowse : public vkBrowse {
public:
    std::vector<std::string> seen;
    // Notes the position sent with a right click on a cell and then passes the event on. The call
    // to the base class is needed for each event, because the browse does its work there.
    void handleEvent(int nEvent, const Value& mp1, const Value& mp2) override {
        if (nEvent == kItemRbDownEvent)
            seen.push_back(text(mp1));
        vkBrowse::handleEvent(nEvent, mp1, mp2);
    }
};

class BrowseClassTest : public BrowseTest {
protected:
    // Set up as a member, so the bars are installed before a test body runs; the value kept is
    // what the destructor puts back.
    DialogBars previousBars = InstallDialogBars();
    ~BrowseClassTest() override {
        // A test may end with its context menu still open, so menus are closed before the earlier
        // bars return.
        host::Menu::closeAll();
        SetDialogBars(previousBars);
    }
    // Answers a browse over two rows that is created but not shown, so that tests can look at the
    // state between Create and Show.
    std::shared_ptr<vkBrowse> created(bool search) {
        auto b = newBrowse(search);
        b->ConnectArray(Value::array({Value::array({"ABEL"}), Value::array({"BACH"})}));
        b->AddColumnA("C", 1, 100, "Name", Value(), Value(), 10, Value(), Value());
        b->Create();
        return b;
    }
};

TEST_F(BrowseClassTest, TheOuterRectangleHoldsGridAndSearchLine) {
    showDialog();
    // The language is switched just while the browse is built. The caption "Suche: " is checked
    // after the switch back, so it must be fixed when the line is built and not looked up later.
    SETLANGUAGE(4);
    auto b = created(true);
    SETLANGUAGE(1);
    auto& grid = static_cast<host::Window&>(*b);
    auto& line = static_cast<host::Window&>(*b->SearchWin());
    // The outer rectangle is 10,10 with 300 by 200, and y grows upwards. The search line takes the
    // lowest 22, one unit is left as a gap, and the grid begins at 10 + 22 + 1 = 33 with a height
    // of 200 - 23 = 177.
    EXPECT_EQ(pos(grid) + " " + size(grid), "10,33 300,177");
    EXPECT_EQ(pos(line) + " " + size(line), "10,10 300,22");
    EXPECT_EQ(text(b->currentPos()) + " " + text(b->currentSize()), "10,10 300,200");
    EXPECT_TRUE(b->setSize(Value::array({320, 250})));
    EXPECT_TRUE(b->setPos(Value::array({10, 20})));
    // The same sums for the new rectangle: the grid starts at 20 + 23 = 43 and is 250 - 23 = 227
    // high, and the line keeps its height of 22.
    EXPECT_EQ(pos(grid) + " " + size(grid), "10,43 320,227");
    EXPECT_EQ(pos(line) + " " + size(line), "10,20 320,22");
    EXPECT_EQ(text(b->currentSize()), "320,250");
    // A value that is no array is refused with false and leaves the rectangle as it was.
    EXPECT_FALSE(b->setPos(Value(5)));
    EXPECT_FALSE(b->setSize(Value(5)));
    EXPECT_EQ(text(b->currentPos()), "10,20");
    // The entry field of the line follows the width; the caption keeps its size.
    auto entry = b->SearchWin()->Entry();
    auto label = b->SearchWin()->Label();
    EXPECT_EQ(label->currentPos().x + label->currentSize().width, entry->currentPos().x - 4 + 4);
    // The entry field ends 2 before the right edge of the line, which is now 320 wide.
    EXPECT_EQ(entry->currentPos().x + entry->currentSize().width, 320 - 2);
    EXPECT_EQ(label->caption(), Value("Suche: "));
}

TEST_F(BrowseClassTest, WithoutASearchLineTheGridIsTheRectangle) {
    showDialog();
    auto b = created(false);
    EXPECT_FALSE(b->SearchWin());
    EXPECT_EQ(text(b->currentPos()) + " " + text(b->currentSize()), "10,10 300,200");
    // With no line to make room for, the 23 units are not added, and the grid itself goes to the
    // position given.
    b->setPos(Value::array({5, 6}));
    EXPECT_EQ(pos(*b), "5,6");
    EXPECT_EQ(b->SeekExp(), "");
}

TEST_F(BrowseClassTest, TheSearchLineIsShownWithTheBrowseOnly) {
    showDialog();
    auto b = created(true);
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(b->SearchWin()->isVisible());  // built invisible
    b->Show();
    EXPECT_TRUE(b->SearchWin()->isVisible());
    // Hide(true) takes away the search line but does not mark the browse as hidden. The plain Hide
    // below sets that mark, and Show clears it.
    b->Hide(true);
    EXPECT_FALSE(b->IsHidden());
    EXPECT_FALSE(b->SearchWin()->isVisible());
    b->Hide();
    EXPECT_TRUE(b->IsHidden());
    b->Show();
    EXPECT_FALSE(b->IsHidden());
    EXPECT_TRUE(b->isVisible() && b->SearchWin()->isVisible());
    auto hidden = newBrowse(true);
    // Hidden before Create, when no windows are built yet: the mark has to be remembered and
    // handed on to the search line.
    hidden->Hide();
    hidden->Create();
    EXPECT_TRUE(hidden->SearchWin()->IsHidden());
}

TEST_F(BrowseClassTest, EventsBeforeCreateAreDropped) {
    auto b = newBrowse(true);
    int heard = 0;
    b->XKeyboard(host::Block([&](const host::Args&) { return ++heard, Value(); }));
    // handleEvent is called directly and not through the queue, so it is the browse itself that
    // must drop the events. The keyboard event would otherwise reach the hook and raise the count.
    b->handleEvent(host::event::kKeyboard, Value(int('A')), Value());
    b->handleEvent(vkBrowse::kSearchEnterEvent, Value(0), Value());
    EXPECT_EQ(heard, 0);
}

TEST_F(BrowseClassTest, ARightClickOnACellOpensTheDialogsContextMenuAtTheClick) {
    auto context = std::dynamic_pointer_cast<vkContextMenu>(dialog->CreateContextMenu("Satz"));
    context->AddItem(Value(), 1001, "~Kopieren");
    showDialog();
    // Built by hand, because the fixture's helper makes a plain vkBrowse and could not record the
    // event.
    auto b = host::make<TracedBrowse>();
    b->Init(area(), Value(), Value::array({10, 10}), Value::array({300, 200}));
    b->EnableSearch(true);
    b->ConnectArray(Value::array({Value::array({"ABEL"}), Value::array({"BACH"})}));
    b->AddColumnA("C", 1, 100, "Name", Value(), Value(), 10, Value(), Value());
    b->Create();
    finishDialog();
    host::PointF at = rowPoint(b, 2);
    host::input::click(b, at, host::input::Button::right);
    drain();
    // The grid's own corner is 23 above the rectangle's: the click in the drawing area is reported.
    ASSERT_EQ(b->seen.size(), 1u);
    EXPECT_EQ(b->seen[0], std::to_string(long(at.x) + 10) + "," + std::to_string(long(at.y) + 33));
    // The menu is opened by the base class's handling, which runs after the event has been noted.
    EXPECT_TRUE(context->GetMenuBar()->isOpen());
}

// On a plain host dialog, which keeps no focus memory and has no context menu: the browse takes the
// focus and the keys as anywhere, and a right click on a cell reaches the dialog's drawing area at
// the click's place there.
TEST_F(BrowseClassTest, OnAPlainHostDialogARightClickGoesToItsDrawingArea) {
    auto plain = host::make<host::Dialog>();
    plain->init({}, {}, host::PointF{20, 20}, host::SizeF{400, 300}, {}, true);
    plain->create();
    std::vector<std::string> heard;
    // The slot stands in for whatever an application would hang on the drawing area, and notes
    // each position it is given.
    plain->drawingArea()->setSlot(host::Slot::rbDown, host::Block([&](const host::Args& a) {
                                      heard.push_back(text(host::arg(a, 0)));
                                      return Value();
                                  }));
    Value holder(std::static_pointer_cast<host::Object>(plain->drawingArea()));
    auto b = vkBrowse::New(holder, Value(), Value::array({10, 10}), Value::array({300, 200}));
    b->EnableSearch(true);
    // Three rows, so that Down still has a row to go to after the click on the second.
    b->ConnectArray(Value::array({Value::array({"ABEL"}), Value::array({"BACH"}), Value::array({"CARO"})}));
    b->AddColumnA("C", 1, 100, "Name", Value(), Value(), 10, Value(), Value());
    b->Create();
    b->Show();
    drain();
    host::PointF at = rowPoint(b, 2);
    host::input::click(b, at);
    drain();
    // Without an argument SetAppFocus changes nothing and answers the object that has the focus.
    EXPECT_EQ(host::SetAppFocus(), host::ObjectRef(b));
    EXPECT_EQ(cursorText(b), "BACH");
    press(host::key::kDown);
    EXPECT_EQ(cursorText(b), "CARO");
    host::input::click(b, at, host::input::Button::right);
    drain();
    ASSERT_EQ(heard.size(), 1u);
    // The click is given relative to the grid, whose corner is at 10,33 in the drawing area, so
    // these are added to compare the two.
    EXPECT_EQ(heard[0], std::to_string(long(at.x) + 10) + "," + std::to_string(long(at.y) + 33));
    // This dialog was made by the test and not by the fixture, so the test ends it itself.
    plain->destroy();
}

TEST_F(BrowseClassTest, KeepsItsDistanceToTheTopWhenTheDialogGrowsAndNothingWhenMinimised) {
    showDialog();
    auto b = created(true);
    b->SetResizePos(Value(3));
    Value before = b->currentPos();
    dialog->setSize({400, 360});
    b->vkDoResize();
    // The dialog grows from 300 to 360 in height. Since y counts from the bottom, keeping the
    // distance to the top means moving up by 60, from 10 to 70.
    EXPECT_EQ(text(b->currentPos()), "10," + std::to_string(long(before.array()->at(1).number()) + 60));
    // The line is the lowest part of the rectangle, so its y must equal the rectangle's; a
    // difference would mean that the grid had moved without it.
    EXPECT_EQ(long(b->SearchWin()->currentPos().y), long(b->currentPos().array()->at(1).number()));
    dialog->setFrameState(1);
    Value kept = b->currentPos();
    b->vkDoResize();
    EXPECT_EQ(text(b->currentPos()), text(kept));
    dialog->setFrameState(3);
    b->SetResizePos(Value(1));
    // The height is back at 300 and just the width changes, 400, 410 and 420. Repeated calls must
    // leave the position at 10,10; an offset added at each call would show as a drift.
    for (int i = 0; i < 3; ++i) {
        dialog->setSize({400 + 10.0 * i, 300});
        b->vkDoResize();
    }
    // Back at the first height, the grid is where it began: below the top edge as before.
    EXPECT_EQ(text(b->currentPos()), text(before));
}

TEST_F(BrowseClassTest, APaintNeverMovesTheFocus) {
    showDialog();
    auto b = created(true);
    b->Show();
    finishDialog();
    host::SetAppFocus(b);
    drain();
    // Tells the dialog that it has no focus although the browse holds it. A repaint in this state
    // must not lead either of them to set the focus again.
    dialog->HasFocus(false);
    b->invalidateRect();
    drain();
    EXPECT_EQ(focus(), host::ObjectRef(b));
}

TEST_F(BrowseClassTest, AMemberOfAGroupOnce) {
    showDialog();
    auto group = host::make<vkGroup>(area(), Value(), Value::array({10, 10}), Value::array({350, 260}));
    group->Create();
    // The holder is the group and not the drawing area, which is what makes the browse a member.
    auto b = vkBrowse::New(Value(group), Value(), Value::array({5, 5}), Value::array({300, 200}));
    b->Create();
    // New and Create both run with the group as holder, so the count would be 2 if each of them
    // entered the browse.
    EXPECT_EQ(std::count(group->Items().begin(), group->Items().end(), host::ObjectRef(b)), 1);
    EXPECT_EQ(b->group(), 4);
}

TEST_F(BrowseClassTest, PropertiesAnswerTheValueBefore) {
    auto b = newBrowse(false);
    EXPECT_FALSE(b->EnableSearch(true));
    EXPECT_TRUE(b->EnableSearch());
    EXPECT_FALSE(b->EnableAppend(true));
    // Allowing rows to be appended does not yet start appending one.
    EXPECT_FALSE(b->IsAppendMode());
    EXPECT_FALSE(b->EnableCellEdit(true));
    EXPECT_EQ(b->PreSearch("10"), "");
    EXPECT_FALSE(b->Changed(true));
    EXPECT_TRUE(b->Changed());
    EXPECT_EQ(b->Mode(), 0);
    int colour = b->SetColorBG(Value(host::kColorYellow));
    EXPECT_EQ(b->SetColorBG(), host::kColorYellow);
    EXPECT_EQ(b->SetColorBG(Value("x")), host::kColorYellow);
    EXPECT_NE(colour, host::kColorYellow);
    // No source is connected yet, so both numbers are plain stored values that begin at 1 and take
    // what they are given.
    EXPECT_EQ(b->LastRec(7), 1);
    EXPECT_EQ(b->LastRec(), 7);
    EXPECT_EQ(b->Recno(4), 1);
    EXPECT_EQ(b->Recno(), 4);
    // Cell-edit switch goes into each new column's cargo.
    b->ConnectArray(Value::array({Value::array({"A"})}));
    Value column = b->AddColumn(host::Block([](const host::Args&) { return Value("x"); }));
    EXPECT_EQ(column.objectAs<host::BrowseColumn>()->cargo.array()->at(7), Value(true));
}

TEST_F(BrowseClassTest, HeadingPropertiesWaitForCreateAndSkipMissingColumns) {
    showDialog();
    auto b = newBrowse(false);
    b->ConnectArray(Value::array({Value::array({"A", "B"})}));
    b->AddColumnA("C", 1, Value(), "Eins", Value(), Value(), 1, Value(), Value());
    b->AddColumnA("C", 2, Value(), "Zwei", Value(), Value(), 1, Value(), Value());
    b->SetHeadCaption(2, "Zweite");
    // Two columns exist, so the caption for the third has nowhere to go when Create works through
    // the queue, and it must be passed over without harm.
    b->SetHeadCaption(3, "Dritte");
    b->SetHeadColorBG(1, host::kColorYellow);
    EXPECT_EQ(b->getColumn(2)->heading(), "Zwei");  // queued until Create
    b->Create();
    EXPECT_EQ(b->getColumn(2)->heading(), "Zweite");
    EXPECT_EQ(b->getColumn(1)->headBackground(), host::kColorYellow);
    b->SetHeadColorFG(9, host::kColorRed);  // no such column: nothing happens
    // After Create nothing is queued any more: the caption is in place as soon as the call
    // returns.
    b->SetHeadCaption(1, "Erste");
    EXPECT_EQ(b->getColumn(1)->heading(), "Erste");
}

}  // namespace
