#pragma once
// What a form keeps about the edits of its controls, shared by the dialog, the data view and the
// tab pages: the edit pairs of its registry, the change state with its handler, the append mode and
// the read-only switch.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

// The change state of a form (nChangeState).
namespace change_state {
inline constexpr int kUnchanged = 0;  // the data shown equals the data stored
inline constexpr int kChanged = 1;    // a request only ("something was changed"), never stored
inline constexpr int kEdited = 2;     // an existing record (or the dialog's data) was changed
inline constexpr int kNewRecord = 3;  // a new record, not edited yet
inline constexpr int kNewRecordEdited = 4;
inline constexpr int kReadOnly = 5;
}  // namespace change_state

// The application mode of a dialog (nAppMode).
namespace app_mode {
inline constexpr int kDialog = 0;     // an ordinary dialog, or a child window of an application
inline constexpr int kDialogApp = 1;  // the dialog of a dialog application
inline constexpr int kSdiApp = 2;     // the single-document application window
inline constexpr int kMdiApp = 3;     // the multiple-document application window itself
}  // namespace app_mode

// Mix-in. GUI thread only.
class FormState {
public:
    virtual ~FormState() = default;

    // Does nothing while the reports are suspended or nState is no number. A request of kChanged
    // becomes the matching edited state; a read-only form is always kReadOnly. A new state (or any
    // with lForce) is stored and the handler runs with (form, state, xCargo). Answers the state
    // held before the call.
    int SetChangeState(const host::Value& nState, const host::Value& lForce = {},
                       const host::Value& xCargo = {});
    int GetChangeState() const { return nChangeState; }
    // Answers the handler before the call; a callable replaces it.
    host::Value ChangeState(const host::Value& bBlock = {});
    bool IsAppendMode() const { return lAppendMode; }

protected:
    // The record cycle of the data forms reads and moves this state.
    friend class RecordCycle;

    // The object the change-state handler is given: the dialog or the view itself.
    virtual host::Value formObject() = 0;

    // Enables or disables every edit control, or every append-only control, that switches itself
    // (Switchable). Over a copy: a control may leave the registry while it is told.
    void enableAll(bool lOn);
    void enableAppendControls(bool lOn);
    // The read-only switch of a data form: taken when lReadOnly is a logical; once the form is
    // built, the matching change state is set and, when the mode ends, the controls it disabled are
    // enabled again. Answers whether the form must read its record again (which disables the
    // append-only controls again outside append mode).
    bool switchReadOnly(const host::Value& lReadOnly, bool lBuilt);

    // Validates, with a report to the user, every enabled and visible control of aControls ({control,
    // ...} pairs; the edit controls when not an array) that was changed or requires a value. Stops
    // at the first failure, which is stored in *oFailed; true when every control passes.
    bool validateControls(host::ObjectRef* oFailed, const host::Value& aControls);
    // {control, append-only flag} of every edit control to write: changed (while enabled and
    // visible) or forced to be written, in registry order. The record cycle writes what this
    // answers; a form whose controls count otherwise answers its own list.
    virtual host::Value changedControls();

    // The registry's bookkeeping of the edit pairs, alike in every form.
    // The position of oCtrl's pair, -1 when it has none.
    int editPair(const host::ObjectRef& oCtrl) const;
    // Marks the pair of every append-only control.
    void markAppendPairs();
    // Adds {oCtrl, false} for a control that holds data, unless it has a pair. A member of a group
    // gets none: the group stands for its members.
    void addEditControl(const host::ObjectRef& oCtrl);
    // Takes controls (an object, or the objects of an array) into the append-only list once each
    // and marks their pairs.
    void addAppendControls(const host::Value& xCtrls);
    // The controls of the pairs that are not append-only, in registry order.
    host::Value editOnlyControls() const;

    // Pairs {control, append-only flag}, in registration order.
    struct EditPair {
        host::ObjectRef control;
        bool appendOnly;
    };
    std::vector<EditPair> aEditControls;
    host::ArrayRef aAppendControls = std::make_shared<host::Array>();
    int nChangeState = change_state::kUnchanged;
    host::Block bChangeState;
    bool lSuspendState = false;
    bool lDlgReadOnly = false;
    bool lAppendMode = false;
};
