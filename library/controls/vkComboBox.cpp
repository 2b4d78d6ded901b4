#include "library/controls/vkComboBox.h"

#include "library/base/conversions.h"
#include "platform/core/dates.h"
#include "platform/core/swap_setting.h"
#include "platform/core/text.h"

namespace {

// Text of a value for the entry field: a number keeps its decimals.
std::string asText(const host::Value& v) {
    return v.isNumber() ? ASSTRING(v, v.decimals()) : ASSTRING(v);
}

// The first row whose key equals the value looked for, else the first whose key begins with it
// (0 for none). A value is found by its beginning only where no row has it whole: the codes "10"
// and "1" share a beginning, and the first match alone showed, and gave back, "10" for a record
// holding "1".
template <class Key>
int findRow(int rows, const host::Value& wanted, Key key) {
    for (int row = 1; row <= rows; ++row)
        if (key(row) == wanted)
            return row;
    for (int row = 1; row <= rows; ++row)
        if (host::nonExactEquals(key(row), wanted))
            return row;
    return 0;
}

}  // namespace

const host::Class& VKCOMBOBOX() {
    static const host::Class kClass("vkComboBox", editControlBases<host::ComboBox>());
    return kClass;
}

const host::Class& vkComboBox::classObject() const {
    return VKCOMBOBOX();
}

void vkComboBox::Init(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                      const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    EditControl::Init(oParent, oOwner, aPos, aSize, aPP, lVisible);
    clearRows();
    nDefSelect = 0;
    nTransType = 1;
    cSleData.clear();
    cValtype.clear();
    nListPos = 0;
}

void vkComboBox::Create(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                        const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    if (status() == 1)
        return;
    joinGroup(oParent, GetParent(), self());
    createPart(oParent, oOwner, aPos, aSize, aPP, lVisible);
    takeDialogFrame();
    for (const std::string& text : aDisplay)
        addItem(text);
    if (type() == host::kComboDropDownList && !(nDefSelect >= 1 && nDefSelect <= rowCount()))
        nDefSelect = 1;
    if (nDefSelect >= 1 && nDefSelect <= rowCount())
        entry()->setText(aDisplay[std::size_t(nDefSelect - 1)]);
    takeDataLink();
}

void vkComboBox::takeDataLink() {
    if (host::Block link = dataLink()) {
        bDataLink = link;
        dataLink(host::Block());
    }
}

std::string vkComboBox::entryText() const {
    return entry()->text();
}

// --- Rows ---

void vkComboBox::AddItem(const host::Value& xItem) {
    for (const ItemRow& row : itemRows(xItem)) {
        storeRow(aDisplay.size(), row);
        if (status() == 1)
            addItem(aDisplay.back());
    }
}

bool vkComboBox::InsItem(const host::Value& nPos, const host::Value& xItem) {
    if (!isRow(nPos, 0))
        return false;
    int pos = std::max(1, int(nPos.number()));
    std::optional<ItemRow> row = itemRow(xItem);
    if (!row)
        return true;
    if (status() == 1)
        list()->insItem(pos, row->display);
    storeRow(std::size_t(pos - 1), *row);
    return true;
}

bool vkComboBox::SetItem(const host::Value& nPos, const host::Value& xItem) {
    if (!isRow(nPos))
        return false;
    return replaceRow(int(nPos.number()), xItem, status() == 1 ? list().get() : nullptr);
}

void vkComboBox::DelItem(const host::Value& nPos) {
    int marked = GetSelected();
    bool created = status() == 1;
    if (nPos.isNil()) {
        list()->clear();
        clearRows();
        return;
    }
    if (!isRow(nPos))
        return;
    int pos = int(nPos.number());
    eraseRow(pos);
    if (created)
        list()->delItem(pos);
    // The rows after the removed one move up: the marked row and the remembered row numbers
    // follow them, so that Undo and Changed still mean the same row. The removed row itself
    // gives way to row 1.
    auto follow = [pos](int& row) {
        if (row > pos)
            --row;
        else if (row == pos)
            row = 1;
    };
    if (marked == pos) {
        SelectItem(1);
    } else if (marked > pos && created) {
        list()->setData(host::Value::array({marked - 1}), true);
    }
    if (nDefSelect >= pos)
        follow(nDefSelect);
    if (nListPos >= pos)
        follow(nListPos);
    if (nDefSelect > rowCount())
        nDefSelect = 0;
    if (nListPos > rowCount())
        nListPos = 0;
}

void vkComboBox::Clear() {
    list()->clear();
    clearRows();
}

// --- Selection ---

void vkComboBox::SelectItem(const host::Value& nPos) {
    if (!isRow(nPos, 0))
        return;
    int pos = int(nPos.number());
    if (status() != 1) {
        nDefSelect = nListPos = pos;
        return;
    }
    if (pos == 0)
        return;
    entry()->setText(aDisplay[std::size_t(pos - 1)]);
    list()->setData(host::Value::array({pos}), true);
    nListPos = pos;
}

