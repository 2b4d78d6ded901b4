/*
 * Opens console windows that take over the role of application window, closes them again, and
 * helps with measuring, hit tests, Get refresh and browse navigation. OPENCRT turns a position
 * code into a desktop position, creates the window, makes it modal unless told otherwise and
 * installs it as the application window. It hands out the window that held the role before; the
 * caller keeps that and passes it to CLOSECRT, which gives the role and the focus back. Pixel
 * positions have their origin at the lower left, while text rows count from the top.
 */
#include "library/textmode/vkCrt.h"

#include <cmath>

#include "library/dialogs/app_functions.h"
#include "library/dialogs/vkDialog.h"
#include "platform/core/get.h"
#include "platform/db/database.h"
#include "platform/db/work_area.h"
#include "platform/gui/focus.h"

namespace {

// Int(v): the integer part, cut towards 0.
double whole(double v) {
    return std::trunc(v);
}

std::shared_ptr<host::ConsoleWindow> asConsole(const host::ObjectRef& object) {
    return std::dynamic_pointer_cast<host::ConsoleWindow>(object);
}

// The estimate of a console window's pixel size that places it; the window itself measures its font.
host::SizeF estimatedSize(double rows, double cols) {
    // Two common layouts have fixed sizes; others are reckoned per cell, e.g. 50 rows by 100
    // columns give 810 x 754.
    if (rows == 25 && cols == 80)
        return {648, 377};
    if (rows == 43 && cols == 80)
        return {648, 629};
    return {cols * 8.1, rows * 15.08};
}

// W and H are the size of the area, X0 and Y0 its lower left corner on the desktop and b the
// border width. The zeros left in place for the desktop make the same formulas serve both cases.
struct Reference {
    double W = 0, H = 0, X0 = 0, Y0 = 0, b = 0;
};

// The area a position code places against: the desktop for codes up to 4, else the application
// object (a console window by its own size and corner, any other window by the size of its drawing
// area, from the window's own corner on the desktop, and its border).
Reference referenceArea(double code, const host::ObjectRef& app) {
    Reference r;
    // Without an application object codes 6 to 9 also fall back to the desktop and, with b = 0,
    // give the same places as 1 to 4.
    if (code <= 4 || !app) {
        host::SizeF desk = host::AppDesktop()->currentSize();
        r.W = desk.width;
        r.H = desk.height;
        return r;
    }
    if (auto console = asConsole(app)) {
        r.W = console->xSize();
        r.H = console->ySize();
        r.X0 = console->xPos();
        r.Y0 = console->yPos();
        return r;
    }
    auto window = std::dynamic_pointer_cast<host::Window>(app);
    // A dialog is measured by its drawing area, so that its frame does not count as room for the
    // console window.
    auto dialog = std::dynamic_pointer_cast<host::Dialog>(app);
    std::shared_ptr<host::Window> area = dialog ? dialog->drawingArea() : window;
    if (!area)
        return r;
    r.W = area->currentSize().width;
    r.H = area->currentSize().height;
    // The console window is a child of the desktop: the drawing area's place inside its window
    // would put it near the desktop's corner instead of on the window.
    r.X0 = window->currentPos().x;
    r.Y0 = window->currentPos().y;
    // The width the frame adds is split over both sides: a window 408 wide with an area of 400 has
    // a border of 4.
    r.b = (window->currentSize().width - r.W) / 2;
    return r;
}

// Answers the lower left corner for a window of the given size. Code 0 on a desktop of 1920 x 1080
// puts a window of 648 x 377 at {636, 351}: half of 703 is 351.5, and the fraction is cut.
host::PointF placeByCode(double code, const Reference& r, host::SizeF size) {
    const double w = size.width, h = size.height;
    const double centredX = whole((r.W - w) / 2) + r.X0, centredY = whole((r.H - h) / 2) + r.Y0;
    // These are the corner positions at which the window's right and upper edges meet those of the
    // area.
    const double right = whole(r.W + r.X0 - w), top = whole(r.H + r.Y0 - h);
    // A code with a fraction is refused here, since the int conversion below would turn 2.5 into
    // 2.
    if (code != std::trunc(code))
        return {0, 0};
    switch (int(code)) {
        case 0:
        case 5:
            return {centredX, centredY};
        case 1:
            return {r.X0, top};
        case 2:
            return {r.X0, r.Y0};
        case 3:
            return {right, top};
        case 4:
            return {right, r.Y0};
        case 6:
            // Adding b leads from the corner of the frame to that of the drawing area inside it.
            return {r.X0 + r.b, top + r.b};
        case 7:
            return {r.X0 + r.b, r.Y0 + r.b};
        case 8:
            return {right, top};
        case 9:
            return {right, r.Y0 + r.b};
        default:
            return {0, 0};
    }
}

// The modal state operations of a window the console window hands the application back to.
bool inModalStateTwo(const host::ObjectRef& object) {
    // The two classes share no interface for the modal state, so each is tried in turn; an object
    // of neither class counts as not modal.
    if (auto* dialog = dynamic_cast<vkDialog*>(object.get()))
        return dialog->getModalState() == 2;
    if (auto* crt = dynamic_cast<vkCrt*>(object.get()))
        return crt->GetModalState() == 2;
    return false;
}

void backToModeless(const host::ObjectRef& object) {
    if (auto* dialog = dynamic_cast<vkDialog*>(object.get()))
        dialog->setModalState(host::Value(1));
    else if (auto* crt = dynamic_cast<vkCrt*>(object.get()))
        crt->SetModalState(1);
}

}  // namespace

