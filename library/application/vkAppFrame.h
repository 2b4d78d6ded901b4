#pragma once
// The passive frame drawn around the child area of the application window: a borderless host
// dialog behind its siblings that never takes input.

#include "library/dialogs/vkBaseDialog.h"

class vkAppFrame : public vkBaseDialog {
public:
    vkAppFrame();
    const host::Class& classObject() const override;

    // Made as a child of oParent (the application window): the size given, or oParent's drawing-area
    // size, grown by 4 each way; placed on top of oParent's status bar. oOwner and aPos are not used.
    void Create(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
                const host::Value& aSize = {});
};

const host::Class& VKAPPFRAME();
