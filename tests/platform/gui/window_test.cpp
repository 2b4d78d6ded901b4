/*
 * Checks windows, drawing, child frames and a worker thread against the same event queue. A test
 * builds a dialog with parts in its drawing area, changes them by calls or simulated input, and
 * lets run() deliver what is queued; run() returns the trace of those events as text. State that
 * must change at once is therefore checked before run(), and events and painting after it.
 * Positions count from the lower-left corner of the parent, so a larger y lies higher up.
 */
#include <gtest/gtest.h>

#include "platform/events/key_codes.h"
#include "platform/gfx/ps.h"
#include "platform/gfx/recording_canvas.h"
#include "platform/gui/input.h"
#include "platform/gui/scroll_bar.h"
#include "platform/gui/system_metrics.h"
#include "platform/threads/sleep.h"
#include "platform/threads/thread.h"
#include "tests/platform/events/ui_test_support.h"

namespace host::testing {
namespace {

using WindowTest = UiTest;

TEST_F(WindowTest, SettersBeforeCreateAreStoredAndAppliedAtCreate) {
    auto s = make<TracedStatic>("s", &trace);
    auto a = dialog("a");
    s->init(a->drawingArea(), {}, {5, 6}, {70.5, 20});
    s->setColorBG(kColorCyan);
    s->setCaption("Text");
    s->setSlot(Slot::lbDown, Block([](const Args&) { return Value(); }));
    EXPECT_EQ(s->status(), 0);
    EXPECT_EQ(s->currentSize().width, 70.5);
    // Until create() the part has no handle, no presentation space and no place in its parent's
    // child list, though its size and settings can already be read.
    EXPECT_EQ(s->hwnd(), 0);
    EXPECT_EQ(s->lockPS(), nullptr);
    EXPECT_TRUE(a->drawingArea()->childList().empty());
    s->create();
    EXPECT_EQ(s->status(), 1);
    EXPECT_NE(s->hwnd(), 0);
    EXPECT_EQ(Window::fromHandle(s->hwnd()), s);
    EXPECT_EQ(s->colorBG(), kColorCyan);
    EXPECT_TRUE(bool(s->slot(Slot::lbDown)));
    long first = s->hwnd();
    s->destroy();
    s->destroy();  // harmless twice
    EXPECT_EQ(s->status(), 0);
    // destroy() drops the slots, whereas a slot set before create() survived it. Code that creates
    // a part again has to set its slots again.
    EXPECT_FALSE(bool(s->slot(Slot::lbDown)));
    EXPECT_TRUE(a->drawingArea()->childList().empty());
    s->create();
    EXPECT_NE(s->hwnd(), first);  // handles are never reused
}

TEST_F(WindowTest, AFontOrColourSetBetweenInitAndCreateOutlivesThePresentationParameters) {
    auto a = dialog("a");
    // Presentation parameters are a list of pairs, each a key followed by its value.
    Value pp = Value::array({Value::array({kPPFont, "8.Arial"}), Value::array({kPPBackground, kColorWhite})});
    auto kept = make<TracedStatic>("kept", &trace);
    // Three sources can name the font, and the later one wins: parameters given to init(), then a
    // setter, then parameters given to create(). Here the setter's 9.Courier New beats 8.Arial
    // from init().
    kept->init(a->drawingArea(), {}, {5, 6}, {70, 20}, pp);
    kept->setFontCompoundName("9.Courier New");
    kept->setColorBG(kColorCyan);
    kept->create();
    EXPECT_EQ(kept->fontCompoundName(), "9.Courier New");
    EXPECT_EQ(kept->colorBG(), kColorCyan);
    // Parameters handed to create itself are the newer word.
    auto given = make<TracedStatic>("given", &trace);
    given->init(a->drawingArea(), {}, {5, 30}, {70, 20}, pp);
    given->setFontCompoundName("9.Courier New");
    // The empty arguments leave parent, owner, position and size as init() set them; only the
    // parameters are new.
    given->create({}, {}, {}, {}, Value::array({Value::array({kPPFont, "10.Arial"})}));
    EXPECT_EQ(given->fontCompoundName(), "10.Arial");
}

TEST_F(WindowTest, ChildListKeepsCreationOrderAndReparentingAppends) {
    auto a = dialog("a");
    auto da = a->drawingArea();
    auto x = child<TracedStatic>("x", da, {0, 0}, {10, 10});
    auto y = child<TracedStatic>("y", da, {0, 0}, {10, 10});
    auto box = child<TracedStatic>("box", da, {0, 0}, {100, 100});
    EXPECT_EQ(da->childList(), (std::vector<std::shared_ptr<Window>>{x, y, box}));
    // setParent() returns the parent the window had before, and the window leaves that parent's
    // list in the same call.
    EXPECT_EQ(x->setParent(box), da);
    EXPECT_EQ(da->childList(), (std::vector<std::shared_ptr<Window>>{y, box}));
    EXPECT_EQ(box->childList(), (std::vector<std::shared_ptr<Window>>{x}));
    EXPECT_EQ(da->topChild(), box);
    // Stacking and creation order are kept apart: toFront() and toBack() change topChild() and
    // zOrder(), while childList() stays in creation order. zOrder() runs from back to front, so
    // its first entry is the rearmost window.
    y->toFront();
    EXPECT_EQ(da->topChild(), y);
    y->toBack();
    EXPECT_EQ(da->zOrder().front(), y);
    // Deleting box also destroys x, which became its child above, so both fall back to status 0.
    EXPECT_TRUE(da->delChild(box));
    EXPECT_EQ(box->status(), 0);
    EXPECT_EQ(x->status(), 0);
    EXPECT_EQ(da->childList(), (std::vector<std::shared_ptr<Window>>{y}));
}

TEST_F(WindowTest, DestroyingADialogTakesDownEverythingInside) {
    auto a = dialog("a");
    auto s = child<TracedStatic>("s", a->drawingArea(), {0, 0}, {10, 10});
    auto b = child<TracedButton>("b", s, {0, 0}, {10, 10});
    SetAppFocus(b);
    run();
    a->destroy();
    EXPECT_EQ(a->drawingArea()->status(), 0);
    EXPECT_EQ(s->status(), 0);
    EXPECT_EQ(b->status(), 0);
    // Called without an argument, SetAppFocus() only asks who has the focus. The button had it, so
    // destroying the dialog must clear it rather than leave it on a destroyed part.
    EXPECT_EQ(SetAppFocus(), nullptr);
    EXPECT_EQ(activeFrame(), nullptr);
}

TEST_F(WindowTest, ResizeUpdatesTheDrawingAreaBeforeTheResizeEventArrives) {
    auto a = dialog("a", {100, 100}, {400, 300});
    auto da = a->drawingArea();
    int b = metrics::borderWidth(2);
    int caption = metrics::captionHeight();
    EXPECT_EQ(da->currentPos().x, b);
    EXPECT_EQ(da->currentSize().width, 400 - 2 * b);
    EXPECT_EQ(da->currentSize().height, 300 - 2 * b - caption);
    EXPECT_EQ(run(), "resize(a {400,300} {400,300})");  // one resize event after creation
    // A tool bar took 30 pixels at the top of the client region, a status bar 20 at the bottom.
    da->setPosAndSize({double(b), double(b + 20)}, {400.0 - 2 * b, 300.0 - 2 * b - caption - 50});
    // Delivers the events of the new inner layout now, so that the trace taken after the resize
    // starts from there.
    run();
    std::string seen;
    a->setSlot(Slot::close, Block([&](const Args&) { return Value(); }));
    // Notes the drawing area's size at the moment it paints. Each paint overwrites the last note,
    // so seen ends with the size the final paint met.
    auto probe = [&](const Args&) {
        seen = valueText(Value::array({Value(da->currentSize().width), Value(da->currentSize().height)}));
        return Value();
    };
    da->setSlot(Slot::paint, Block(probe));
    input::resize(a, {500, 350});
    // Already at once, before any event ran:
    EXPECT_EQ(da->currentSize().width, 500 - 2 * b);
    // The 30 pixels above and 20 below the drawing area are kept as fixed margins: a frame 50
    // higher makes the area 50 higher, and its lower edge stays at b + 20.
    EXPECT_EQ(da->currentSize().height, 350 - 2 * b - caption - 50);
    EXPECT_EQ(da->currentPos().y, b + 20);
    std::string events = run();
    EXPECT_NE(events.find("resize(a {400,300} {500,350})"), std::string::npos) << events;
    EXPECT_EQ(seen, valueText(Value::array({Value(500 - 2 * b), Value(350 - 2 * b - caption - 50)})));
}

TEST_F(WindowTest, ASizeChangeOfAPartThatIsNotAFrameCallsItsResize) {
    struct Sized : Static {
        void Resize(const Value& o, const Value& n) override { seen = valueText(o) + " " + valueText(n); }
        std::string seen;
    };
    auto a = dialog("a");
    auto s = make<Sized>();
    s->init(a->drawingArea(), {}, {0, 0}, {50, 20});
    s->create();
    // Delivers the events of creation first. The check for an empty string below thus shows both
    // that creation called no Resize() and that setSize() does not call it directly.
    run();
    s->setSize({80, 20});
    EXPECT_EQ(s->seen, "");
    run();
    EXPECT_EQ(s->seen, "{50,20} {80,20}");
}

TEST_F(WindowTest, CloseRunsTheCloseSlotAndNeverClosesByItself) {
    auto a = dialog("a");
    int closes = 0;
    a->setSlot(Slot::close, Block([&](const Args& args) {
                   ++closes;
                   // The close slot gets the window being closed as its third argument.
                   EXPECT_EQ(arg(args, 2).objectAs<Window>(), a);
                   return Value();
               }));
    run();
    input::close(a);
    run();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(a->status(), 1);
    EXPECT_TRUE(a->isVisible());
}

TEST_F(WindowTest, CalcFrameRectAddsBorderAndTitleBar) {
    auto a = dialog("a");
    int b = metrics::borderWidth(2);
    auto r = a->calcFrameRect({0, 0, 200, 100});
    EXPECT_EQ(r[2], 200 + 2 * b);
    EXPECT_EQ(r[3], 100 + 2 * b + metrics::captionHeight());
    // The title bar's height is shared by the tests and read at each call, so an existing dialog
    // answers with the new value at once. It is set to 19 at the end so that 25 does not leak into
    // later tests.
    test::setCaptionHeight(25);
    EXPECT_EQ(a->calcFrameRect({0, 0, 200, 100})[3], 100 + 2 * b + 25);
    test::setCaptionHeight(19);
}

TEST_F(WindowTest, ScrollBarSendsItsCommandAndThenTheFinalPosition) {
    auto a = dialog("a", {0, 0}, {400, 300});
    auto bar = make<ScrollBar>();
    bar->init(a->drawingArea(), {}, {200, 10}, {15, 200});
    bar->type(kScrollVertical);
    bar->create();
    bar->setRange({0, 100});
    std::vector<std::string> seen;
    bar->setSlot(Slot::scroll, Block([&](const Args& args) {
                     seen.push_back(valueText(arg(args, 0)));
                     return Value();
                 }));
    run();
    // setData() returns the position before the change, here 0, and limits the new one to the
    // range, so 150 becomes 100.
    EXPECT_EQ(bar->setData(150), 0);  // clamped, no callback
    EXPECT_EQ(bar->getData(), 100);
    bar->setData(50);
    run();
    EXPECT_TRUE(seen.empty());
    // The bar is 200 high and y counts upwards, so 195 is on the arrow at the top and 5 on the one
    // at the bottom. Each report is a pair of position and command: 1 for a line back, 2 for a
    // line forward, and 7 for the end of the action.
    input::click(bar, {7, 195});  // the up arrow: one line back
    input::click(bar, {7, 5});    // the down arrow: one line forward
    run();
    // The slider stays: the program moves it by its own step.
    EXPECT_EQ(seen, (std::vector<std::string>{"{50,1}", "{50,7}", "{50,2}", "{50,7}"}));
    seen.clear();
    // Replaces the slot with one that moves the bar itself, but only on command 4, the page
    // forward. The position is read again for the closing report: 50 goes out with command 4, the
    // slot sets 60, and command 7 then carries 60.
    bar->setSlot(Slot::scroll, Block([&](const Args& args) {
                     seen.push_back(valueText(arg(args, 0)));
                     if (arg(args, 0).array()->at(1).number() == 4)
                         bar->setData(bar->getData() + 10);
                     return Value();
                 }));
    input::click(bar, {7, 20});  // below the slider: a page forward, which the program takes
    run();
    EXPECT_EQ(seen, (std::vector<std::string>{"{50,4}", "{60,7}"})) << "the end reports where it went";
    seen.clear();
    input::drag(bar, {7, 90}, {7, 20});  // the slider dragged down to the end
    run();
    // Stops the test here on too few reports, since size() - 2 below would wrap round on an empty
    // list.
    ASSERT_GE(seen.size(), 3u);
    // Only the command of the first report is checked, as its position depends on how far the
    // pointer moved in that step. Dragging differs from the arrows and the page step: the slot
    // moves nothing on these commands, yet the reports reach 100.
    EXPECT_EQ(seen[0].substr(seen[0].find(',')), ",5}");
    EXPECT_EQ(seen[seen.size() - 2], "{100,6}");
    EXPECT_EQ(seen.back(), "{100,7}");
}

using DrawingTest = UiTest;

// Gives null if the window's canvas is not a recording one.
std::shared_ptr<RecordingCanvas> recording(const std::shared_ptr<Window>& top) {
    return std::dynamic_pointer_cast<RecordingCanvas>(top->canvas());
}

// Compares whole lines, so a line must match in colour and in each coordinate.
bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(DrawingTest, PartsDrawTheirLookOnThePaintEventNotBefore) {
    auto a = dialog("a", {100, 100}, {300, 200});
    auto box = child<TracedStatic>("box", a->drawingArea(), {10, 10}, {100, 40});
    box->type(kStaticRaisedBox);
    auto canvas = recording(a);
    ASSERT_TRUE(canvas);
    run();
    // Drops what the first paint drew, so that anything recorded from here on comes from the
    // change of type.
    canvas->clear();
    box->type(kStaticRecessedBox);
    EXPECT_TRUE(canvas->ops().empty());  // invalidate now, paint later
    run();
    // Corners are inclusive: a box 100 wide and 40 high that starts at 14 ends at 14 + 100 - 1 =
    // 113 and 14 + 40 - 1 = 53.
    auto lines = canvas->lines();
    // The drawing area starts inside the border: the box's lower-left pixel is at 4 + 10.
    EXPECT_TRUE(has(lines, "fill c15 (14,14,113,53)")) << canvas->listing();
    EXPECT_TRUE(has(lines, "line c8 (14,14)-(14,53)")) << canvas->listing();
    EXPECT_TRUE(has(lines, "line c0 (113,52)-(113,14)")) << canvas->listing();
}

TEST_F(DrawingTest, TextStaticDrawsItsCaptionWithTheMarkedLetterUnderlined) {
    auto a = dialog("a");
    auto s = child<TracedStatic>("s", a->drawingArea(), {10, 10}, {100, 20});
    s->setCaption("&Sichern");
    s->setColorFG(kColorBlue);
    auto canvas = recording(a);
    run();
    std::string listing = canvas->listing();
    EXPECT_NE(listing.find("text c1 8.Arial"), std::string::npos) << listing;
    EXPECT_NE(listing.find("\"Sichern\""), std::string::npos) << listing;
    EXPECT_EQ(listing.find("&"), std::string::npos) << listing;
    // A doubled & stands for one plain &, and ~ has no special meaning here.
    EXPECT_EQ(stripMark("A&&B").text, "A&B");
    EXPECT_EQ(stripMark("Zum ~Anfang").text, "Zum ~Anfang");
    // The mark's place is an index from 0 into the text without the &: "Menge f" takes 0 to 6, so
    // the u is at 7.
    EXPECT_EQ(stripMark("Menge f&ur").marked, 7);
}

TEST_F(DrawingTest, RepaintingAPartRepaintsWhatLiesOverItAfterIt) {
    auto a = dialog("a");
    auto under = child<TracedStatic>("under", a->drawingArea(), {10, 10}, {100, 100});
    auto over = child<TracedStatic>("over", a->drawingArea(), {50, 50}, {100, 100});
    // Starts at x 200, while over ends at 150, so this part touches neither of the others and must
    // not appear among the paints.
    auto apart = child<TracedStatic>("apart", a->drawingArea(), {200, 10}, {20, 20});
    run();
    // Paints are traced only from here on, so the first painting of the parts stays out of the
    // result.
    trace.paints = true;
    under->invalidateRect();
    // Under is asked to repaint twice and over once, yet each paints once. Over has to come last,
    // or under's background would cover the part of it that overlaps.
    over->setCaption("x");  // queued before under's repaint ends: moved behind it
    under->invalidateRect();
    EXPECT_EQ(run(), "paint(under) paint(over)");
}

TEST_F(DrawingTest, APartRepaintedLateHasItsChildrenRepaintedAfterItWhereverTheyLie) {
    auto a = dialog("a");
    auto back = child<TracedStatic>("back", a->drawingArea(), {0, 0}, {60, 40});
    auto bar = child<TracedStatic>("bar", a->drawingArea(), {10, 10}, {200, 20});
    // Its place is relative to the bar, so it covers x 160 to 180 of the drawing area, well away
    // from back, which ends at 60. It has to be painted again only because the bar beneath it is.
    auto button = child<TracedStatic>("button", bar, {150, 2}, {20, 10});
    run();
    trace.paints = true;
    button->invalidateRect();
    // Overlaps the bar but not its button: the bar paints again, after the button's queued paint.
    back->invalidateRect();
    EXPECT_EQ(run(), "paint(back) paint(bar) paint(button)");
}

TEST_F(DrawingTest, LibraryDrawingThroughTheLockedSpaceLandsAtOnceAndAnOwnerDrawnStaticKeepsIt) {
    auto a = dialog("a");
    auto owner = child<TracedStatic>("owner", a->drawingArea(), {10, 10}, {50, 50});
    auto canvas = recording(a);
    run();
    canvas->clear();
    auto ps = owner->lockPS();
    ps->setLineColor(kColorCyan);
    ps->box({0, 0}, {49, 49});
    owner->unlockPS(ps);
    // Checked without a run(): what is drawn through a locked space does not wait for a paint
    // event. The coordinates are the part's own, so the corner {49,49} lands at 14 + 49 = 63.
    EXPECT_EQ(canvas->listing(), "box c5 (14,14,63,63)");
    unsigned long generation = a->canvasGeneration();
    EXPECT_GT(generation, 0u);
    // An owner-drawn static fills its background once, never over the library's drawing later.
    canvas->clear();
    owner->invalidateRect();
    run();
    EXPECT_EQ(canvas->listing(), "");
}

using ChildFrameTest = UiTest;

TEST_F(ChildFrameTest, ChildDialogsAreMovedSizedAndStateChangedWithTheMouse) {
    auto main = dialog("main", {0, 0}, {800, 600});
    auto area = main->drawingArea();
    auto one = dialog("one", {10, 10}, {300, 200}, area);
    auto two = dialog("two", {200, 100}, {300, 200}, area);
    run();
    int b = metrics::borderWidth(2);
    int caption = metrics::captionHeight();
    // A click on the lower child's visible part activates it and brings it to the front.
    input::click(one, {20, 20});
    std::string events = run();
    EXPECT_NE(events.find("displayGained(one) focusGained(one)"), std::string::npos) << events;
    EXPECT_EQ(area->topChild(), one);
    // Dragging the title bar moves the window by the pointer's way.
    input::drag(one, {50, 200.0 - b - 5}, {80, 200.0 - b - 25});
    EXPECT_EQ(one->currentPos().x, 40);
    EXPECT_EQ(one->currentPos().y, -10);
    // Dragging the right border makes it wider; the drawing area follows at once.
    input::drag(one, {299, 100}, {349, 100});
    EXPECT_EQ(one->currentSize().width, 350);
    EXPECT_EQ(one->drawingArea()->currentSize().width, 350 - 2 * b);
    run();
    // The maximise button fills the main window's drawing area; again restores.
    Rect max = one->frameButtonRect(Dialog::FrameButton::maximize);
    input::click(one, {double(max.x1 + 2), double(max.y1 + 2)});
    EXPECT_EQ(one->getFrameState(), kFrameMaximized);
    EXPECT_EQ(one->currentPos().x, 0);
    EXPECT_EQ(one->currentSize().width, area->currentSize().width);
    EXPECT_EQ(one->currentSize().height, area->currentSize().height);
    // The buttons have moved with the new frame size, so the rectangle must be asked for again
    // before the next click.
    max = one->frameButtonRect(Dialog::FrameButton::maximize);
    input::click(one, {double(max.x1 + 2), double(max.y1 + 2)});
    EXPECT_EQ(one->getFrameState(), kFrameNormal);
    // The size before maximising returns, including the width gained by dragging, not the one the
    // dialog was created with.
    EXPECT_EQ(one->currentSize().width, 350);
    // Minimised: only the title bar, along the bottom of the main window.
    Rect min = one->frameButtonRect(Dialog::FrameButton::minimize);
    input::click(one, {double(min.x1 + 2), double(min.y1 + 2)});
    EXPECT_EQ(one->getFrameState(), kFrameMinimized);
    // The drawing area has no height left, so the frame is just the title bar between its two
    // borders.
    EXPECT_EQ(one->currentSize().height, caption + 2 * b);
    EXPECT_EQ(one->currentPos().y, 0);
    EXPECT_EQ(one->drawingArea()->currentSize().height, 0);
    // On the title bar right of the system menu's icon.
    input::doubleClick(one, {double(one->systemIconRect().x2 + 20), double(caption + b - 5)});
    EXPECT_EQ(one->getFrameState(), kFrameNormal);
    EXPECT_EQ(one->drawingArea()->currentSize().height, 200 - 2 * b - caption);
    run();
    // The close button asks the program; the window stays.
    Rect close = one->frameButtonRect(Dialog::FrameButton::close);
    input::click(one, {double(close.x1 + 2), double(close.y1 + 2)});
    // Unlike the state changes above, the close request is an event and reaches the program only
    // in run().
    events = run();
    EXPECT_NE(events.find("close(one)"), std::string::npos) << events;
    EXPECT_EQ(one->status(), 1);
}

TEST_F(ChildFrameTest, CtrlF6StepsToTheNextChildWindow) {
    auto main = dialog("main", {0, 0}, {800, 600});
    auto one = dialog("one", {10, 10}, {300, 200}, main->drawingArea());
    auto two = dialog("two", {200, 100}, {300, 200}, main->drawingArea());
    // The step starts from the child with the focus; from two, the last one created, it goes round
    // to one.
    SetAppFocus(two);
    run();
    input::key(key::ctrl(key::f(6)));
    std::string events = run();
    EXPECT_NE(events.find("displayLost(two) displayGained(one)"), std::string::npos) << events;
    EXPECT_EQ(main->drawingArea()->topChild(), one);
}

using ThreadedWindowTest = UiTest;

// A worker that sleeps and then changes a window, while the GUI thread keeps dispatching and
// painting the same window: with the host lock they never touch the model at once (run under
// ThreadSanitizer in the tsan build).
TEST_F(ThreadedWindowTest, AThreadThatSleepsAndChangesAWindowNeverRacesTheGuiThread) {
    auto a = dialog("a");
    auto label = child<TracedStatic>("label", a->drawingArea(), {10, 10}, {100, 20});
    auto worker = make<Thread>();
    worker->setInterval(10);
    int ticks = 0;
    // The block uses ticks and label by reference, so the thread must have ended before this test
    // returns.
    worker->start(Block([&](const Args&) {
        ++ticks;
        label->setCaption("tick " + std::to_string(ticks));
        label->setPos({10.0 + ticks, 10});
        auto ps = label->lockPS();
        ps->box({0, 0}, {5, 5});
        label->unlockPS(ps);
        return Value();
    }));
    // Twenty sleeps of 5 make 100, which is ten of the worker's intervals of 10. With the first
    // run at the start that gives 11 ticks.
    for (int i = 0; i < 20; ++i) {
        input::click(label, {1, 1});
        Sleep(5);
        test::settle();
    }
    // Without an interval the thread does not repeat its block, and synchronize() then waits for
    // its end. Only after that may ticks be read here without the worker changing it.
    worker->setInterval(std::nullopt);
    worker->synchronize(0);
    run();
    EXPECT_EQ(ticks, 11);
    EXPECT_EQ(label->caption().text(), "tick 11");
    // Each tick sets x to 10 + ticks, so the eleventh leaves it at 21.
    EXPECT_EQ(label->currentPos().x, 21);
}

}  // namespace
}  // namespace host::testing
