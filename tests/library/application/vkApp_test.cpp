// The multiple-document application window: its geometry, the first-show layout of bars and frame,
// the window commands on its children, and the end of the application through the close question.

#include "library/application/vkApp.h"

#include <algorithm>

#include "library/application/vkAppFrame.h"
#include "library/bars/vkStatusBar.h"
#include "library/base/windows_api.h"
#include "library/data/vkDataDialog.h"
#include "library/dialogs/vkEventDispatch.h"
#include "library/dialogs/window_access.h"
#include "platform/gui/focus.h"
#include "platform/gui/scroll_bar.h"
#include "tests/library/application/app_test_support.h"
#include "tests/library/dialogs/form_fixture.h"

namespace {

using N = std::vector<double>;

TEST_F(AppTest, INITMDIAPPSizesAndPlacesTheWindowOnTheDesktop) {
    struct Case {
        const char* name;
        host::Value xPos, aSize;
        N pos, size;
    } cases[] = {
        {"fraction", 0.9, {}, {90, 72}, {900, 720}},
        {"nothing", {}, {}, {60, 48}, {600, 480}},
        {"position", host::Value::array({10, 20}), {}, {10, 20}, {600, 480}},
        {"fraction wins over a size", 0.5, host::Value::array({100, 100}), {50, 40}, {500, 400}},
        {"position and size", host::Value::array({5, 6}), host::Value::array({300, 200}), {5, 6}, {300, 200}},
    };
    for (const Case& c : cases) {
        auto app = INITMDIAPP(c.xPos, c.aSize);
        EXPECT_EQ(xy(app->currentPos()), c.pos) << c.name;
        EXPECT_EQ(xy(app->currentSize()), c.size) << c.name;
        EXPECT_EQ(GETAPP(), host::ObjectRef(app)) << c.name;
        EXPECT_EQ(app->AppMode(), 3) << c.name;
        EXPECT_FALSE(app->EnableAutoPos()) << c.name;
    }
    auto app = INITMDIAPP(0.9);
    EXPECT_EQ(xy((*app->presParams().array())[0]), N({4, 15}));
    host::Value pp = host::Value::array({host::Value::array({4, 7})});
    EXPECT_EQ(INITMDIAPP(0.9, {}, pp)->presParams(), pp);
}

TEST_F(AppTest, TheFirstShowFitsTheChildAreaBetweenTheBarsAndFramesIt) {
    auto app = INITMDIAPP(0.9);
    app->CreateStatusbar();
    app->Create();
    ASSERT_TRUE(app->Dispatch());
    EXPECT_TRUE(app->Dispatch()->active());
    auto area = app->drawingArea();
    host::PointF p0 = area->currentPos();
    host::SizeF s0 = area->currentSize();
    app->Show();
    double sh = std::dynamic_pointer_cast<vkStatusBar>(app->Statusbar())->Height();
    ASSERT_GT(sh, 0);
    EXPECT_EQ(xy(area->currentPos()), N({p0.x + 2, p0.y + sh + 2}));
    EXPECT_EQ(xy(area->currentSize()), N({s0.width - 4, s0.height - sh - 4}));
    auto frame = std::dynamic_pointer_cast<vkAppFrame>(app->Frame());
    ASSERT_TRUE(frame);
    // Around the child area with 2 pixels to spare on every side: the client region from the status
    // bar up.
    EXPECT_EQ(xy(frame->currentPos()), N({p0.x, p0.y + sh}));
    EXPECT_EQ(xy(frame->currentSize()), N({s0.width, s0.height - sh}));
    EXPECT_FALSE(frame->isEnabled());
    EXPECT_EQ(xy(app->OriginalDrawSize()), xy(area->currentSize()));
    EXPECT_EQ(host::SetAppWindow(), app);

    // Shown again before the resize event of its creation arrived: nothing is laid out twice.
    app->Show();
    EXPECT_EQ(xy(area->currentSize()), N({s0.width - 4, s0.height - sh - 4}));
    EXPECT_EQ(app->Frame(), host::ObjectRef(frame));
    drain();
    EXPECT_EQ(app->GetChildList().array()->size(), 0u);

    // A size change: the bars and the frame follow the drawing area the host has fitted.
    host::input::resize(app, {800, 600});
    drain();
    host::SizeF s1 = area->currentSize();
    EXPECT_EQ(xy(frame->currentPos()), N({p0.x, p0.y + sh}));
    EXPECT_EQ(xy(frame->currentSize()), N({s1.width + 4, s1.height + 4}));
    // The status bar spans the client region inside the window's border, as the frame does.
    auto status = std::dynamic_pointer_cast<vkStatusBar>(app->Statusbar());
    EXPECT_EQ(xy(status->currentPos()), N({p0.x, p0.y}));
    EXPECT_EQ(status->currentSize().width, s1.width + 4);
    EXPECT_TRUE(frame->isVisible());
}

class ChildWindows : public AppTest {
protected:
    std::shared_ptr<vkApp> app = INITMDIAPP(0.9);
    double step = 0;
    double H = 0, W = 0;

