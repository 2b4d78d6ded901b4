// Writing the edits of all pages as one operation, starting a new record on a page, and undoing
// all pages.

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "library/data/area_bracket.h"
#include "library/data/notification_bracket.h"
#include "library/data/record_cycle.h"
#include "library/dialogs/form_state.h"
#include "library/tabs/vkTabControl.h"
#include "library/tabs/vkTabPage.h"
#include "platform/db/database.h"

namespace {

// One page's share of a write: its changed controls and the notifications this write holds back
// from its work area, so that a refusal at any step gives back exactly those.
struct PageWrite {
    std::shared_ptr<vkTabPage> page;
    host::Array changed;
    int area = 0;
    std::optional<NotificationBracket> quiet;
};

// The pages of the list with their changed controls, in page order.
std::deque<PageWrite> gatherChanges(const host::Value& aTabPage) {
    std::deque<PageWrite> writes;
    for (const host::Value& slot : *aTabPage.array()) {
        auto page = slot.objectAs<vkTabPage>();
        if (!page)
            continue;  // an empty slot between RemovePage and SetPage
        PageWrite& w = writes.emplace_back();
        w.page = page;
        host::Value pairs = page->GetChangedCtrl();
        for (const host::Value& pair : *pairs.array())
            w.changed.push_back((*pair.array())[0]);
        w.area = page->Select(host::Value(-1));
    }
    return writes;
}

// After a refusal for the page's record: another user's change is shown as stored. Where the number
// no longer holds the record read (another program moved the records under the indexes), the page
// keeps its edits and reads nothing: the record now at the number is another one.
void showRefused(vkTabPage& page) {
    if (!page.IndexesRefused())
        page.ReadData();
}

// Another user's change, seen before anything is validated or locked: the write is refused.
bool refusedByAnotherUser(std::deque<PageWrite>& writes) {
    for (PageWrite& w : writes) {
        if (w.changed.empty() || w.area <= 0)
            continue;
        host::db::select(w.area);
        w.quiet.emplace(w.area);
        w.page->IsAppendMode(host::Value(host::db::area().eof()));
        if (!w.page->IsAppendMode() && !w.page->CheckReadBuffer()) {
            showRefused(*w.page);
            return true;
        }
    }
    return false;
}

// The first page whose changed controls fail their validation, with the failing control.
std::optional<std::pair<std::shared_ptr<vkTabPage>, host::ObjectRef>> failedValidation(
    std::deque<PageWrite>& writes) {
    for (PageWrite& w : writes) {
        if (w.changed.empty())
            continue;
        // A new record is checked whole: a required value left empty must not be stored.
        host::ObjectRef failed;
        bool passed = w.page->IsAppendMode() ? w.page->ValidateAll(&failed)
                                             : w.page->ValidateAll(&failed, host::Value::array(w.changed));
        if (!passed)
            return std::make_pair(w.page, failed);
    }
    return std::nullopt;
}

// The locked part, the record cycle's own, for every page as one save.
RecordCycle::Saved saveAll(std::deque<PageWrite>& writes, const host::Value& bAfterWrite) {
    std::vector<std::unique_ptr<RecordCycle>> cycles;
    std::vector<RecordCycle::Share> shares;
    for (PageWrite& w : writes) {
        auto& cycle =
            cycles.emplace_back(std::make_unique<RecordCycle>(*w.page, *w.page, host::Value(w.page)));
        std::weak_ptr<vkTabPage> page = w.page;
        shares.push_back({*cycle, !w.changed.empty(), &w.quiet, [page, &bAfterWrite](bool appendMode) {
                              if (bAfterWrite.isBlock())
                                  bAfterWrite.block()(host::Value(page.lock()), appendMode);
                          }});
    }
    return RecordCycle::saveLocked(shares, RecordCycle::Renew::readBuffer);
}

// After the write: a page whose commit failed keeps its edits on the screen, and the window its
// change, so that the user can save them again; the others show what they stored.
void showStored(std::deque<PageWrite>& writes, const RecordCycle::Saved& saved) {
    for (std::size_t i = 0; i < writes.size(); ++i)
        if (saved.committed[i])
            writes[i].page->ReadData();
    for (PageWrite& w : writes)
        if (!w.changed.empty() && saved.written)
            w.page->SetChangeState(host::Value(change_state::kUnchanged));
}

}  // namespace

void vkTabControl::showFailedControl(const std::shared_ptr<vkTabPage>& page, const host::ObjectRef& failed) {
    // The page remembers the control, so that its display puts the focus there; the page itself,
    // not its PageID, is activated: the ID may be missing or shared.
    if (failed)
        page->SetFocusTo(host::Value(failed), host::Value(false));
    Activate(host::Value(page));
    if (failed && page->IsActive())
        page->SetFocus(host::Value(failed));
}

bool vkTabControl::WriteData(const host::Value& lValidateArg, const host::Value&, const host::Value&,
                             const host::Value& bAfterWrite) {
    bool lValidate = !lValidateArg.isLogical() || lValidateArg.logical();
    // Without an active page (not created, or no pages) the caller's selection is kept and nobody
    // takes the focus at the end.
    auto active = oActivePage.objectAs<vkTabPage>();
    SelectionKeeper selection;

    std::deque<PageWrite> writes = gatherChanges(aTabPage);
    if (std::all_of(writes.begin(), writes.end(), [](const PageWrite& w) { return w.changed.empty(); }))
        return true;
    if (refusedByAnotherUser(writes))
        return false;
    if (lValidate) {
        if (auto failed = failedValidation(writes)) {
            writes.clear();
            showFailedControl(failed->first, failed->second);
            return false;
        }
    }

    RecordCycle::Saved saved = saveAll(writes, bAfterWrite);
    if (saved.stale) {
        auto page = writes[*saved.stale].page;
        writes.clear();
        showRefused(*page);
        return false;
    }
    if (saved.invalid) {
        auto page = writes[*saved.invalid].page;
        writes.clear();
        showFailedControl(page, saved.failed);
        return false;
    }
    if (!saved.held)
        return false;
    showStored(writes, saved);
    writes.clear();
    if (active)
        active->SetFocus();
    return saved.written;
}

void vkTabControl::AppendData(const host::Value& xPage) {
    std::shared_ptr<vkTabPage> page;
    if (xPage.isNumber()) {
        page = pageById(xPage).objectAs<vkTabPage>();
    } else if (xPage.isObject()) {
        page = xPage.objectAs<vkTabPage>();
    } else {
        for (const host::Value& slot : *aTabPage.array())
            if ((page = slot.objectAs<vkTabPage>()))
                break;
    }
    if (page)
        page->AppendData();
}

void vkTabControl::UndoAll() {
    for (const host::Value& slot : host::Array(*aTabPage.array()))
        if (auto page = slot.objectAs<vkTabPage>())
            page->UndoAll();
}
