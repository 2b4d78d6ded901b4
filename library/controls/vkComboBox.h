#pragma once
// The library's data-bound combo box: the host combo box (an entry field over a list) with the
// edit-control protocol. Every row has a display text (aDisplay) and a value (aData); at most one
// row is marked. The value is the marked row, as its display text (transfer type 1) or its value
// (type 2); in a drop-down box with a free entry field (type 2) a value that matches no row lives
// in the entry field. Rows and a default row given before Create are handed over by Create.
// GUI thread only.

#include <string>
#include <vector>

#include "library/controls/edit_control.h"
#include "library/controls/item_rows.h"
#include "library/dialogs/make_initialized.h"
#include "library/dialogs/window_roles.h"
#include "platform/gui/combo_box.h"

class vkComboBox : public EditPart<host::ComboBox, EntryControl>,
                   public ChangeTracked,
                   public ItemRowList,
                   public MadeWithNew<vkComboBox>,
                   public role::ComboBox {
public:
    const host::Class& classObject() const override;
    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;
    void Init(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
              const host::Value& aSize = {}, const host::Value& aPP = {},
              const host::Value& lVisible = {}) override;
    // A second Create changes nothing.
    void Create(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
                const host::Value& aSize = {}, const host::Value& aPP = {},
                const host::Value& lVisible = {}) override;

    void Keyboard(int nKey) override;

    // --- Rows: each answers the control, or 0 where a position or a replacement was refused ---
    // AddItem: a text, or a non-empty list of texts or of {display, value} pairs.
    void AddItem(const host::Value& xItem);
    // InsItem: a text or a pair as row nPos (0 and 1 both put it first; up to the row count).
    bool InsItem(const host::Value& nPos, const host::Value& xItem);
    // SetItem: replaces row nPos by a pair or any other value; false when nothing was replaced.
    bool SetItem(const host::Value& nPos, const host::Value& xItem);
    // DelItem(n) removes row n, DelItem() every row.
    void DelItem(const host::Value& nPos = {});
    void Clear();

    // --- Selection ---
    // SelectItem: shows and marks row nPos; before Create it makes the row the default one.
    void SelectItem(const host::Value& nPos);
    int GetSelected() const;
    host::Value GetSelectedString();
    host::Value GetSelectedData() const;
    int GetSelectedPos() const { return nListPos; }
    int TransferType(const host::Value& nType = {});

    // --- Value transfer ---
    // SetData(v) shows v (a row, or text in the entry field) and takes it as the value Undo returns
    // to and Changed compares with; SetData() reads v through the field binding, and without one
    // answers GetData(false).
    host::Value SetData(const host::Value& xValue = {}) override;
    // GetData(lWrite): the value, converted to the type SetData was given, written through the
    // field binding unless lWrite is false.
    host::Value GetData() override { return GetData(true); }
    host::Value GetData(bool lWrite);
    host::Value Undo() override;
    bool Changed() override;

protected:
    bool controlEvent(int nEvent, const host::Value& mp1, const host::Value& mp2) override;

    int nDefSelect = 0;
    host::Block bDataLink;
    int nTransType = 1;
    std::string cSleData;
    std::string cValtype;
    int nListPos = 0;

private:
    void takeDataLink();
    void dropStaleMark();
    bool closesOpenList(int nKey);
    void unmarkRows();
    std::string entryText() const;
};

const host::Class& VKCOMBOBOX();
