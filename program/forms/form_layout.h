#pragma once
// The generated layouts of the program's forms, built from tables: one row per control with its
// class, geometry, caption, bound field and fixed settings. A layout places the controls of one
// form and carries no behaviour; the window class that derives from it adds everything else.
//
// A layout runs in two phases. Construction (the runtime's init) applies the form's defaults to
// the six arguments, runs the base dialog's init, and makes every control object in table order
// with its settings, field binding and do-nothing action, without windows. Create makes the
// dialog's window, then each control's window in table order (so the table order is the order of
// the drawing area's children, of the control registry and of the tab sequence) and disables the
// controls the table marks. Between the two the window class adjusts the controls.
//
// GUI thread only. The layout owns its control objects; the field bindings refer to the dialog by
// a plain pointer and must not be called after the dialog is gone.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "library/controls/vkCheckBox.h"
#include "library/controls/vkComboBox.h"
#include "library/controls/vkListBox.h"
#include "library/controls/vkMLE.h"
#include "library/controls/vkPushButton.h"
#include "library/controls/vkRadiobutton.h"
#include "library/controls/vkSLE.h"
#include "library/data/vkDataDialog.h"
#include "library/dialogs/vkStatic.h"
#include "platform/core/value.h"

namespace vorovoz {

enum class ControlKind { Static, Sle, Mle, ComboBox, ListBox, PushButton, CheckBox, RadioButton };

// One control of a form. Settings left out keep the control class's own default.
struct ControlRow {
    std::string name{};
    ControlKind kind = ControlKind::Static;
    std::array<int, 2> pos{0, 0};
    std::array<int, 2> size{0, 0};
    std::optional<std::string> caption;  // code page 850; "&" marks the hot-key letter
    std::string field;                   // the bound field of the dialog's work area; "" unbound
    int length = 0;                      // bufferLength of a bound entry: the field's width
    bool systemColour = false;           // presentation parameters {{4, -47}} of its own
    bool clipSiblings = true;
    std::optional<int> type;     // statics: 2 group frame; combo boxes: 3 drop-down list
    std::optional<int> options;  // statics: 4 label
    std::optional<bool> tabStop;
    std::optional<bool> editable;
    std::optional<bool> selection;  // radio buttons: starts selected
    std::optional<int> markMode;    // list boxes
    std::optional<bool> horizScroll, vertScroll;
    bool disabled = false;  // disabled right after its own Create
};

// One form: its class name (with the leading underscore, in the case declared), default position
// and size, and its controls in declaration order.
struct LayoutTable {
    std::string className{};
    std::array<int, 2> pos{0, 0};
    std::array<int, 2> size{0, 0};
    std::vector<ControlRow> controls;
};

// The class descriptor of a layout: named as the table says, with the base dialog class's
// descriptor as its one base. Made once per table (the table must live for the whole process).
const host::Class& layoutClass(const LayoutTable& table, const host::Class& base);

// The six arguments of init and create, as the runtime passes them (nothing: left out).
struct DialogArgs {
    host::Value parent = {}, owner = {}, pos = {}, size = {}, pp = {}, visible = {};
};

// The application window's drawing area, where the program's windows and dialogs open; nothing
// while there is no application window.
host::Value mainDrawingArea();

// The defaults of a layout's init applied, in the order the runtime tests them: parent (the
// desktop), position, size, visibility (false), presentation parameters (a new empty array); then
// {4, 15} and {15, "8.Arial"} appended to the presentation parameters, in place.
DialogArgs layoutDefaults(const LayoutTable& table, DialogArgs args);

// The controls of one form by name. Names compare without regard to case (a window class may
// write pbSave for the member declared PBSave); asking for a name the form does not have is a
// programming error (std::out_of_range).
class FormControls {
public:
    // Makes the control objects of the table on the drawing area, in declaration order, with their
    // settings and do-nothing actions; the bound entries get field bindings on the work area that
    // dbSelect answers at the time of each call.
    void build(const LayoutTable& table, const host::Value& drawingArea, std::function<int()> dbSelect);
    // Creates every control's window in declaration order, disabling the marked ones at once.
    void create();

    const LayoutTable& layout() const { return *layout_; }
    const std::vector<host::ObjectRef>& all() const { return controls_; }
    host::ObjectRef control(std::string_view name) const;
    template <class T>
    std::shared_ptr<T> get(std::string_view name) const {
        auto typed = std::dynamic_pointer_cast<T>(control(name));
        if (!typed)
            throw std::out_of_range("control of another class: " + std::string(name));
        return typed;
    }
    // The bound entry fields in declaration order.
    host::Value editControls() const { return editControls_; }

private:
    const LayoutTable* layout_ = nullptr;
    std::vector<host::ObjectRef> controls_;
    host::Value editControls_ = host::Value::array({});
};

// A field binding: no argument reads field `name` of the work area dbSelect() answers, one
// argument writes it; answers the value read or written, nothing when the engine refused the write.
host::Block fieldBinding(std::string name, std::function<int()> dbSelect);
// The check an entry bound to field `name` makes of a text it is given (one argument): whether
// the field of the work area dbSelect() answers at the time of the call can store every character
// of it, which a table in another code page than the system's may not.
host::Block fieldHoldsCheck(std::string name, std::function<int()> dbSelect);

// A layout on the base dialog class Base (vkDataDialog for the record forms, vkDialog for the
// others). The window classes derive from it.
template <class Base>
class FormLayout : public Base {
public:
    FormLayout(const LayoutTable& table, const DialogArgs& args)
        : FormLayout(table, layoutDefaults(table, args), 0) {}

    // Creates the dialog with the arguments as passed (no defaults here), then the controls.
    void Create(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
                const host::Value& aSize = {}, const host::Value& aPP = {},
                const host::Value& lVisible = {}) {
        Base::Create(oParent, oOwner, aPos, aSize, aPP, lVisible);
        controls_.create();
    }

    const FormControls& controls() const { return controls_; }
    host::Value editControls() const { return controls_.editControls(); }
    host::ObjectRef control(std::string_view name) const { return controls_.control(name); }
    std::shared_ptr<vkSLE> sle(std::string_view name) const { return controls_.get<vkSLE>(name); }
    std::shared_ptr<vkMLE> mle(std::string_view name) const { return controls_.get<vkMLE>(name); }
    std::shared_ptr<vkComboBox> combo(std::string_view name) const { return controls_.get<vkComboBox>(name); }
    std::shared_ptr<vkPushButton> button(std::string_view name) const {
        return controls_.get<vkPushButton>(name);
    }
    std::shared_ptr<vkStatic> label(std::string_view name) const { return controls_.get<vkStatic>(name); }

private:
    FormLayout(const LayoutTable& table, const DialogArgs& a, int)
        : Base(a.parent, a.owner, a.pos, a.size, a.pp, a.visible) {
        this->drawingArea()->setColorBG(15);
        this->taskList(true);
        this->title("Neues Formular");
        controls_.build(table, host::Value(std::static_pointer_cast<host::Object>(this->drawingArea())),
                        [this] { return this->dbSelect(); });
    }

    FormControls controls_;
};

}  // namespace vorovoz
