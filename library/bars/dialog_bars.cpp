/*
 * Supplies the factories through which dialogs create their bars, so the dialog code need not know
 * the bar classes. LibraryDialogBars only builds the set; InstallDialogBars passes it to
 * SetDialogBars.
 */
#include "library/bars/dialog_bars.h"

#include "library/bars/vkContextMenu.h"
#include "library/bars/vkDynamicWinMenu.h"
#include "library/bars/vkMenu.h"
#include "library/bars/vkStatusBar.h"
#include "library/bars/vkToolBar.h"
#include "platform/gui/menu_bar.h"

DialogBars LibraryDialogBars() {
    DialogBars bars;
    bars.menu = [](const host::ObjectRef& dialog, const host::Value& aMenu) -> host::ObjectRef {
        return host::make<vkMenu>(host::Value(dialog), aMenu);
    };
    bars.hostMenuBar = [](const host::ObjectRef& dialog) -> host::ObjectRef {
        auto d = std::dynamic_pointer_cast<host::Dialog>(dialog);
        // An object that is not a host dialog gives no menu bar instead of failing.
        return d ? host::MenuBar::of(d) : nullptr;
    };
    bars.contextMenu = [](const host::ObjectRef& dialog) -> host::ObjectRef {
        return host::make<vkContextMenu>(host::Value(dialog));
    };
    bars.toolBar = [](const host::ObjectRef& dialog, const host::ObjectRef& menu) -> host::ObjectRef {
        return host::make<vkToolBar>(host::Value(dialog), host::Value(menu));
    };
    bars.statusBar = [](const host::ObjectRef& dialog) -> host::ObjectRef {
        auto bar = host::make<vkStatusBar>(host::Value(dialog));
        // A status bar that did not initialise is dropped here, so the caller gets either a usable
        // bar or null.
        return bar->Initialised() ? bar : nullptr;
    };
    bars.dynamicWinMenu = []() -> host::ObjectRef { return __CREATEDYNAMICWINMENU(); };
    bars.callContext = [](const host::ObjectRef& menu, const host::Value& aPos) { CALLCONTEXT(menu, aPos); };
    return bars;
}

DialogBars InstallDialogBars() {
    // Keep the answered set if the replaced factories are to be put back later.
    return SetDialogBars(LibraryDialogBars());
}
