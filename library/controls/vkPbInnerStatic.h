#pragma once
// The bitmap and text areas inside a push button, and the dotted line of its focus rectangle.

#include <memory>

#include "library/dialogs/vkArea.h"
#include "library/dialogs/vkTooltip.h"

namespace host {
class PS;
}
class vkPushButton;

// A plain static that belongs to one push button (its parent): it takes the button's tooltip and the
// face colour, and posts the presses it receives to the button, so that a press on the bitmap or
// the caption acts like one on the frame. Only the button builds areas.
class vkPbInnerStatic : public vkArea, public vkTooltip {
public:
    vkPbInnerStatic(const std::shared_ptr<vkPushButton>& oButton, const host::Value& aPos,
                    const host::Value& aSize, const host::Value& aPP = {});

    const host::Class& classObject() const override;
    void Create(const host::Value& oParent = {}, const host::Value& oOwner = {}, const host::Value& aPos = {},
                const host::Value& aSize = {}, const host::Value& aPP = {},
                const host::Value& lVisible = {}) override;

    // Left down and up are posted with the position in the area, as the button's own events. A
    // right press is posted in the button's coordinates, so that the context menu the button asks
    // for opens where the user clicked.
    void LbDown(const host::Value& aPos) override;
    void LbUp(const host::Value& aPos) override;
    void RbDown(const host::Value& aPos) override;
    // The area takes the presses even where it shows only text.
    bool mouseTransparent() const override { return false; }

protected:
    std::weak_ptr<vkPushButton> oPb;
};

// A dotted line of one-pixel dots two pixels apart, from the start point up to (never on) the end
// point; a left-to-right line whose edge is not 1 starts one pixel later. With lDraw false the
// line is wiped: one solid line in the face colour, both ends included.
void GRADOTLINE(host::PS& ps, int nEdge, host::PointF start, host::PointF end, bool lDraw);
