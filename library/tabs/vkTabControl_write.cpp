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
    // The page was on a new record when the write began.
    bool wasNew = false;
};

// Pages of one work area may have read different records of it: each page's share of the write
// goes to its own record, which moves the area's pointer. The pointer is put back where the
// program left it, or onto the record a page appended where the program had left it at the end
// position; the moves are the write's own, no registered form reads through them.
class PointerKeeper {
public:
    explicit PointerKeeper(const std::deque<PageWrite>& writes) {
        for (const PageWrite& w : writes) {
            if (w.changed.empty() || w.area <= 0 || placeOf(w.area))
                continue;
            AreaBracket bracket(w.area);
            places_.push_back({w.area, pointerPlace()});
        }
    }
    ~PointerKeeper() { restore(); }
    PointerKeeper(const PointerKeeper&) = delete;
    PointerKeeper& operator=(const PointerKeeper&) = delete;

    // A page of `area` has stored its new record `recno`.
    void appended(int area, uint32_t recno) {
        if (Place* place = placeOf(area); place && place->recno == 0 && !place->settled)
            *place = {area, recno, true};
    }

    void restore() {
        SelectionKeeper selection;
        for (const Place& place : places_) {
            host::db::select(place.area);
            moveUnseen(place.recno);
        }
        places_.clear();
    }

private:
    struct Place {
        int area = 0;
        uint32_t recno = 0;  // 0 for the end position
        bool settled = false;
    };
    Place* placeOf(int area) {
        for (Place& place : places_)
            if (place.area == area)
                return &place;
        return nullptr;
    }
    std::vector<Place> places_;
};

// Runs `step` with the page's work area selected and its pointer on the record the page read;
// the pointer goes back afterwards. Without a work area `step` runs as it is; where that record
// is gone it does not run: the page would read another record as its own.
template <class Step>
void onRecordRead(vkTabPage& page, int area, Step step) {
    if (area <= 0) {
        step();
        return;
    }
    AreaBracket bracket(area);
    uint32_t before = pointerPlace();
    bool there;
    {
        NotificationBracket quiet;
        there = page.ToRecordRead();
    }
    if (there)
        step();
    moveUnseen(before);
}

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
void showRefused(vkTabPage& page, int area) {
    if (!page.IndexesRefused())
        onRecordRead(page, area, [&page] { page.ReadData(); });
}

// Another user's change, seen before anything is validated or locked: the write is refused.
bool refusedByAnotherUser(std::deque<PageWrite>& writes) {
    for (PageWrite& w : writes) {
        if (w.changed.empty() || w.area <= 0)
            continue;
        host::db::select(w.area);
        w.quiet.emplace(w.area);
        // The page's edits belong to the record it read, wherever the area's pointer now stands.
        w.wasNew = w.page->IsAppendMode();
        if (!w.page->ToRecordReadOrTell())
            return true;
        w.page->IsAppendMode(host::Value(host::db::area().eof()));
        if (!w.page->IsAppendMode() && !w.page->CheckReadBuffer()) {
            w.quiet.reset();
            showRefused(*w.page, w.area);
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
        shares.push_back({*cycle, !w.changed.empty(), &w.quiet,
                          [page, &bAfterWrite](bool appendMode) {
                              if (bAfterWrite.isBlock())
                                  bAfterWrite.block()(host::Value(page.lock()), appendMode);
                          },
                          true});
    }
    return RecordCycle::saveLocked(shares, RecordCycle::Renew::readBuffer);
}

// After the write: a page whose commit failed keeps its edits on the screen, and the window its
// change, so that the user can save them again; the others show what they stored.
void showStored(std::deque<PageWrite>& writes, const RecordCycle::Saved& saved, PointerKeeper& pointers) {
    for (std::size_t i = 0; i < writes.size(); ++i)
        if (saved.committed[i] && writes[i].wasNew && !writes[i].changed.empty())
            pointers.appended(writes[i].area, writes[i].page->RecordRead());
    pointers.restore();
    // A page that wrote shows the record it wrote; the others the record the area stands on.
    for (std::size_t i = 0; i < writes.size(); ++i) {
        if (!saved.committed[i])
            continue;
        vkTabPage& page = *writes[i].page;
        if (writes[i].changed.empty())
            page.ReadData();
        else
            onRecordRead(page, writes[i].area, [&page] { page.ReadData(); });
    }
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
    PointerKeeper pointers(writes);
    if (refusedByAnotherUser(writes)) {
        writes.clear();
        return false;
    }
    if (lValidate) {
        if (auto failed = failedValidation(writes)) {
            writes.clear();
            pointers.restore();
            showFailedControl(failed->first, failed->second);
            return false;
        }
    }

    RecordCycle::Saved saved = saveAll(writes, bAfterWrite);
    if (saved.stale) {
        auto page = writes[*saved.stale].page;
        int area = writes[*saved.stale].area;
        writes.clear();
        showRefused(*page, area);
        return false;
    }
    if (saved.invalid) {
        auto page = writes[*saved.invalid].page;
        writes.clear();
        pointers.restore();
        showFailedControl(page, saved.failed);
        return false;
    }
    if (!saved.held)
        return false;
    showStored(writes, saved, pointers);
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
