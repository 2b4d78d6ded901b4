// The window commands of the application window: the active child, closing, cascading, tiling,
// minimising and restoring the child windows, and the place of each new child.

#include "library/application/vkApp.h"
#include "library/base/windows_api.h"
#include "library/dialogs/app_functions.h"
#include "library/dialogs/window_access.h"

namespace {

constexpr double kMinColumn = 50;
constexpr double kMinRow = 100;
constexpr double kCascadeMargin = 50;

long handleOf(const host::ObjectRef& child) {
    auto* window = asWindow(child);
    return window ? window->hwnd() : 0;
}

host::Dialog* asDialog(const host::ObjectRef& child) {
    return dynamic_cast<host::Dialog*>(child.get());
}

void normalize(const host::ObjectRef& child) {
    if (auto* dialog = asDialog(child))
        dialog->setFrameState(host::kFrameNormal);
}

void hideAll(const std::vector<host::ObjectRef>& children) {
    for (const host::ObjectRef& child : children)
        if (auto* window = asWindow(child))
            window->hide();
}

void showAll(const std::vector<host::ObjectRef>& children) {
    for (const host::ObjectRef& child : children)
        if (auto* window = asWindow(child))
            window->show();
}

void place(const host::ObjectRef& child, host::PointF pos, host::SizeF size) {
    auto* window = asWindow(child);
    window->setPos(pos, host::Repaint::no);
    window->setSize(size, host::Repaint::yes);
}

// The children to tile: the active one first, then the others in order, at most `limit` of them.
std::vector<host::ObjectRef> activeFirst(const std::vector<host::ObjectRef>& children, long active,
                                         std::size_t limit) {
    std::vector<host::ObjectRef> order;
    for (const host::ObjectRef& child : children)
        if (active > 0 && handleOf(child) == active) {
            order.push_back(child);
            break;
        }
    for (const host::ObjectRef& child : children)
        if (order.size() < limit && (order.empty() || child != order.front()))
            order.push_back(child);
    return order;
}

}  // namespace

std::vector<host::ObjectRef> vkApp::collectChildren() {
    // aTmpControls is the dialog core's scratch list: take the result and leave it empty.
    aTmpControls.clear();
    ScatterChilds(drawingArea(), false, false, false);
    std::vector<host::ObjectRef> children = std::move(aTmpControls);
    aTmpControls.clear();
    return children;
}

long vkApp::activeHandle() {
    return APIGETTOPWINDOW(drawingArea()->hwnd());
}

void vkApp::closeByRule(const host::ObjectRef& oChild) {
    if (auto* dialog = dynamic_cast<vkDialog*>(oChild.get())) {
        dialog->EndDialog();
    } else if (auto* window = asWindow(oChild)) {
        window->hide();
        window->destroy();
    }
}

host::ObjectRef vkApp::GetActiveWindow() {
    long active = activeHandle();
    if (active <= 0)
        return {};
    for (const host::ObjectRef& child : collectChildren())
        if (handleOf(child) == active)
            return child;
    return {};
}

void vkApp::CloseChild(const host::ObjectRef& oChild) {
    // A child given is closed alone: closing the active one as well would take a second window
    // the caller never named.
    host::ObjectRef target = oChild ? oChild : GetActiveWindow();
    if (target)
        closeByRule(target);
}

void vkApp::CloseAllChild() {
    std::shared_ptr<vkApp> keep = appSelf();
    for (const host::ObjectRef& child : collectChildren())
        if (child)
            closeByRule(child);
}