const host::Class& VKCRT() {
    static const host::Class kClass("vkCrt", {&host::ConsoleWindow::consoleClass()});
    return kClass;
}

const host::Class& vkCrt::classObject() const {
    return VKCRT();
}

// Needs an object already held by a shared_ptr, as host::make gives it, because it answers itself
// through shared_from_this. It resets lAutoModal, so a caller sets that flag only afterwards.
std::shared_ptr<vkCrt> vkCrt::Init(std::shared_ptr<host::Window> oParent,
                                   std::shared_ptr<host::Window> oOwner, host::PointF aPos, int nRows,
                                   int nCols, std::string cTitle) {
    init(std::move(oParent), std::move(oOwner), aPos, nRows, nCols, std::move(cTitle));
    nModalState = 1;
    lAutoModal = false;
    return std::static_pointer_cast<vkCrt>(shared_from_this());
}

std::shared_ptr<vkCrt> vkCrt::Create() {
    create();
    return std::static_pointer_cast<vkCrt>(shared_from_this());
}

// The own copy and the host's state change together, which lets GetModalState answer without
// asking the host.
std::shared_ptr<vkCrt> vkCrt::SetModalState(const host::Value& n) {
    if (!n.isNil()) {
        nModalState = int(n.number());
        setModalState(nModalState);
    }
    return std::static_pointer_cast<vkCrt>(shared_from_this());
}

host::Value vkCrt::CurrentPos() const {
    return host::Value::array({xPos(), yPos()});
}

std::shared_ptr<vkCrt> OPENCRT(const host::Value& cTitle, host::ObjectRef* oPrevious,
                               const host::Value& nPosition, const host::Value& nRows,
                               const host::Value& nCols, const host::Value& lAutoModal,
                               const host::Value& lModal) {
    host::ObjectRef app = GETAPP();
    std::string title = cTitle.isText() ? cTitle.text() : "";
    double code = nPosition.isNumber() ? nPosition.number() : 0;
    double rows = nRows.isNil() ? 25 : nRows.number();
    double cols = nCols.isNil() ? 80 : nCols.number();
    bool modal = lModal.isLogical() ? lModal.logical() : true;
    // Auto-modal counts only for a window that is opened modal; otherwise the flag is dropped.
    bool autoModal = modal && lAutoModal.isLogical() && lAutoModal.logical();

    // The window does not exist yet, so its place comes from the estimated size, not from a
    // measured one.
    host::PointF pos = placeByCode(code, referenceArea(code, app), estimatedSize(rows, cols));
    auto crt =
        host::make<vkCrt>()->Init(host::AppDesktop(), host::SetAppWindow(), pos, int(rows), int(cols), title);
    crt->closeAble(false);
    crt->minMax(false);
    crt->sysMenu(false);
    // Set after Init, which would have cleared it.
    crt->lAutoModal = autoModal;
    crt->Create();
    crt->setTitle(title);
    if (modal)
        crt->SetModalState(2);
    // The exchange answers the window that held the role until now, which is what CLOSECRT needs
    // later.
    std::shared_ptr<host::Window> previous = host::SetAppWindow(crt);
    if (oPrevious)
        *oPrevious = previous;
    crt->setMouse(true);
    return crt;
}

void CLOSECRT(const host::Value& oCrt, const host::Value& oPrevious) {
    auto crt = std::dynamic_pointer_cast<vkCrt>(oCrt.object());
    if (!oCrt.isObject() || !crt)
        return;
    // The modal state is given up while the window still exists; after destroy there would be no
    // window left to take it back from.
    if (crt->GetModalState() == 2)
        crt->SetModalState(1);
    crt->destroy();
    // Without a previous window the console window is closed, but neither the application window
    // nor the focus is set.
    if (!oPrevious.isObject())
        return;
    auto previous = std::dynamic_pointer_cast<host::Window>(oPrevious.object());
    if (previous) {
        host::SetAppWindow(previous);
        host::SetAppFocus(previous);
    }
    // An auto-modal window also puts a previous window that is in modal state 2 back to 1. The
    // local pointer keeps the object alive, so its flag can still be read after destroy.
    if (crt->lAutoModal && inModalStateTwo(oPrevious.object()))
        backToModeless(oPrevious.object());
}

