#include "library/dialogs/vkTooltip.h"

vkTooltip::vkTooltip(std::optional<std::string> cText) : cTooltip(cText.value_or("")) {}

void vkTooltip::TooltipCreate(std::optional<std::string> cText) {
    if (cText)
        cTooltip = *cText;
}

std::string vkTooltip::Tooltip(std::optional<std::string> cText) {
    std::string previous = cTooltip;
    if (cText)
        cTooltip = *cText;
    return previous;
}

const host::Class& VKTOOLTIP() {
    static const host::Class kClass("vkTooltip");
    return kClass;
}