    void SetUp() override {
        app->CreateStatusbar();
        app->Create();
        app->Show();
        drain();
        step = double(APIGETSYSTEMMETRICS(4)) + 3;
        W = app->drawingArea()->currentSize().width;
        H = app->drawingArea()->currentSize().height;
    }

    N corner(int i, double h = 200) const { return {2 + i * step, H - 2 - h - i * step}; }
    // Where a child of the corner's cascade step lies: one whose lower edge would fall below the
    // room is moved up into it, short of the edge as the first corner is, so that its buttons stay
    // in reach; the cascade goes on from its corner all the same.
    N placed(int i, double h = 200) const {
        N c = corner(i, h);
        c[1] = std::max(c[1], 2.0);
        return c;
    }
    host::ObjectRef top() const { return app->GetActiveWindow(); }
};

TEST_F(ChildWindows, NewChildrenCascadeFromTheFirstCornerAndStartAgainAfterAResize) {
    auto c1 = child(), c2 = child(), c3 = child();
    EXPECT_EQ(xy(c1->currentPos()), corner(0));
    EXPECT_EQ(xy(c2->currentPos()), corner(1));
    EXPECT_EQ(xy(c3->currentPos()), corner(2));
    EXPECT_EQ(xy(app->GetNewChildPos({})), N({0, 0}));
    // The cascade starts again at the first corner once a child's upper edge would fall below 50
    // or its left edge come within 50 of the right edge.
    std::vector<std::shared_ptr<vkDialog>> more;
    int i = 3;
    while (H - 2 - i * step >= 50 && 2 + i * step + 50 <= W) {
        more.push_back(child(40, 200));  // narrow: the dialog core keeps a window inside its parent
        ASSERT_EQ(xy(more.back()->currentPos()), placed(i)) << i;
        ++i;
    }
    EXPECT_EQ(xy(child()->currentPos()), corner(0));
    EXPECT_EQ(xy(child()->currentPos()), corner(1));

    host::input::resize(app, {900, 700});
    drain();
    H = app->drawingArea()->currentSize().height;
    auto c4 = child();
    EXPECT_EQ(xy(c4->currentPos()), corner(0));
    EXPECT_EQ(app->GetChildList().array()->size(), 6u + more.size());
}

TEST_F(ChildWindows, ARecordDialogWithoutParentIsAChildWindowLikeTheOthers) {
    auto c1 = child();
    auto record = host::make<vkDataDialog>(host::Value(), host::Value(), host::Value(),
                                           host::Value::array({300.0, 200.0}));
    record->Create();
    record->Show();
    drain();
    EXPECT_EQ(record->parent(), app->drawingArea());
    EXPECT_EQ(xy(record->currentPos()), corner(1));
    EXPECT_EQ(app->GetChildList().array()->size(), 2u);
    EXPECT_EQ(top(), host::ObjectRef(record));
    record->Destroy();
}

TEST_F(ChildWindows, CascadeAndTilingArrangeTheChildrenWithTheActiveOneFirst) {
    auto c1 = child(), c2 = child(), c3 = child();
    drain();
    c2->toFront();
    ASSERT_EQ(top(), host::ObjectRef(c2));

    app->Cascade();
    EXPECT_EQ(xy(c1->currentPos()), corner(0));
    EXPECT_EQ(xy(c3->currentPos()), corner(1));
    EXPECT_EQ(xy(c2->currentPos()), corner(2));
    EXPECT_EQ(top(), host::ObjectRef(c2));
    for (auto& c : {c1, c2, c3})
        EXPECT_TRUE(c->isVisible());

    app->TileVertical();
    double col = double(long(W / 3));
    EXPECT_EQ(xy(c2->currentPos()), N({0, 0}));
    EXPECT_EQ(xy(c1->currentPos()), N({col, 0}));
    EXPECT_EQ(xy(c3->currentPos()), N({2 * col, 0}));
    for (auto& c : {c1, c2, c3})
        EXPECT_EQ(xy(c->currentSize()), N({col, H}));

    app->TileHorizontal();
    double row = double(long(H / 3));
    EXPECT_EQ(xy(c2->currentPos()), N({0, H - row}));
    EXPECT_EQ(xy(c1->currentPos()), N({0, H - 2 * row}));
    EXPECT_EQ(xy(c3->currentPos()), N({0, H - 3 * row}));
    for (auto& c : {c1, c2, c3})
        EXPECT_EQ(xy(c->currentSize()), N({W, row}));
}

TEST_F(ChildWindows, CascadingAfterTilingGivesTheChildrenTheSizesTheyHadBefore) {
    auto c1 = child(300, 200), c2 = child(250, 150);
    drain();
    app->TileVertical();
    ASSERT_EQ(xy(c1->currentSize()), N({double(long(W / 2)), H}));
    // A second tiling does not take the strips for the sizes to give back.
    app->TileHorizontal();
    app->Cascade();
    EXPECT_EQ(xy(c1->currentSize()), N({300, 200}));
    EXPECT_EQ(xy(c2->currentSize()), N({250, 150}));
    // Without a tiling before, cascading keeps the sizes the user gave.
    c1->setSize({320, 220});
    app->Cascade();
    EXPECT_EQ(xy(c1->currentSize()), N({320, 220}));
}

TEST_F(ChildWindows, TilingNeverFillsMoreColumnsThanFit) {
    std::vector<std::shared_ptr<vkDialog>> children;
    for (int i = 0; i < 30; ++i)
        children.push_back(child(120, 100));
    drain();
    children.back()->toFront();  // the active child lies beyond the columns that fit
    app->TileVertical();
    std::size_t fit = std::size_t(W / 50);
    int placed = 0;
    for (auto& c : children)
        if (c->currentSize().width == 50)
            ++placed;
    EXPECT_EQ(placed, int(fit));
    EXPECT_EQ(xy(children.back()->currentPos()), N({0, 0}));
    for (auto& c : children)
        EXPECT_LE(c->currentPos().x + c->currentSize().width, W + 120);
}

// A child window whose form the main window's room cannot hold whole, scrolled by its own bars:
// the slider at the start of its range shows the form's top as the form lays it out, and at the
// end its foot above the horizontal bar. Opened larger than the room (made as large as the room
// there) and arranged in columns narrower than the form, the form showed its top with the slider
// 15 down its range (at the end of a range of 15 where only the bar's strip was to scroll), and
// the slider's start showed a blank strip above the form.
class ScrolledChildForm : public ChildWindows {
protected:
    struct Form {
        std::shared_ptr<vkDialog> window;
        std::shared_ptr<TestEntry> top, foot;
    };

