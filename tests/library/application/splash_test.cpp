// The splash picture of the application window: centred in the child area, centred again after
// each size change, left alone by the window commands, and removed by its timer.

#include "library/application/vkApp.h"
#include "library/dialogs/window_access.h"
#include "platform/gui/static.h"
#include "platform/threads/sleep.h"
#include "platform/threads/thread.h"
#include "tests/library/application/app_test_support.h"

namespace {

using N = std::vector<double>;

class Splash : public AppTest {
protected:
    // Made while the fixture is constructed, after the base has put in its clock and bars. The
    // window is only created in show(), so a case can call SetSplash first.
    std::shared_ptr<vkApp> app = INITMDIAPP(0.9);

    void show() {
        app->CreateStatusbar();
        app->Create();
        app->Show();
        drain();
    }
    // The position is cut to whole pixels: a gap of 651 gives 325, not 325.5. The area is read
    // anew at each call, so the expected place follows a resize.
    N centred(host::SizeF picture) const {
        host::SizeF area = app->drawingArea()->currentSize();
        return {double(long((area.width - picture.width) / 2)),
                double(long((area.height - picture.height) / 2))};
    }
    host::Window* picture() const { return asWindow(app->Splash()); }
};

// The program's splash bitmap is 320 x 200.
TEST_F(Splash, ThePictureIsCentredInARaisedFrameAndFollowsEverySizeChange) {
    // With the other arguments left out the picture gets the raised frame and no display time.
    app->SetSplash(2102);
    show();
    ASSERT_TRUE(picture());
    auto box = std::dynamic_pointer_cast<host::Static>(app->Splash());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->type(), host::kStaticRaisedBox);
    // The frame adds 2 pixels on each side, 320 + 4 by 200 + 4, so the bitmap inside it sits at
    // {2, 2}.
    EXPECT_EQ(xy(box->currentSize()), N({324, 204}));
    EXPECT_EQ(xy(box->currentPos()), centred(box->currentSize()));
    ASSERT_EQ(box->childList().size(), 1u);
    EXPECT_EQ(xy(box->childList()[0]->currentPos()), N({2, 2}));

    host::input::resize(app, {980, 760});
    drain();
    EXPECT_EQ(xy(box->currentPos()), centred(box->currentSize()));
    N before = xy(box->currentPos());

    // Minimised, nothing moves; without a display time it stays however long the program runs.
    app->setFrameState(host::kFrameMinimized);
    drain();
    EXPECT_EQ(xy(box->currentPos()), before);
    // Sleep counts hundredths of a second, so this is 1000 seconds.
    host::Sleep(100000);
    drain();
    EXPECT_EQ(app->Splash(), host::ObjectRef(box));
}

TEST_F(Splash, WindowCommandsNeitherMoveNorCloseThePicture) {
    // The false drops the frame: the splash window is then the bitmap itself, at its own 320 x
    // 200.
    app->SetSplash(2102, 0, false);
    show();
    auto bitmap = std::dynamic_pointer_cast<host::Static>(app->Splash());
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->type(), host::kStaticBitmap);
    EXPECT_EQ(xy(bitmap->currentSize()), N({320, 200}));
    N pos = xy(bitmap->currentPos());
    EXPECT_EQ(pos, centred(bitmap->currentSize()));
    auto c1 = child(), c2 = child();
    drain();
    app->Cascade();
    app->TileVertical();
    app->MinimizeChild();
    app->CloseAllChild();
    EXPECT_EQ(xy(bitmap->currentPos()), pos);
    EXPECT_EQ(bitmap->status(), 1);
    EXPECT_TRUE(bitmap->isVisible());
    // Both children are gone while the picture still shows, so the picture is not counted among
    // the child windows.
    EXPECT_EQ(app->GetChildList().array()->size(), 0u);
}

TEST_F(Splash, SetSplashAppliesDefaultsAndRemovesAPictureShown) {
    // The bitmap must be a number: the text "2102" shows nothing, even with a valid time. A time
    // that is not a number still shows the picture, but without a timer, so SplashTimer() is empty
    // in all three cases.
    struct Case {
        host::Value bitmap, seconds;
        bool shown;
    } cases[] = {
        {{}, {}, false},
        {"2102", 3, false},
        {2102, "drei", true},
    };
    for (const Case& c : cases) {
        // Each pass needs its own application window and closes it at the end, since the fixture's
        // destructor closes just the one that GETAPP returns.
        app = INITMDIAPP(0.9);
        app->SetSplash(c.bitmap, c.seconds);
        show();
        EXPECT_EQ(bool(app->Splash()), c.shown);
        EXPECT_FALSE(app->SplashTimer());
        app->AppClose();
    }
    app = INITMDIAPP(0.9);
    app->SetSplash(2102);
    show();
    // This reference keeps the object alive after the application lets go of it, so its status can
    // still be read.
    host::ObjectRef shown = app->Splash();
    app->SetSplash();
    EXPECT_FALSE(app->Splash());
    EXPECT_EQ(windowStatus(shown), 0);
    app->AppClose();
}

TEST_F(Splash, TheTimerRemovesThePictureOneDisplayTimeAfterTheShow) {
    app->SetSplash(2102, 2.5);
    show();
    host::ObjectRef shown = app->Splash();
    ASSERT_TRUE(shown);
    auto timer = app->SplashTimer();
    ASSERT_TRUE(timer);
    // 2.5 seconds become 250 hundredths. The picture must still be there after 249 and be gone
    // after one more, which pins the limit exactly.
    EXPECT_EQ(timer->interval(), 250);
    host::Sleep(249);
    drain();
    EXPECT_EQ(app->Splash(), shown);
    host::Sleep(1);
    drain();
    EXPECT_FALSE(app->Splash());
    EXPECT_EQ(windowStatus(shown), 0);
    // The removal runs on the timer's thread, so the test waits for that to end before it reads
    // the count. Showing the picture accounts for one start and the elapsed interval for the
    // second.
    EXPECT_TRUE(timer->synchronize());
    EXPECT_EQ(timer->startCount(), 2);
}

TEST_F(Splash, AnEarlierTimerLeavesANewerPictureAlone) {
    app->SetSplash(2102, 1);
    show();
    auto first = app->SplashTimer();
    host::Sleep(50);
    app->SetSplash(2102, 10);
    // The window is already on screen, so the new picture is put up by a direct call.
    app->ShowSplash();
    host::ObjectRef second = app->Splash();
    // That makes 110 hundredths since the first picture, past its limit of 100, but only 60 of the
    // second one's 1000. The first timer has run out and must not take away a picture it was not
    // started for.
    host::Sleep(60);
    drain();
    EXPECT_TRUE(first->synchronize());
    EXPECT_EQ(app->Splash(), second);
    EXPECT_EQ(windowStatus(second), 1);
}

TEST_F(Splash, DestroyingTheWindowStopsTheTimerBeforeItRuns) {
    app->SetSplash(2102, 5);
    show();
    // Timer and picture are fetched before the close, because the application no longer hands out
    // the picture afterwards.
    auto timer = app->SplashTimer();
    host::ObjectRef shown = app->Splash();
    app->AppClose();
    EXPECT_FALSE(timer->active());
    // One start means the interval never elapsed; a timer that has done its work counts 2, as in
    // the display time test.
    EXPECT_EQ(timer->startCount(), 1);
    EXPECT_FALSE(app->Splash());
    EXPECT_EQ(windowStatus(shown), 0);
}

}  // namespace
