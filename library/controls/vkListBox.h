#pragma once
// The library's data-bound list box: the host list box with the edit-control protocol. Every row
// has a display text (aDisplay) and a value (aData); the marked rows are the control's value, moved
// to and from a field as display texts or row numbers (transfer type 1) or as row values (type 2),
// one value in single-mark mode, a list otherwise. Rows and a default selection given before
// Create live in the control and are handed to the host list by Create. GUI thread only.

#include <vector>

#include "library/controls/edit_control.h"
#include "library/controls/item_rows.h"
#include "library/dialogs/make_initialized.h"
#include "platform/gui/list_box.h"

class vkListBox : public EditPart<host::ListBox, EntryControl>,
                  public ChangeTracked,
                  public ItemRowList,
                  public MadeWithNew<vkListBox> {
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

    // --- Rows ---
    // AddItem: a text, or a non-empty list of texts or of {display, value} pairs (the first element
    // decides the form). Answers the host list's row number of the last row, or nothing.
    host::Value AddItem(const host::Value& xItem);
    // InsItem: a text or a pair before row nPos (0 the top, up to the row count). Answers the row it
    // went in at; 0 for a position out of range or a row that is neither a text nor a pair.
    int InsItem(const host::Value& nPos, const host::Value& xItem);
    // SetItem: replaces row nPos by a text or a pair; false when nothing was replaced.
    host::Value SetItem(const host::Value& nPos, const host::Value& xItem);
    // DelItem(n) removes row n, DelItem() every row. Answers the host list's result, else 0.
    host::Value DelItem(const host::Value& nPos = {});
    void Clear();
    host::Value GetAllData() const;

    // --- Selection ---
    // SelectItem: marks (lSelect true or not a logical) or unmarks a row or each row of a list;
    // before Create it edits the default selection instead.
    void SelectItem(const host::Value& xItem, const host::Value& lSelect = {});
    std::vector<int> GetSelected() const;
    host::Value GetSelectedString() const;
    host::Value GetSelectedData() const;
    host::Value GetSelectedEx() const;
    // Answers the transfer type before the call; 1 or 2 replaces it.
    int TransferType(const host::Value& nType = {});

    // --- Value transfer ---
    // SetData(v) loads v as the control's value: the rows marked before are unmarked, the rows
    // standing for v marked, and that marking becomes the one Undo returns to and Changed compares
    // with. SetData() reads v through the field binding; without one it marks nothing.
    host::Value SetData(const host::Value& xValue = {}) override;
    // GetData: the marked rows' value, written through the field binding.
    host::Value GetData() override;
    host::Value Undo() override;
    bool Changed() override;

    // --- Showing, focus, context menu ---
    // Show also gives the right button its menu: the dialog's when the box has none of its own.
    void Show() override;
    host::ObjectRef CreateContextMenu(const host::Value& cTitle = {});
    host::ObjectRef Menu() const { return oMenu; }

protected:
    bool controlEvent(int nEvent, const host::Value& mp1, const host::Value& mp2) override;
    void rightDown(const host::Value& mp1) override;

    std::vector<int> aDefSelect;
    std::vector<int> aOrgSelect;
    host::Block bDataLink;
    int nTransType = 1;
    bool lContext = false;
    host::ObjectRef oMenu;

private:
    void selectRow(int row, bool lSelect);
    void itemSelected();
    // The value a field gets when no row is marked, after the type it last gave.
    host::Value emptyValue() const;

    // The type letter of the value SetData loaded last.
    std::string cValtype;
    // Show gave the right button a menu: the click then is not also forwarded to the parent.
    bool lRbMenu = false;
};

const host::Class& VKLISTBOX();