    // A window of w x h whose form has an entry 12 below its top edge and one 12 above its foot,
    // and is 40 wider than the window.
    static Form form(double w, double h) {
        Form f;
        f.window =
            host::make<vkDialog>(host::Value(), host::Value(), host::Value(), host::Value::array({w, h}));
        f.window->Create();
        host::SizeF area = f.window->drawingArea()->currentSize();
        f.top =
            place<TestEntry>(f.window->drawingArea(), 10, area.height - 12 - 20, area.width + 40 - 10, 20);
        f.foot = place<TestEntry>(f.window->drawingArea(), 10, 12, 60, 20);
        f.window->Show();
        return f;
    }

    static std::shared_ptr<host::ScrollBar> verticalBar(vkDialog& d) {
        for (const host::ObjectRef& w : hostChildren(d.drawingArea()))
            if (auto bar = std::dynamic_pointer_cast<host::ScrollBar>(w);
                bar && bar->type() == host::kScrollVertical)
                return bar;
        return nullptr;
    }

    // Where an entry of the form lies in the drawing area: its distance from the top edge and the
    // height of its lower edge.
    static double fromTop(vkDialog& d, TestEntry& e) {
        auto client = asWindow(d.ClientArea());
        return d.drawingArea()->currentSize().height -
               (client->currentPos().y + e.currentPos().y + e.currentSize().height);
    }
    static double lowerEdge(vkDialog& d, TestEntry& e) {
        return asWindow(d.ClientArea())->currentPos().y + e.currentPos().y;
    }

