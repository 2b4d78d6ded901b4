/*
 * Holds one replaceable callable and forwards questions to it.
 */
#include "library/dialogs/confirm_question.h"

namespace {

ConfirmBox& installedBox() {
    // Constructed on first use, so a box can be installed even during static initialisation.
    static ConfirmBox box;
    return box;
}

}  // namespace

ConfirmBox InstallConfirmBox(ConfirmBox box) {
    std::swap(box, installedBox());
    return box;
}

int askConfirmBox(const host::Value& oOwner, const std::string& cText, const std::string& cTitle, int nStyle,
                  int nIcon) {
    return installedBox() ? installedBox()(oOwner, cText, cTitle, nStyle, nIcon) : 0;
}