// The product is cut, not the width of one cell, so the error stays below one pixel: at 648 pixels
// for 80 columns, 3 columns are 24.3 and give 24.
double COL2X(const host::ConsoleWindow& oCrt, double nCols) {
    return whole(nCols * (oCrt.currentSize().width / oCrt.maxCol()));
}

// This is a height, not a y position: for a y from the lower edge, pass the number of rows below
// the place.
double ROW2X(const host::ConsoleWindow& oCrt, double nRows) {
    return whole(nRows * (oCrt.currentSize().height / oCrt.maxRow()));
}

// The view area is read as {top, left, bottom, right}, in the same row and column order as the
// position, which must hold two numbers.
bool MOUSEINTB(const host::TextBrowse& oBrowse, const host::Value& aPos) {
    host::Value view = oBrowse.viewArea();
    const host::Array& area = *view.array();
    const host::Array& p = *aPos.array();
    return p[0].number() >= area[0].number() && p[0].number() <= area[2].number() &&
           p[1].number() >= area[1].number() && p[1].number() <= area[3].number();
}

// A vkCrt is asked through CurrentPos, other windows through currentPos. An object of neither kind
// leaves an empty rectangle at the origin, which only {0, 0} hits.
bool MOUSEINXBP(const host::Value& oWindow, const host::Value& aPos) {
    host::PointF pos;
    host::SizeF size;
    if (auto crt = std::dynamic_pointer_cast<vkCrt>(oWindow.object())) {
        host::Value at = crt->CurrentPos();
        pos = {(*at.array())[0].number(), (*at.array())[1].number()};
        size = crt->currentSize();
    } else if (auto window = std::dynamic_pointer_cast<host::Window>(oWindow.object())) {
        pos = window->currentPos();
        size = window->currentSize();
    }
    const host::Array& p = *aPos.array();
    return p[0].number() >= pos.x && p[0].number() <= pos.x + size.width && p[1].number() >= pos.y &&
           p[1].number() <= pos.y + size.height;
}

void GETREFRESH(const host::Value& aGetList) {
    // The text cursor is the application's: that of the console window that is the application window.
    auto console = std::dynamic_pointer_cast<host::ConsoleWindow>(host::SetAppWindow());
    if (console)
        console->setCursor(0);
    // A value that is not an array refreshes nothing, and an entry that yields no Get is skipped.
    if (aGetList.isArray())
        for (const host::Value& get : *aGetList.array())
            if (auto g = get.objectAs<host::Get>())
                g->updateBuffer();
    if (console)
        console->setCursor(1);
}

void BUILDBROWSE(host::TextBrowse& oBrowse, const std::string& cAlias) {
    // Each block evaluates its expression in the alias's area for the moment of the evaluation.
    auto inArea = [cAlias](std::function<host::Value(host::db::WorkArea&)> fn) {
        // Alias and function are captured by value, because the browse calls these blocks long
        // after BUILDBROWSE has returned.
        return host::Block([cAlias, fn](const host::Args&) {
            return host::db::evalInArea(
                cAlias, host::Block([fn](const host::Args&) { return fn(host::db::area()); }));
        });
    };
    // Built by hand because inArea passes no argument on: the number of rows to skip arrives with
    // each call and is captured for the inner block.
    oBrowse.skipBlock = host::Block([cAlias](const host::Args& a) {
        long n = long(host::arg(a, 0).number());
        return host::db::evalInArea(cAlias, host::Block([n](const host::Args&) {
                                        return host::Value(double(host::db::area().skipper(n)));
                                    }));
    });
    oBrowse.goTopBlock = inArea([](host::db::WorkArea& w) { return host::Value(w.goTop()); });
    oBrowse.goBottomBlock = inArea([](host::db::WorkArea& w) { return host::Value(w.goBottom()); });
    oBrowse.phyPosBlock = inArea([](host::db::WorkArea& w) { return host::Value(double(w.recno())); });
    // The logical position is the key number, while phyPosBlock above answers the record number;
    // the two can differ when an index is active.
    oBrowse.posBlock = inArea([](host::db::WorkArea& w) { return host::Value(double(w.keyNo())); });
    oBrowse.lastPosBlock = inArea([](host::db::WorkArea& w) { return host::Value(double(w.lastRec())); });
    oBrowse.firstPosBlock = host::Block([](const host::Args&) { return host::Value(1); });
}
