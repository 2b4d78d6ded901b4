// The progress item in a dialog's status bar: runs of its worker thread on the manual clock, the
// Start handshake, Stop from either thread, the row of blocks and the message as drawn on the
// recording canvas, sizes that would divide by zero, and Destroy while the worker runs.

#include "library/bars/vkProgressItem.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "library/bars/vkStatusBar.h"
#include "platform/gfx/recording_canvas.h"
#include "platform/gui/window_device.h"
#include "platform/threads/sleep.h"
#include "tests/library/bars/bars_fixture.h"

namespace {

using host::Value;

// A worker that advances by its argument once, then idles until the item is stopped.
host::Block advanceOnce() {
    // The item comes as argument 0 and the values given to Start follow it, so Start with {47}
    // advances by 47.
    return host::Block([](const host::Args& args) {
        auto item = host::arg(args, 0).objectAs<vkProgressItem>();
        item->Advance(host::arg(args, 1));
        // Staying in the loop keeps the run alive with its value unchanged until Stop, so a test
        // can look at one fixed picture.
        while (!item->Terminated())
            host::Sleep(10);
        return Value();
    });
}

// Holds a progress item in a shown dialog whose drawing goes to a recording canvas. The cases read
// the item's values and the recorded boxes and texts, while the worker's pauses pass on the manual
// clock.
class ProgressTest : public BarsTest {
protected:
    std::shared_ptr<vkDialog> app;
    std::shared_ptr<vkStatusBar> bar;
    std::shared_ptr<vkProgressItem> item;
    std::shared_ptr<host::RecordingCanvas> canvas = std::make_shared<host::RecordingCanvas>();

    void SetUp() override {
        app = dialog(2);
        app->Create();
        bar = std::dynamic_pointer_cast<vkStatusBar>(app->CreateStatusbar());
        ASSERT_TRUE(bar);
        item = host::make<vkProgressItem>(Value(bar), 200);
        item->SymName("ProgressBar");
        item->Color(9);
        item->Tooltip("Fortschrittsleiste");
        bar->AddItem(Value(item));
        bar->Create();
        bar->Show();
        app->Show();
        app->setCanvas(canvas);
        drain();
        ASSERT_EQ(item->status(), 1);
        // The expected boxes and block counts are worked out for 200 x 20, so the size is set here
        // and not left to the bar's layout.
        item->setSize({200, 20});
        drain();
        // Drops what creating, showing and resizing drew, so a case starts with an empty
        // recording.
        canvas->clear();
    }

    void TearDown() override {
        // Ends a worker the case left running. On an item already stopped this does nothing.
        item->Stop();
        drain();
    }

    // The filled boxes drawn since the last clear, in the item's own coordinates.
    std::vector<std::string> fills() const {
        // The canvas belongs to the whole dialog, so the item's origin is taken off to make the
        // boxes independent of where the bar placed it.
        host::Point o = host::WindowDevice(item).origin();
        std::vector<std::string> out;
        for (const host::CanvasOp& op : canvas->ops())
            if (op.kind == host::CanvasOp::Kind::fill)
                out.push_back(host::colorName(op.color) + " (" + std::to_string(op.rect.x1 - o.x) + "," +
                              std::to_string(op.rect.y1 - o.y) + "," + std::to_string(op.rect.x2 - o.x) +
                              "," + std::to_string(op.rect.y2 - o.y) + ")");
        return out;
    }

    // What the row of n blocks of a 200 x 20 item looks like.
    static std::vector<std::string> row(int n) {
        std::vector<std::string> out;
        for (int k = 1; k <= n; ++k) {
            // Blocks repeat every 10 pixels: the first fills x 3 to 11 and the second 13 to 21,
            // each followed by a gap one pixel wide, at 12 and 22.
            out.push_back("c9 (" + std::to_string(10 * k - 7) + ",4," + std::to_string(10 * k + 1) + ",16)");
            out.push_back("c0 (" + std::to_string(10 * k + 2) + ",4," + std::to_string(10 * k + 2) + ",16)");
        }
        // What is left of the trough is cleared behind the last block: from x 23 after two blocks,
        // from x 3 when there is none. It starts at y 2, the blocks at y 4.
        out.push_back("c0 (" + std::to_string(10 * n + 3) + ",2,198,16)");
        return out;
    }

