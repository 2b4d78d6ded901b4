#include "library/controls/vkScrollBar.h"

#include "library/controls/edit_control.h"
#include "library/dialogs/make_initialized.h"

std::shared_ptr<vkScrollBar> vkScrollBar::New(const host::Value& oParent, const host::Value& oOwner,
                                              const host::Value& aPos, const host::Value& aSize,
                                              const host::Value& aPP, const host::Value& lVisible) {
    return makeInitialized<vkScrollBar>(oParent, oOwner, aPos, aSize, aPP, lVisible);
}

const host::Class& VKSCROLLBAR() {
    static const host::Class kClass("vkScrollBar", {&hostPartClass<host::ScrollBar>(), &VKPARENT()});
    return kClass;
}

const host::Class& vkScrollBar::classObject() const {
    return VKSCROLLBAR();
}

void vkScrollBar::Init(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                       const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    init(std::dynamic_pointer_cast<host::Window>(oParent.isObject() ? oParent.object() : host::ObjectRef()),
         std::dynamic_pointer_cast<host::Window>(oOwner.isObject() ? oOwner.object() : host::ObjectRef()),
         toPoint(aPos), toSize(aSize), aPP, lVisible.isLogical() ? lVisible.logical() : true);
    ParentCreate(oParent, oOwner);
    lHidden = false;
}

void vkScrollBar::Create(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                         const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    std::optional<std::shared_ptr<host::Window>> parent, owner;
    if (oParent.isObject())
        parent = std::dynamic_pointer_cast<host::Window>(oParent.object());
    if (oOwner.isObject())
        owner = std::dynamic_pointer_cast<host::Window>(oOwner.object());
    create(parent, owner, aPos.isArray() ? std::optional(toPoint(aPos)) : std::nullopt,
           aSize.isArray() ? std::optional(toSize(aSize)) : std::nullopt,
           aPP.isArray() ? std::optional(aPP) : std::nullopt,
           lVisible.isLogical() ? std::optional(lVisible.logical()) : std::nullopt);
    ParentCreate(oParent, oOwner);
}

void vkScrollBar::Show() {
    lHidden = false;
    show();
}

void vkScrollBar::Hide(const host::Value& lTemporary) {
    if (!(lTemporary.isLogical() && lTemporary.logical()))
        lHidden = true;
    hide();
}

bool vkScrollBar::hasMessage(std::string_view name) const {
    std::string upper = host::cp850::upper(name);
    return upper == "SHOW" || upper == "HIDE" || upper == "ISHIDDEN";
}

host::Value vkScrollBar::sendMessage(std::string_view name, const host::Args& args) {
    std::string upper = host::cp850::upper(name);
    if (upper == "SHOW")
        Show();
    else if (upper == "HIDE")
        Hide(host::arg(args, 0));
    else if (upper == "ISHIDDEN")
        return lHidden;
    return {};
}
