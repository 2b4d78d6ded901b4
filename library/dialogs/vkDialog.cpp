#include "library/dialogs/vkDialog.h"

#include <algorithm>
#include <utility>

#include "library/dialogs/app_functions.h"
#include "library/dialogs/app_window.h"
#include "library/dialogs/window_access.h"
#include "library/dialogs/window_roles.h"
#include "platform/core/swap_setting.h"
#include "platform/gui/focus.h"

namespace {

// Empty until the bars folder installs the library's own when the library is loaded.
DialogBars& installedBars() {
    static DialogBars bars;
    return bars;
}

host::Value defaultPP() {
    return host::Value::array({host::Value::array({4, 15}), host::Value::array({15, "8.Arial"})});
}

host::Value orDefault(const host::Value& v, host::Value fallback) {
    return v.isArray() ? v : fallback;
}

}  // namespace

DialogBars SetDialogBars(DialogBars bars) {
    std::swap(bars, installedBars());
    return bars;
}

const DialogBars& dialogBars() {
    return installedBars();
}

vkDialog::vkDialog(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                   const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible)
    : vkBaseDialog(oParent, oOwner, orDefault(aPos, host::Value::array({0, 0})),
                   orDefault(aSize, host::Value::array({600, 480})), orDefault(aPP, defaultPP()), lVisible),
      aOriginPos(orDefault(aPos, host::Value::array({0, 0}))),
      aOriginSize(orDefault(aSize, host::Value::array({600, 480}))) {
    // The host's close handling ends the dialog; a raw pointer, since the slot lives on the dialog.
    setSlot(host::Slot::close, host::Block([this](const host::Args&) {
                EndDialog();
                return host::Value();
            }));
    oClientArea = drawingArea();
    oOldFocus = focusWindow();
    oActDlg = GETACTIVEDIALOG();
    EnableAutoScroll(true);
    aClientSize = windowSize(oClientArea);
}

const host::Class& VKDIALOG() {
    static const host::Class kClass("vkDialog",
                                    {&VKBASEDIALOG(), &VKACCELERATOR(), &VKEDIT(), &VKCONTAINER()});
    return kClass;
}

const host::Class& vkDialog::classObject() const {
    return VKDIALOG();
}

std::shared_ptr<vkDialog> vkDialog::self() {
    return std::static_pointer_cast<vkDialog>(shared_from_this());
}

host::ObjectRef vkDialog::AcceleratorDrawingArea() {
    return drawingArea();
}

void vkDialog::Create(const host::Value& oParentArg, const host::Value& oOwnerArg, const host::Value& aPos,
                      const host::Value& aSize, const host::Value& aPP, const host::Value& lVisibleArg) {
    host::ObjectRef app = GETAPP();
    if (status() == 1)
        return;
    host::Value oParent = oParentArg, oOwner = oOwnerArg;
    host::Value lVisible = lVisibleArg.isLogical() ? lVisibleArg : host::Value(false);
    host::Value pos = aPos, size = aSize;
    if (pos.isArray())
        aOriginPos = pos;
    else
        pos = windowPos(shared_from_this());
    if (size.isArray())
        aOriginSize = size;
    else
        size = windowSize(shared_from_this());
    bool modeless = nModalState == 1;
    AppWindow* mdi = MDIAPPWINDOW();
    // A modal dialog does not stand in the cascade of child windows: asking would use up a step.
    if (modeless && mdi && lAutoPos)
        aOriginPos = mdi->GetNewChildPos(host::Value(self()));
    if (nAppMode > app_mode::kDialogApp)
        lEnableScroll = false;
    if (nAppMode == app_mode::kDialogApp)
        oParent = desktop();
    if (lCenter)
        lVisible = false;

    bool createMenu = false, createToolbar = false;
    if (nAppMode <= app_mode::kDialogApp && oMenu && windowStatus(oMenu) == 0) {
        createMenu = true;
        createToolbar = oToolBar && windowStatus(oToolBar) == 0;
    }
    double toolbarHeight = createWindow(modeless, oParent, oOwner, pos, size, aPP, lVisible, createToolbar);
    ContainerCreate();
    if (lChildResize)
        lEnableScroll = false;
    measureFrame();
    if (createMenu)
        createBars(createToolbar, toolbarHeight);
    if (nAppMode == app_mode::kMdiApp)
        lAccelerator = false;
    placeInParent();
}