    double current() { return item->Current().number(); }

    static std::vector<double> bounds(const Value& range) {
        std::vector<double> out;
        for (const Value& v : *range.array())
            out.push_back(v.number());
        return out;
    }
};

TEST_F(ProgressTest, ValuesAfterInitAndFoundByName) {
    EXPECT_FALSE(item->Running());
    EXPECT_FALSE(item->Terminated());
    EXPECT_EQ(current(), 0);
    EXPECT_EQ(bounds(item->Range()), (std::vector<double>{0, 100}));
    EXPECT_EQ(item->Speed().number(), 3);
    EXPECT_EQ(item->Style().number(), 3);
    EXPECT_EQ(item->TextColor().number(), 0);
    EXPECT_EQ(bar->GetItem("progressbar"), item);
    // SetUp has given the fixture's item colour 9, so the default of 2 has to be read from a new
    // one.
    auto fresh = host::make<vkProgressItem>(Value(bar), 200);
    EXPECT_EQ(fresh->Color().number(), 2);
    // Color on a progress item sets the blocks, not the caption.
    fresh->Color(9);
    EXPECT_EQ(fresh->TextColor().number(), 0);
}

TEST_F(ProgressTest, StartReturnsAfterTheFirstAdvanceAndTheWorkerStepsOnTheClock) {
    // The first Advance has happened by the time Start answers, so the value below is 1 without
    // any time passing on the clock.
    EXPECT_TRUE(sendMessage(Value(bar->GetItem("ProgressBar")), "Start").logical());
    EXPECT_TRUE(item->Running());
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(item->SquareSize(), 10);
    EXPECT_EQ(item->SquareCount(), 19);
    // A range of 100 shared among 19 blocks gives 5 whole units to a block.
    EXPECT_EQ(item->StepSize(), 5);
    // A run is under way, so a second Start is refused and the first goes on.
    EXPECT_FALSE(item->Start());

    // At speed 3 the worker pauses 3 hundredths of a second between steps: 30 hundredths make ten
    // steps, from 1 to 11.
    host::Sleep(30);
    EXPECT_EQ(current(), 11);
    item->Speed(10);
    host::Sleep(3);  // the pause under way keeps the old speed
    EXPECT_EQ(current(), 12);
    // With the new speed of 10 the same time makes only three steps, from 12 to 15.
    host::Sleep(30);
    EXPECT_EQ(current(), 15);
}

TEST_F(ProgressTest, StopEndsTheWorkerClearsTheRowAndARestartBeginsAtZero) {
    ASSERT_TRUE(item->Start());
    item->SetMessage("Indizierung läuft"_cp);
    host::Sleep(20);
    auto thread = item->oThread;
    canvas->clear();
    item->Stop();
    EXPECT_FALSE(thread->active());
    EXPECT_FALSE(item->Running());
    EXPECT_TRUE(item->Terminated());
    EXPECT_EQ(current(), 0);
    // One box clears the whole inside of the trough and no block is drawn after it.
    EXPECT_EQ(fills(), std::vector<std::string>{"c0 (2,2,198,16)"});
    EXPECT_TRUE(item->MessageArea().array()->empty());
    // Nothing moves after a Stop, and a second Stop does nothing.
    host::Sleep(30);
    EXPECT_EQ(current(), 0);
    canvas->clear();
    item->Stop();
    EXPECT_TRUE(canvas->ops().empty());

    ASSERT_TRUE(item->Start());
    EXPECT_EQ(current(), 1);
    // The message went with the Stop, so the new run starts without one.
    EXPECT_EQ(item->SetMessage().text(), "");
    // Three pauses of 3 take the value from 1 to 4, which shows that the restarted worker keeps
    // the same pace.
    host::Sleep(9);
    EXPECT_EQ(current(), 4);
}

TEST_F(ProgressTest, AStoppedItemIsPaintedAgainOverItsTrough) {
    ASSERT_TRUE(item->Start());
    host::Sleep(20);
    item->Stop();
    // Stop clears the row by drawing at once. Emptying the recording here leaves only the paint
    // event that drain delivers.
    canvas->clear();
    drain();
    // The paint after the stop covers the whole field with its face, and nothing white follows.
    auto drawn = fills();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(), "c15 (0,0,200,20)");
    for (const std::string& f : drawn)
        EXPECT_EQ(f.find("c0 "), std::string::npos) << f;
}