    // The form opens at its top, the top entry within the form's margin of 15 from the top edge,
    // with the slider at the start; at the end the foot entry lies above the horizontal bar; back at
    // the start the form stands where it opened, no blank strip above its margin.
    void expectTheBarReachesTopAndFoot(Form& f, bool formTallerThanWindow) {
        vkDialog& d = *f.window;
        ASSERT_TRUE(d.IsScrollMode());
        auto bar = verticalBar(d);
        ASSERT_TRUE(bar);
        const double opened = fromTop(d, *f.top);
        EXPECT_GE(opened, 12);
        EXPECT_LE(opened, 15);
        EXPECT_EQ(bar->getData(), 0) << "the slider is not at the start of its range {0, " << bar->range()[1]
                                     << "}";
        double end = bar->range()[1];
        d.Scroll(host::Value::array({end, 7}), bar, 2);
        EXPECT_GE(lowerEdge(d, *f.foot), 15) << "the foot entry lies under the horizontal bar";
        if (formTallerThanWindow) {
            EXPECT_LT(lowerEdge(d, *f.foot), 15 + 20)
                << "the end of the range does not reach the form's foot";
        }
        d.Scroll(host::Value::array({0, 7}), bar, 2);
        EXPECT_EQ(fromTop(d, *f.top), opened) << "the start of the range is not where the form opened";
    }
};

TEST_F(ScrolledChildForm, AWindowOpenedLargerThanTheRoomShowsItsTopWithTheSliderAtItsStart) {
    Form f = form(W + 100, H + 150);
    drain();
    ASSERT_LE(f.window->currentSize().height, H);
    expectTheBarReachesTopAndFoot(f, true);
}

TEST_F(ScrolledChildForm, WindowsArrangedInColumnsShowTheirTopWithTheSliderAtItsStart) {
    Form a = form(300, 200), b = form(300, 200), c = form(300, 200);
    drain();
    app->TileVertical();
    drain();
    for (Form* f : {&a, &b, &c}) {
        SCOPED_TRACE(f->window->currentPos().x);
        // The form fits the column's height: only the horizontal bar's strip is to scroll.
        ASSERT_LT(f->window->currentSize().width, 300);
        expectTheBarReachesTopAndFoot(*f, false);
    }
}

TEST_F(ChildWindows, FrameButtonsAndCommandsMinimiseRestoreAndMaximise) {
    auto c1 = child(), c2 = child();
    drain();
    auto click = [](const std::shared_ptr<host::Dialog>& d, host::Dialog::FrameButton b) {
        host::Rect r = d->frameButtonRect(b);
        host::input::click(d, {double(r.x1 + r.x2) / 2, double(r.y1 + r.y2) / 2});
        drain();
    };
    click(c1, host::Dialog::FrameButton::minimize);
    EXPECT_EQ(c1->getFrameState(), host::kFrameMinimized);
    app->NormalizeChild();
    EXPECT_EQ(c1->getFrameState(), host::kFrameNormal);
    app->MinimizeChild();
    EXPECT_EQ(c1->getFrameState(), host::kFrameMinimized);
    EXPECT_EQ(c2->getFrameState(), host::kFrameMinimized);
    app->NormalizeChild(c2);
    EXPECT_EQ(c2->getFrameState(), host::kFrameNormal);
    EXPECT_TRUE(c2->isVisible());

    click(app, host::Dialog::FrameButton::maximize);
    EXPECT_EQ(app->getFrameState(), host::kFrameMaximized);
    host::SizeF area = app->drawingArea()->currentSize();
    EXPECT_EQ(xy(app->Frame() ? asWindow(app->Frame())->currentSize() : host::SizeF{}),
              N({area.width + 4, area.height + 4}));
}

TEST_F(ChildWindows, ClosingChildrenAsksEachAndKeepsOneThatRefuses) {
    auto c1 = child(), c2 = child(), c3 = child();
    drain();
    int asked = 0;
    c1->SetQueryClose(host::Block([&asked](const host::Args&) {
        ++asked;
        return host::Value(false);
    }));
    host::input::close(c3);
    drain();
    EXPECT_EQ(c3->status(), 0);
    EXPECT_EQ(app->GetChildList().array()->size(), 2u);

    app->CloseAllChild();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(c1->status(), 1);
    EXPECT_EQ(c2->status(), 0);

    // A child given closes alone, not the active one besides.
    auto c4 = child();
    drain();
    c4->toFront();
    app->CloseChild(c1);  // refuses
    EXPECT_EQ(c4->status(), 1);
    app->CloseChild();
    EXPECT_EQ(c4->status(), 0);
    EXPECT_EQ(app->GetActiveWindow(), host::ObjectRef(c1));
}

TEST_F(ChildWindows, AltF4InAChildWindowAsksTheApplicationToCloseAndCtrlF4ClosesTheChild) {
    auto c1 = child();
    int appAsked = 0;
    app->SetQueryClose(host::Block([&appAsked](const host::Args&) {
        ++appAsked;
        return host::Value(false);  // the program stays
    }));
    host::SetAppFocus(c1);
    drain();
    host::input::key(0x50073);  // Alt+F4
    drain();
    EXPECT_EQ(appAsked, 1);
    EXPECT_EQ(c1->status(), 1);
    EXPECT_EQ(app->status(), 1);
    host::input::key(0x90073);  // Ctrl+F4: the child's own close key
    drain();
    EXPECT_EQ(c1->status(), 0);
    EXPECT_EQ(appAsked, 1);
}

TEST_F(ChildWindows, TheCloseQuestionEndsTheMainLoopWithEverythingTornDown) {
    auto c1 = child(), c2 = child();
    c1->SetQueryClose(host::Block([](const host::Args&) { return host::Value(false); }));
    std::weak_ptr<host::Object> statusBar = app->Statusbar();
    auto dispatch = app->Dispatch();
    app->SetQueryClose(
        host::Block([](const host::Args& a) { return ::sendMessage(host::arg(a, 0), "AppQueryClose"); }));
    answers = {7, 6};
    host::input::close(app);
    host::input::close(app);
    APPEXEC();
    EXPECT_EQ(questions, 2);
    EXPECT_TRUE(app->WantToClose());
    EXPECT_EQ(app->status(), 0);
    EXPECT_EQ(c1->status(), 0);
    EXPECT_EQ(c2->status(), 0);
    EXPECT_TRUE(dispatch->StopExecute());
    EXPECT_FALSE(dispatch->active());
    // Nothing keeps the status bar (or its clock) alive once the window is gone.
    EXPECT_TRUE(statusBar.expired());
    // A second Destroy does nothing.
    app->Destroy();
    EXPECT_EQ(app->status(), 0);
}

TEST_F(AppTest, ANewApplicationWindowGetsARunningDispatcherAfterAnEarlierOneStoppedIt) {
    auto first = INITMDIAPP(0.5);
    first->Create();
    first->AppClose();
    EXPECT_FALSE(first->Dispatch()->active());
    auto second = INITMDIAPP(0.5);
    second->Create();
    EXPECT_TRUE(second->Dispatch()->active());
    EXPECT_EQ(second->Dispatch(), STARTDISPATCH());
    second->AppClose();
}

}  // namespace
