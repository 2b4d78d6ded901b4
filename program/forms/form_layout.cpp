/*
 * Turns a form's table into live controls in two passes. The first makes each object, applies the
 * row's settings and, for a row with a field, attaches bindings that look up the work area on
 * every call; the second walks the same rows and creates the windows. The control list and the
 * table's rows share one index, on which creation, disabling and lookup by name rely. Around this
 * stand the class descriptor cached per table, the defaults of the dialog's arguments and the
 * parent area.
 */
#include "program/forms/form_layout.h"

#include <map>
#include <mutex>

#include "library/dialogs/app_functions.h"
#include "platform/core/cp850.h"
#include "platform/db/database.h"
#include "platform/gui/desktop.h"
#include "platform/gui/toggle_button.h"

namespace vorovoz {

host::Value mainDrawingArea() {
    auto app = std::dynamic_pointer_cast<host::Dialog>(GETAPP());
    return app ? host::Value(std::static_pointer_cast<host::Object>(app->drawingArea())) : host::Value();
}
namespace {

host::Value point(const std::array<int, 2>& p) {
    return host::Value::array({p[0], p[1]});
}

host::Block doNothing() {
    return host::Block([](const host::Args&) { return host::Value(); });
}

// The kind decides the concrete class here, and create() later casts by the same kind without a
// check, so a new kind needs a matching case in both.
host::ObjectRef makeControl(const ControlRow& c, const host::Value& parent) {
    host::Value pos = point(c.pos), size = point(c.size);
    host::Value pp = c.systemColour ? host::Value::array({host::Value::array({4, -47})}) : host::Value();
    switch (c.kind) {
        case ControlKind::Static:
            return host::make<vkStatic>(parent, host::Value(), pos, size, pp);
        case ControlKind::Sle:
            return vkSLE::New(parent, {}, pos, size, pp);
        case ControlKind::Mle:
            return vkMLE::New(parent, {}, pos, size, pp);
        case ControlKind::ComboBox:
            return vkComboBox::New(parent, {}, pos, size, pp);
        case ControlKind::ListBox:
            return vkListBox::New(parent, {}, pos, size, pp);
        case ControlKind::PushButton:
            return host::make<vkPushButton>(parent, host::Value(), pos, size, pp);
        case ControlKind::CheckBox:
            return vkCheckBox::New(parent, {}, pos, size, pp);
        case ControlKind::RadioButton:
            return vkRadiobutton::New(parent, {}, pos, size, pp);
    }
    return {};
}

// Calls Create and Disable as T declares them. The cast is unchecked, so T has to be the class
// makeControl chose for the row's kind.
template <class T>
void createAs(const host::ObjectRef& object, bool disable) {
    auto control = std::static_pointer_cast<T>(object);
    control->Create();
    if (disable)
        control->Disable();
}

// The settings of the table, all made before the control's window exists.
void applySettings(const ControlRow& c, const host::ObjectRef& object) {
    // Every control class has to be a host::Window, since clipSiblings is set on all of them. The
    // other settings are chosen by the object's class, not by the row's kind, and one that does
    // not fit is skipped silently: a markMode on a push button does nothing.
    auto* window = dynamic_cast<host::Window*>(object.get());
    window->clipSiblings(c.clipSiblings);
    if (c.tabStop)
        window->tabStop(*c.tabStop);
    if (auto s = std::dynamic_pointer_cast<vkStatic>(object)) {
        if (c.caption)
            s->setCaption(*c.caption);
        if (c.type)
            s->type(*c.type);
        if (c.options)
            s->options(*c.options);
    }
    if (auto e = std::dynamic_pointer_cast<vkSLE>(object)) {
        // A length of 0 means the table gives none, and the entry keeps its own default.
        if (c.length > 0)
            e->bufferLength(c.length);
        if (c.editable)
            e->editable(*c.editable);
    }
    if (auto m = std::dynamic_pointer_cast<vkMLE>(object)) {
        if (c.editable)
            m->editable(*c.editable);
        if (c.horizScroll)
            m->horizScroll(*c.horizScroll);
        if (c.vertScroll)
            m->vertScroll(*c.vertScroll);
    }
    if (auto b = std::dynamic_pointer_cast<vkComboBox>(object); b && c.type)
        b->type(*c.type);
    if (auto l = std::dynamic_pointer_cast<vkListBox>(object); l && c.markMode)
        l->markMode(*c.markMode);
    if (auto t = dynamic_cast<host::ToggleButton*>(object.get())) {
        if (c.caption)
            t->setCaption(*c.caption);
        t->setSlot(host::Slot::selected, doNothing());
    }
    if (auto r = std::dynamic_pointer_cast<vkRadiobutton>(object); r && c.selection)
        r->selection(*c.selection);
    if (auto k = std::dynamic_pointer_cast<vkCheckBox>(object); k && c.selection)
        k->selection(*c.selection);
    if (auto b = std::dynamic_pointer_cast<vkPushButton>(object))
        b->Activate(host::Value(doNothing()));
}

}  // namespace

const host::Class& layoutClass(const LayoutTable& table, const host::Class& base) {
    static std::mutex mutex;
    static std::map<const LayoutTable*, std::unique_ptr<host::Class>> classes;
    std::lock_guard guard(mutex);
    // Keyed by the table's address, so two tables with equal contents get two descriptors, and a
    // later call with another base still answers the first one. Entries are not removed, so the
    // returned reference stays valid as the map grows.
    auto& entry = classes[&table];
    if (!entry)
        entry = std::make_unique<host::Class>(table.className, std::vector<const host::Class*>{&base});
    return *entry;
}

DialogArgs layoutDefaults(const LayoutTable& table, DialogArgs a) {
    if (a.parent.isNil())
        a.parent = host::Value(host::Desktop::instance());
    if (a.pos.isNil())
        a.pos = point(table.pos);
    if (a.size.isNil())
        a.size = point(table.size);
    if (a.visible.isNil())
        a.visible = false;
    if (a.pp.isNil())
        a.pp = host::Value::array({});
    // The two pairs go behind whatever the caller passed, so nil ends as {{4, 15}, {15,
    // "8.Arial"}}. A value that is neither nil nor an array passes through unchanged.
    if (a.pp.isArray()) {
        a.pp.array()->push_back(host::Value::array({4, 15}));
        a.pp.array()->push_back(host::Value::array({15, "8.Arial"}));
    }
    return a;
}

host::Block fieldBinding(std::string name, std::function<int()> dbSelect) {
    return host::Block([name = std::move(name), dbSelect = std::move(dbSelect)](const host::Args& args) {
        // Asked at each call, not when the block is made, so the binding follows a dialog whose
        // work area changes. For 0 or less the area is the one db::area() answers without a
        // number.
        int number = dbSelect();
        host::db::WorkArea& area = number > 0 ? host::db::area(number) : host::db::area();
        if (args.empty())
            return area.fieldGet(name);
        // A refused write answers nothing: the value was not stored.
        return area.fieldPut(name, args[0]) ? args[0] : host::Value();
    });
}

// Picks the area by the same rule as fieldBinding, so that a text is judged against the field it
// would be written to.
host::Block fieldHoldsCheck(std::string name, std::function<int()> dbSelect) {
    return host::Block([name = std::move(name), dbSelect = std::move(dbSelect)](const host::Args& args) {
        int number = dbSelect();
        host::db::WorkArea& area = number > 0 ? host::db::area(number) : host::db::area();
        return host::Value(area.fieldHolds(name, host::arg(args, 0).text()));
    });
}

void FormControls::build(const LayoutTable& table, const host::Value& drawingArea,
                         std::function<int()> dbSelect) {
    // Meant for one call per object: controls are appended, and a second build would put controls_
    // out of step with layout_. The table is kept by pointer and must outlive this object.
    layout_ = &table;
    for (const ControlRow& c : table.controls) {
        host::ObjectRef object = makeControl(c, drawingArea);
        applySettings(c, object);
        if (!c.field.empty()) {
            // The reference cast throws std::bad_cast when a row names a field for a class that is
            // no DataBinding, so such a table fails while the form is being built.
            dynamic_cast<host::DataBinding&>(*object).dataLink(fieldBinding(c.field, dbSelect));
            if (auto entry = std::dynamic_pointer_cast<TextEntry>(object))
                entry->FieldHolds(fieldHoldsCheck(c.field, dbSelect));
            editControls_.array()->push_back(host::Value(object));
        }
        // Moved last, because the binding steps above still use object.
        controls_.push_back(std::move(object));
    }
}

void FormControls::create() {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const host::ObjectRef& o = controls_[i];
        bool disable = layout_->controls[i].disabled;
        switch (layout_->controls[i].kind) {
            // Statics stay out of createAs because they are switched off with disable(), while
            // createAs calls Disable().
            case ControlKind::Static:
                std::static_pointer_cast<vkStatic>(o)->Create();
                if (disable)
                    std::static_pointer_cast<vkStatic>(o)->disable();
                break;
            case ControlKind::PushButton:
                createAs<vkPushButton>(o, disable);
                break;
            case ControlKind::Sle:
                createAs<vkSLE>(o, disable);
                break;
            case ControlKind::Mle:
                createAs<vkMLE>(o, disable);
                break;
            case ControlKind::ComboBox:
                createAs<vkComboBox>(o, disable);
                break;
            case ControlKind::ListBox:
                createAs<vkListBox>(o, disable);
                break;
            case ControlKind::CheckBox:
                createAs<vkCheckBox>(o, disable);
                break;
            case ControlKind::RadioButton:
                createAs<vkRadiobutton>(o, disable);
                break;
        }
    }
}

host::ObjectRef FormControls::control(std::string_view name) const {
    // Both sides are folded to upper case before comparing. The search runs in table order, so of
    // two rows with the same name the first is found.
    std::string wanted = host::cp850::upper(name);
    for (std::size_t i = 0; i < controls_.size(); ++i)
        if (host::cp850::upper(layout_->controls[i].name) == wanted)
            return controls_[i];
    throw std::out_of_range("no control named " + std::string(name));
}

}  // namespace vorovoz
