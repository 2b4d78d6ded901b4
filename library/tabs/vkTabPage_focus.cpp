// The page's focus memory, its hand-over of the focus to its drawing area, and the messages the
// page answers by name.

#include "library/base/conversions.h"
#include "library/dialogs/message_table.h"
#include "library/dialogs/window_access.h"
#include "library/tabs/vkTabDrawArea.h"
#include "library/tabs/vkTabPage.h"
#include "platform/events/event_codes.h"
#include "platform/gui/focus.h"

namespace {

using A = const host::Args&;

const MessageTable<vkTabPage>& pageMessages() {
    static const MessageTable<vkTabPage> kTable{
        {"SetFocusTo",
         [](vkTabPage& p, A a) { return p.SetFocusTo(host::arg(a, 0), host::arg(a, 1)), host::Value(); }},
        {"SetLastFocusCtrl",
         [](vkTabPage& p, A a) { return p.SetLastFocusCtrl(host::arg(a, 0)), host::Value(); }},
        {"GetLastFocusCtrl", [](vkTabPage& p, A) { return p.GetLastFocusCtrl(); }},
        {"PaintFocusFrame",
         [](vkTabPage& p, A a) {
             host::Value control = host::arg(a, 0);
             if (control.isObject())
                 p.PaintFocusFrame(control.object(), int(host::arg(a, 1).number()));
             return host::Value();
         }},
        {"Show", [](vkTabPage& p, A) { return p.Show(), host::Value(); }},
        {"Hide", [](vkTabPage& p, A a) { return p.Hide(host::arg(a, 0)), host::Value(); }},
    };
    return kTable;
}

bool isThis(const host::Value& v, const vkTabPage* page) {
    return v.isObject() && v.object().get() == page;
}

}  // namespace

bool vkTabPage::hasMessage(std::string_view name) const {
    return pageMessages().find(name) != nullptr || vkStatic::hasMessage(name);
}

host::Value vkTabPage::sendMessage(std::string_view name, const host::Args& args) {
    if (const auto* method = pageMessages().find(name))
        return (*method)(*this, args);
    return vkStatic::sendMessage(name, args);
}

void vkTabPage::handleEvent(int code, const host::Value& mp1, const host::Value& mp2) {
    if (status() != 1)
        return;
    if (code == host::event::kFocusGained && oDrawingArea) {
        host::Value logical = GetParent() ? host::Value(GetParent()) : host::Value();
        if (::hasMessage(logical, "SetLastFocusCtrl"))
            ::sendMessage(logical, "SetLastFocusCtrl", {host::Value(shared_from_this())});
        host::SetAppFocus(oDrawingArea);
        SetFocusTo(host::Value(), host::Value(false));
    }
    vkStatic::handleEvent(code, mp1, mp2);
}

void vkTabPage::SetFocusTo(const host::Value& oCtrlArg, const host::Value& lFocusArg) {
    if (status() != 1)
        return;
    host::Value oCtrl = oCtrlArg;
    auto unusable = [&] { return !oCtrl.isObject() || isA(oCtrl, "vkTabDrawArea") || isThis(oCtrl, this); };
    if (unusable()) {
        if (!lBuild || oCtrl.isNumber())
            oCtrl = GetFirstEditCtrl();
        if (unusable()) {
            oCtrl = GetLastFocusCtrl();
            if (isThis(oCtrl, this) || isA(oCtrl, "vkTabDrawArea"))
                oCtrl = GetFirstEditCtrl();
        }
    }
    bool lFocus = !lFocusArg.isLogical() || lFocusArg.logical();
    if (!ISOBJECTEX(oCtrl))
        return;
    SetLastFocusCtrl(oCtrl);
    if (!isThis(oCtrl, this) && lFocus)
        if (auto window = std::dynamic_pointer_cast<host::Window>(oCtrl.object()))
            host::SetAppFocus(window);
}

void vkTabPage::SetLastFocusCtrl(const host::Value& oCtrlArg) {
    if (!oCtrlArg.isObject() || !ISOBJECTEX(oCtrlArg))
        return;
    host::Value oCtrl = oCtrlArg;
    host::ObjectRef parent = hostParent(oCtrl.object());
    if (parent && isA(parent, "vkGroup"))
        oCtrl = host::Value(parent);
    oLastFocusCtrl = oCtrl;
    host::Value logical = GetParent() ? host::Value(GetParent()) : host::Value();
    if (::hasMessage(logical, "SetLastFocusCtrl"))
        ::sendMessage(logical, "SetLastFocusCtrl", {oCtrl});
}

host::Value vkTabPage::GetLastFocusCtrl() {
    host::Value self(shared_from_this());
    if (oLastFocusCtrl.isObject()) {
        if (windowStatus(oLastFocusCtrl.object()) != 1) {
            SetLastFocusCtrl(self);
            return self;
        }
        return oLastFocusCtrl;
    }
    return self;
}

host::Value vkTabPage::GetFirstEditCtrl() {
    if (!oDrawingArea)
        return host::Value(shared_from_this());
    for (const host::ObjectRef& control : hostChildren(oDrawingArea))
        if (windowStatus(control) == 1 && windowEnabled(control) && windowVisible(control) &&
            windowTabStop(control))
            return host::Value(control);
    return host::Value(shared_from_this());
}

void vkTabPage::PaintFocusFrame(const host::ObjectRef& oCtrl, int nColor) {
    if (oDrawingArea)
        oDrawingArea->PaintFocusFrame(oCtrl, nColor);
}
