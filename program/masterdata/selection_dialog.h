#pragma once
// The two-list selection AUSWAHL (layout _AUSWAHL), opened modally by AUSWAHLDLG: the user moves
// marked entries between the chosen list above and the remaining list below; saving hands back the
// texts of the chosen list in list order, anything else nothing.

#include "program/forms/form_layout.h"

namespace vorovoz {

class AUSWAHL : public FormLayout<vkDialog> {
public:
    explicit AUSWAHL(const DialogArgs& args);
    const host::Class& classObject() const override;

    // The actions of the four buttons (they hold the dialog weakly).
    void init();
    // Created hidden (the modal loop shows it); save disabled until the first move.
    void create();
    // The marked entries of the remaining list to the end of the chosen list, and back.
    void hinz();
    void entf();
    // Ends the dialog with the chosen list's texts.
    void sichern();

private:
    void move(const char* from, const char* to);
};

// _AUSWAHL: the two-list form.
const LayoutTable& selectionLayout();

// Title, caption and entries of the chosen list, caption and entries of the remaining list; the
// chosen texts after a save, nothing otherwise.
host::Value AUSWAHLDLG(const std::string& cTitle, const std::string& cChosen, const host::Value& aChosen,
                       const std::string& cRest, const host::Value& aRest);

}  // namespace vorovoz
