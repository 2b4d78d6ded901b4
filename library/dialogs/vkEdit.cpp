/*
 * Gives each object its own focus-frame switch and colours and passes paint requests on to its
 * logical parent. The constructor takes both from the process-wide settings, and later calls
 * change only this object. Painting also needs the object to be a vkParent and a host window,
 * which is checked at run time.
 */
#include "library/dialogs/vkEdit.h"

#include "library/dialogs/app_switches.h"
#include "library/dialogs/vkParent.h"
#include "platform/core/swap_setting.h"
#include "platform/gui/window.h"

vkEdit::vkEdit() : lFocusFrame(ENABLEFOCUSFRAME()), aFocusFrame(SETFRAMECOLOR()) {}

bool vkEdit::EnableFocusFrame(std::optional<bool> lOn) {
    bool previous = lFocusFrame;
    if (lOn) {
        lFocusFrame = *lOn;
        lForceFrame = true;
    }
    return previous;
}

host::Value vkEdit::SetFocusFrame(const host::Value& nFocus, const host::Value& nRequired,
                                  const host::Value& nNoFocus) {
    const host::Value* given[] = {&nFocus, &nRequired, &nNoFocus};
    // An argument that is no number leaves its place alone: with only nRequired given, just entry
    // 1 changes.
    for (int i = 0; i < 3; ++i)
        if (given[i]->isNumber())
            (*aFocusFrame.array())[i] = *given[i];
    return aFocusFrame.deepCopy();
}

void vkEdit::PaintFocusFrame(const host::Value& nColor) {
    if (!lFocusFrame)
        return;
    // vkParent is no base of vkEdit, so this cast crosses to a sibling base of the complete
    // object.
    auto* link = dynamic_cast<vkParent*>(this);
    if (!link)
        return;
    host::ObjectRef parent = link->GetParent();
    auto* painter = dynamic_cast<FocusFramePainter*>(parent.get());
    auto* window = dynamic_cast<host::Window*>(this);
    if (!painter || !window)
        return;
    auto self = window->shared_from_this();
    bool shown = window->isEnabled() && window->isVisible();
    painter->PaintFocusFrame(self, shown ? nColor : (*aFocusFrame.array())[2]);
}

bool vkEdit::ForceWrite(std::optional<bool> lOn) {
    return host::swapSetting(lForceWrite, lOn);
}

const host::Class& VKEDIT() {
    static const host::Class kClass("vkEdit");
    return kClass;
}