double vkDialog::createWindow(bool modeless, host::Value oParent, host::Value oOwner, host::Value pos,
                              host::Value size, const host::Value& aPP, const host::Value& lVisible,
                              bool growForToolbar) {
    host::ObjectRef app = GETAPP();
    double toolbarHeight = 0;
    auto grow = [&](host::Value& p, host::Value& s) {
        if (!growForToolbar)
            return;
        p = p.deepCopy();
        s = s.deepCopy();
        auto* bar = dynamic_cast<role::DialogBar*>(oToolBar.get());
        toolbarHeight = bar ? bar->growDialog(p, s) : 0;
    };
    if (modeless) {
        if (!oParent.isObject() && GetParent())
            oParent = GetParent();
        if (!oParent.isObject() && app && !isDesktop(app))
            oParent = drawingAreaOf(app);
        pos = aOriginPos;
        grow(pos, size);
        vkBaseDialog::Create(oParent, oOwner, pos, size, aPP, lVisible);
        return toolbarHeight;
    }
    if (!oParent.isObject() && GetParent())
        oParent = GetParent();
    if (!oOwner.isObject() && GetOwner())
        oOwner = GetOwner();
    host::Value appPos = windowPos(app);
    double caption = ::captionHeight() + 3;
    aOriginPos =
        host::Value::array({(*aOriginPos.array())[0].number() + (*appPos.array())[0].number(),
                            (*aOriginPos.array())[1].number() + caption + (*appPos.array())[1].number()});
    taskList(false);
    sysMenu(lSysMenu);
    minButton(false);
    maxButton(false);
    pos = aOriginPos;
    grow(pos, size);
    if (lChildResize)
        border(2);
    vkBaseDialog::Create(desktop(), app, pos, size, aPP, lVisible);
    lFirstResize = true;
    vkParent::oParent =
        oParent.isObject() ? std::weak_ptr<host::Object>(oParent.object()) : std::weak_ptr<host::Object>();
    vkParent::oOwner =
        oOwner.isObject() ? std::weak_ptr<host::Object>(oOwner.object()) : std::weak_ptr<host::Object>();
    if (auto active = oActDlg.lock(); active && isHostDialog(active)) {
        asWindow(active)->disable();
        lActDisabled = true;
    }
    return toolbarHeight;
}

namespace {

double at(const host::Value& a, int i) {
    return (*a.array())[std::size_t(i)].number();
}

}  // namespace

void vkDialog::measureFrame() {
    host::Value winSize = windowSize(shared_from_this());
    host::Value drawSize = windowSize(drawingArea());
    host::Value drawPos = windowPos(drawingArea());
    aClientSize = windowSize(oClientArea);
    aYDiff = host::Value::array({at(drawPos, 1), at(winSize, 1) - (at(drawSize, 1) + at(drawPos, 1))});
    aXDiff = host::Value::array({at(drawPos, 0), at(winSize, 0) - (at(drawSize, 0) + at(drawPos, 0))});
}

void vkDialog::createBars(bool createToolbar, double toolbarHeight) {
    // The host window's own menu bar is a host part, not a library bar: it has no creation of the
    // library's and would stay uncreated, its prompts never shown.
    if (auto* menu = dynamic_cast<role::DialogMenu*>(oMenu.get()))
        menu->createMenu();
    else if (auto* bar = asWindow(oMenu))
        bar->create();
    if (!createToolbar)
        return;
    host::Value area = windowSize(drawingArea());
    setWindowSize(drawingArea(), host::Value::array({at(area, 0), at(area, 1) - toolbarHeight}));
    if (auto* bar = dynamic_cast<role::DialogBar*>(oToolBar.get()))
        bar->createBar();
    showControl(oToolBar);
}

void vkDialog::placeInParent() {
    if (lCenter) {
        Center(oCenterParent.lock());
        return;
    }
    host::Value p = windowPos(shared_from_this()), s = windowSize(shared_from_this());
    host::Value ps = windowSize(hostParent(shared_from_this()));
    double x = at(p, 0), y = at(p, 1);
    // A window wider than its parent keeps its left edge, and one taller its top edge, inside the
    // parent: its title, its left-hand controls and its buttons stay where they can be reached, and
    // the rest lies past the right or the lower edge.
    if (x + at(s, 0) > at(ps, 0))
        x = std::max(0.0, at(ps, 0) - at(s, 0));
    if (y + at(s, 1) > at(ps, 1))
        y = at(ps, 1) - at(s, 1);
    setWindowPos(shared_from_this(), host::Value::array({x, y}));
}

