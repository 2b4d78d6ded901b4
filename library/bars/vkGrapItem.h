#pragma once
// The size grip in the status bar's right-hand corner: a 17-pixel square with three groups of
// diagonal lines. It only paints itself.

#include "library/dialogs/vkStatic.h"
#include "library/dialogs/vkTooltip.h"

class vkGrapItem : public vkStatic, public vkTooltip {
public:
    explicit vkGrapItem(const host::Value& oParent = {});
    const host::Class& classObject() const override;
    void Create(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
                const host::Value& aSize = {}, const host::Value& aPP = {},
                const host::Value& lVisible = {}) override;
    void Paint() override;
    // Moves the grip to the corner of its parent.
    void setGrapPos();

private:
    double parentWidth() const;

    double aXYPos[2] = {0, 0};
    double nXSize = 17;
    double nXDiff = 19;
};

const host::Class& VKGRAPITEM();
