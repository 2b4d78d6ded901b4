#include "library/application/vkApp.h"

#include "library/application/vkAppFrame.h"
#include "library/bars/vkStatusBar.h"
#include "library/base/windows_api.h"
#include "library/dialogs/app_functions.h"
#include "library/dialogs/app_switches.h"
#include "library/dialogs/bar_places.h"
#include "library/dialogs/vkEventDispatch.h"
#include "library/dialogs/window_access.h"
#include "library/dialogs/window_roles.h"
#include "platform/events/event_codes.h"
#include "platform/gui/desktop.h"
#include "platform/gui/focus.h"
#include "platform/threads/thread.h"

namespace {

constexpr int kAppBorder = 5;
constexpr int kBackground = 15;
constexpr int kCaptionMetric = 4;

struct Placement {
    host::Value pos, size;
};

Placement placement(const host::Value& xPos, const host::Value& aSize) {
    host::SizeF desk = host::Desktop::instance()->currentSize();
    host::Value size = aSize;
    if (xPos.isNumber()) {
        double f = xPos.number();
        size = host::Value::array({desk.width * f, desk.height * f});
    } else if (!aSize.isArray()) {
        size = host::Value::array({desk.width * 0.6, desk.height * 0.6});
    }
    host::Value pos = xPos;
    if (!xPos.isArray()) {
        host::SizeF s = toSize(size);
        pos = host::Value::array({0.1 * s.width, 0.1 * s.height});
    }
    return {pos, size};
}

host::Value appPP(const host::Value& aPP) {
    return aPP.isArray() ? aPP : host::Value::array({host::Value::array({4, kBackground})});
}

double barHeight(const host::ObjectRef& bar) {
    auto* dialogBar = dynamic_cast<role::DialogBar*>(bar.get());
    return dialogBar ? dialogBar->barHeight() : toSize(windowSize(bar)).height;
}

// The menu, tool bar or status bar; a host part has no creation of the library's.
void createBar(const host::ObjectRef& bar) {
    if (auto* menu = dynamic_cast<role::DialogMenu*>(bar.get()))
        menu->createMenu();
    else if (auto* dialogBar = dynamic_cast<role::DialogBar*>(bar.get()))
        dialogBar->createBar();
}

bool barCreated(const host::ObjectRef& bar) {
    return windowStatus(bar) == 1;
}

}  // namespace

vkApp::vkApp(const host::Value& xPos, const host::Value& aSize, const host::Value& aPP,
             const host::Value& nAppMode)
    : vkDialog(host::Value(host::ObjectRef(host::Desktop::instance())), {}, placement(xPos, aSize).pos,
               placement(xPos, aSize).size, appPP(aPP), false) {
    OPENAPI();
    taskList(true);
    border(kAppBorder);
    lBuild = false;
    nMnuHeight = 0;
    iStatus = 3;
    nYWinCaption = 0;
    aDefChildPos[0] = aDefChildPos[1] = 0;
    lDestroyed = false;
    // The application window must never be placed as one of its own children.
    EnableAutoPos(false);
    hSplashBmp = 0;
    lSplashFrame = true;
    nSplashTime = 0;
    nDefMnuHeight = 0;
    drawingArea()->setColorBG(kBackground);
    AppMode(nAppMode);
    SETINSERTMODE(true);
}

vkApp::~vkApp() {
    // Joining here could wait on the timer's own thread; it ends by itself once it finds no window.
    if (oSplashTimer)
        oSplashTimer->quit();
}

std::shared_ptr<vkApp> vkApp::Init() {
    GETAPP(host::Value(shared_from_this()));
    return appSelf();
}

const host::Class& VKAPP() {
    static const host::Class kClass("vkApp", {&VKDIALOG()});
    return kClass;
}

const host::Class& vkApp::classObject() const {
    return VKAPP();
}

std::shared_ptr<vkApp> INITMDIAPP(const host::Value& xPos, const host::Value& aSize, const host::Value& aPP) {
    return host::make<vkApp>(xPos, aSize, aPP, app_mode::kMdiApp)->Init();
}

