/*
 * Arranges push buttons in a matrix of columns and rows in a console window and shows, hides,
 * enables or destroys them singly or together. CRTBUTTONGROUP turns text rows and columns into a
 * pixel rectangle for Init; SetRowMatrix can then give a row its own span, and SetButton fills the
 * slots. The first Show runs Configure, which finds the common slot width and places the buttons
 * row by row. Later calls of Show only bring buttons back, by the states that Hide recorded. Slots
 * are {column, row}, counted from 1 with row 1 uppermost, and empty ones are passed over.
 */
#include "library/textmode/vkCrtButtonGroup.h"

#include <algorithm>

#include "library/textmode/vkCrt.h"

namespace {

// The caller's arrays are kept as handed in, and may be shorter than a pair: a missing number reads
// as 0, and a number the layout fills in lengthens the array, rather than reach past its end.
double at(const host::Value& pair, std::size_t i) {
    const host::Array& values = *pair.array();
    return i < values.size() && values[i].isNumber() ? values[i].number() : 0;
}

void put(const host::Value& pair, std::size_t i, double v) {
    host::Array& values = *pair.array();
    if (values.size() <= i)
        values.resize(i + 1);
    values[i] = host::Value(v);
}

}  // namespace

const host::Class& VKCRTBUTTONGROUP() {
    static const host::Class kClass("vkCrtButtonGroup");
    return kClass;
}

const host::Class& vkCrtButtonGroup::classObject() const {
    return VKCRTBUTTONGROUP();
}

// Read from the caller's array on each call, while aPushB is sized once in Init: the array must
// not grow afterwards, or slots would be looked up past the end.
int vkCrtButtonGroup::columns() const {
    return int(at(aMatrix, 0));
}

int vkCrtButtonGroup::rows() const {
    return int(at(aMatrix, 1));
}

// Fractions are cut, so {1.9, 1} means column 1, and an element that is no number reads as 0 and
// is refused. Column and row may be written even when the answer is false; use them only after
// true.
bool vkCrtButtonGroup::inRange(const host::Value& aSlot, int& column, int& row) const {
    if (!aSlot.isArray() || aSlot.array()->size() < 2)
        return false;
    column = int(at(aSlot, 0));
    row = int(at(aSlot, 1));
    return column >= 1 && row >= 1 && column <= columns() && row <= rows();
}

// The function gets the slot's own pointer by reference, so it may also empty the slot.
template <class F>
void vkCrtButtonGroup::eachRowByRow(F f) {
    for (int row = 1; row <= rows(); ++row)
        for (int column = 1; column <= columns(); ++column)
            if (auto& button = slot(column, row))
                f(button);
}

template <class F>
void vkCrtButtonGroup::eachColumnByColumn(F f) {
    for (int column = 1; column <= columns(); ++column)
        for (int row = 1; row <= rows(); ++row)
            if (auto& button = slot(column, row))
                f(button);
}

std::shared_ptr<vkCrtButtonGroup> vkCrtButtonGroup::Init(const host::Value& parent, const host::Value&,
                                                         const host::Value& size, const host::Value& pos,
                                                         const host::Value& matrix, const host::Value& type) {
    nType = type.isNumber() ? type.number() : 1;
    if (parent.isObject())
        oParent = std::dynamic_pointer_cast<host::ConsoleWindow>(parent.object());
    aMatrix = matrix.isArray() ? matrix : host::Value::array({1, 1});
    aSize = size.isArray() ? size : host::Value::array({0, 0});
    aPos = pos.isArray() ? pos : host::Value::array({30, 0});
    // A negative count gives no slots instead of a huge size after the conversion to unsigned.
    aPushB.assign(std::size_t(std::max(columns(), 0)),
                  std::vector<std::shared_ptr<vkCrtPushButton>>(std::size_t(std::max(rows(), 0))));
    // Status 0 makes the next Show lay the group out.
    nStatus = 0;
    host::Array area;
    for (int row = 1; row <= rows(); ++row)
        area.push_back(host::Value::array({at(aPos, 0), at(aSize, 0)}));
    aRowArea = host::Value(std::make_shared<host::Array>(std::move(area)));
    return self();
}

// Only stores the span; buttons move at the next layout. In a window 648 wide with 80 columns,
// left 2 and no right give right 78 and a width of 75 columns, cut to 607. Without a right bound
// the span is centred, here at x = 20.5, instead of starting at the left column.
std::shared_ptr<vkCrtButtonGroup> vkCrtButtonGroup::SetRowMatrix(const host::Value& nRow,
                                                                 const host::Value& nLeft,
                                                                 const host::Value& nRight) {
    int row = int(nRow.number());
    if (!nRow.isNumber() || row > rows() || row <= 0 || !oParent)
        return self();
    bool centred = !nRight.isNumber();
    double left = nLeft.isNumber() ? nLeft.number() : 2;
    double right = nRight.isNumber() ? nRight.number() : oParent->maxCol() - left;
    double x = COL2X(*oParent, left);
    double width = COL2X(*oParent, right - left - 1);
    if (centred)
        x = (oParent->xSize() - width) / 2;
    (*aRowArea.array())[std::size_t(row - 1)] = host::Value::array({x, width});
    return self();
}

