// The rider's part in a page switch, and the placing of its bitmap and caption.

#include "library/controls/vkPbInnerStatic.h"
#include "library/tabs/tab_events.h"
#include "library/tabs/vkTabControl.h"
#include "library/tabs/vkTabPage.h"
#include "library/tabs/vkTabRider.h"
#include "platform/events/event_queue.h"
#include "platform/gui/focus.h"

namespace {

// The index counts from 0 and is not checked: the value must be an array with a number at that
// place.
double element(const host::Value& pair, size_t i) {
    return (*pair.array())[i].number();
}

}  // namespace

void vkTabRider::Activate() {
    host::PostAppEvent(host::event::kActivate, host::Value(), host::Value(), selfWindow());
}

// The page shown before is read before the control learns of the new rider, and PageActivate runs
// last, when sizes, colours and pages are already switched.
void vkTabRider::ShowPage() {
    // This may change oPage, so it has to come before TabPage is read; otherwise the placeholder
    // would be shown.
    Check4DynamicPage();
    auto control = std::dynamic_pointer_cast<vkTabControl>(TabControl());
    if (!control)
        return;
    host::Value oldPage = control->ActivePage();
    host::Value oldRider = control->SetActiveRider();
    auto page = TabPage();
    // The active rider only shows its page again. Going on would enlarge it by another 2 pixels on
    // each call.
    if (oldRider.isObject() && oldRider.object().get() == this) {
        lActive = true;
        if (page)
            page->Show();
        return;
    }
    control->SetActiveRider(host::Value(shared_from_this()));
    lActive = true;
    // Called without argument, SetRiderColor only reads the pair; its first element is the
    // inactive colour.
    if (auto previous = oldRider.isObject() ? oldRider.objectAs<vkTabRider>() : nullptr) {
        previous->invalidateRect();
        previous->SetTextColor(host::Value(element(previous->SetRiderColor(), 0)));
    }
    host::SizeF size = currentSize();
    if (lTopPos) {
        size.width += 2;
        size.height += 2;
        setSize(size, host::Repaint::no);
    }
    SetTextColor(host::Value(element(aRiderColor, 1)));
    if (auto left = oldPage.isObject() ? oldPage.objectAs<vkTabPage>() : nullptr; left && left->status() == 1)
        left->Hide();
    if (page) {
        page->SetActive(true);
        page->Show();
    }
    if (nRow > 1)
        control->SetActiveRow(nRow);
    // The position is read only now, after SetActiveRow may have moved the row. Lowering y by 2
    // while adding 2 to the height keeps the far edge in place: y 100 with height 24 becomes 98
    // with 26, both ending at 124.
    if (!lTopPos) {
        host::PointF pos = currentPos();
        size.width += 2;
        size.height += 2;
        pos.y -= 2;
        setPos(pos, host::Repaint::no);
        setSize(size, host::Repaint::no);
    }
    host::PostAppEvent(kRiderRedraw, host::Value(), host::Value(), selfWindow());
    host::Value block = control->PageActivate();
    if (block.isBlock())
        block.block()(host::Value(control), oldPage, page ? host::Value(page) : host::Value());
}

void vkTabRider::ActivatePage() {
    lActive = true;
    if (auto page = TabPage())
        host::SetAppFocus(page);
}

// Bitmap, gap and caption are centred as one block. In a width of 100, a bitmap at 4 of width 16
// and a caption at 24 of width 40 give a gap of 4 and a total of 60, so they move to 20 and 40.
// The new places are stored, so a second call finds the same gap.
void vkTabRider::CenterChilds() {
    double total = 0, end = 0, gap = 0;
    if (oBmpArea) {
        total = element(aBmpSize, 0);
        end = element(aBmpPos, 0) + element(aBmpSize, 0);
    }
    if (oTxtArea) {
        if (end > 0) {
            gap = element(aTxtPos, 0) - end;
            total += gap;
        }
        total += element(aTxtSize, 0);
    }
    double x = int((currentSize().width - total) / 2);
    if (oBmpArea) {
        (*aBmpPos.array())[0] = x;
        oBmpArea->setPos({x, element(aBmpPos, 1)}, host::Repaint::yes);
        x += element(aBmpSize, 0) + gap;
    }
    if (oTxtArea) {
        (*aTxtPos.array())[0] = x;
        oTxtArea->setPos({x, element(aTxtPos, 1)}, host::Repaint::yes);
    }
}
