/*
 * Keeps a dialog on screen for a test and puts a tab control with any number of pages into it. The
 * constructor creates the dialog, makeTabs builds the control and its pages, and showTabs creates
 * and shows them; settings meant for the first layout go between those two calls. After that,
 * rider, clickRider and shownPage work by index into pages, which has to match the current
 * control.
 */
#pragma once
// A dialog on screen with a tab control of three pages, driven through the input layer.

#include <memory>
#include <string>
#include <vector>

#include "library/tabs/tab_events.h"
#include "library/tabs/vkTabControl.h"
#include "library/tabs/vkTabDrawArea.h"
#include "library/tabs/vkTabPage.h"
#include "library/tabs/vkTabRider.h"
#include "tests/library/dialogs/form_fixture.h"

class TabTest : public DialogTest {
protected:
    std::shared_ptr<vkDialog> dialog = host::make<vkDialog>();
    std::shared_ptr<vkTabControl> tabs;
    std::vector<std::shared_ptr<vkTabPage>> pages;

    // Done in the constructor, so the dialog already exists when a derived fixture's SetUp runs.
    TabTest() {
        dialog->EnableAutoScroll(false);
        dialog->Create(host::Value(), host::Value(), host::Value::array({10, 10}),
                       host::Value::array({400, 300}));
    }
    ~TabTest() override {
        // A test may have closed the dialog itself; it is destroyed only while its status is still
        // 1.
        if (dialog->status() == 1)
            dialog->Destroy();
        drain();
    }

    host::Value area() const {
        return host::Value(std::static_pointer_cast<host::Object>(dialog->drawingArea()));
    }
    // The control at {10, 10}, {width, height} in the dialog; pages are added with the captions
    // given and PageIDs 10, 20, 30, ...
    void makeTabs(const std::vector<std::string>& captions, double width = 380, double height = 260) {
        // Replaces the control but leaves earlier entries in pages; clear the list before a second
        // call.
        tabs = host::make<vkTabControl>(area(), host::Value(), host::Value::array({10, 10}),
                                        host::Value::array({width, height}));
        for (size_t i = 0; i < captions.size(); ++i) {
            auto page = host::make<vkTabPage>(host::Value(tabs), host::Value(), host::Value::array({0, 0}),
                                              host::Value::array({300, 200}));
            page->SetCaption(host::Value(captions[i]));
            page->PageID(host::Value(10 * int(i + 1)));
            tabs->AddPage(host::Value(page));
            pages.push_back(page);
        }
    }
    void showTabs() {
        tabs->Create();
        dialog->Show();
        drain();
    }
    std::shared_ptr<vkTabRider> rider(size_t i) const {
        return tabs->GetPageRider(host::Value(pages[i])).objectAs<vkTabRider>();
    }
    void clickRider(size_t i) {
        auto r = rider(i);
        // The point is in the rider's own coordinates: a rider of 150 by 20 is hit at (75, 10).
        host::input::click(r, {r->currentSize().width / 2, r->currentSize().height / 2});
        drain();
    }
    // Which page is shown: its index, -1 for none, -2 when more than one shows.
    int shownPage() const {
        // Once at -2 the result stays there, since a third visible page no longer finds -1.
        int shown = -1;
        for (size_t i = 0; i < pages.size(); ++i)
            if (pages[i]->isVisible())
                shown = shown == -1 ? int(i) : -2;
        return shown;
    }
    // True only for the very same object; a value that holds no object gives false.
    static bool same(const host::Value& v, const std::shared_ptr<host::Object>& o) {
        return v.isObject() && v.object() == o;
    }
};
