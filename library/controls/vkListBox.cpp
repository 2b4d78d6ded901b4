/*
 * Keeps the stored rows and the host list in step and turns marked rows into a value and back.
 * Until Create, changes touch the stored rows and the default selection; Create fills the host
 * list from them in the same order, and later row changes are made in both, so one row number
 * serves both. SetData finds and marks the rows for a value and records the result as the state to
 * compare with. GetData shapes the marked rows by transfer type and mark mode and writes them
 * through bDataLink.
 */
#include "library/controls/vkListBox.h"

#include <algorithm>

#include "library/base/conversions.h"
#include "platform/core/swap_setting.h"
#include "platform/core/text.h"

namespace {

// Both sides of a display text lookup take this form, so case and trailing blanks do not count:
// "ja  " finds "Ja".
std::string lookupForm(const std::string& text) {
    return host::cp850::upper(host::text::trimRight(text));
}

// Row values compare as the field gives them: a text field arrives padded with blanks.
bool sameValue(const host::Value& a, const host::Value& b) {
    // Unlike lookupForm this keeps case: "ab " equals "ab" but not "AB".
    if (a.isText() && b.isText())
        return host::text::trimRight(a.text()) == host::text::trimRight(b.text());
    return a == b;
}

}  // namespace

const host::Class& VKLISTBOX() {
    static const host::Class kClass("vkListBox", editControlBases<host::ListBox>());
    return kClass;
}

const host::Class& vkListBox::classObject() const {
    return VKLISTBOX();
}

void vkListBox::Init(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                     const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    // Rows and marks given before Init are dropped below, so they belong between Init and Create.
    EditControl::Init(oParent, oOwner, aPos, aSize, aPP, lVisible);
    clearRows();
    aDefSelect.clear();
    aOrgSelect.clear();
    nTransType = 1;
    lContext = false;
}

void vkListBox::Create(const host::Value& oParent, const host::Value& oOwner, const host::Value& aPos,
                       const host::Value& aSize, const host::Value& aPP, const host::Value& lVisible) {
    if (status() == 1)
        return;
    joinGroup(oParent, GetParent(), self());
    createPart(oParent, oOwner, aPos, aSize, aPP, lVisible);
    takeDialogFrame();
    // Rows go in before the marks, as a mark needs its row; a default selection past the row
    // count, say 5 with three rows, is passed over.
    for (const std::string& text : aDisplay)
        addItem(text);
    for (int row : aDefSelect)
        if (row >= 1 && row <= rowCount())
            host::ListBox::setData(host::Value(row), true);
    if (host::Block link = dataLink()) {
        // The binding moves out of the host part's slot into bDataLink, where SetData and GetData
        // use it to read and write the field.
        bDataLink = link;
        dataLink(host::Block());
    }
    takeParentDistances();
    // The marks as they stand after filling are the baseline itemSelected compares with.
    aOrgSelect = markedRows();
}

// --- Rows ---

host::Value vkListBox::AddItem(const host::Value& xItem) {
    host::Value reported;
    for (const ItemRow& row : itemRows(xItem)) {
        // Stored first, since the host list is given aDisplay.back(), the text just stored.
        storeRow(aDisplay.size(), row);
        if (status() == 1)
            reported = addItem(aDisplay.back());
    }
    return reported;
}

int vkListBox::InsItem(const host::Value& nPos, const host::Value& xItem) {
    if (!nPos.isNumber() || nPos.number() < 0 || nPos.number() > rowCount())
        return 0;
    std::optional<ItemRow> row = itemRow(xItem);
    // Nothing went in: answering the position would tell the caller a row was inserted.
    if (!row)
        return 0;
    int pos = int(nPos.number());
    if (status() == 1)
        pos = insItem(pos, row->display);
    // Position 0 becomes 1, so 0 and 1 both store at index 0, and 3 stores at index 2. Once
    // created, the position the host list answers is the one used, which keeps the two lists in
    // step.
    pos = std::max(pos, 1);
    storeRow(std::size_t(pos - 1), *row);
    return pos;
}

host::Value vkListBox::SetItem(const host::Value& nPos, const host::Value& xItem) {
    if (!isRow(nPos))
        return 0;
    return replaceRow(int(nPos.number()), xItem, status() == 1 ? this : nullptr);
}

host::Value vkListBox::DelItem(const host::Value& nPos) {
    // Read before anything is removed, because the test below needs the marks as they were.
    std::vector<int> marked = GetSelected();
    if (nPos.isNil()) {
        clear();
        clearRows();
        return 0;
    }
    if (!isRow(nPos))
        return 0;
    int pos = int(nPos.number());
    eraseRow(pos);
    host::Value reported = 0;
    if (status() == 1)
        reported = delItem(pos);
    // Deleting the sole marked row passes the mark on: from row 4 to row 3, and from row 1 to the
    // new row 1, if one is left.
    if (marked.size() == 1 && marked.front() == pos) {
        int neighbour = pos == 1 ? 1 : pos - 1;
        if (numItems() >= neighbour)
            SelectItem(neighbour);
    }
    return reported;
}

void vkListBox::Clear() {
    clear();
    clearRows();
}

host::Value vkListBox::GetAllData() const {
    host::Array all;
    for (std::size_t i = 0; i < aDisplay.size(); ++i)
        all.push_back(host::Value::array({aDisplay[i], aData[i]}));
    return host::Value::array(std::move(all));
}

// --- Selection ---

