#pragma once
// An area inside a composite control; the registry walks of dialogs, views and pages pass over it.

#include "library/dialogs/vkStatic.h"

class vkArea : public vkStatic {
public:
    using vkStatic::vkStatic;
    const host::Class& classObject() const override;
};

const host::Class& VKAREA();
