#include "platform/gui/menu.h"

#include "platform/gui/menu_bar.h"
#include "platform/gui/sle.h"
#include "tests/platform/gui/parts_test_support.h"

namespace host::testing {
namespace {

class MenuTest : public PartTest {
protected:
    void SetUp() override {
        PartTest::SetUp();
        d = dialog("d", {100, 100}, {400, 300});
        sle = make<Traced<Sle>>("sle", &trace);
        sle->init(d->drawingArea(), {}, {10, 10}, {150, 22});
        sle->create();
        SetAppFocus(sle);

        file = make<Menu>();
        file->init(d);
        file->title("~Datei");
        file->create();
        file->addItem(item("~Neu", 1));
        file->addItem(item("Ö~ffnen", 2));
        file->addItem(Value::array({Value(), Value(), Value(kMenuSeparator), Value(0)}));
        file->addItem(item("~Ende", 4));
        edit = make<Menu>();
        edit->init(d);
        edit->title("~Bearbeiten");
        edit->create();
        edit->addItem(Value::array({Value("~Kopieren"), Value(), Value(0), Value(0)}));
        bar = MenuBar::of(d);
        bar->addItem(Value::array({Value(file), Value()}));
        bar->addItem(Value::array({Value(edit), Value()}));
        run();
    }
    void TearDown() override {
        Menu::closeAll();
        PartTest::TearDown();
    }
    Value item(const std::string& caption, int id) {
        return Value::array({Value(caption), Value(Block([this, id](const Args& a) {
                                 log += "action" + std::to_string(id) + "(" + valueText(arg(a, 0)) + "," +
                                        (arg(a, 1).isNil() ? "nil" : "?") + "," +
                                        (arg(a, 2).objectAs<Menu>() == file ? "file" : "?") + ") ";
                                 return Value();
                             })),
                             Value(0), Value(0)});
    }
    // The desktop point of a prompt's centre, in the bar.
    PointF promptCentre(int pos) {
        Rect r = bar->promptRect(pos);
        return {(r.x1 + r.x2) / 2.0, (r.y1 + r.y2) / 2.0};
    }
    PointF itemCentre(const std::shared_ptr<Menu>& m, int pos) {
        for (int y = 0; y < m->currentSize().height; ++y)
            if (m->itemAt({20, double(y)}) == pos)
                return {20, double(y) + 5};
        return {};
    }

