/*
 * Checks when the text caret blinks, when it rests, and that it follows the focus from one entry
 * to another. The fixture gives the focus to an entry in a dialog; the tests then step a manual
 * clock from one due change to the next and compare the paints that come out. Blink time and
 * time-out are set outside the fixture's own state, so they are put back after each test.
 */
#include "platform/gui/caret_blink.h"

#include "platform/gui/mle.h"
#include "platform/gui/sle.h"
#include "tests/platform/gui/parts_test_support.h"

namespace host::testing {
namespace {

using std::chrono::milliseconds;

class CaretBlinkTest : public PartTest {
protected:
    void SetUp() override {
        PartTest::SetUp();
        // Each setter answers the value it replaces, which TearDown hands back.
        timeWas_ = caret::setBlinkTime(500);
        timeoutWas_ = caret::setBlinkTimeout(2000);
        d = dialog("d", {100, 100}, {400, 200});
        sle = make<Traced<Sle>>("sle", &trace);
        sle->init(d->drawingArea(), {}, {10, 150}, {200, 24});
        sle->create();
        button = child<TracedButton>("button", d->drawingArea(), {10, 10}, {80, 24});
        SetAppFocus(sle);
        run();
        // Switched on only after run() has worked off the paints of creation and focus, so a test
        // can compare its first blink with the whole trace.
        trace.paints = true;
    }
    void TearDown() override {
        caret::setBlinkTime(timeWas_);
        caret::setBlinkTimeout(timeoutWas_);
        PartTest::TearDown();
    }
    // Moves the clock to the blink's next change and makes it; answers the paints it queued.
    std::string nextBlink() {
        auto due = caret::nextChange();
        if (!due)
            return "rests";
        clock::manual()->advance(*due - clock::elapsed());
        caret::advance(clock::elapsed());
        return run();
    }
    Clock::Duration fromNow(int ms) { return clock::elapsed() + milliseconds(ms); }

    std::shared_ptr<TracedDialog> d;
    std::shared_ptr<Traced<Sle>> sle;
    std::shared_ptr<TracedButton> button;

private:
    int timeWas_ = 0;
    int timeoutWas_ = 0;
};

TEST_F(CaretBlinkTest, BlinksInTheFocusEntryAndStopsShownAfterTheTimeOut) {
    ASSERT_TRUE(caret::shown());
    EXPECT_EQ(caret::nextChange(), fromNow(500));
    // Hide, show, hide at 1500 ms; hidden at the time-out, it still comes back, then rests.
    bool shownAfter[] = {false, true, false, true};
    for (bool shown : shownAfter) {
        EXPECT_EQ(nextBlink(), "paint(sle)");
        EXPECT_EQ(caret::shown(), shown);
    }
    // Four changes of 500 ms have used up the 2000 ms, so no fifth is due.
    EXPECT_EQ(nextBlink(), "rests");
    EXPECT_TRUE(caret::shown());
}

TEST_F(CaretBlinkTest, AKeyOrAClickShowsTheCaretAtOnceAndBlinksAgain) {
    struct Input {
        const char* what;
        std::function<void()> send;
    } inputs[] = {
        {"key", [] { input::key(key::kEnd); }},
        {"click",
         [this] {
             input::click(sle, {20, 12});
         }},
    };
    for (auto& in : inputs) {
        SCOPED_TRACE(in.what);
        caret::restart();  // the previous round let the blink rest
        nextBlink();
        ASSERT_FALSE(caret::shown());
        in.send();
        // Checked before run(): the caret must be back by the time the input call returns.
        EXPECT_TRUE(caret::shown());
        EXPECT_EQ(caret::nextChange(), fromNow(500));
        run();
        // The blink runs a whole time-out again from the input.
        Clock::Duration start = clock::elapsed();
        while (caret::nextChange())
            nextBlink();
        EXPECT_GE(clock::elapsed() - start, milliseconds(1500));
        EXPECT_TRUE(caret::shown());
    }
}

TEST_F(CaretBlinkTest, RestsWhereNoCaretIsDrawn) {
    struct Case {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"focus on a button", [this] { SetAppFocus(button); }},
        {"marked text",
         [this] {
             type("Haus");
             press(key::kShift + key::kHome);
         }},
        {"steady caret", [] { caret::setBlinkTime(0); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the round before: the focus may be on the button, text may be marked (an empty
        // range clears that), and the blink time may be 0.
        SetAppFocus(sle);
        sle->setMarked(1, 1);
        caret::setBlinkTime(500);
        run();
        // Hides the caret first; otherwise the last check would hold even if the case never
        // brought it back.
        nextBlink();
        ASSERT_FALSE(caret::shown());
        c.make();
        run();
        EXPECT_EQ(caret::nextChange(), std::nullopt);
        EXPECT_TRUE(caret::shown()) << "a caret that comes back must come back shown";
    }
}

TEST_F(CaretBlinkTest, FollowsTheFocusIntoAMultiLineEntry) {
    auto mle = child<Traced<Mle>>("mle", d->drawingArea(), {220, 100}, {150, 80});
    nextBlink();
    ASSERT_FALSE(caret::shown());
    SetAppFocus(mle);
    // Takes the paints of the focus change out of the trace, so the next blink must answer
    // paint(mle) alone, with none for the entry left behind.
    run();
    EXPECT_TRUE(caret::shown()) << "the caret shows at once in the entry it comes to";
    EXPECT_EQ(caret::nextChange(), fromNow(500));
    EXPECT_EQ(nextBlink(), "paint(mle)");
    EXPECT_FALSE(caret::shown());
}

}  // namespace
}  // namespace host::testing
