/*
 * Gives a tab page the window its controls sit in and routes focus between that window and the
 * page. Messages arriving by name are looked up in the area's own table first and then in the
 * static's. The page is found afresh through the logical parent on each call, so the focus methods
 * do nothing once that parent is gone. When the area gains the focus it asks the page for its last
 * focus control and moves the focus there. Drawing the focus frame needs the area's presentation
 * space, locked and released within one call.
 */
#include "library/tabs/vkTabDrawArea.h"

#include "library/controls/vkComboBox.h"
#include "library/dialogs/focus_frame.h"
#include "library/dialogs/message_table.h"
#include "library/tabs/vkTabPage.h"
#include "platform/events/event_codes.h"
#include "platform/gfx/ps.h"
#include "platform/gui/focus.h"

namespace {

using A = const host::Args&;

// Built on first use and shared by hasMessage and sendMessage, so what the area claims to
// understand and what it carries out cannot drift apart. A name entered here takes precedence over
// the static's method of that name.
const MessageTable<vkTabDrawArea>& drawAreaMessages() {
    static const MessageTable<vkTabDrawArea> kTable{
        {"SetFocusTo", [](vkTabDrawArea& d, A a) { return d.SetFocusTo(host::arg(a, 0)); }},
        {"SetLastFocusCtrl", [](vkTabDrawArea& d, A a) { return d.SetLastFocusCtrl(host::arg(a, 0)); }},
        {"PaintFocusFrame",
         [](vkTabDrawArea& d, A a) {
             host::Value control = host::arg(a, 0);
             if (control.isObject())
                 d.PaintFocusFrame(control.object(), int(host::arg(a, 1).number()));
             return host::Value();
         }},
        {"ColorBG", [](vkTabDrawArea& d, A a) { return host::Value(d.ColorBG(host::arg(a, 0))); }},
    };
    return kTable;
}

}  // namespace

vkTabDrawArea::vkTabDrawArea(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                             const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible)
    : vkStatic(oParent, oOwner, aPos, aSize, aPP, lVisible) {}

const host::Class& VKTABDRAWAREA() {
    static const host::Class kClass("vkTabDrawArea", {&VKSTATIC()});
    return kClass;
}

const host::Class& vkTabDrawArea::classObject() const {
    return VKTABDRAWAREA();
}

bool vkTabDrawArea::hasMessage(std::string_view name) const {
    return drawAreaMessages().find(name) != nullptr || vkStatic::hasMessage(name);
}

host::Value vkTabDrawArea::sendMessage(std::string_view name, const host::Args& args) {
    if (const auto* method = drawAreaMessages().find(name))
        return (*method)(*this, args);
    return vkStatic::sendMessage(name, args);
}

void vkTabDrawArea::Create(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                           const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    tabStop(false);
    vkStatic::Create(oParent, oOwner, aPos, aSize, aPP, lVisible);
}

void vkTabDrawArea::handleEvent(int code, const host::Value& mp1, const host::Value& mp2) {
    if (status() != 1)
        return;
    if (vkTabPage* page = Page(); page && code == host::event::kFocusGained) {
        host::Value last = page->GetLastFocusCtrl();
        // A page without a control of its own answers itself: the focus then rests here.
        auto target = last.isObject() ? std::dynamic_pointer_cast<host::Window>(last.object()) : nullptr;
        if (target && last.object().get() != page)
            host::SetAppFocus(target);
    }
    vkStatic::handleEvent(code, mp1, mp2);
}

// The slot is filled by vkTabPage::hookContextMenu; while it is empty a right click has no effect.
void vkTabDrawArea::RbDown(const host::Value& aPos) {
    if (status() == 1 && slot(host::Slot::rbDown))
        evalSlot(host::Slot::rbDown, aPos);
}

void vkTabDrawArea::PaintFocusFrame(const host::ObjectRef& oCtrl, int nColor) {
    auto* control = dynamic_cast<host::Window*>(oCtrl.get());
    if (!control)
        return;
    auto [x, y, w, h] = focusFrameArea(oCtrl, {control->currentPos().x, control->currentPos().y,
                                               control->currentSize().width, control->currentSize().height});
    bool combo = isInstance<vkComboBox>(oCtrl);
    auto ps = lockPS();
    if (!ps)
        return;
    ps->setLineColor(nColor);
    auto rectangle = [&](double x1, double y1, double x2, double y2) {
        // The later sides start from the current position, so the one left out for a combo box
        // still has to move that position to the corner where the next side begins.
        if (combo)
            ps->moveTo({x2, y1});
        else
            ps->drawLine(host::PointF{x1, y1}, {x2, y1});
        ps->drawLine(std::nullopt, {x2, y2});
        ps->drawLine(std::nullopt, {x1, y2});
        ps->drawLine(std::nullopt, {x1, y1});
    };
    // For an area at {10, 10} of size {50, 20} the inner rectangle runs from {9, 9} to {60, 30}
    // and the outer one from {8, 8} to {61, 31}, which together give the two-pixel frame.
    double x1 = x - 1, x2 = x1 + w + 1, y1 = y - 1, y2 = y1 + h + 1;
    rectangle(x1, y1, x2, y2);
    rectangle(x1 - 1, y1 - 1, x2 + 1, y2 + 1);
    unlockPS(ps);
}

// The cast also yields null for a parent that is not a tab page, so callers have to test the
// result.
vkTabPage* vkTabDrawArea::Page() const {
    return dynamic_cast<vkTabPage*>(GetParent().get());
}

host::Value vkTabDrawArea::SetFocusTo(const host::Value& oCtrl) {
    vkTabPage* page = Page();
    return page ? host::Value(page->SetFocusTo(oCtrl)) : host::Value();
}

host::Value vkTabDrawArea::SetLastFocusCtrl(const host::Value& oCtrl) {
    if (vkTabPage* page = Page())
        page->SetLastFocusCtrl(oCtrl);
    return {};
}

// Anything but a number leaves the colour as it is, which makes a call without an argument a plain
// query.
int vkTabDrawArea::ColorBG(const host::Value& nColor) {
    if (nColor.isNumber())
        setColorBG(int(nColor.number()));
    return colorBG();
}
