#pragma once
// The logical parent and owner of a library window, and how it keeps its place when its dialog is
// resized.

#include <optional>

#include "platform/core/object.h"
#include "platform/core/value.h"

// Mix-in of every library window beside its host part. The links are weak: a window never keeps its
// parent or owner alive. GUI thread only.
class vkParent {
public:
    vkParent(const host::Value& oParent = {}, const host::Value& oOwner = {});
    virtual ~vkParent() = default;

    // Each object given replaces its link; then a link to an inner window is resolved to the window
    // that owns it (a dialog's drawing area or client area to the dialog, a tab page's drawing area to
    // the page). Called once the host part exists.
    void ParentCreate(const host::Value& oParent = {}, const host::Value& oOwner = {});
    void ParentDestroy();

    host::ObjectRef GetParent() const { return oParent.lock(); }
    host::ObjectRef GetOwner() const { return oOwner.lock(); }
    // Stores 1 to 4 (1 stays, 2 follows the right edge, 3 the top edge, 4 both); other values ignored.
    void SetResizePos(const host::Value& nPos);
    // Moves (by the resize position) or stretches the window so that it keeps the distances in
    // OrgDistance to its logical parent's current size; nothing while the parent is minimised.
    virtual void vkDoResize(const host::Value& aOldSize = {}, const host::Value& aNewSize = {});
    // {left, bottom, right gap, top gap}; an array given is stored as it is.
    host::Value OrgDistance(const host::Value& aDist = {});
    bool EnableResize(std::optional<bool> lOn = {});

protected:
    host::ObjectRef selfObject();

    std::weak_ptr<host::Object> oParent;
    std::weak_ptr<host::Object> oOwner;
    host::Value aOrgDist = host::Value::array({0, 0, 0, 0});
    int nResPos = 1;
    bool lCanResize = false;
};

const host::Class& VKPARENT();
