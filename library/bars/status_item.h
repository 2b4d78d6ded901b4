#pragma once
// What the status bar asks of each of its items (text, time, picture and progress items) while it
// lays them out: the width asked for, the name it finds them by, the style, the bar they belong to,
// and creating and showing them on the bar. GUI thread, or a thread holding the host lock.

#include <string>

#include "platform/core/swap_setting.h"
#include "platform/core/value.h"

class StatusItem {
public:
    virtual ~StatusItem() = default;

    // The width the item asks for, in pixels.
    virtual double statusWidth() const = 0;
    // The symbolic name in upper case; empty when it has none.
    virtual std::string statusName() = 0;
    // The frame style; kHiddenStyle keeps the item off the bar.
    virtual int statusStyle() = 0;
    static constexpr int kHiddenStyle = 4;
    virtual void joinStatusbar(const host::ObjectRef& oBar) = 0;
    // Creates the item's window on the bar at aPos with aSize and the presentation parameters; a
    // visible flag that is not a logical keeps the item's own.
    virtual void createOnBar(const host::ObjectRef& oBar, const host::Value& aPos, const host::Value& aSize,
                             const host::Value& aPP, const host::Value& lVisible) = 0;
    virtual void showOnBar() = 0;

    // Set while the bar has cut the item's width: the next layout gives the width back.
    bool lResize = false;
};

// The lResize property by name: answers the mark before the call; a logical sets it.
inline bool resizeMark(StatusItem& item, const host::Value& lOn) {
    return host::swapSetting(item.lResize, lOn.isLogical(), lOn.logical());
}