void vkListBox::selectRow(int row, bool lSelect) {
    if (row < 1 || row > rowCount())
        return;
    if (status() == 1) {
        host::ListBox::setData(host::Value::array({row}), lSelect);
        return;
    }
    // Before Create, a row marked twice keeps one entry, and unmarking a row not listed does
    // nothing.
    auto it = std::find(aDefSelect.begin(), aDefSelect.end(), row);
    if (lSelect && it == aDefSelect.end())
        aDefSelect.push_back(row);
    else if (!lSelect && it != aDefSelect.end())
        aDefSelect.erase(it);
}

void vkListBox::SelectItem(const host::Value& xItem, const host::Value& lSelect) {
    bool select = lSelect.isLogical() ? lSelect.logical() : true;
    if (xItem.isNumber()) {
        if (isRow(xItem))
            selectRow(int(xItem.number()), select);
    } else if (xItem.isArray()) {
        // Elements are tested one by one: {2, 9} in a box of five rows marks row 2 and passes over
        // 9.
        for (const host::Value& item : *xItem.array())
            if (isRow(item))
                selectRow(int(item.number()), select);
    }
}

std::vector<int> vkListBox::GetSelected() const {
    return markedRows();
}

host::Value vkListBox::GetSelectedString() const {
    host::Array out;
    for (int row : GetSelected())
        out.push_back(GetItem(row));
    return host::Value::array(std::move(out));
}

host::Value vkListBox::GetSelectedData() const {
    host::Array out;
    for (int row : GetSelected())
        out.push_back(GetItemData(row));
    return host::Value::array(std::move(out));
}

host::Value vkListBox::GetSelectedEx() const {
    host::Array out;
    for (int row : GetSelected())
        out.push_back(host::Value::array({GetItem(row), GetItemData(row)}));
    return host::Value::array(std::move(out));
}

int vkListBox::TransferType(const host::Value& nType) {
    return host::swapSetting(nTransType, nType.isNumber() && (nType.number() == 1 || nType.number() == 2),
                             int(nType.number()));
}

// --- Value transfer ---

host::Value vkListBox::SetData(const host::Value& xValue) {
    host::Value value = xValue;
    if (value.isNil() && bDataLink)
        value = bDataLink();
    // The type letter is kept for emptyValue, so that a later GetData with nothing marked can
    // still answer in the loaded type.
    if (!value.isNil())
        cValtype = std::string(1, value.typeLetter());
    // A loaded value replaces the marking of the value before it (the previous record's rows
    // would otherwise stay marked, and be written back with this record).
    if (!value.isNil()) {
        if (status() == 1)
            host::ListBox::setData(host::Value(shownValue()), false);
        else
            aDefSelect.clear();
    }
    host::Array lookups = value.isArray() ? *value.deepCopy().array() : host::Array{value};
    host::Value last = value;
    bool looked = false;
    for (const host::Value& v : lookups) {
        if (v.isNil())
            continue;
        looked = true;
        // In type 1 a number is a row number and a text is a display text, of which the first
        // matching row is marked. With rows Red and Blue, "blue " becomes "BLUE", marks row 2, and
        // "BLUE" is what SetData answers.
        if (nTransType == 1) {
            if (v.isNumber()) {
                last = v;
                if (isRow(v))
                    SelectItem(v);
            } else if (v.isText()) {
                std::string wanted = lookupForm(v.text());
                last = wanted;
                for (int row = 1; row <= rowCount(); ++row)
                    if (lookupForm(aDisplay[std::size_t(row - 1)]) == wanted) {
                        SelectItem(row);
                        break;
                    }
            } else {
                last = v;
            }
        } else {
            last = v;
            for (int row = 1; row <= rowCount(); ++row)
                if (sameValue(aData[std::size_t(row - 1)], v)) {
                    SelectItem(row);
                    break;
                }
        }
    }
    if (status() == 1) {
        aOrgSelect = markedRows();
        // Undo returns to, and Changed compares with, the value loaded last.
        if (!value.isNil())
            aDefSelect = aOrgSelect;
    }
    return looked ? last : value;
}

host::Value vkListBox::emptyValue() const {
    // Until a value has been loaded cValtype is empty, which, like a letter not named here, leads
    // to the empty list.
    if (cValtype == "C")
        return std::string();
    if (cValtype == "N")
        return 0;
    if (cValtype == "D")
        return host::Date();
    if (cValtype == "L")
        return false;
    return host::Value::array({});
}

host::Value vkListBox::GetData() {
    host::Value list = nTransType == 1 ? GetSelectedString() : GetSelectedData();
    host::Value value = list;
    if (markMode() == host::kMarkSingle) {
        std::vector<int> marked = GetSelected();
        // With nothing marked the list has no first element, so this case must come before the one
        // that reads it.
        if (marked.empty())
            value = emptyValue();
        else if (nTransType == 1 && cValtype == "N")
            value = marked.front();  // a numeric field holds the row number, not the row's text
        else
            value = (*list.array())[0];
    }
    // Asking for the value also writes it: each call sends it through the binding when there is
    // one.
    if (bDataLink)
        bDataLink(value);
    return value;
}

host::Value vkListBox::Undo() {
    // The rows are all unmarked first, or those marked since the load would stay beside the
    // defaults.
    for (int row = 1; row <= rowCount(); ++row)
        SelectItem(row, false);
    std::vector<int> defaults = aDefSelect;
    for (int row : defaults)
        SelectItem(row, true);
    return host::Value(self());
}

bool vkListBox::Changed() {
    // Order does not matter: {1, 3} and {3, 1} count as unchanged. The size test catches rows
    // marked in addition, which the loop would not see.
    std::vector<int> marked = GetSelected();
    if (marked.size() != aDefSelect.size())
        return true;
    for (int row : aDefSelect)
        if (std::find(marked.begin(), marked.end(), row) == marked.end())
            return true;
    return false;
}
