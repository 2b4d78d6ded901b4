#pragma once
// A fixture for the bars: host lock, manual clock, the library's bars installed, and the process's
// window-list menu forgotten after each test.

#include "library/bars/dialog_bars.h"
#include "library/bars/vkDynamicWinMenu.h"
#include "platform/core/literal.h"
#include "tests/library/dialogs/form_fixture.h"

class BarsTest : public DialogTest {
protected:
    DialogBars previous = InstallDialogBars();

    ~BarsTest() override {
        for (auto& d : dialogs)
            d->Destroy();
        drain();
        __RESETDYNAMICWINMENU();
        SetDialogBars(previous);
    }

    std::shared_ptr<vkDialog> dialog(int appMode = 0) {
        auto d = host::make<vkDialog>(host::Value(), host::Value(), host::Value::array({20, 100}),
                                      host::Value::array({600, 400}));
        d->EnableAutoScroll(false);
        if (appMode)
            d->AppMode(appMode);
        dialogs.push_back(d);
        return d;
    }

    std::vector<std::shared_ptr<vkDialog>> dialogs;
};
