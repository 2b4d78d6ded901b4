#pragma once
// Tooltip text of a window; the event-dispatch thread shows it while the pointer rests on the window.

#include <optional>
#include <string>

#include "platform/core/object.h"

// Mix-in. The text is read by the event-dispatch thread, which runs under the host lock like the
// GUI thread, so the two never touch it at once.
class vkTooltip {
public:
    explicit vkTooltip(std::optional<std::string> cText = {});
    virtual ~vkTooltip() = default;

    // A text given replaces the tooltip.
    void TooltipCreate(std::optional<std::string> cText = {});
    // Answers the text held before the call; a text given replaces it.
    virtual std::string Tooltip(std::optional<std::string> cText = {});
    // The text the event-dispatch thread shows for the window: its tooltip, unless the window has
    // more to show than that.
    virtual std::string shownTooltip() { return Tooltip(); }

protected:
    std::string cTooltip;
};

const host::Class& VKTOOLTIP();
