/*
 * Builds a dialog with a tab control whose pages and entries come from a small local table. Each
 * page gets its entries on its own drawing area and is added before the tab control is created;
 * the riders are looked up after that, by page, to be named for the probe.
 */
#include "tests/display/demo/tab_window.h"

#include "library/controls/vkPushButton.h"
#include "library/controls/vkSLE.h"
#include "library/dialogs/vkDialog.h"
#include "library/tabs/vkTabControl.h"
#include "library/tabs/vkTabDrawArea.h"
#include "library/tabs/vkTabPage.h"
#include "library/tabs/vkTabRider.h"
#include "tests/display/demo/child_window.h"
#include "tests/display/probe/display_probe.h"

namespace demo {

using host::Value;

std::string openTabWindow() {
    auto d = childWindow<vkDialog>("Reiter");
    Value area(std::static_pointer_cast<host::Object>(d->drawingArea()));

    auto tabs = host::make<vkTabControl>(area, Value(), at(10, 40), Value::array({400, 250}));
    struct PageContent {
        const char* caption;
        std::vector<const char*> entries;
    };
    // One row for each page. The entry strings serve as probe names, not as captions, so they
    // should stay distinct across the pages.
    const PageContent contents[] = {
        {"&Adresse", {"strasse", "ort"}}, {"&Konditionen", {"rabatt", "skonto"}}, {"&Notizen", {"notiz"}}};
    std::vector<std::shared_ptr<vkTabPage>> pages;
    for (const PageContent& content : contents) {
        auto page = host::make<vkTabPage>(Value(tabs), Value(), at(0, 0), Value::array({380, 200}));
        page->SetCaption(Value(content.caption));
        Value parent(std::static_pointer_cast<host::Object>(page->drawingArea()));
        // Entries are laid from the top down, as y counts upwards: the first at 160, the second at
        // 128, which leaves 10 between two 22 high entries.
        double y = 160;
        for (const char* name : content.entries) {
            auto entry = vkSLE::New(parent, {}, at(20, y), Value::array({200, 22}));
            entry->Create();
            display_probe::name(entry, name);
            y -= 32;
        }
        tabs->AddPage(Value(page));
        // Kept in the order added, because the riders are asked for by page further down.
        pages.push_back(page);
    }
    tabs->Create();
    auto ok = host::make<vkPushButton>(area, Value(), at(10, 8), Value::array({90, 24}));
    ok->SetCaption(Value("OK"));
    ok->Create();
    display_probe::name(ok, "ok");
    // Rider names count from 1, so pages[0] gives "rider1". A page for which no vkTabRider comes
    // back is passed over, and the numbers of the others do not shift.
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (auto rider = tabs->GetPageRider(Value(pages[i])).objectAs<vkTabRider>())
            display_probe::name(rider, "rider" + std::to_string(i + 1));
    d->Show();
    return "Reiter";
}

}  // namespace demo
