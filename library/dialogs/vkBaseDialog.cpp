/*
 * Joins a host dialog window to a library parent and remembers its first geometry. Construction
 * only prepares the window; Create makes it, then resolves the parent link and measures last. The
 * four Original methods share one helper that reads and replaces these values.
 */
#include "library/dialogs/vkBaseDialog.h"

#include "library/dialogs/window_access.h"

vkBaseDialog::vkBaseDialog(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                           const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible)
    : vkParent(oParent, oOwner) {
    initWindow(*this, oParent, oOwner, aPos, aSize, aPP, lVisible);
}

const host::Class& VKBASEDIALOG() {
    static const host::Class kClass("vkBaseDialog", {&hostDialogClass(), &VKPARENT()});
    return kClass;
}

const host::Class& vkBaseDialog::classObject() const {
    return VKBASEDIALOG();
}

void vkBaseDialog::Create(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                          const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    createWindow(*this, oParent, oOwner, aPos, aSize, aPP, lVisible);
    ParentCreate(oParent, oOwner);
    // Measured from the finished window, not taken from the arguments, which may have been left
    // out.
    host::ObjectRef self = shared_from_this();
    aOrgWinPos = windowPos(self);
    aOrgWinSize = windowSize(self);
    aOrgDrawPos = windowPos(drawingArea());
    aOrgDrawSize = windowSize(drawingArea());
}

void vkBaseDialog::Destroy() {
    destroy();
    ParentDestroy();
}

namespace {

// Answers a deep copy, so a caller that changes the result does not alter the record. Given {10,
// 20}, it stores and answers that; a later call without an array answers {10, 20} again.
host::Value access(host::Value& stored, const host::Value& given) {
    if (given.isArray())
        stored = given;
    return stored.deepCopy();
}

}  // namespace

host::Value vkBaseDialog::OriginalDrawPos(const host::Value& aPos) {
    return access(aOrgDrawPos, aPos);
}

host::Value vkBaseDialog::OriginalDrawSize(const host::Value& aSize) {
    return access(aOrgDrawSize, aSize);
}

host::Value vkBaseDialog::OriginalWinPos(const host::Value& aPos) {
    return access(aOrgWinPos, aPos);
}

host::Value vkBaseDialog::OriginalWinSize(const host::Value& aSize) {
    return access(aOrgWinSize, aSize);
}
