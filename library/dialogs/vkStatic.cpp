/*
 * Joins a host static to the library's parent link, so that creation, hiding and right clicks
 * respect the dialog or group around it. The constructor stores the window arguments, Create
 * builds the window and then the link, and Destroy undoes them in the same order. Callers holding
 * just a name reach some of the methods through a message table.
 */
#include "library/dialogs/vkStatic.h"

#include "library/dialogs/control_group.h"
#include "library/dialogs/vkDialog.h"
#include "library/dialogs/window_access.h"
#include "library/dialogs/window_roles.h"
#include "platform/core/swap_setting.h"
#include "platform/events/event_codes.h"

vkStatic::vkStatic(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                   const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible)
    : vkParent(oParent, oOwner) {
    initWindow(*this, oParent, oOwner, aPos, aSize, aPP, lVisible);
}

const host::Class& VKSTATIC() {
    // Built on the first call, so both base descriptors are obtained before this one refers to
    // them.
    static const host::Class kClass("vkStatic", {&hostStaticClass(), &VKPARENT()});
    return kClass;
}

const host::Class& vkStatic::classObject() const {
    return VKSTATIC();
}

namespace {

const MessageTable<vkStatic>& staticMessages() {
    using A = const host::Args&;
    static const MessageTable<vkStatic> kTable{
        {"Show",
         [](vkStatic& s, A) {
             // A virtual call, so a subclass's own Show runs although the table is typed for
             // vkStatic.
             s.Show();
             return host::Value();
         }},
        {"Hide",
         [](vkStatic& s, A a) {
             s.Hide(host::arg(a, 0));
             return host::Value();
         }},
        {"Enable", [](vkStatic& s, A) { return host::Value(s.enable()); }},
        {"Disable", [](vkStatic& s, A) { return host::Value(s.disable()); }},
        {"IsHidden", [](vkStatic& s, A) { return host::Value(s.IsHidden()); }},
    };
    return kTable;
}

}  // namespace

bool vkStatic::hasMessage(std::string_view name) const {
    return staticMessages().find(name);
}

host::Value vkStatic::sendMessage(std::string_view name, const host::Args& args) {
    const auto* method = staticMessages().find(name);
    // An unknown name answers an empty value, just as Show and Hide do; hasMessage tells the cases
    // apart.
    return method ? (*method)(*this, args) : host::Value();
}

void vkStatic::Create(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                      const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    // Keeps a second Create from joining the group twice or recording the anchors again.
    if (status() == 1)
        return;
    auto* group = oParent.isObject() ? dynamic_cast<ControlGroup*>(oParent.object().get()) : nullptr;
    if (!group)
        group = dynamic_cast<ControlGroup*>(GetParent().get());
    if (group)
        group->addGroupMember(shared_from_this());
    createWindow(*this, oParent, oOwner, aPos, aSize, aPP, lVisible);
    ParentCreate(oParent, oOwner);
    host::ObjectRef logical = GetParent();
    if (isHostDialog(logical)) {
        host::PointF p = currentPos();
        host::SizeF s = currentSize();
        host::SizeF ps = toSize(windowSize(logical));
        // Gaps to the dialog's four edges: a static at {10, 20} sized {100, 30} in a 400 by 300
        // dialog records {10, 20, 290, 250}.
        OrgDistance(host::Value::array({p.x, p.y, ps.width - (p.x + s.width), ps.height - (p.y + s.height)}));
    }
}

void vkStatic::Destroy() {
    destroy();
    ParentDestroy();
}

void vkStatic::Show() {
    lHidden = false;
    show();
}

void vkStatic::Hide(const host::Value& lTemporary) {
    // Only a logical true counts as temporary, and it leaves an lHidden set earlier in place.
    if (!(lTemporary.isLogical() && lTemporary.logical()))
        lHidden = true;
    hide();
}

bool vkStatic::AutoAccelerator(std::optional<bool> lOn) {
    return host::swapSetting(lAutoShortcut, lOn);
}

void vkStatic::RbDown(const host::Value& aPos) {
    host::ObjectRef logical = GetParent();
    if (isInstance<role::TabDrawArea>(logical) || isInstance<role::TabPage>(logical))
        return;
    // The shift is written into the array passed in: a click at {5, 4} in a static at {50, 30}
    // becomes {55, 34}.
    if (aPos.isArray() && aPos.array()->size() >= 2) {
        (*aPos.array())[0] = (*aPos.array())[0].number() + currentPos().x;
        (*aPos.array())[1] = (*aPos.array())[1].number() + currentPos().y;
    }
    host::ObjectRef target = logical;
    if (auto* dialog = dynamic_cast<vkDialog*>(logical.get()))
        target = dialog->ClientArea();
    else if (host::ObjectRef area = drawingAreaOf(logical))
        target = area;
    postEvent(host::event::kRightDown, aPos, {}, target);
}
