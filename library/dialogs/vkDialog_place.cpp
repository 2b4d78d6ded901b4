// Placement of a dialog, and the menus and bars it builds.

#include "library/dialogs/app_functions.h"
#include "library/dialogs/app_window.h"
#include "library/dialogs/vkDialog.h"
#include "library/dialogs/window_access.h"
#include "library/dialogs/window_roles.h"
#include "platform/core/swap_setting.h"
#include "platform/gui/screen_areas.h"

namespace {

double n(const host::Value& a, int i) {
    return a.isArray() && int(a.array()->size()) > i ? (*a.array())[i].number() : 0;
}

}  // namespace

void vkDialog::Center(const host::ObjectRef& oRef) {
    lCenter = true;
    oCenterParent = oRef;
    if (status() != 1)
        return;
    host::Value size = windowSize(shared_from_this());
    host::ObjectRef ref = oRef ? oRef : host::ObjectRef(parent());
    host::Value area;
    double offX = 0, offY = 0;
    // Where the area starts on the desktop: a dialog larger than it keeps its edges there.
    double startX = 0, startY = 0;
    if (isHostDialog(ref)) {
        area = windowSize(drawingAreaOf(ref));
        // The reference's drawing area on the desktop: a position relative to the reference's own
        // parent would misplace a modal dialog over a child window of the application.
        host::PointF onDesktop = asWindow(drawingAreaOf(ref))->positionOnDesktop();
        offX = onDesktop.x;
        offY = onDesktop.y;
    } else if (isDesktop(ref)) {
        // The part of its owner's monitor that panels leave free: the desktop is the first
        // monitor's alone, and a dialog of a window on another one would come up where the user
        // does not look, or under a task bar that came later.
        host::ScreenRectF work = host::screenAreaOf(owner()).work;
        area = host::Value::array({work.size.width, work.size.height});
        offX = startX = work.pos.x;
        offY = startY = work.pos.y;
    } else if (isDrawingArea(ref)) {
        area = windowSize(ref);
        host::Value p = windowPos(hostParent(ref));
        offX = n(p, 0);
        offY = n(p, 1);
    } else {
        area = windowSize(drawingAreaOf(GETAPP()));
    }
    double x, y;
    if (n(size, 0) <= n(area, 0)) {
        x = double(long((n(area, 0) - n(size, 0)) / 2));
    } else {
        x = 0;
        offX = startX;
    }
    if (n(size, 1) <= n(area, 1)) {
        y = double(long((n(area, 1) - n(size, 1)) / 2));
    } else {
        y = n(area, 1) - n(size, 1);
        offY = startY;
    }
    if (getModalState() != 1) {
        x += offX;
        y += offY;
    }
    setWindowPos(shared_from_this(), host::Value::array({x, y}));
}

void vkDialog::SetAppChildPos() {
    AppWindow* mdi = MDIAPPWINDOW();
    if (!mdi)
        return;
    host::Value pos = mdi->GetNewChildPos(host::Value(self()));
    setWindowPos(shared_from_this(), pos, false);
    aOriginPos = pos;
}

bool vkDialog::EnableAutoPos(std::optional<bool> lOn) {
    return host::swapSetting(lAutoPos, status() != 1 ? lOn : std::nullopt);
}

host::ObjectRef vkDialog::CreateMenu(const host::Value& aMenu) {
    const DialogBars& bars = dialogBars();
    if (aMenu.isArray())
        oMenu = bars.menu ? bars.menu(self(), aMenu) : host::ObjectRef();
    else
        oMenu = bars.hostMenuBar ? bars.hostMenuBar(self()) : host::ObjectRef();
    return oMenu;
}

host::ObjectRef vkDialog::CreateToolbar() {
    const DialogBars& bars = dialogBars();
    oToolBar = bars.toolBar ? bars.toolBar(self(), oMenu) : host::ObjectRef();
    return oToolBar;
}

host::ObjectRef vkDialog::CreateStatusbar() {
    const DialogBars& bars = dialogBars();
    if (nAppMode > app_mode::kDialogApp && bars.statusBar)
        oStatusbar = bars.statusBar(self());
    return oStatusbar;
}

host::ObjectRef vkDialog::CreateContextMenu(const host::Value& cTitle) {
    const DialogBars& bars = dialogBars();
    oMenu = bars.contextMenu ? bars.contextMenu(self()) : host::ObjectRef();
    if (auto* menu = dynamic_cast<role::DialogMenu*>(oMenu.get()))
        menu->menuTitle(cTitle.isText() ? cTitle : host::Value(""));
    lContext = true;
    return oMenu;
}

void vkDialog::CreateDynamicWinMenu() {
    const DialogBars& bars = dialogBars();
    oDynWinMenu = bars.dynamicWinMenu ? bars.dynamicWinMenu() : host::ObjectRef();
    if (auto* list = dynamic_cast<role::WindowList*>(oDynWinMenu.get())) {
        list->addWindow(self());
        list->markWindow(self());
    }
}