std::shared_ptr<vkCrtButtonGroup> vkCrtButtonGroup::SetButton(const host::Value& aSlot,
                                                              const host::Value& oButton,
                                                              const host::Value& nPosition) {
    // Anything that is not a button empties the slot. If the slot is not an array either, Destroy
    // takes that as the whole group.
    auto button = std::dynamic_pointer_cast<vkCrtPushButton>(oButton.object());
    if (!oButton.isObject() || !button)
        return Destroy(aSlot);
    int column = 0, row = 0;
    if (inRange(aSlot, column, row)) {
        // The placing mode travels with the button and is read by ConfigureRow; 0, the default,
        // stretches the button over its slot.
        button->nPosition = nPosition.isNumber() ? nPosition.number() : 0;
        slot(column, row) = button;
    }
    return self();
}

// Null means either an empty slot or one outside the matrix.
std::shared_ptr<vkCrtPushButton> vkCrtButtonGroup::GetButton(const host::Value& aSlot) const {
    int column = 0, row = 0;
    if (!inRange(aSlot, column, row))
        return nullptr;
    return aPushB[std::size_t(column - 1)][std::size_t(row - 1)];
}

std::shared_ptr<vkCrtButtonGroup> vkCrtButtonGroup::Show(const host::Value& aSlot,
                                                         const host::Value& lForce) {
    bool force = lForce.isLogical() && lForce.logical();
    // Once the group has been laid out, buttons added later get their place only through a forced
    // Show or a direct Configure. On the first or a forced call the slot argument is ignored and
    // the whole group is shown.
    if (nStatus == 1 && !force) {
        if (aSlot.isArray()) {
            int column = 0, row = 0;
            if (inRange(aSlot, column, row))
                if (auto& button = slot(column, row)) {
                    // A single slot is shown whatever its recorded state, and is then marked
                    // visible for later calls on the whole group.
                    button->show();
                    button->lWasVisible = true;
                }
            return self();
        }
        // Only buttons recorded as visible come back, so one that was hidden singly before the
        // group's Hide stays hidden.
        eachRowByRow([](auto& button) {
            if (!button->lWasVisible)
                return;
            if (button->lWasEnabled)
                button->enable();
            button->show();
            button->lWasVisible = true;
        });
        return self();
    }
    Configure();
    nStatus = 1;
    return self();
}

std::shared_ptr<vkCrtButtonGroup> vkCrtButtonGroup::Configure() {
    if (oParent && at(aSize, 0) == 0) {
        put(aSize, 0, oParent->xSize() - 2 * at(aPos, 0));
        put(aSize, 1, oParent->ySize());
    }
    // A height still at 0 becomes 40 pixels per row, e.g. 80 for two rows.
    if (at(aSize, 1) == 0)
        put(aSize, 1, rows() * 40.0);
    double slotWidth = 0;
    // The widest button sets the slot width for all rows, so that columns line up in rows with the
    // same span.
    eachColumnByColumn([&](auto& button) { slotWidth = std::max(slotWidth, button->currentSize().width); });
    for (int row = 1; row <= rows(); ++row)
        ConfigureRow(row, slotWidth);
    // Buttons are shown only after every row is placed, so none appears first at its old position.
    eachColumnByColumn([](auto& button) { button->show(); });
    return self();
}

std::shared_ptr<vkCrtButtonGroup> vkCrtButtonGroup::ConfigureRow(int nRow, double nSlotWidth) {
    double h = at(aSize, 1) / rows();
    const host::Value& area = (*aRowArea.array())[std::size_t(nRow - 1)];
    double rowX = at(area, 0), rowWidth = at(area, 1);
    // With one column the gap enters no position (k is always 1): any finite value serves.
    double gap = columns() > 1 ? (rowWidth - nSlotWidth * columns()) / (columns() - 1) : 0;
    int met = 0;
    for (int column = 1; column <= columns(); ++column) {
        auto& button = slot(column, nRow);
        if (!button)
            continue;
        ++met;
        // With a type other than 0 an empty slot keeps its room. With type 0 the buttons close up:
        // if only column 3 is filled, its button takes the first place.
        int k = nType != 0 ? column : met;
        // The gap spreads the slots from edge to edge: a width of 600 with three slots of 100
        // leaves gaps of 150 and starts them at 0, 250 and 500 from rowX. As y grows upwards, row
        // 1 of two rows 40 high lies 40 above row 2.
        host::PointF origin{rowX + (k - 1) * (nSlotWidth + gap), at(aPos, 1) + (rows() - nRow) * h};
        double own = button->currentSize().width;
        // A fifth of the row height stays free between the rows: 40 gives buttons 32 high.
        double height = 0.8 * h;
        double mode = button->nPosition;
        if (mode == 0) {
            button->setPos(origin);
            button->setSize({nSlotWidth, height});
        } else if (mode == 1 || mode == 2 || mode == 3) {
            // Modes 1, 2 and 3 keep the button's own width and set it left, right or centred in
            // the slot: a width of 60 in a slot of 100 is shifted by 0, 40 or 20.
            double shift = mode == 1 ? 0 : mode == 2 ? nSlotWidth - own : (nSlotWidth - own) / 2;
            button->setPos({origin.x + shift, origin.y});
            button->setSize({own, height});
        } else if (mode == 4) {
            // Mode 4 leaves the position to the caller and sets only the height; a mode not listed
            // here leaves the button untouched.
            button->setSize({own, height});
        }
    }
    return self();
}

