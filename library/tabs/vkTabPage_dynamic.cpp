// Placeholder pages: their properties, and the real page taking over what the placeholder carried.

#include "library/tabs/vkTabPage.h"

std::shared_ptr<vkTabPage> CREATEDYNAMICPAGE(const host::Value& oParent) {
    auto page = host::make<vkTabPage>(oParent);
    page->DynamicPage(host::Value(true));
    return page;
}

bool vkTabPage::DynamicPage(const host::Value& lOn) {
    bool previous = lDynamic;
    if (lOn.isLogical())
        lDynamic = lOn.logical();
    return previous;
}

host::Value vkTabPage::PageInitBlock(const host::Value& bBlock) {
    host::Value previous = bPageInit;
    if (bBlock.isBlock())
        bPageInit = bBlock;
    return previous;
}

host::Value vkTabPage::PageConfigBlock(const host::Value& bBlock) {
    host::Value previous = bPageConfig;
    if (bBlock.isBlock())
        bPageConfig = bBlock;
    return previous;
}

void vkTabPage::TakeOverFrom(vkTabPage& oPlaceholder) {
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
    if (oPlaceholder.nDbSelect > 0) {
        nDbSelect = oPlaceholder.nDbSelect;
        cDbAlias = oPlaceholder.cDbAlias;
        lDbClose = oPlaceholder.lDbClose;
    }
    SetFirstFocusCtrl(oPlaceholder.GetFirstFocusCtrl());
    EnableAccelerator(oPlaceholder.EnableAccelerator());
    if (!oPlaceholder.Cargo.isNil())
        Cargo = oPlaceholder.Cargo.isArray() ? oPlaceholder.Cargo.deepCopy() : oPlaceholder.Cargo;
    // Destroying the placeholder would close the work area and the related tables the real page
    // has just been bound to.
    oPlaceholder.lDbClose = false;
    oPlaceholder.CopyDbContainer(host::Value());
}
