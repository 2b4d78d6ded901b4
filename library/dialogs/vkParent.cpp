/*
 * Holds a window's weak links to its logical parent and owner, and places the window again when
 * the parent's size changes. ParentCreate first replaces links to inner windows by their owning
 * windows, because vkDoResize measures against whatever GetParent answers. The distances come from
 * OrgDistance and must be stored before a resize; until then they are all 0.
 */
#include "library/dialogs/vkParent.h"
#include "library/dialogs/vkClientArea.h"

#include "library/dialogs/window_access.h"
#include "library/dialogs/window_roles.h"
#include "platform/core/swap_setting.h"

namespace {

constexpr int kMinimised = 1;

// The window that owns an inner window, or the link itself.
host::ObjectRef resolveLink(const host::ObjectRef& link) {
    if (!link)
        return link;
    if (isDrawingArea(link))
        return hostParent(link);
    // The page is reached through the area's own logical link, not its host parent; if that link
    // has expired, the result is empty.
    if (isInstance<role::TabDrawArea>(link)) {
        auto* area = dynamic_cast<vkParent*>(link.get());
        return area ? area->GetParent() : link;
    }
    // A client area lies two host levels below the window that owns it.
    if (isInstance<vkClientArea>(link))
        return hostParent(hostParent(link));
    return link;
}

// A missing entry or a value that is no array reads as 0, so short distance arrays do no harm
// here.
double at(const host::Value& array, std::size_t i) {
    return array.isArray() && array.array()->size() > i ? (*array.array())[i].number() : 0;
}

}  // namespace

vkParent::vkParent(const host::Value& parent, const host::Value& owner) {
    if (parent.isObject())
        oParent = parent.object();
    if (owner.isObject())
        oOwner = owner.object();
}

host::ObjectRef vkParent::selfObject() {
    auto* object = dynamic_cast<host::Object*>(this);
    return object ? object->shared_from_this() : host::ObjectRef();
}

void vkParent::ParentCreate(const host::Value& parent, const host::Value& owner) {
    if (parent.isObject())
        oParent = parent.object();
    if (owner.isObject())
        oOwner = owner.object();
    // An expired or unset link is skipped and stays empty.
    if (host::ObjectRef p = oParent.lock())
        oParent = resolveLink(p);
    if (host::ObjectRef o = oOwner.lock())
        oOwner = resolveLink(o);
}

void vkParent::ParentDestroy() {
    oParent.reset();
    oOwner.reset();
}

void vkParent::SetResizePos(const host::Value& nPos) {
    if (nPos.isNumber() && nPos.number() >= 1 && nPos.number() <= 4)
        nResPos = int(nPos.number());
}

void vkParent::vkDoResize(const host::Value&, const host::Value&) {
    host::ObjectRef parent = GetParent();
    host::ObjectRef self = selfObject();
    if (!parent || !self || frameState(parent) == kMinimised)
        return;
    host::Value p = windowSize(parent);
    const host::Value& d = aOrgDist;
    // Stretching takes precedence over nResPos. With a parent of 400 x 300 and distances {10, 20,
    // 30, 40} the size becomes 360 x 240.
    if (lCanResize) {
        // The platform keeps the control below the top edge; stretched, it keeps its bottom too.
        setWindowPos(self, host::Value::array({at(windowPos(self), 0), at(d, 1)}));
        setWindowSize(self,
                      host::Value::array({at(p, 0) - at(d, 2) - at(d, 0), at(p, 1) - at(d, 3) - at(d, 1)}));
        return;
    }
    host::Value pos = windowPos(self);
    host::Value size = windowSize(self);
    double x = at(pos, 0), y = at(pos, 1);
    // The size stays, so the right gap fixes x: parent width 400, gap 30 and own width 80 give
    // 290.
    if (nResPos == 2 || nResPos == 4)
        x = at(p, 0) - at(d, 2) - at(size, 0);
    // y counts from the bottom, hence the top gap and own height are subtracted.
    if (nResPos == 3 || nResPos == 4)
        y = at(p, 1) - at(d, 3) - at(size, 1);
    setWindowPos(self, host::Value::array({x, y}));
}

host::Value vkParent::OrgDistance(const host::Value& aDist) {
    return host::swapSetting(aOrgDist, aDist.isArray(), aDist);
}

bool vkParent::EnableResize(std::optional<bool> lOn) {
    return host::swapSetting(lCanResize, lOn);
}

const host::Class& VKPARENT() {
    static const host::Class kClass("vkParent");
    return kClass;
}
