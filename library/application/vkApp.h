#pragma once
// The main window of a multiple-document application: a top-level dialog whose drawing area holds
// the application's child windows, with the menu bar in its frame, the tool bar above the child
// area, the status bar below it, a passive frame around it and an optional splash picture in it.
// It is the application object (GETAPP) in application mode 3.

#include <map>
#include <memory>

#include "library/dialogs/app_window.h"
#include "library/dialogs/vkDialog.h"

class vkEventDispatch;
namespace host {
class Thread;
}

// Owns its menu, tool bar, status bar, frame, splash picture and child windows (through its window
// and vkDialog). Destroy stops and joins the event-dispatch thread and the splash timer. GUI thread
// only, except SplashHandler, which the splash timer runs under the host lock.
class vkApp : public vkDialog, public AppWindow {
public:
    // xPos: a fraction of the desktop for the size (the position then 0.1 of that size), or a
    // position {x, y}; aSize: the size when xPos is no number (default 0.6 of the desktop).
    explicit vkApp(const host::Value& xPos = {}, const host::Value& aSize = {}, const host::Value& aPP = {},
                   const host::Value& nAppMode = {});
    ~vkApp() override;

    // Registers the object as the application object; call once right after host::make.
    virtual std::shared_ptr<vkApp> Init();

    const host::Class& classObject() const override;
    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

    // Creates the window once and starts the event-dispatch thread.
    void Create(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
                const host::Value& aSize = {}, const host::Value& aPP = {}, const host::Value& lVisible = {});
    // The first call lays out the bars, the frame and the splash picture; later ones show and focus.
    void Show() override;
    void handleEvent(int nEvent, const host::Value& mp1, const host::Value& mp2) override;
    // Fits the bars, the frame and the splash picture after a size change of the window.
    void DoResize(const host::Value& aOldSize, const host::Value& aNewSize);
    // Destroys the children, stops the dispatcher and the splash timer, destroys the picture and the
    // window. Does nothing a second time.
    void Destroy() override;
    // The child windows: host dialogs in the drawing area, the frame left out.
    host::Value GetChildList();

    // Child-window commands.
    host::Value GetNewChildPos(const host::Value& oChild) override;
    host::ObjectRef GetActiveWindow();
    void CloseChild(const host::ObjectRef& oChild = {});
    void CloseAllChild();
    void Cascade();
    void MinimizeChild(const host::ObjectRef& oChild = {});
    void NormalizeChild(const host::ObjectRef& oChild = {});
    void TileHorizontal();
    void TileVertical();

    // The splash picture: bitmap number (0 none), display time in seconds (0 stays), raised frame.
    void SetSplash(const host::Value& nBitmap = {}, const host::Value& nSeconds = {},
                   const host::Value& lFrame = {});
    void ShowSplash();
    // The splash timer's run: at the second run removes the picture the timer was made for.
    void SplashHandler(const std::shared_ptr<host::Thread>& oThread, const host::ObjectRef& oPicture);

    host::ObjectRef Splash() const { return oSplash; }
    host::ObjectRef Frame() const { return oFrame; }
    std::shared_ptr<vkEventDispatch> Dispatch() const { return oDispatch; }
    std::shared_ptr<host::Thread> SplashTimer() const { return oSplashTimer; }
    double MenuHeight() const { return nMnuHeight; }

protected:
    // Side by side in columns (TileVertical) or one above the other in rows (TileHorizontal).
    enum class TileAxis { kColumns, kRows };

    std::vector<host::ObjectRef> collectChildren();
    long activeHandle();
    void tile(TileAxis axis);
    void closeByRule(const host::ObjectRef& oChild);
    void centreSplash();
    void stopSplashTimer();
    std::shared_ptr<vkApp> appSelf() { return std::static_pointer_cast<vkApp>(shared_from_this()); }

    std::shared_ptr<vkEventDispatch> oDispatch;
    double nDefMnuHeight = 0;
    double nMnuHeight = 0;
    int iStatus = 3;
    double nYWinCaption = 0;
    double aDefChildPos[2] = {0, 0};
    int hSplashBmp = 0;
    bool lSplashFrame = true;
    double nSplashTime = 0;
    std::shared_ptr<host::Thread> oSplashTimer;
    bool lResized = false;
    // The size each child had before tiling first made it a column or a row, by handle: cascading
    // gives it back, so that the windows do not stay narrow strips on top of each other.
    std::map<long, host::SizeF> untiledSizes;
};

// A new, registered vkApp in application mode 3.
std::shared_ptr<vkApp> INITMDIAPP(const host::Value& xPos = {}, const host::Value& aSize = {},
                                  const host::Value& aPP = {});
const host::Class& VKAPP();
