// Scroll mode of a page whose controls reach beyond it: two scroll bars along the right and bottom
// edges, and the drawing area moved under them.
//
// Slider positions map to the drawing area's place so that the whole area can be seen: position 0
// shows its top edge at the page's top edge, the range maximum its bottom edge just above the
// horizontal bar (vertically y = position - maximum + bar width); horizontally x = -position, so
// the maximum shows its right edge just left of the vertical bar.

#include <algorithm>

#include "library/controls/vkScrollBar.h"
#include "library/dialogs/window_access.h"
#include "library/tabs/vkTabDrawArea.h"
#include "library/tabs/vkTabPage.h"
#include "platform/core/swap_setting.h"

namespace {

constexpr double kBar = 15;         // thickness of the scroll bars
constexpr double kBottomGap = 25;   // a control brought into view stands this far above the bottom
constexpr double kEdgeMargin = 10;  // and this far inside the right and top edges

double element(const host::Value& pair, size_t i) {
    return (*pair.array())[i].number();
}

double rangeMax(const vkScrollBar& bar) {
    return bar.range()[1];
}

}  // namespace

bool vkTabPage::EnableAutoScroll(const host::Value& lOn) {
    return host::swapSetting(lEnableScroll, lOn.isLogical() && status() != 1, lOn.logical());
}

host::Value vkTabPage::GetMaxPos() {
    double x = 0, y = 0;
    for (const host::ObjectRef& control : aControls)
        if (auto* window = asWindow(control)) {
            x = std::max(x, window->currentPos().x + window->currentSize().width);
            y = std::max(y, window->currentPos().y + window->currentSize().height);
        }
    return host::Value::array({x, y});
}

void vkTabPage::buildScrollBars() {
    if (!oDrawingArea)
        return;
    host::SizeF area = oDrawingArea->currentSize(), page = currentSize();
    double rx = area.width - page.width + kBar;
    double ry = area.height - page.height + kBar;
    std::weak_ptr<vkTabPage> weakPage = std::static_pointer_cast<vkTabPage>(shared_from_this());
    auto makeOrPlace = [&](std::shared_ptr<vkScrollBar>& bar, int orient, host::PointF pos, host::SizeF size,
                           double range) {
        if (!bar) {
            bar = vkScrollBar::New(
                host::Value(shared_from_this()), host::Value(), host::Value::array({pos.x, pos.y}),
                host::Value::array({size.width, size.height}), host::Value(), host::Value(false));
            bar->type(orient);
            std::weak_ptr<vkScrollBar> weakBar = bar;
            bar->setSlot(host::Slot::scroll, host::Block([weakPage, weakBar, orient](const host::Args& a) {
                             auto page = weakPage.lock();
                             auto bar = weakBar.lock();
                             if (page && bar)
                                 page->Scroll(host::arg(a, 0), bar, orient);
                             return host::Value();
                         }));
            bar->setRange({0, range});
            bar->Create();
        } else {
            bar->Hide();
            bar->setPos(pos, host::Repaint::no);
            bar->setSize(size, host::Repaint::yes);
            bar->setRange({0, range});
        }
    };
    makeOrPlace(oVScroll, host::kScrollVertical, {page.width - kBar, kBar}, {kBar, page.height - kBar}, ry);
    nScrollPageY = ry / 4;
    oVScroll->setData(0);
    makeOrPlace(oHScroll, host::kScrollHorizontal, {0, 0}, {page.width - kBar, kBar}, rx);
    oHScroll->setData(0);
    nScrollPageX = rx / 4;
    oHScroll->Show();
    oVScroll->Show();
    // Slider positions 0: the area's top left corner at the page's.
    oDrawingArea->setPos({0, kBar - ry}, host::Repaint::yes);
    lScrollMode = true;
}

void vkTabPage::removeScrollBars() {
    if (!oHScroll || !oVScroll)
        return;
    for (auto* bar : {&oHScroll, &oVScroll}) {
        (*bar)->Hide();
        (*bar)->destroy();
        bar->reset();
    }
    lScrollMode = false;
    // The page stays over its tab control's page area; only its content goes back to its place.
    if (oDrawingArea)
        oDrawingArea->setPos({nXDiff, nYDiff}, host::Repaint::yes);
}

void vkTabPage::Scroll(const host::Value& mp1, const std::shared_ptr<vkScrollBar>& oBar, int nOrient) {
    if (!oBar || !oDrawingArea || !mp1.isArray() || mp1.array()->size() < 2)
        return;
    host::PointF d = oDrawingArea->currentPos();
    double nPos = element(mp1, 0);
    int nCmd = int(element(mp1, 1));
    double page = nOrient == host::kScrollVertical ? nScrollPageY : nScrollPageX;
    switch (nCmd) {
        case host::kScrollLineBack:
            oBar->setData(nPos - nScrollStep);
            break;
        case host::kScrollLineForward:
            oBar->setData(nPos + nScrollStep);
            break;
        case host::kScrollPageBack:
            oBar->setData(nPos - page);
            break;
        case host::kScrollPageForward:
            oBar->setData(nPos + page);
            break;
        case host::kScrollEnded:
            if (nOrient == host::kScrollVertical)
                d.y = nPos - rangeMax(*oBar) + kBar;
            else
                d.x = -nPos;
            oDrawingArea->setPos(d, host::Repaint::yes);
            oDrawingArea->show();
            break;
        default:
            break;
    }
}

void vkTabPage::scrollIntoView(const host::ObjectRef& oTarget) {
    auto* target = asWindow(oTarget);
    if (!target || !oDrawingArea || !oHScroll || !oVScroll)
        return;
    // A group's member stands in the group: its place in the drawing area counts.
    host::PointF c = target->currentPos();
    for (host::ObjectRef up = hostParent(oTarget);
         up && up != std::static_pointer_cast<host::Object>(oDrawingArea); up = hostParent(up)) {
        auto* window = asWindow(up);
        if (!window)
            break;
        c.x += window->currentPos().x;
        c.y += window->currentPos().y;
    }
    host::SizeF s = target->currentSize(), p = currentSize();
    host::PointF d = oDrawingArea->currentPos();
    // The margins never take the content further than the bars can show, so the sliders always
    // tell where it stands.
    auto moveVertical = [&] {
        d.y = std::clamp(d.y, kBar - rangeMax(*oVScroll), kBar);
        oDrawingArea->setPos(d, host::Repaint::yes);
        oVScroll->setData(rangeMax(*oVScroll) + d.y - kBar);
    };
    auto moveHorizontal = [&] {
        d.x = std::clamp(d.x, -rangeMax(*oHScroll), 0.0);
        oDrawingArea->setPos(d, host::Repaint::yes);
        oHScroll->setData(-d.x);
    };
    if (d.y + c.y < kBottomGap) {
        d.y = std::min(kBottomGap - c.y, kBottomGap);
        moveVertical();
    }
    if (d.x + c.x < 0) {
        d.x = std::min(-c.x, 0.0);
        moveHorizontal();
    }
    double right = p.width - kBar - kEdgeMargin;
    if (d.x + c.x + s.width > right) {
        d.x -= d.x + c.x + s.width - right;
        moveHorizontal();
    }
    double top = p.height - kEdgeMargin;
    if (d.y + c.y + s.height > top) {
        d.y -= d.y + c.y + s.height - top;
        moveVertical();
    }
}