    std::shared_ptr<TracedDialog> d;
    std::shared_ptr<Traced<Sle>> sle;
    std::shared_ptr<Menu> file, edit;
    std::shared_ptr<MenuBar> bar;
    std::string log;
};

TEST_F(MenuTest, TheBarTakesItsStripFromTheDialogsClientRegion) {
    EXPECT_EQ(d->menuBarHeight(), MenuBar::kHeight);
    EXPECT_EQ(MenuBar::of(d), bar);  // one bar per dialog
    SizeF da = d->drawingArea()->currentSize();
    PointF dp = d->drawingArea()->currentPos();
    // The bar lies right above the drawing area, as wide as it.
    EXPECT_EQ(bar->currentPos().y, dp.y + da.height);
    EXPECT_EQ(bar->currentSize().width, da.width);
}

TEST_F(MenuTest, AltLetterOpensArrowsMoveEnterRunsTheActionAndTheFocusStays) {
    trace.take();
    press(key::alt('D'));
    ASSERT_TRUE(file->isOpen());
    EXPECT_EQ(file->highlighted(), 1);
    EXPECT_EQ(sle->text(), "");  // the key reached no entry
    press(key::kDown);
    EXPECT_EQ(file->highlighted(), 2);
    press(key::kDown);  // over the separator
    EXPECT_EQ(file->highlighted(), 4);
    press(key::kUp);
    press(key::kEnter);
    EXPECT_FALSE(file->isOpen());
    EXPECT_TRUE(Menu::openMenus().empty());
    EXPECT_EQ(log, "action2(2,nil,file) ");
    EXPECT_EQ(SetAppFocus(), sle);
    // The entry saw the key that opened the menu on its way to the dialog, and nothing after it:
    // neither the menu keys nor a focus change.
    std::string t = trace.take();
    EXPECT_EQ(t.find("key(sle 327748) key(d 327748)"), 0u) << t;
    EXPECT_EQ(t.find("sle", 5), std::string::npos) << t;
    type("x");  // the keys are the entry's again
    EXPECT_EQ(sle->text(), "x");
}

TEST_F(MenuTest, F10FromTheEntryOpensTheFirstPromptWithoutMovingTheFocus) {
    trace.take();
    press(key::f(10));
    ASSERT_TRUE(file->isOpen());
    EXPECT_EQ(bar->highlighted(), 1);
    press(key::kDown);
    press(key::kEsc);
    EXPECT_TRUE(Menu::openMenus().empty());
    // The key went the user's way (entry, then its dialog, which offered it to the bar); the menu
    // keys went to the menu alone, and the entry never lost the focus.
    EXPECT_EQ(trace.take(), "key(sle 65657) key(d 65657)");
    EXPECT_EQ(SetAppFocus(), sle);
}

TEST_F(MenuTest, AChildWindowOpensTheMenuBarOfTheMainWindowAroundIt) {
    auto child = dialog("child", {10, 40}, {200, 150}, d->drawingArea());
    auto inner = make<Traced<Sle>>("inner", &trace);
    inner->init(child->drawingArea(), {}, {5, 5}, {100, 22});
    inner->create();
    SetAppFocus(inner);
    run();
    press(key::alt('B'));
    EXPECT_TRUE(edit->isOpen());
    press(key::kEsc);
    EXPECT_EQ(SetAppFocus(), inner);
}

TEST_F(MenuTest, TheBarFollowsTheDialogWhenTheUserResizesIt) {
    input::resize(d, {520, 340});
    run();
    SizeF da = d->drawingArea()->currentSize();
    PointF dp = d->drawingArea()->currentPos();
    EXPECT_EQ(bar->currentSize().width, da.width);
    EXPECT_EQ(bar->currentPos().y, dp.y + da.height);
    // The prompts still open where they are drawn.
    input::click(bar, promptCentre(2));
    run();
    EXPECT_TRUE(edit->isOpen());
}

TEST_F(MenuTest, EscClosesOneLevelAndHotKeysChooseInTheOpenMenu) {
    press(key::f(10));
    EXPECT_TRUE(file->isOpen());
    press(key::kRight);  // the next prompt
    EXPECT_FALSE(file->isOpen());
    EXPECT_TRUE(edit->isOpen());
    press(key::kLeft);
    EXPECT_TRUE(file->isOpen());
    press(key::kEsc);
    EXPECT_TRUE(Menu::openMenus().empty());
    press(key::alt('D'));
    type("e");  // the hot key of "~Ende"
    EXPECT_EQ(log, "action4(4,nil,file) ");
    EXPECT_TRUE(Menu::openMenus().empty());
}

TEST_F(MenuTest, ADisabledItemDoesNothing) {
    file->disableItem(1);
    EXPECT_FALSE(file->isItemEnabled(1));
    press(key::alt('D'));
    EXPECT_EQ(file->highlighted(), 1);  // it can be highlighted
    press(key::kEnter);
    type("n");
    EXPECT_TRUE(file->isOpen());
    input::click(file, itemCentre(file, 1));
    run();
    EXPECT_TRUE(file->isOpen());
    EXPECT_EQ(log, "");
    // A disabled prompt does not open.
    press(key::kEsc);
    bar->disableItem(1);
    press(key::alt('D'));
    EXPECT_FALSE(file->isOpen());
}

TEST_F(MenuTest, MouseOpensAPromptChoosesAnItemAndAPressOutsideCloses) {
    trace.take();
    input::click(bar, promptCentre(1));
    run();
    ASSERT_TRUE(file->isOpen());
    input::click(file, itemCentre(file, 4));
    run();
    EXPECT_EQ(log, "action4(4,nil,file) ");
    EXPECT_FALSE(file->isOpen());

    input::click(bar, promptCentre(2));
    run();
    ASSERT_TRUE(edit->isOpen());
    trace.take();
    input::click(sle, {5, 5});  // outside: closes, and the entry does not get the click
    run();
    EXPECT_TRUE(Menu::openMenus().empty());
    EXPECT_EQ(trace.take(), "");
}

TEST_F(MenuTest, ItemsWithoutActionCallItemSelectedAndHighlightingCallsItemMarked) {
    std::string calls;
    edit->setSlot(Slot::itemSelected, Block([&](const Args& a) {
                      calls += "selected(" + valueText(arg(a, 0)) + ") ";
                      return Value();
                  }));
    edit->setSlot(Slot::itemMarked, Block([&](const Args& a) {
                      calls += "marked(" + valueText(arg(a, 0)) + ") ";
                      return Value();
                  }));
    press(key::alt('B'));
    press(key::kEnter);
    EXPECT_EQ(calls, "marked(1) selected(1) ");
}

TEST_F(MenuTest, OneSubMenuHangsInTwoBarsAndOpensInsideEach) {
    auto d2 = dialog("d2", {600, 100}, {300, 200});
    auto bar2 = MenuBar::of(d2);
    bar2->addItem(Value::array({Value(file), Value()}));
    run();
    input::click(bar2, {15, 10});
    run();
    ASSERT_TRUE(file->isOpen());
    EXPECT_EQ(file->parent(), d2);
    Menu::closeAll();
    input::click(bar, promptCentre(1));
    run();
    EXPECT_EQ(file->parent(), d);
}

TEST_F(MenuTest, PopupAtAPositionOfAWindowAndItemOperations) {
    auto ctx = make<Menu>();
    ctx->init(d);
    ctx->create();
    EXPECT_FALSE(ctx->popup(sle, {0, 0}));  // nothing to show
    EXPECT_EQ(ctx->addItem(item("A", 7)), 1);
    EXPECT_EQ(ctx->addItem(item("B", 8)), 2);
    EXPECT_EQ(ctx->addItem(Value(5)), 0);
    EXPECT_TRUE(ctx->checkItem(2));
    EXPECT_TRUE(ctx->isItemChecked(2));
    EXPECT_FALSE(ctx->checkItem(3));
    auto area = d->drawingArea();
    ASSERT_TRUE(ctx->popup(area, {20, 150}));
    // Its upper-left corner is at {20, 150} of the drawing area.
    PointF at = ctx->positionOnDesktop(), a = area->positionOnDesktop();
    EXPECT_EQ(at.x, a.x + 20);
    EXPECT_EQ(at.y + ctx->currentSize().height, a.y + 150);
    Menu::closeAll();
    // Near the bottom it moves up to stay inside the window.
    ASSERT_TRUE(ctx->popup(sle, {20, 5}));
    EXPECT_GE(ctx->currentPos().y, 0);
    press(key::kDown);
    press(key::kEnter);
    EXPECT_EQ(log, "action7(1,nil,?) ");
    EXPECT_TRUE(ctx->delItem(1));
    EXPECT_EQ(ctx->numItems(), 1);
    EXPECT_EQ(valueText(ctx->getItem(1)), "{B,,0,0}");
    EXPECT_TRUE(ctx->isItemChecked(1));  // the checked item moved up
}

}  // namespace
}  // namespace host::testing
