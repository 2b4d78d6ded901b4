#include <algorithm>

#include "library/tabs/vkTabRider.h"

#include "library/controls/vkPbInnerStatic.h"
#include "library/tabs/rider_colors.h"
#include "library/tabs/tab_events.h"
#include "library/tabs/vkTabControl.h"
#include "library/tabs/vkTabPage.h"
#include "platform/core/swap_setting.h"
#include "platform/gfx/ps.h"
#include "platform/gui/focus.h"
#include "platform/gui/static.h"

namespace {

host::Value riderPP(const host::Value& aPP) {
    if (aPP.isArray())
        return aPP;
    return host::Value::array({host::Value::array({4, 15}), host::Value::array({15, "8.Helv"})});
}

// Riders above the page area unless the control that parents the rider puts them below.
bool riderOnTop(const host::Value& oParent) {
    auto control = oParent.isObject() ? oParent.objectAs<vkTabControl>() : nullptr;
    return !control || control->RiderPosition() == 4;
}

}  // namespace

vkTabRider::vkTabRider(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                       const host::Value& aSize, const host::Value& aPP)
    : vkPushButton(RiderTag{}, oParent, oOwner, aPos, aSize, riderPP(aPP), {}, {}),
      lTopPos(riderOnTop(oParent)) {
    nXRand = 3;
    nYRand = 2;
    aBmpPos = host::Value::array({0, 0});
    aBmpSize = host::Value::array({0, 0});
    aTxtSize = host::Value::array({0, 0});
    lFixWidth = false;
}

const host::Class& VKTABRIDER() {
    static const host::Class kClass("vkTabRider", {&VKPUSHBUTTON()});
    return kClass;
}

const host::Class& vkTabRider::classObject() const {
    return VKTABRIDER();
}

void vkTabRider::Create(const host::Value&, const host::Value&, const host::Value&, const host::Value&,
                        const host::Value&, const host::Value&) {
    tabStop(false);
    clipSiblings(false);
    vkPushButton::Create();
    if (!lFixWidth && oTxtArea && oTxtArea->currentSize().width == 0)
        fitCaption();
    else if (lFixWidth && oTxtArea)
        keepCaptionInside();
}

// A fixed-width rider's caption area is as wide as the rider but starts right of its left edge: it
// would cover the rider's right edge, which the rider draws beneath it.
void vkTabRider::keepCaptionInside() {
    double x = (*aTxtPos.array())[0].number();
    double inside = currentSize().width - x - 3;
    host::SizeF size = oTxtArea->currentSize();
    if (size.width <= inside)
        return;
    size.width = std::max(0.0, inside);
    oTxtArea->setSize(size);
    aTxtSize = host::Value::array({size.width, size.height});
}

// The caption area sizes itself only to pictures; a rider measures its text itself and takes the
// width its caption needs.
void vkTabRider::fitCaption() {
    auto ps = oTxtArea->lockPS();
    if (!ps)
        return;
    ps->setFontCompoundName(oTxtArea->fontCompoundName());
    host::TextBox box = ps->queryTextBox(host::stripMark(cCaption).text);
    oTxtArea->unlockPS(ps);
    double w = box[3].x - box[1].x, h = box[0].y - box[1].y;
    oTxtArea->setSize({w, h});
    aTxtSize = host::Value::array({w, h});
    setSize({(*aTxtPos.array())[0].number() + w + nXRand.number(), currentSize().height});
}

void vkTabRider::handleEvent(int code, const host::Value& mp1, const host::Value& mp2) {
    if (status() != 1)
        return;
    switch (code) {
        case kRiderRedraw:
            invalidateRect();
            break;
        case host::event::kActivate:
        case host::event::kLeftDown:
        case kRiderFocus:
        case kTabFocus:
            SetFocus();
            break;
        case host::event::kFocusGained:
            if (auto control = std::dynamic_pointer_cast<vkTabControl>(TabControl())) {
                lActive = true;
                control->SetLastFocusCtrl(host::Value(shared_from_this()));
                ShowPage();
                ActivatePage();
            }
            break;
        case kRiderDeactivate:
            lActive = false;
            // The focus passing through the tab control deactivates the rider's look only: the page
            // it still shows must stay active, or it would refuse the focus from then on.
            if (auto page = TabPage()) {
                auto control = std::dynamic_pointer_cast<vkTabControl>(TabControl());
                host::Value current = control ? control->ActivePage() : host::Value();
                if (!(current.isObject() && current.object() == page))
                    page->SetActive(false);
            }
            break;
        case host::event::kPaint:
            clearFaceAfterResize();
            break;
        default:
            break;
    }
    vkPushButton::handleEvent(code, mp1, mp2);
    // The outline goes over the button's own look, which would cover it.
    if (code == host::event::kPaint)
        PaintFrame();
}

host::Value vkTabRider::ConnectPage(const host::Value& oNewPage) {
    host::Value previous = oPage.lock() ? host::Value(oPage.lock()) : host::Value();
    if (oNewPage.isObject())
        if (auto page = oNewPage.objectAs<vkTabPage>())
            oPage = page;
    return previous;
}

bool vkTabRider::SetFixWidth(std::optional<bool> lOn) {
    return host::swapSetting(lFixWidth, lOn);
}

int vkTabRider::RowPos(std::optional<int> n) {
    return host::swapSetting(nRow, n);
}

int vkTabRider::ColPos(std::optional<int> n) {
    return host::swapSetting(nCol, n);
}

bool vkTabRider::SetActive(std::optional<bool> lOn) {
    return host::swapSetting(lActive, lOn);
}

void vkTabRider::SetFocus() {
    if (status() == 1)
        host::SetAppFocus(selfWindow());
}

host::Value vkTabRider::SetRiderColor(const host::Value& aPair) {
    if (applyRiderColor(aRiderColor, aPair))
        SetTextColor((*aRiderColor.array())[0]);
    return aRiderColor;
}
