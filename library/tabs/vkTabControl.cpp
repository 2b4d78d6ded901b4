/*
 * Keeps the tab control's settings and page list and ties them to the life of the static it is
 * drawn on. Pages gather in aTabPage, and Create makes the static and then has CreateTabRider turn
 * that list into riders, rows and a page area. The list methods touch only the list, so on a
 * created control a change shows after Refresh builds the riders again. The page position and size
 * handed out are the ones the last layout stored.
 */
#include "library/tabs/vkTabControl.h"

#include "library/dialogs/window_access.h"
#include "library/tabs/object_lists.h"
#include "library/tabs/rider_colors.h"
#include "library/tabs/vkTabPage.h"
#include "library/tabs/vkTabRider.h"
#include "platform/core/swap_setting.h"

namespace {

// An array is taken as it stands, even an empty one; the defaults are not merged into it. The
// result goes to the static and, through aPP, to each rider made later.
host::Value controlPP(const host::Value& aPP) {
    if (aPP.isArray())
        return aPP;
    return host::Value::array({host::Value::array({4, 15}), host::Value::array({15, "8.Helvetica"})});
}

// A new array, so that a caller who changes the answer does not move the page area; nil when no
// size was ever given.
host::Value copyOf(const host::Value& aList) {
    return aList.isArray() ? host::Value::array(host::Array(*aList.array())) : host::Value();
}

}  // namespace

vkTabControl::vkTabControl(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                           const host::Value& aSize, const host::Value& aPPArg, const host::Value& lVisible)
    : vkStatic(oParent, oOwner, aPos, aSize, controlPP(aPPArg), lVisible),
      aPageSize(aSize),
      aPP(controlPP(aPPArg)) {}

const host::Class& VKTABCONTROL() {
    static const host::Class kClass("vkTabControl", {&VKSTATIC(), &VKCONTAINER()});
    return kClass;
}

const host::Class& vkTabControl::classObject() const {
    return VKTABCONTROL();
}

void vkTabControl::Create(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                          const host::Value& aSize, const host::Value& aPPArg, const host::Value& lVisible) {
    type(1);
    setCaption(host::Value(""));
    vkStatic::Create(oParent, oOwner, aPos, aSize, aPPArg, lVisible);
    // The layout reads the control's current position and size and makes the riders its children,
    // so the static has to come first.
    CreateTabRider();
}

void vkTabControl::Destroy() {
    Hide();
    // Pages live in the parent window, so destroying the static would not take them along. Slots
    // emptied by RemovePage are skipped.
    for (const host::Value& page : *aTabPage.array())
        if (auto p = page.isObject() ? page.objectAs<vkTabPage>() : nullptr)
            p->Destroy();
    for (const host::Value& rider : *aTabRider.array())
        if (auto r = rider.isObject() ? rider.objectAs<vkTabRider>() : nullptr)
            r->Destroy();
    vkStatic::Destroy();
    ContainerDestroy();
}

void vkTabControl::AddPage(const host::Value& oPage) {
    if (!oPage.isObject() || !oPage.objectAs<vkTabPage>() || findObject(aTabPage, oPage) > 0)
        return;
    appendTo(aTabPage, oPage);
}

// The page is not destroyed, and its rider stays until the next layout. Once out of the list, the
// page is no longer reached by Destroy.
int vkTabControl::RemovePage(const host::Value& oPage) {
    int pos = findObject(aTabPage, oPage);
    if (pos > 0)
        (*aTabPage.array())[size_t(pos - 1)] = host::Value();
    return pos;
}

void vkTabControl::SetPage(const host::Value& nPos, const host::Value& oPage) {
    if (!nPos.isNumber())
        return;
    double pos = nPos.number();
    // The range is tested before the cast, and the last test refuses fractions: 2 fills the second
    // slot, 2.5 changes nothing.
    if (pos >= 1 && pos <= lengthOf(aTabPage) && pos == int(pos))
        (*aTabPage.array())[size_t(pos) - 1] = oPage;
}

void vkTabControl::Refresh() {
    CreateTabRider();
}

// Anything but a window changes nothing, so a call without an argument just asks for the parent.
// The riders move along as children, the pages have to be moved one by one.
host::Value vkTabControl::SetParent(const host::Value& oParent) {
    host::ObjectRef previous = hostParent(shared_from_this());
    if (oParent.isObject()) {
        auto window = std::dynamic_pointer_cast<host::Window>(oParent.object());
        if (window) {
            setParent(window);
            for (const host::Value& page : *aTabPage.array())
                if (auto p = page.isObject() ? page.objectAs<vkTabPage>() : nullptr)
                    p->setParent(window);
        }
    }
    return previous ? host::Value(previous) : host::Value();
}

// Riders already made are not told; makeRider reads this pair for the colours a page leaves at
// zero.
host::Value vkTabControl::SetRiderColor(const host::Value& aPair) {
    applyRiderColor(aRiderColor, aPair);
    return aRiderColor;
}

host::Value vkTabControl::PageSize() const {
    return copyOf(aPageSize);
}

host::Value vkTabControl::PagePos() const {
    return copyOf(aPagePos);
}

// Matters for a single row, which is stretched to the full width only when this is on; several
// rows are stretched anyway.
bool vkTabControl::RightAlign(const host::Value& lOn) {
    return host::swapSetting(lRightAlign, lOn.isLogical(), lOn.logical());
}

int vkTabControl::RiderPosition(const host::Value& nPos) {
    int previous = lTopPosition ? 4 : 2;
    if (status() != 1 && nPos.isNumber()) {
        if (nPos.number() == 2)
            lTopPosition = false;
        else if (nPos.number() == 4)
            lTopPosition = true;
    }
    return previous;
}

int vkTabControl::RiderHeight(const host::Value& nHeight) {
    return host::swapSetting(nRiderHeight, nHeight.isNumber(), int(nHeight.number()));
}

// Since only a block is accepted, a block once set can be replaced but not cleared here.
host::Value vkTabControl::PageActivate(const host::Value& bBlock) {
    return host::swapSetting(bPageActivate, bBlock.isBlock(), bBlock);
}
