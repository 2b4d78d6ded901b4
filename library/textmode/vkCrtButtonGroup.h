#pragma once
// A matrix of text-mode push buttons in a rectangle of a console window: one slot width for all
// buttons, each row's slots spread over the row, each button placed in its slot by its placement
// mode. The group shows, hides, enables, disables and destroys its buttons together or one slot at
// a time, and across a hide of all buttons it remembers which were visible and enabled. It is not
// a window: it only refers to buttons its caller made in the window.
//
// Slot positions are arrays {column, row} counted from 1 (row 1 is the top row).

#include <memory>
#include <vector>

#include "library/textmode/vkCrtPushButton.h"
#include "platform/core/object.h"
#include "platform/gui/console_window.h"

class vkCrtButtonGroup : public host::Object {
public:
    const host::Class& classObject() const override;

    // oParent, an ignored argument, aSize {w, h}, aPos {x, y}, aMatrix {columns, rows}, nType.
    std::shared_ptr<vkCrtButtonGroup> Init(const host::Value& oParent, const host::Value& unused = {},
                                           const host::Value& aSize = {}, const host::Value& aPos = {},
                                           const host::Value& aMatrix = {}, const host::Value& nType = {});
    std::shared_ptr<vkCrtButtonGroup> Create() { return self(); }
    std::shared_ptr<vkCrtButtonGroup> Show(const host::Value& aSlot = {}, const host::Value& lForce = {});
    std::shared_ptr<vkCrtButtonGroup> Destroy(const host::Value& aSlot = {});
    int Status() const { return nStatus; }
    std::shared_ptr<vkCrtButtonGroup> SetButton(const host::Value& aSlot = {},
                                                const host::Value& oButton = {},
                                                const host::Value& nPosition = {});
    std::shared_ptr<vkCrtButtonGroup> Configure();
    std::shared_ptr<vkCrtButtonGroup> SetRowMatrix(const host::Value& nRow, const host::Value& nLeft = {},
                                                   const host::Value& nRight = {});
    std::shared_ptr<vkCrtPushButton> GetButton(const host::Value& aSlot) const;
    std::shared_ptr<vkCrtButtonGroup> Hide(const host::Value& aSlot = {});
    std::shared_ptr<vkCrtButtonGroup> Enable(const host::Value& aSlot = {});
    std::shared_ptr<vkCrtButtonGroup> Disable(const host::Value& aSlot = {});

    // For tests: the rectangle and the rows' extents as they stand.
    host::Value Size() const { return aSize; }
    host::Value Pos() const { return aPos; }
    host::Value RowArea() const { return aRowArea; }

protected:
    std::shared_ptr<vkCrtButtonGroup> ConfigureRow(int nRow, double nSlotWidth);

private:
    std::shared_ptr<vkCrtButtonGroup> self() {
        return std::static_pointer_cast<vkCrtButtonGroup>(shared_from_this());
    }
    int columns() const;
    int rows() const;
    // The slot's {column, row} when aSlot is an array in range.
    bool inRange(const host::Value& aSlot, int& column, int& row) const;
    std::shared_ptr<vkCrtPushButton>& slot(int column, int row) {
        return aPushB[std::size_t(column - 1)][std::size_t(row - 1)];
    }
    // Visits every button row by row (rows from the top, columns from the left) or column by column.
    template <class F>
    void eachRowByRow(F f);
    template <class F>
    void eachColumnByColumn(F f);

    host::Value aKoor;
    host::Value aSize;
    host::Value aPos;
    std::vector<std::vector<std::shared_ptr<vkCrtPushButton>>> aPushB;
    host::Value aMatrix;
    std::shared_ptr<host::ConsoleWindow> oParent;
    int nStatus = 0;
    double nType = 1;
    host::Value aRowArea;
};

const host::Class& VKCRTBUTTONGROUP();

// A group over the text cells nTop..nBottom, nLeft..nRight of a console window; nothing when oCrt
// is not a console window.
std::shared_ptr<vkCrtButtonGroup> CRTBUTTONGROUP(const host::Value& oCrt, const host::Value& nTop = {},
                                                 const host::Value& nLeft = {},
                                                 const host::Value& nBottom = {},
                                                 const host::Value& nRight = {},
                                                 const host::Value& aMatrix = {},
                                                 const host::Value& nType = {});