namespace {

// A child window's place and size in the main window's room, the room's origin at its lower left.
struct RoomRect {
    double x, y, width, height;
};

RoomRect rectOf(const host::ObjectRef& window) {
    host::Value p = windowPos(window), s = windowSize(window);
    return {at(p, 0), at(p, 1), at(s, 0), at(s, 1)};
}

bool liesIn(const RoomRect& r, const host::Value& room) {
    return r.x >= 0 && r.y >= 0 && r.x + r.width <= at(room, 0) && r.y + r.height <= at(room, 1);
}

// One side of a window to be brought into a room of `room`: `from` is its distance from the room's
// left or top edge. One that can keep its size is moved in, short of the room's edge as the
// cascade's first corner is; one larger than the room keeps its place (its step in the cascade)
// and is made as large as the room from there, unless that leaves it less than half the room:
// then it starts at the first corner.
void fitSide(double& from, double& length, double room) {
    constexpr double kEdge = 2, kLeast = 100;
    if (from >= 0 && from + length <= room)
        return;
    if (length <= room - 2 * kEdge) {
        from = std::clamp(from, kEdge, room - kEdge - length);
        return;
    }
    if (from < kEdge || room - kEdge - from < room / 2)
        from = kEdge;
    length = std::max(kLeast, room - kEdge - from);
}

}  // namespace

bool vkDialog::isMainWindowChild() {
    // Only a child window of the main window with a scrolling form: anywhere else the window's
    // size is its program's to choose, and a form that cannot scroll would lose the part cut off.
    return MDIAPPWINDOW() && nModalState == 1 && lEnableScroll &&
           hostParent(shared_from_this()) == drawingAreaOf(GETAPP());
}

bool vkDialog::fitInMainWindow() {
    // A maximised one fills the room already.
    if (!isMainWindowChild() || getFrameState() != host::kFrameNormal)
        return false;
    // The main window does not scroll its child windows: a child reaching past its room has its
    // lower or right part, "Sichern" among it, past the room's edge where nothing can bring it into
    // sight, and moving a child larger than the room brings only another part there. Brought in,
    // and made as large as the room where it is larger, its own scroll bars reach the rest of its
    // form. A child that lies in the room keeps its size and its place in the cascade.
    host::Value room = windowSize(hostParent(shared_from_this()));
    RoomRect r = rectOf(shared_from_this());
    // One the program made smaller, still at that size, grows back toward its own size as far as
    // the room allows: left small, it would keep its scroll bars in a room that holds it whole. A
    // size the user gave it since is the user's.
    bool growing = aOwnSize.isArray() && aSizeMade.isArray() && r.width == at(aSizeMade, 0) &&
                   r.height == at(aSizeMade, 1);
    if (!growing)
        aOwnSize = aSizeMade = host::Value();
    double width = growing ? at(aOwnSize, 0) : r.width, height = growing ? at(aOwnSize, 1) : r.height;
    if (!growing && liesIn(r, room))
        return false;
    // Its top edge stays where it is while it grows down.
    double top = at(room, 1) - (r.y + r.height);
    fitSide(r.x, width, at(room, 0));
    fitSide(top, height, at(room, 1));
    setWindowPos(shared_from_this(), host::Value::array({r.x, at(room, 1) - top - height}), false);
    if (width == r.width && height == r.height)
        return false;
    if (!aOwnSize.isArray())
        aOwnSize = host::Value::array({r.width, r.height});
    if (width == at(aOwnSize, 0) && height == at(aOwnSize, 1))
        aOwnSize = aSizeMade = host::Value();
    else
        aSizeMade = host::Value::array({width, height});
    setWindowSize(shared_from_this(), host::Value::array({width, height}));
    return true;
}

void vkDialog::keepInMainWindow() {
    if (!lBuild || !isMainWindowChild())
        return;
    host::Value room = windowSize(hostParent(shared_from_this()));
    host::Value before = std::exchange(aRoomSeen, room);
    if (!before.isArray() || getFrameState() != host::kFrameNormal)
        return;
    // The room keeps its children at their distance from its top edge: whether the window lay in
    // the room before is told from there. One the user left reaching past the room's edge stays
    // where the user put it; one that lay in the room stays in it, or the main window made
    // smaller would take "Sichern" out of reach.
    RoomRect r = rectOf(shared_from_this());
    r.y += at(before, 1) - at(room, 1);
    if (liesIn(r, before))
        bringIntoMainWindow();
}

void vkDialog::bringIntoMainWindow() {
    if (!lBuild || !fitInMainWindow())
        return;
    keepFormTop();
}

void vkDialog::keepFormTop(bool arranged) {
    // Its form keeps its top in sight with the field being edited, as it stood; its bars reach
    // from the form's top to its foot above the horizontal bar (barFoot).
    lFormTopArranged = arranged && (lFormTopArranged || !lFormFromTop);
    lFormFromTop = true;
}

void vkDialog::endArrangement() {
    if (lFormTopArranged)
        lFormFromTop = false;
    lFormTopArranged = false;
}

