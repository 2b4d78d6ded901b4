/*
 * Holds one tooltip text that TooltipCreate replaces and Tooltip swaps; an absent text leaves it
 * unchanged, while an empty text given clears it.
 */
#include "library/dialogs/vkTooltip.h"
#include "platform/core/swap_setting.h"

vkTooltip::vkTooltip(std::optional<std::string> cText) : cTooltip(cText.value_or("")) {}

void vkTooltip::TooltipCreate(std::optional<std::string> cText) {
    if (cText)
        cTooltip = *cText;
}

std::string vkTooltip::Tooltip(std::optional<std::string> cText) {
    return host::swapSetting(cTooltip, cText);
}

const host::Class& VKTOOLTIP() {
    static const host::Class kClass("vkTooltip");
    return kClass;
}