void vkApp::Cascade() {
    long active = activeHandle();
    aDefChildPos[0] = aDefChildPos[1] = 0;
    std::vector<host::ObjectRef> children = collectChildren();
    hideAll(children);
    for (const host::ObjectRef& child : children) {
        normalize(child);
        if (auto it = untiledSizes.find(handleOf(child)); it != untiledSizes.end()) {
            if (auto* dialog = dynamic_cast<vkDialog*>(child.get()))
                dialog->endArrangement();
            asWindow(child)->setSize(it->second, host::Repaint::no);
        }
    }
    untiledSizes.clear();
    host::ObjectRef activeChild;
    auto cascadeOne = [this](const host::ObjectRef& child) {
        setWindowPos(child, GetNewChildPos(host::Value(child)), true);
        // A window larger than the room from its step on would have its lower part, "Sichern"
        // among it, past the room's edge: it is made as large as the room from there.
        if (auto* dialog = dynamic_cast<vkDialog*>(child.get()))
            dialog->bringIntoMainWindow();
        asWindow(child)->toFront();
    };
    for (const host::ObjectRef& child : children) {
        if (active > 0 && handleOf(child) == active && !activeChild) {
            activeChild = child;
            continue;
        }
        cascadeOne(child);
    }
    if (activeChild)
        cascadeOne(activeChild);
    showAll(children);
}

void vkApp::TileVertical() {
    tile(TileAxis::kColumns);
}

void vkApp::TileHorizontal() {
    tile(TileAxis::kRows);
}

void vkApp::tile(TileAxis axis) {
    long active = activeHandle();
    std::vector<host::ObjectRef> children = collectChildren();
    std::size_t n = children.size();
    if (n < 2) {
        for (const host::ObjectRef& child : children)
            normalize(child);
        return;
    }
    host::SizeF area = drawingArea()->currentSize();
    bool columns = axis == TileAxis::kColumns;
    double length = columns ? area.width : area.height;
    double minimum = columns ? kMinColumn : kMinRow;
    double step = double(long(length / double(n)));
    if (step < minimum) {
        step = minimum;
        n = std::size_t(length / minimum);
    }
    hideAll(children);
    for (const host::ObjectRef& child : children)
        normalize(child);
    // The active child takes the first column, or the top row; the others follow in order, never
    // more than n of them, so that none reaches past the right edge or below the area. Without an
    // active child the first place is not left empty.
    std::vector<host::ObjectRef> order = activeFirst(children, active, n);
    double at = 0;
    for (const host::ObjectRef& child : order) {
        untiledSizes.try_emplace(handleOf(child), asWindow(child)->currentSize());
        // Arranged by the program, as a cascade does: the form shows its top, and scroll bars that
        // come with the new size start there.
        if (auto* dialog = dynamic_cast<vkDialog*>(child.get()))
            dialog->keepFormTop(true);
        if (columns)
            place(child, {at, 0}, {step, area.height});
        else
            place(child, {0, area.height - at - step}, {area.width, step});
        at += step;
    }
    showAll(children);
}

void vkApp::MinimizeChild(const host::ObjectRef& oChild) {
    if (oChild) {
        if (auto* dialog = asDialog(oChild))
            dialog->setFrameState(host::kFrameMinimized);
        return;
    }
    std::vector<host::ObjectRef> children = collectChildren();
    hideAll(children);
    for (const host::ObjectRef& child : children)
        if (auto* dialog = asDialog(child))
            dialog->setFrameState(host::kFrameMinimized);
    showAll(children);
}

void vkApp::NormalizeChild(const host::ObjectRef& oChild) {
    if (oChild) {
        normalize(oChild);
        if (auto* window = asWindow(oChild))
            window->show();
        return;
    }
    for (const host::ObjectRef& child : collectChildren())
        normalize(child);
}

host::Value vkApp::GetNewChildPos(const host::Value& oChild) {
    if (!oChild.isObject())
        return host::Value::array({0, 0});
    host::SizeF area = drawingArea()->currentSize();
    auto firstCorner = [&] {
        aDefChildPos[0] = 2;
        aDefChildPos[1] = area.height - 2;
    };
    if (aDefChildPos[0] == 0 && aDefChildPos[1] == 0)
        firstCorner();
    host::SizeF size = toSize(windowSize(oChild.object()));
    double x = aDefChildPos[0], y = aDefChildPos[1] - size.height;
    bool noChildren = APPCHILDDIALOGS().array()->empty();
    if (noChildren || y + size.height < kCascadeMargin || x + kCascadeMargin > area.width) {
        firstCorner();
        x = aDefChildPos[0];
        y = aDefChildPos[1] - size.height;
    }
    aDefChildPos[0] += nYWinCaption;
    aDefChildPos[1] -= nYWinCaption;
    return host::Value::array({x, y});
}