TEST_F(ProgressTest, TheRowShowsAsManyBlocksAsTheValueIsWorth) {
    struct Case {
        double value;
        int blocks;
        double after;  // the value once painted: a full row folds back to 1
    };
    // A block is worth 5, so 47 shows nine, 4 shows none and 99 shows all 19. 100 would need a
    // twentieth block, so the row starts again with one block and the value 1, and 150 does the
    // same. A negative value is kept and shows an empty row.
    for (const Case& c : {Case{47, 9, 47}, Case{5, 1, 5}, Case{4, 0, 4}, Case{99, 19, 99}, Case{100, 1, 1},
                          Case{150, 1, 1}, Case{-3, 0, -3}}) {
        canvas->clear();
        // Start returns after the worker's Advance, which paints directly, so the boxes can be
        // read without draining events.
        ASSERT_TRUE(item->Start(Value(advanceOnce()), {c.value}));
        EXPECT_EQ(fills(), row(c.blocks)) << c.value;
        EXPECT_EQ(current(), c.after) << c.value;
        item->Stop();
    }
}

TEST_F(ProgressTest, APaintEventWhileRunningRedrawsTheRow) {
    ASSERT_TRUE(item->Start(Value(advanceOnce()), {12}));
    canvas->clear();
    item->invalidateRect();
    drain();
    auto drawn = fills();
    // The value 12 is worth two whole blocks of 5.
    auto expected = row(2);
    // The comparison below counts back from the end of the list, which needs at least that many
    // boxes.
    ASSERT_GE(drawn.size(), expected.size());
    // The row comes last: the button's face and frame lie under it, not over it.
    EXPECT_EQ(std::vector<std::string>(drawn.end() - std::ptrdiff_t(expected.size()), drawn.end()), expected)
        << ::testing::PrintToString(drawn);

    // Once stopped, a paint event must not bring the blocks back.
    item->Stop();
    canvas->clear();
    item->invalidateRect();
    drain();
    for (const std::string& f : fills())
        EXPECT_EQ(f.find("c9"), std::string::npos) << f;
}

TEST_F(ProgressTest, TheMessageIsCentredOverTheRowWhileRunning) {
    item->SetMessage("Indizierung läuft"_cp);
    // Advancing by 0 paints the row and the message without moving the value.
    ASSERT_TRUE(item->Start(Value(advanceOnce()), {0}));
    // Points into the canvas's own list, so it is read before the Stop below can draw anything
    // more.
    const host::CanvasOp* text = nullptr;
    for (const host::CanvasOp& op : canvas->ops())
        if (op.kind == host::CanvasOp::Kind::text)
            text = &op;
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, "Indizierung läuft"_cp);
    EXPECT_TRUE(text->font.bold);
    EXPECT_EQ(text->font.points, 10);
    EXPECT_EQ(host::colorName(text->color), "c0");  // the message colour 0 of Init
    const host::Array& area = *item->MessageArea().array();
    ASSERT_GE(area.size(), 4u);
    auto x = [&](int i) { return (*area[std::size_t(i)].array())[0].number(); };
    auto y = [&](int i) { return (*area[std::size_t(i)].array())[1].number(); };
    // Corners 0 and 2 lie on opposite sides, so the margins are equal when their x add up to the
    // width: 60 and 140 would give 200. Corners 0 and 1 do the same for the height of 20.
    EXPECT_EQ(x(0) + x(2), 200);
    EXPECT_EQ(y(0) + y(1), 20);
    EXPECT_GT(x(2) - x(0), 40);
    EXPECT_GT(y(0), y(1));
    item->Stop();
    EXPECT_TRUE(item->MessageArea().array()->empty());
}