void vkComboBox::unmarkRows() {
    if (status() != 1) {
        nListPos = 0;
        return;
    }
    for (int row : list()->markedRows())
        list()->setData(row, false);
    nListPos = 0;
}

int vkComboBox::GetSelected() const {
    std::vector<int> marked = list()->markedRows();
    return marked.empty() ? 0 : marked.front();
}

host::Value vkComboBox::GetSelectedString() {
    if (int row = GetSelected(); row >= 1 && row <= rowCount())
        return aDisplay[std::size_t(row - 1)];
    if (type() == host::kComboDropDown)
        return entryText();
    return std::string();
}

host::Value vkComboBox::GetSelectedData() const {
    if (int row = GetSelected(); row >= 1 && row <= rowCount())
        return aData[std::size_t(row - 1)];
    return {};
}

int vkComboBox::TransferType(const host::Value& nType) {
    return host::swapSetting(nTransType, nType.isNumber() && (nType.number() == 1 || nType.number() == 2),
                             int(nType.number()));
}

// --- Value transfer ---

host::Value vkComboBox::SetData(const host::Value& xValue) {
    takeDataLink();
    host::Value value = xValue;
    if (value.isNil()) {
        if (!bDataLink)
            return GetData(false);
        value = bDataLink();
        // A text field comes padded to its width, and the free entry field takes no more than
        // that: what was typed beyond it showed until the save, which stored the field's width.
        if (value.isText() && !value.text().empty())
            entry()->bufferLength(int(value.text().size()));
    }
    cValtype = std::string(1, value.typeLetter());
    host::Value answer = value;
    if (nTransType == 1) {
        if (value.isNumber()) {
            if (isRow(value)) {
                SelectItem(value);
                nDefSelect = int(value.number());
            }
        } else if (value.isText()) {
            std::string given = host::text::trimRight(value.text());
            std::string wanted = host::cp850::upper(given);
            answer = wanted;
            // An empty value matches the first row (every text begins with ""). A drop-down shows
            // it empty instead, with no row marked: the first row shown for it would be taken for
            // the field's value, yet it is stored only once the user marks it.
            bool emptyInEntry = wanted.empty() && type() != host::kComboSimple;
            int found = emptyInEntry ? 0 : findRow(rowCount(), host::Value(wanted), [this](int row) {
                return host::Value(host::cp850::upper(host::text::trimRight(aDisplay[std::size_t(row - 1)])));
            });
            if (found) {
                SelectItem(found);
                nDefSelect = found;
            } else {
                // The text goes into the entry field as the field holds it: shown in capitals it
                // would be written back in capitals with the first key typed.
                entry()->setText(given);
                nDefSelect = 0;
                unmarkRows();
            }
        }
    } else {
        // A text field arrives padded with blanks to its width: its value is looked up without
        // them, or a row carrying "B" was never found for a field holding "B         ".
        const host::Value wanted = value.isText() ? host::Value(host::text::trimRight(value.text())) : value;
        int found = findRow(rowCount(), wanted, [this](int row) {
            const host::Value& data = aData[std::size_t(row - 1)];
            return data.isText() ? host::Value(host::text::trimRight(data.text())) : data;
        });
        if (found) {
            SelectItem(found);
            nDefSelect = found;
        } else {
            entry()->setText(asText(value));
            nDefSelect = 0;
            unmarkRows();
        }
    }
    cSleData = entryText();
    return answer;
}

host::Value vkComboBox::GetData(bool lWrite) {
    takeDataLink();
    host::Value value;
    if (nTransType == 1) {
        // A value that is no row stands in the entry field as it was read: written back, it stays.
        value = GetSelected() > 0 ? GetSelectedString() : host::Value(entryText());
        // A numeric field loaded with a row number gets the row number back, not the number the
        // row's text happens to begin with.
        if (cValtype == "N" && GetSelected() > 0)
            value = GetSelected();
    } else {
        value = GetSelectedData();
        if (value.isNil() && type() == host::kComboDropDown)
            value = entryText();
    }
    if (cValtype == "C" && !value.isText())
        value = asText(value);
    else if (cValtype == "N" && !value.isNumber())
        value = value.isText() ? host::Value(CASTN(value)) : host::Value(0);
    else if (cValtype == "D" && value.isText())
        value = host::textToDate(value.text());
    else if (cValtype == "L" && !value.isLogical())
        value = CASTL(value);
    if (lWrite && bDataLink)
        bDataLink(value);
    return value;
}

host::Value vkComboBox::Undo() {
    SelectItem(nDefSelect);
    // A list whose value is no row shows that value again, with no row marked.
    if (nDefSelect == 0 && type() != host::kComboDropDown && status() == 1) {
        unmarkRows();
        entry()->setText(cSleData);
    }
    return host::Value(self());
}

bool vkComboBox::Changed() {
    if (nDefSelect > 0)
        return GetSelected() != nDefSelect;
    if (type() == host::kComboDropDown)
        // Text the user shortened or cleared is a change as much as text added.
        return host::text::trimRight(cSleData) != host::text::trimRight(entryText());
    return GetSelected() > 0;
}
