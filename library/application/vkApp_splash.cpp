// The splash picture of the application window: a bitmap from the program's resources, centred in
// the child area, optionally removed by a timer after its display time.

#include "library/application/vkApp.h"
#include "library/dialogs/window_access.h"
#include "platform/gui/static.h"
#include "platform/threads/thread.h"

void vkApp::SetSplash(const host::Value& nBitmap, const host::Value& nSeconds, const host::Value& lFrame) {
    int bitmap = nBitmap.isNumber() ? int(nBitmap.number()) : 0;
    double seconds = nSeconds.isNumber() ? nSeconds.number() : 0;
    bool frame = lFrame.isLogical() ? lFrame.logical() : true;
    if (oSplash) {
        if (auto* picture = asWindow(oSplash))
            picture->destroy();
        oSplash.reset();
    }
    hSplashBmp = bitmap;
    nSplashTime = seconds * 100;
    lSplashFrame = frame;
}

void vkApp::ShowSplash() {
    if (hSplashBmp <= 0)
        return;
    auto area = drawingArea();
    auto bitmap = host::make<host::Static>();
    bitmap->init(area, {}, {0, 0}, {}, {}, true);
    bitmap->type(host::kStaticBitmap);
    bitmap->autoSize(true);
    bitmap->setCaption(hSplashBmp);
    bitmap->create();
    host::SizeF size = bitmap->currentSize();
    if (lSplashFrame) {
        size.width += 4;
        size.height += 4;
        auto box = host::make<host::Static>();
        box->init(area, {}, {0, 0}, size, {}, true);
        box->type(host::kStaticRaisedBox);
        box->clipSiblings(true);
        box->create();
        bitmap->setParent(box);
        bitmap->setPos({2, 2});
        oSplash = box;
    } else {
        oSplash = bitmap;
    }
    centreSplash();
    asWindow(oSplash)->show();
    if (nSplashTime <= 0)
        return;
    // Any timer of an earlier picture ends at its own second run; it never touches this one.
    auto timer = host::make<host::Thread>();
    timer->setInterval(nSplashTime);
    std::weak_ptr<vkApp> weakApp = appSelf();
    std::weak_ptr<host::Thread> weakTimer = timer;
    std::weak_ptr<host::Object> picture = oSplash;
    timer->start(host::Block([weakApp, weakTimer, picture](const host::Args&) {
        std::shared_ptr<host::Thread> self = weakTimer.lock();
        if (auto app = weakApp.lock())
            app->SplashHandler(self, picture.lock());
        else if (self)
            self->quit();
        return host::Value();
    }));
    oSplashTimer = timer;
}

void vkApp::SplashHandler(const std::shared_ptr<host::Thread>& oThread, const host::ObjectRef& oPicture) {
    if (!oThread || oThread->startCount() < 2)
        return;
    // Only the picture this timer was made for: a newer one has a timer of its own, and a picture
    // already destroyed (by SetSplash or Destroy) must not be destroyed again.
    if (oPicture && oPicture == oSplash) {
        if (auto* window = asWindow(oSplash)) {
            window->hide();
            window->destroy();
        }
        oSplash.reset();
    }
    oThread->quit();
}

void vkApp::centreSplash() {
    auto* picture = asWindow(oSplash);
    if (!picture || picture->status() != 1)
        return;
    host::SizeF area = drawingArea()->currentSize();
    host::SizeF size = picture->currentSize();
    picture->setPos(
        {double(long((area.width - size.width) / 2)), double(long((area.height - size.height) / 2))},
        host::Repaint::yes);
}

void vkApp::stopSplashTimer() {
    if (!oSplashTimer)
        return;
    oSplashTimer->quit();
    oSplashTimer->synchronize();
    oSplashTimer.reset();
}
