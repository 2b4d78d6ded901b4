/*
 * Adapts the host scroll bar to the library's calling style: loosely typed host values are turned
 * into the pointers, points and sizes that the host part takes. Init and Create both run the host
 * part's own step first and then hand the raw parent and owner to ParentCreate. Show, Hide and
 * Init maintain lHidden, which records intent and is not read back from the window. The message
 * table at the end lets callers reach Show, Hide and IsHidden by name.
 */
#include "library/controls/vkScrollBar.h"

#include "library/controls/edit_control.h"

const host::Class& VKSCROLLBAR() {
    static const host::Class kClass("vkScrollBar", {&hostPartClass<host::ScrollBar>(), &VKPARENT()});
    return kClass;
}

const host::Class& vkScrollBar::classObject() const {
    return VKSCROLLBAR();
}

void vkScrollBar::Init(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                       const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    // An argument that is not an object, or an object that is not a window, arrives as a null
    // pointer. A visibility that is not logical counts as true.
    init(std::dynamic_pointer_cast<host::Window>(oParent.isObject() ? oParent.object() : host::ObjectRef()),
         std::dynamic_pointer_cast<host::Window>(oOwner.isObject() ? oOwner.object() : host::ObjectRef()),
         toPoint(aPos), toSize(aSize), aPP, lVisible.isLogical() ? lVisible.logical() : true);
    ParentCreate(oParent, oOwner);
    lHidden = false;
}

void vkScrollBar::Create(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                         const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    // Two kinds of absence are kept apart here: an argument that is not an object leaves the
    // optional empty, while an object that is not a window fills it with a null pointer.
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
    // Only a logical true counts as temporary, so Hide() and Hide(1) both set the mark.
    if (!(lTemporary.isLogical() && lTemporary.logical()))
        lHidden = true;
    hide();
}

namespace {

const MessageTable<vkScrollBar>& scrollBarMessages() {
    using A = const host::Args&;
    static const MessageTable<vkScrollBar> kTable{
        {"Show",
         [](vkScrollBar& s, A) {
             s.Show();
             return host::Value();
         }},
        {"Hide",
         [](vkScrollBar& s, A a) {
             s.Hide(host::arg(a, 0));
             return host::Value();
         }},
        {"IsHidden", [](vkScrollBar& s, A) { return host::Value(s.IsHidden()); }},
    };
    return kTable;
}

}  // namespace

bool vkScrollBar::hasMessage(std::string_view name) const {
    return scrollBarMessages().find(name);
}

host::Value vkScrollBar::sendMessage(std::string_view name, const host::Args& args) {
    const auto* method = scrollBarMessages().find(name);
    // An unknown name answers an empty value, just as Show and Hide do; hasMessage tells the two
    // cases apart.
    return method ? (*method)(*this, args) : host::Value();
}