TEST_F(ProgressTest, AMessageOfAStoppedItemIsNotShown) {
    item->SetMessage("Indizierung läuft"_cp);
    // The item never ran, but Stop marks it stopped all the same. The message is set again
    // afterwards because Stop empties it.
    item->Stop();
    canvas->clear();
    item->SetMessage("Indizierung läuft"_cp);
    item->Advance(7);
    for (const host::CanvasOp& op : canvas->ops())
        EXPECT_NE(op.kind, host::CanvasOp::Kind::text);
    EXPECT_TRUE(item->MessageArea().array()->empty());
}

TEST_F(ProgressTest, AFieldNotWiderThanTallShowsNothing) {
    // As wide as it is tall, the field has no room for a row. The run itself still starts; only
    // the drawing is left out, for the message as well.
    item->setSize({20, 20});
    drain();
    canvas->clear();
    ASSERT_TRUE(item->Start(Value(advanceOnce()), {30}));
    item->SetMessage("x");
    item->Advance(1);
    EXPECT_TRUE(canvas->ops().empty());
}

TEST_F(ProgressTest, SizesAndRangesThatWouldDivideByZeroAreClampedToOne) {
    struct Case {
        host::SizeF size;
        double min, max;
        double square, count, step;
    };
    // A height of 1 would halve to a block size of 0, and 100 shared among 197 blocks to a step of
    // 0; both become 1. In the field 3 wide no block fits, so the count becomes 1 and that block
    // is worth the whole 100. In the last case 10 shared among 19 blocks also gives 1.
    for (const Case& c : {Case{{200, 1}, 0, 100, 1, 197, 1}, Case{{3, 1}, 0, 100, 1, 1, 100},
                          Case{{200, 20}, 0, 10, 10, 19, 1}}) {
        item->setSize(c.size);
        item->Range(c.min, c.max);
        ASSERT_TRUE(item->Start());
        EXPECT_EQ(item->SquareSize(), c.square);
        EXPECT_EQ(item->SquareCount(), c.count);
        EXPECT_EQ(item->StepSize(), c.step);
        host::Sleep(30);
        // Ten pauses can carry the value through the range of 10, so the check asks only that it
        // has left the minimum.
        EXPECT_GT(current(), c.min);
        item->Stop();
    }
}

TEST_F(ProgressTest, StartBeforeCreateIsRefusedAndStopLeavesTheItemStopped) {
    // Neither added to the bar nor created, so Start answers false and Advance leaves the value at
    // 0, yet Stop still sets the stopped mark.
    auto loose = host::make<vkProgressItem>(Value(bar), 100);
    EXPECT_FALSE(loose->Start());
    EXPECT_FALSE(loose->Running());
    loose->Advance(5);
    EXPECT_EQ(loose->Current().number(), 0);
    loose->Stop();
    EXPECT_TRUE(loose->Terminated());
    EXPECT_FALSE(loose->Running());
}

TEST_F(ProgressTest, DestroyWhileRunningEndsTheWorkerThread) {
    ASSERT_TRUE(item->Start());
    host::Sleep(10);
    // Held here so that the thread can be asked about after Destroy. The check follows with no
    // time passing on the clock, so Destroy itself has to see the worker out.
    auto thread = item->oThread;
    item->Destroy();
    EXPECT_FALSE(thread->active());
    EXPECT_FALSE(item->Running());
    EXPECT_EQ(item->status(), 0);
    host::Sleep(30);
    EXPECT_FALSE(thread->active());
}

TEST_F(ProgressTest, AWorkerGetsItsArgumentsAndMayStopTheItemItself) {
    std::vector<Value> got;
    auto worker = host::Block([&](const host::Args& args) {
        got = args;
        auto self = host::arg(args, 0).objectAs<vkProgressItem>();
        self->Advance();
        self->Advance();
        // Called on the worker's own thread, where Stop cannot wait for that thread to end. The
        // test therefore waits for it from outside, with synchronize below.
        self->Stop();
        return Value();
    });
    ASSERT_TRUE(item->Start(Value(worker), {"x"}));
    drain();
    // The item is put in front of the one argument given to Start.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].object(), item);
    EXPECT_EQ(got[1].text(), "x");
    EXPECT_TRUE(item->Terminated());
    EXPECT_FALSE(item->Running());
    EXPECT_EQ(current(), 0);
    EXPECT_TRUE(item->oThread->synchronize(10));
    // The worker given to Start stays for later runs.
    EXPECT_TRUE(item->ProgressFunc().block().sameAs(worker));
}

