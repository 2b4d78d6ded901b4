/*
 * Passes presses on a push button's inner areas on to the button and draws the dots of its focus
 * line. An area reaches its button through a weak pointer locked at each press, so a press that
 * comes after the button is gone is dropped.
 */
#include "library/controls/vkPbInnerStatic.h"

#include "library/controls/vkPushButton.h"
#include "library/dialogs/window_access.h"
#include "platform/events/event_codes.h"
#include "platform/gfx/ps.h"

namespace {

constexpr int kFace = 15, kDark = 1;

}  // namespace

vkPbInnerStatic::vkPbInnerStatic(const std::shared_ptr<vkPushButton>& oButton, const host::Value& aPos,
                                 const host::Value& aSize, const host::Value& aPP)
    : vkArea(host::Value(std::static_pointer_cast<host::Object>(oButton)), host::Value(), aPos, aSize, aPP),
      vkTooltip(oButton->Tooltip()),
      oPb(oButton) {
    setColorBG(kFace);
}

const host::Class& vkPbInnerStatic::classObject() const {
    static const host::Class kClass("vkPbInnerStatic", {&VKAREA(), &VKTOOLTIP()});
    return kClass;
}

void vkPbInnerStatic::Create(const host::Value&, const host::Value&, const host::Value&, const host::Value&,
                             const host::Value&, const host::Value&) {
    // None of the arguments is passed on: the area's place and look come from its constructor.
    vkStatic::Create();
    setColorBG(kFace);
}

void vkPbInnerStatic::LbDown(const host::Value& aPos) {
    if (auto button = oPb.lock())
        postEvent(host::event::kLeftDown, aPos, {}, button);
}

void vkPbInnerStatic::LbUp(const host::Value& aPos) {
    if (auto button = oPb.lock())
        postEvent(host::event::kLeftUp, aPos, {}, button);
}

void vkPbInnerStatic::RbDown(const host::Value& aPos) {
    auto button = oPb.lock();
    if (!button)
        return;
    // Adding the area's origin gives the point in the button: a press at {3, 4} in an area at {10,
    // 6} is posted as {13, 10}. Anything but an array of at least two goes on unchanged.
    host::Value pos = aPos;
    if (aPos.isArray() && aPos.array()->size() >= 2)
        pos = host::Value::array(
            {(*aPos.array())[0].number() + currentPos().x, (*aPos.array())[1].number() + currentPos().y});
    postEvent(host::event::kRightDown, pos, {}, button);
}

void GRADOTLINE(host::PS& ps, int nEdge, host::PointF start, host::PointF end, bool lDraw) {
    if (!lDraw) {
        ps.setLineAttributes({host::Value(kFace), {}, {}, {}});
        ps.drawLine(start, end);
        return;
    }
    ps.setLineAttributes({host::Value(kDark), {}, {}, {}});
    host::PointF p = start;
    auto dot = [&] { ps.drawLine(p, p); };
    if (start.x < end.x) {
        // From x 0 to 6, edge 1 puts dots at 0, 2 and 4, and another edge at 1, 3 and 5.
        if (nEdge != 1)
            p.x += 1;
        for (; p.x < end.x; p.x += 2)
            dot();
    } else if (start.x > end.x) {
        for (; p.x > end.x; p.x -= 2)
            dot();
    } else if (start.y < end.y) {
        for (; p.y < end.y; p.y += 2)
            dot();
    } else if (start.y > end.y) {
        // Equal points match none of the four branches and draw nothing.
        for (; p.y > end.y; p.y -= 2)
            dot();
    }
}
