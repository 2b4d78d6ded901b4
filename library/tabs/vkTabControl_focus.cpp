// The control's focus memory and the messages it answers by name.

#include "library/base/conversions.h"
#include "library/dialogs/control_group.h"
#include "library/dialogs/message_table.h"
#include "library/dialogs/window_access.h"
#include "library/tabs/vkTabControl.h"

namespace {

using A = const host::Args&;

// Built on the first call and kept, so the pointers find returns stay valid. Methods without a
// result answer nil.
const MessageTable<vkTabControl>& tabControlMessages() {
    static const MessageTable<vkTabControl> kTable{
        {"SetLastFocusCtrl",
         [](vkTabControl& c, A a) { return c.SetLastFocusCtrl(host::arg(a, 0)), host::Value(); }},
        {"GetLastFocusCtrl", [](vkTabControl& c, A) { return c.GetLastFocusCtrl(); }},
        {"Activate",
         [](vkTabControl& c, A a) { return c.Activate(host::arg(a, 0), host::arg(a, 1)), host::Value(); }},
        {"GetActivePage", [](vkTabControl& c, A) { return c.GetActivePage(); }},
        {"GetPage", [](vkTabControl& c, A a) { return c.GetPage(host::arg(a, 0)); }},
        {"Keyboard",
         [](vkTabControl& c, A a) { return c.Keyboard(int(host::arg(a, 0).number())), host::Value(); }},
    };
    return kTable;
}

}  // namespace

bool vkTabControl::hasMessage(std::string_view name) const {
    return tabControlMessages().find(name) != nullptr || vkStatic::hasMessage(name);
}

// The own table comes before the static's messages, so a name in both reaches the tab control.
// hasMessage searches in the same order and has to stay in step.
host::Value vkTabControl::sendMessage(std::string_view name, const host::Args& args) {
    if (const auto* method = tabControlMessages().find(name))
        return (*method)(*this, args);
    return vkStatic::sendMessage(name, args);
}

void vkTabControl::SetLastFocusCtrl(const host::Value& oCtrlArg) {
    if (!ISOBJECTEX(oCtrlArg))
        return;
    host::Value oCtrl = oCtrlArg;
    // A control inside a group is remembered as the group, not as the single member.
    host::ObjectRef parent = hostParent(oCtrl.object());
    if (parent && isInstance<ControlGroup>(parent))
        oCtrl = host::Value(parent);
    // When the parent accepts the control, oLastFocusCtrl is left as it was; it counts only while
    // no parent keeps the memory.
    ControlHost* host = controlHost(GetParent());
    if (host && host->rememberTabFocus(oCtrl.object()))
        return;
    oLastFocusCtrl = oCtrl;
}

host::Value vkTabControl::GetLastFocusCtrl() {
    if (ControlHost* host = controlHost(GetParent()))
        if (std::optional<host::Value> remembered = host->recallTabFocus())
            return *remembered;
    // A remembered control that is not, or no longer, created cannot take the focus, so the tab
    // control answers itself and hands itself to SetLastFocusCtrl. When nothing was ever
    // remembered the answer is nil.
    if (oLastFocusCtrl.isObject() && windowStatus(oLastFocusCtrl.object()) != 1) {
        SetLastFocusCtrl(host::Value(shared_from_this()));
        return host::Value(shared_from_this());
    }
    return oLastFocusCtrl;
}