void vkApp::Create(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                   const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    if (status() == 1)
        return;
    vkDialog::Create(oParent, oOwner, aPos, aSize, aPP, lVisible);
    oDispatch = STARTDISPATCH();
    // The process's dispatcher stopped with an earlier application window cannot be started again:
    // its stop request stays set. A new window gets a running one.
    if (oDispatch->StopExecute()) {
        oDispatch = host::make<vkEventDispatch>()->Init();
    }
    oDispatch->start();
    nYWinCaption = double(APIGETSYSTEMMETRICS(kCaptionMetric)) + 3;
}

void vkApp::Show() {
    if (status() != 1)
        return;
    if (lBuild) {
        vkDialog::Show();
        setFocusWindow(shared_from_this());
        return;
    }
    std::shared_ptr<vkApp> keep = appSelf();
    vkDialog::Show();
    auto area = drawingArea();
    host::SizeF s = area->currentSize();
    host::PointF p = area->currentPos();
    double w = s.width, h = s.height, x = p.x, y = p.y;
    if (oMenu && !barCreated(oMenu)) {
        createBar(oMenu);
        // Measured with the menu bar in place (one line: the menu is new).
        nMnuHeight = nDefMnuHeight = currentSize().height - area->currentSize().height;
        w = area->currentSize().width;
        h = area->currentSize().height;
        if (oToolBar && !barCreated(oToolBar)) {
            createBar(oToolBar);
            w = area->currentSize().width;
            h = area->currentSize().height - barHeight(oToolBar);
        }
    }
    if (oStatusbar && !barCreated(oStatusbar)) {
        createBar(oStatusbar);
        double sh = barHeight(oStatusbar);
        h -= sh;
        y += sh;
    }
    // Two pixels on every side of the child area for the frame's border.
    w -= 4;
    h -= 4;
    x += 2;
    y += 2;
    area->setPos({x, y});
    area->setSize({w, h});
    OriginalDrawPos(windowPos(area));
    OriginalDrawSize(windowSize(area));
    OriginalWinPos(windowPos(keep));
    OriginalWinSize(windowSize(keep));
    if (oToolBar)
        showControl(oToolBar);
    if (oStatusbar) {
        showControl(oStatusbar);
        auto frame = host::make<vkAppFrame>();
        frame->Create(host::Value(host::ObjectRef(keep)), {}, {}, host::Value::array({w, h}));
        oFrame = frame;
    }
    if (hSplashBmp > 0)
        ShowSplash();
    // A second show before the first resize event must not lay the window out again.
    lBuild = true;
    host::SetAppWindow(keep);
    setFocusWindow(keep);
}

void vkApp::handleEvent(int nEvent, const host::Value& mp1, const host::Value& mp2) {
    if (nEvent == host::event::kResize) {
        DoResize(mp1, mp2);
        return;
    }
    vkDialog::handleEvent(nEvent, mp1, mp2);
}

void vkApp::DoResize(const host::Value& aOldSize, const host::Value& aNewSize) {
    if (status() != 1)
        return;
    // The resize event of the window's creation: the first show lays the window out itself.
    if (!lResized) {
        lResized = true;
        return;
    }
    int state = getFrameState();
    auto area = drawingArea();
    host::SizeF s = area->currentSize();
    if (state == host::kFrameMinimized || (state == host::kFrameNormal && s.height <= 0))
        return;
    if (auto* frame = asWindow(oFrame))
        frame->hide();
    // Where the first show made them: on the top and the bottom of the client region, across its
    // width.
    if (auto* bar = asWindow(oToolBar)) {
        BarPlace at = appToolBarPlace(*this, barHeight(oToolBar));
        bar->setPosAndSize(at.pos, at.size);
    }
    if (auto* bar = asWindow(oStatusbar)) {
        BarPlace at = statusBarPlace(*this, barHeight(oStatusbar));
        bar->setPosAndSize(at.pos, at.size);
    }
    if (auto* frame = asWindow(oFrame)) {
        vkAppFrame::Place at = vkAppFrame::around(area->currentPos(), s);
        frame->setPosAndSize(at.pos, at.size);
        frame->show();
    }
    aDefChildPos[0] = aDefChildPos[1] = 0;
    // The room keeps its child windows at their place from its top-left corner: one that lay in
    // it would reach past its edge once it is made smaller, "Sichern" out of reach.
    for (const host::ObjectRef& child : collectChildren())
        if (auto* dialog = dynamic_cast<vkDialog*>(child.get()))
            dialog->keepInMainWindow();
    centreSplash();
    if (bResize)
        bResize(aOldSize, aNewSize, shared_from_this());
}