TEST_F(ProgressTest, StartWaitsAtMostMaxWaitForAWorkerThatNeverAdvances) {
    auto idle = host::Block([](const host::Args& args) {
        auto self = host::arg(args, 0).objectAs<vkProgressItem>();
        while (!self->Terminated())
            host::Sleep(50);
        return Value();
    });
    // The wait inside Start passes on the manual clock, so it is measured there. Start gives up
    // waiting after a second or more but still answers true: the worker runs, and the value stays
    // 0.
    auto before = clock->elapsed();
    ASSERT_TRUE(item->Start(Value(idle)));
    EXPECT_GE(clock->elapsed() - before, std::chrono::seconds(1));
    EXPECT_EQ(current(), 0);
}

TEST_F(ProgressTest, StopDoesNotWaitForEverForAWorkerThatNeverReturns) {
    // Shared with the workers, which may outlive the case's frame: both runs' threads are let go
    // and waited for at its end, and none reads anything of the case after it.
    auto release = std::make_shared<std::atomic<bool>>(false);
    // Pays no heed to the item's stopped mark; only the shared flag ends it, so Stop has to return
    // while the thread is still active.
    auto stubborn = host::Block([release](const host::Args& args) {
        host::arg(args, 0).objectAs<vkProgressItem>()->Advance();
        while (!*release)
            host::Sleep(100);
        return Value();
    });
    ASSERT_TRUE(item->Start(Value(stubborn)));
    // The item's oThread is replaced by the next Start, so the first thread is kept here to be let
    // go and waited for at the end.
    auto first = item->oThread;
    item->Stop();
    EXPECT_FALSE(item->Running());
    EXPECT_TRUE(first->active());
    // A new run gets a thread of its own, with the same worker, which does not return either.
    ASSERT_TRUE(item->Start());
    auto second = item->oThread;
    EXPECT_NE(second, first);
    item->Stop();
    EXPECT_TRUE(second->active());
    *release = true;
    // Bounds only a fault reaches: each thread ends within a step of its worker once let go.
    EXPECT_TRUE(first->synchronize(6000));
    EXPECT_TRUE(second->synchronize(6000));
}

TEST_F(ProgressTest, PropertiesStoreOnlyWhatTheyAccept) {
    // Bounds given the wrong way round are put in order, and the call answers the old pair.
    EXPECT_EQ(bounds(item->Range(10, 0)), (std::vector<double>{0, 100}));
    EXPECT_EQ(bounds(item->Range()), (std::vector<double>{0, 10}));
    EXPECT_EQ(current(), 0);
    item->Current(7);
    // Equal bounds would leave a range of nothing and are not stored, but the value still goes
    // back to the minimum, from 7 to 0.
    item->Range(5, 5);
    EXPECT_EQ(bounds(item->Range()), (std::vector<double>{0, 10}));
    EXPECT_EQ(current(), 0);
    item->Range("a", 5);
    EXPECT_EQ(bounds(item->Range()), (std::vector<double>{0, 10}));
    item->Range(0, 100);

    // 150 lies outside 0 to 100 and is dropped, so the next call still answers 0 as the old value.
    // The upper bound itself is accepted.
    EXPECT_EQ(item->Current(150).number(), 0);
    EXPECT_EQ(item->Current(100).number(), 0);
    EXPECT_EQ(current(), 100);
    // Zero, a negative number and a number given as text all leave the speed at 3.
    for (const Value& v : {Value(0), Value(-1), Value("5")})
        item->Speed(v);
    EXPECT_EQ(item->Speed().number(), 3);
    // A number is no message. The next call answers the empty text from before and stores "a".
    EXPECT_EQ(item->SetMessage(5).text(), "");
    EXPECT_EQ(item->SetMessage("a").text(), "");
    EXPECT_EQ(item->SetMessage().text(), "a");
    Value worker = item->ProgressFunc();
    // Anything but a block is refused, so the item keeps a worker that Start can run.
    item->ProgressFunc(5);
    EXPECT_TRUE(item->ProgressFunc().block().sameAs(worker.block()));
}

}  // namespace
