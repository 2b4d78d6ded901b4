#pragma once
// A dialog on screen for the data browse and the tree view, with a temporary data directory: the
// host lock, a manual clock, typing and clicking through the input layer.

#include <string>

#include "library/browse/vkBrowse.h"
#include "library/browse/vkSearchWin.h"
#include "library/controls/vkSLE.h"
#include "platform/events/key_codes.h"
#include "tests/library/controls/controls_fixture.h"

class BrowseTest : public ControlsTest {
protected:
    // A browse on the dialog's drawing area at {10, 10}, 300 x 200, not yet created.
    std::shared_ptr<vkBrowse> newBrowse(bool search = true) {
        auto browse = vkBrowse::New(area(), host::Value(), host::Value::array({10, 10}),
                                    host::Value::array({300, 200}));
        browse->EnableSearch(search);
        return browse;
    }
    // Creates and shows the browse and gives it the focus.
    void showBrowse(const std::shared_ptr<vkBrowse>& browse) {
        browse->Create();
        browse->Show();
        drain();
        host::SetAppFocus(browse);
        drain();
    }
    static std::string line(const std::shared_ptr<vkBrowse>& browse) { return browse->SeekExp(); }
    static std::string cursorText(const std::shared_ptr<vkBrowse>& browse) {
        return browse->rowText(browse->cursorRow());
    }
    // The point of screen row r of the grid, for clicks.
    static host::PointF rowPoint(const std::shared_ptr<vkBrowse>& browse, int r) {
        for (int y = 0; y < 400; ++y)
            if (browse->rowAt({20, double(y)}) == r)
                return {20, double(y) + 2};
        return {};
    }
};
