// The rider's replacement of a placeholder page by its real page, the first step of every switch.

#include "library/tabs/object_lists.h"
#include "library/tabs/vkTabControl.h"
#include "library/tabs/vkTabPage.h"
#include "library/tabs/vkTabRider.h"

void vkTabRider::Check4DynamicPage() {
    auto placeholder = TabPage();
    if (!placeholder || !placeholder->DynamicPage())
        return;
    host::Value init = placeholder->PageInitBlock();
    auto control = std::dynamic_pointer_cast<vkTabControl>(TabControl());
    if (!init.isBlock() || !control)
        return;
    host::Value oPlaceholder(std::static_pointer_cast<host::Object>(placeholder));
    int pos = control->RemovePage(oPlaceholder);
    host::Value result = init.block()(host::Value(control));
    auto page = result.isObject() ? result.objectAs<vkTabPage>() : nullptr;
    if (!page || page == placeholder || page->status() != 0 || findObject(control->TabPages(), result) > 0) {
        // Anything but a new page would leave the control with a broken or doubled entry.
        control->SetPage(host::Value(pos), oPlaceholder);
        return;
    }
    page->TakeOverFrom(*placeholder);
    host::Value config = placeholder->PageConfigBlock();
    if (config.isBlock())
        config.block()(host::Value(control), result);
    placeholder->Destroy();
    oPage.reset();
    page->Create(host::Value(control));
    ConnectPage(result);
    control->SetPage(host::Value(pos), result);
    page->PageRider(host::Value(shared_from_this()));
}
