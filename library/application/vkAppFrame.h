#pragma once
// The passive frame drawn around the child area of the application window: a borderless host
// dialog behind its siblings that never takes input.

#include "library/dialogs/vkBaseDialog.h"

class vkAppFrame : public vkBaseDialog {
public:
    vkAppFrame();
    const host::Class& classObject() const override;

    // Made as a child of oParent (the application window) around oParent's drawing area: the size
    // given, or the drawing area's size, grown by 4 each way. oOwner and aPos are not used.
    void Create(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
                const host::Value& aSize = {});

    // Where the frame stands around a child area at areaPos of areaSize: 2 pixels out on every side,
    // so that its border lies between the area and the bars. The area and the frame are children of
    // the same window.
    struct Place {
        host::PointF pos;
        host::SizeF size;
    };
    static Place around(host::PointF areaPos, host::SizeF areaSize);
};

const host::Class& VKAPPFRAME();