std::shared_ptr<vkCrtButtonGroup> vkCrtButtonGroup::Hide(const host::Value& aSlot) {
    int column = 0, row = 0;
    if (aSlot.isArray()) {
        if (inRange(aSlot, column, row))
            if (auto& button = slot(column, row))
                button->hide();
        return self();
    }
    // Both states must be read before the button is disabled and hidden, or Show would find
    // nothing to restore. Hide and Show of the whole group go in pairs: a second Hide in a row
    // records the hidden state.
    eachRowByRow([](auto& button) {
        button->lWasEnabled = button->isEnabled();
        button->lWasVisible = button->isVisible();
        button->disable();
        button->hide();
    });
    return self();
}

std::shared_ptr<vkCrtButtonGroup> vkCrtButtonGroup::Enable(const host::Value& aSlot) {
    auto enable = [](auto& button) {
        button->enable();
        // The recorded state changes too, so that a later Show of the whole group follows this
        // call and not an older record.
        button->lWasEnabled = true;
    };
    int column = 0, row = 0;
    if (!aSlot.isArray())
        eachRowByRow(enable);
    else if (inRange(aSlot, column, row) && slot(column, row))
        enable(slot(column, row));
    return self();
}

std::shared_ptr<vkCrtButtonGroup> vkCrtButtonGroup::Disable(const host::Value& aSlot) {
    auto disable = [](auto& button) {
        button->disable();
        // Without this, Show would enable the button again after the group was hidden.
        button->lWasEnabled = false;
    };
    int column = 0, row = 0;
    if (!aSlot.isArray())
        eachRowByRow(disable);
    else if (inRange(aSlot, column, row) && slot(column, row))
        disable(slot(column, row));
    return self();
}

std::shared_ptr<vkCrtButtonGroup> vkCrtButtonGroup::Destroy(const host::Value& aSlot) {
    int column = 0, row = 0;
    if (aSlot.isArray()) {
        if (inRange(aSlot, column, row))
            if (auto& button = slot(column, row)) {
                button->hide();
                button->Destroy();
                // Emptying the slot makes the other methods skip it and lets SetButton fill it
                // anew.
                button.reset();
            }
        return self();
    }
    eachColumnByColumn([](auto& button) {
        button->Destroy();
        button.reset();
    });
    return self();
}

// Answers null for anything but a console window. With 80 columns and 25 rows on 648 x 377 pixels,
// the defaults take top 24 and bottom 25, giving a group 607 wide and 30 high, centred at the
// lower edge.
std::shared_ptr<vkCrtButtonGroup> CRTBUTTONGROUP(const host::Value& oCrt, const host::Value& nTop,
                                                 const host::Value& nLeft, const host::Value& nBottom,
                                                 const host::Value& nRight, const host::Value& aMatrix,
                                                 const host::Value& nType) {
    auto crt = std::dynamic_pointer_cast<host::ConsoleWindow>(oCrt.object());
    if (!oCrt.isObject() || !crt)
        return nullptr;
    bool centred = !nRight.isNumber();
    double top = nTop.isNumber() ? nTop.number() : crt->maxRow() - 1;
    double left = nLeft.isNumber() ? nLeft.number() : 2;
    double right = nRight.isNumber() ? nRight.number() : crt->maxCol() - left;
    double bottom = nBottom.isNumber() ? nBottom.number() : crt->maxRow();
    double x = COL2X(*crt, left);
    // The bottom row counts from the top but y from the lower edge, so the rows below it are
    // converted; a bottom beyond the last row is held at 0.
    double y = std::max(0.0, ROW2X(*crt, crt->maxRow() - bottom));
    double width = COL2X(*crt, right - left - 1);
    double height = ROW2X(*crt, bottom - top + 1);
    if (centred)
        x = (crt->xSize() - width) / 2;
    return host::make<vkCrtButtonGroup>()->Init(oCrt, {}, host::Value::array({width, height}),
                                                host::Value::array({x, y}), aMatrix, nType);
}