void vkDialog::followFrameState() {
    if (!isMainWindowChild())
        return;
    int frame = getFrameState(), seen = std::exchange(nFrameSeen, frame);
    if (seen == frame)
        return;
    if (seen == host::kFrameNormal) {
        aRoomLeftNormal = windowSize(hostParent(shared_from_this()));
        return;
    }
    if (frame != host::kFrameNormal)
        return;
    // Back at its normal size: the size of its layout when it opened maximised, else the size and
    // place it had before. That was the user's, and stays, where it reached past the room then; a
    // window that lay in the room, in a room made smaller since, and one opened maximised in a
    // small main window would have "Sichern" past the room's edge.
    if (!aRoomLeftNormal.isArray() || liesIn(rectOf(shared_from_this()), aRoomLeftNormal))
        bringIntoMainWindow();
}

void vkDialog::Refresh(std::optional<bool> lShow) {
    RegisterControl();
    if (lShow.value_or(true))
        for (const host::ObjectRef& control : aControls)
            showControl(control);
    SetFocus();
}

bool vkDialog::EnableChildResize(std::optional<bool> lOn) {
    bool previous = lChildResize;
    if (lOn && status() != 1) {
        lChildResize = *lOn;
        if (*lOn)
            EnableAutoScroll(false);
    }
    return previous;
}

host::Block vkDialog::ResizeBlock(std::optional<host::Block> bBlock) {
    return host::swapSetting(bResize, bBlock);
}

host::Block vkDialog::SetQueryClose(const host::Value& bVeto) {
    return host::swapSetting(bQueryClose, bVeto.isBlock(), bVeto.block());
}

int vkDialog::dbSelect(const host::Value& nArea) {
    return host::swapSetting(nSelect, nArea.isNumber(), int(nArea.number()));
}

bool vkDialog::HasFocus(std::optional<bool> lFocus) {
    return host::swapSetting(lHasFocus, lFocus);
}

host::Block vkDialog::XKeyboard() {
    return bXKeyboard;
}

host::Block vkDialog::XKeyboard(const host::Block& bBlock) {
    host::Block previous = bXKeyboard;
    bXKeyboard = bBlock;
    return previous;
}

host::Block vkDialog::XKeyboard(Clear) {
    host::Block previous = bXKeyboard;
    bXKeyboard = {};
    return previous;
}

namespace {

const MessageTable<vkDialog>& dialogMessages() {
    using A = const host::Args&;
    static const MessageTable<vkDialog> kTable{
        {"Show",
         [](vkDialog& d, A) {
             d.Show();
             return host::Value();
         }},
        {"Hide", [](vkDialog& d, A) { return host::Value(d.hide()); }},
        {"Enable", [](vkDialog& d, A) { return host::Value(d.enable()); }},
        {"Disable", [](vkDialog& d, A) { return host::Value(d.disable()); }},
        {"Destroy",
         [](vkDialog& d, A) {
             d.Destroy();
             return host::Value();
         }},
        {"SetFocus",
         [](vkDialog& d, A) {
             d.SetFocus();
             return host::Value();
         }},
        {"EndDialog",
         [](vkDialog& d, A a) {
             d.EndDialog(host::arg(a, 0));
             return host::Value();
         }},
        {"QueryClose",
         [](vkDialog& d, A) {
             d.QueryClose();
             return host::Value();
         }},
        {"SetChangeState",
         [](vkDialog& d, A a) {
             return host::Value(d.SetChangeState(host::arg(a, 0), host::arg(a, 1), host::arg(a, 2)));
         }},
        {"GetChangeState", [](vkDialog& d, A) { return host::Value(d.GetChangeState()); }},
        {"WantToClose", [](vkDialog& d, A) { return host::Value(d.WantToClose()); }},
        {"AppQueryClose", [](vkDialog& d, A) { return d.AppQueryClose(); }},
        {"AppClose", [](vkDialog& d, A) { return d.AppClose(); }},
        {"CopyMarked",
         [](vkDialog& d, A) {
             d.CopyMarked();
             return host::Value();
         }},
        {"CutMarked",
         [](vkDialog& d, A) {
             d.CutMarked();
             return host::Value();
         }},
        {"PasteMarked",
         [](vkDialog& d, A) {
             d.PasteMarked();
             return host::Value();
         }},
        {"Refresh",
         [](vkDialog& d, A) {
             d.Refresh();
             return host::Value();
         }},
    };
    return kTable;
}

}  // namespace

bool vkDialog::hasMessage(std::string_view name) const {
    return dialogMessages().find(name) != nullptr;
}

host::Value vkDialog::sendMessage(std::string_view name, const host::Args& args) {
    const auto* method = dialogMessages().find(name);
    return method ? (*method)(*this, args) : host::Value();
}
