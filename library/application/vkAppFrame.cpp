#include "library/application/vkAppFrame.h"

#include "library/dialogs/vkDialog.h"
#include "library/dialogs/window_access.h"

namespace {

constexpr int kFrameBorder = 11;

double statusBarHeight(const host::ObjectRef& parent) {
    auto* dialog = dynamic_cast<vkDialog*>(parent.get());
    if (!dialog || !dialog->Statusbar())
        return 0;
    return windowSize(dialog->Statusbar()).array()->at(1).number();
}

}  // namespace

vkAppFrame::vkAppFrame() {
    border(kFrameBorder);
    hideButton(false);
    maxButton(false);
    minButton(false);
    sysMenu(false);
    titleBar(false);
}

const host::Class& VKAPPFRAME() {
    static const host::Class kClass("vkAppFrame", {&VKBASEDIALOG()});
    return kClass;
}

const host::Class& vkAppFrame::classObject() const {
    return VKAPPFRAME();
}

void vkAppFrame::Create(const host::Value& oParent, const host::Value&, const host::Value&,
                        const host::Value& aSize) {
    if (oParent.isObject()) {
        host::Value size = aSize.isArray() ? aSize : windowSize(drawingAreaOf(oParent.object()));
        host::SizeF s = toSize(size);
        host::Value pos = host::Value::array({0, statusBarHeight(oParent.object())});
        vkBaseDialog::Create(oParent, {}, pos, host::Value::array({s.width + 4, s.height + 4}));
    } else {
        vkBaseDialog::Create();
    }
    toBack();
    disable();
}
