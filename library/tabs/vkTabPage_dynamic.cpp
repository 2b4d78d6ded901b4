// Placeholder pages: their properties, and the real page taking over what the placeholder carried.

#include "library/tabs/vkTabPage.h"
#include "platform/core/swap_setting.h"

// Creates placeholder pages and moves the state of one into the real page that replaces it.
// CREATEDYNAMICPAGE marks a new page through DynamicPage, and the two block properties accept
// nothing but code blocks. TakeOverFrom runs on the real page and finishes by loosening the
// placeholder's hold on the database, so the placeholder can be destroyed afterwards.
std::shared_ptr<vkTabPage> CREATEDYNAMICPAGE(const host::Value& oParent) {
    auto page = host::make<vkTabPage>(oParent);
    page->DynamicPage(host::Value(true));
    return page;
}

bool vkTabPage::DynamicPage(const host::Value& lOn) {
    return host::swapSetting(lDynamic, lOn.isLogical(), lOn.logical());
}

host::Value vkTabPage::PageInitBlock(const host::Value& bBlock) {
    return host::swapSetting(bPageInit, bBlock.isBlock(), bBlock);
}

host::Value vkTabPage::PageConfigBlock(const host::Value& bBlock) {
    return host::swapSetting(bPageConfig, bBlock.isBlock(), bBlock);
}

void vkTabPage::TakeOverFrom(vkTabPage& oPlaceholder) {
    // A caption or bitmap the real page already has wins; the plain settings further down are
    // overwritten.
    if (cCaption.empty())
        SetCaption(host::Value(oPlaceholder.cCaption));
    if (hBitmap == 0)
        hBitmap = oPlaceholder.hBitmap;
    PageID(oPlaceholder.nPageID);
    bActivate = oPlaceholder.bActivate;
    nFixWidth = oPlaceholder.nFixWidth;
    lCenterGroup = oPlaceholder.lCenterGroup;
    lCenter = oPlaceholder.lCenter;
    nHotkey = oPlaceholder.nHotkey;
    SetCaptionFont(host::Value(oPlaceholder.cFont));
    CopyDbContainer(host::Value(oPlaceholder.shared_from_this()));
    SetContainer(oPlaceholder.GetContainer());
    // Without a work area in the placeholder, the real page keeps its own three database settings.
    if (oPlaceholder.nDbSelect > 0) {
        nDbSelect = oPlaceholder.nDbSelect;
        cDbAlias = oPlaceholder.cDbAlias;
        // Must be read before the placeholder's flag is cleared below, or the real page would get
        // false.
        lDbClose = oPlaceholder.lDbClose;
    }
    SetFirstFocusCtrl(oPlaceholder.GetFirstFocusCtrl());
    EnableAccelerator(oPlaceholder.EnableAccelerator());
    // An array is copied in depth so that the two pages do not share its elements.
    if (!oPlaceholder.Cargo.isNil())
        Cargo = oPlaceholder.Cargo.isArray() ? oPlaceholder.Cargo.deepCopy() : oPlaceholder.Cargo;
    // Destroying the placeholder would close the work area and the related tables the real page
    // has just been bound to.
    oPlaceholder.lDbClose = false;
    oPlaceholder.CopyDbContainer(host::Value());
}
