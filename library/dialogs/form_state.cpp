#include "library/dialogs/form_state.h"

#include <optional>

#include "library/dialogs/message_table.h"

int FormState::SetChangeState(const host::Value& nState, const host::Value& lForce,
                              const host::Value& xCargo) {
    int previous = nChangeState;
    if (lSuspendState || !nState.isNumber())
        return previous;
    bool force = lForce.isLogical() && lForce.logical();
    std::optional<int> next;
    int requested = int(nState.number());
    if (requested == change_state::kChanged) {
        if (nChangeState == change_state::kUnchanged)
            next = change_state::kEdited;
        else if (nChangeState == change_state::kNewRecord)
            next = change_state::kNewRecordEdited;
    } else {
        next = requested;
    }
    if (lDlgReadOnly)
        next = change_state::kReadOnly;
    if (next && (*next != nChangeState || force)) {
        nChangeState = *next;
        if (bChangeState)
            bChangeState(formObject(), nChangeState, xCargo);
    }
    return previous;
}

host::Value FormState::ChangeState(const host::Value& bBlock) {
    host::Value previous = bChangeState ? host::Value(bChangeState) : host::Value();
    if (bBlock.isBlock())
        bChangeState = bBlock.block();
    return previous;
}

void FormState::sendAll(std::string_view message) {
    for (const EditPair& pair : std::vector<EditPair>(aEditControls))
        ::sendMessage(host::Value(pair.control), message);
}

void FormState::sendAppendControls(std::string_view message) {
    host::Array controls = *aAppendControls;
    for (const host::Value& control : controls)
        ::sendMessage(control, message);
}