void vkApp::Destroy() {
    if (status() != 1 || lDestroyed)
        return;
    std::shared_ptr<vkApp> keep = appSelf();
    // Each child leaves the drawing area as it goes: GetChildList is a copy.
    host::Value children = GetChildList();
    for (const host::Value& child : *children.array())
        if (auto* dialog = dynamic_cast<vkDialog*>(child.object().get()))
            dialog->Destroy();
        else if (auto* window = asWindow(child.object()))
            window->destroy();
    // The timer first: waiting for the dispatcher lets time pass, and a timer still running then
    // could take the picture away in the middle of the teardown.
    stopSplashTimer();
    if (oDispatch) {
        oDispatch->StopExecute(true);
        oDispatch->synchronize();
    }
    if (auto* picture = asWindow(oSplash))
        picture->destroy();
    oSplash.reset();
    vkDialog::Destroy();
}

host::Value vkApp::GetChildList() {
    host::Array list;
    for (const host::ObjectRef& child : hostChildren(drawingArea()))
        if (isHostDialog(child) && child != oFrame)
            list.push_back(host::Value(child));
    return host::Value::array(std::move(list));
}

namespace {

const MessageTable<vkApp>& appMessages() {
    using A = const host::Args&;
    auto none = [](auto f) {
        return [f](vkApp& app, A a) {
            f(app, a);
            return host::Value();
        };
    };
    auto child = [](A a) {
        return host::arg(a, 0).isObject() ? host::arg(a, 0).object() : host::ObjectRef();
    };
    static const MessageTable<vkApp> kTable{
        {"Create", none([](vkApp& app, A a) {
             app.Create(host::arg(a, 0), host::arg(a, 1), host::arg(a, 2), host::arg(a, 3), host::arg(a, 4),
                        host::arg(a, 5));
         })},
        {"DoResize", none([](vkApp& app, A a) { app.DoResize(host::arg(a, 0), host::arg(a, 1)); })},
        {"GetChildList", [](vkApp& app, A) { return app.GetChildList(); }},
        {"GetNewChildPos", [](vkApp& app, A a) { return app.GetNewChildPos(host::arg(a, 0)); }},
        {"GetActiveWindow", [](vkApp& app, A) { return host::Value(app.GetActiveWindow()); }},
        {"CloseChild", none([child](vkApp& app, A a) { app.CloseChild(child(a)); })},
        {"CloseAllChild", none([](vkApp& app, A) { app.CloseAllChild(); })},
        {"Cascade", none([](vkApp& app, A) { app.Cascade(); })},
        {"MinimizeChild", none([child](vkApp& app, A a) { app.MinimizeChild(child(a)); })},
        {"NormalizeChild", none([child](vkApp& app, A a) { app.NormalizeChild(child(a)); })},
        {"TileHorizontal", none([](vkApp& app, A) { app.TileHorizontal(); })},
        {"TileVertical", none([](vkApp& app, A) { app.TileVertical(); })},
        {"SetSplash",
         none([](vkApp& app, A a) { app.SetSplash(host::arg(a, 0), host::arg(a, 1), host::arg(a, 2)); })},
        {"ShowSplash", none([](vkApp& app, A) { app.ShowSplash(); })},
    };
    return kTable;
}

}  // namespace

bool vkApp::hasMessage(std::string_view name) const {
    return appMessages().find(name) != nullptr || vkDialog::hasMessage(name);
}

host::Value vkApp::sendMessage(std::string_view name, const host::Args& args) {
    if (const auto* method = appMessages().find(name))
        return (*method)(*this, args);
    return vkDialog::sendMessage(name, args);
}
