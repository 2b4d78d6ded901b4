// Writing the edits of all pages as one operation, starting a new record on a page, and undoing
// all pages.

#include <memory>
#include <optional>
#include <vector>

#include "library/data/notification_bracket.h"
#include "library/data/record_functions.h"
#include "library/data/write_locks.h"
#include "library/dialogs/form_state.h"
#include "library/tabs/vkTabControl.h"
#include "library/tabs/vkTabPage.h"
#include "platform/db/database.h"

namespace {

// One page's share of a write: its changed controls and what this write holds for it. The
// brackets and locks are this write's own, so a refusal at any step gives back exactly those and
// leaves alone what the program held before.
struct PageWrite {
    std::shared_ptr<vkTabPage> page;
    host::Array changed;
    int area = 0;
    std::unique_ptr<NotificationBracket> quiet;
    std::unique_ptr<WriteLocks> locks;
    bool atEnd = false;     // the page stood on the new-record position when its locks were taken
    uint32_t appended = 0;  // the record this write appended, while it is not stored yet
};

// Selects again, on every way out, the work area selected when the write began.
class SelectionKeeper {
public:
    SelectionKeeper() : before_(host::db::selected()) {}
    ~SelectionKeeper() { host::db::select(before_); }
    SelectionKeeper(const SelectionKeeper&) = delete;
    SelectionKeeper& operator=(const SelectionKeeper&) = delete;

private:
    int before_;
};

// Locks the current record of the page's work area unless this station holds it already (another
// page on the same record, or the program itself), so that only this write's own lock is released.
bool lockRecord(PageWrite& w) {
    host::db::WorkArea& area = host::db::area(w.area);
    uint32_t recno = area.recno();
    bool heldBefore = area.isLocked(recno);
    if (!DBRECLOCK({}, 10))
        return false;
    if (!heldBefore)
        w.locks->record = recno;
    return true;
}

// Marks deleted the blank records appended for earlier pages, so that a refused write leaves no
// empty record behind that the page would later take for an existing one.
void dropAppended(std::vector<PageWrite>& writes) {
    for (PageWrite& w : writes) {
        if (w.appended == 0)
            continue;
        host::db::WorkArea& area = host::db::area(w.area);
        if (area.goTo(w.appended) && area.deleteMark())
            area.commit();
        w.appended = 0;
    }
}

}  // namespace

bool vkTabControl::WriteData(const host::Value& lValidateArg, const host::Value&, const host::Value&,
                             const host::Value& bAfterWrite) {
    bool lValidate = !lValidateArg.isLogical() || lValidateArg.logical();
    // Without an active page (not created, or no pages) the caller's selection is kept and nobody
    // takes the focus at the end.
    auto active = oActivePage.objectAs<vkTabPage>();
    SelectionKeeper selection;

    std::vector<PageWrite> writes;
    std::size_t changeCount = 0;
    for (const host::Value& slot : *aTabPage.array()) {
        auto page = slot.objectAs<vkTabPage>();
        if (!page)
            continue;  // an empty slot between RemovePage and SetPage
        PageWrite w;
        w.page = page;
        host::Value pairs = page->GetChangedCtrl();
        for (const host::Value& pair : *pairs.array())
            w.changed.push_back((*pair.array())[0]);
        w.area = page->Select(host::Value(-1));
        changeCount += w.changed.size();
        writes.push_back(std::move(w));
    }
    if (changeCount == 0)
        return true;

    // Another user's change, seen before anything is validated or locked.
    for (PageWrite& w : writes) {
        if (w.changed.empty() || w.area <= 0)
            continue;
        host::db::select(w.area);
        w.quiet = std::make_unique<NotificationBracket>(w.area);
        w.page->IsAppendMode(host::Value(host::db::area().eof()));
        if (!w.page->IsAppendMode() && !w.page->CheckReadBuffer()) {
            w.page->ReadData();
            return false;
        }
    }

    if (lValidate) {
        for (PageWrite& w : writes) {
            if (w.changed.empty())
                continue;
            // A new record is checked whole: a required value left empty must not be stored.
            host::ObjectRef failed;
            bool passed = w.page->IsAppendMode()
                              ? w.page->ValidateAll(&failed)
                              : w.page->ValidateAll(&failed, host::Value::array(w.changed));
            if (passed)
                continue;
            // The page remembers the control, so that its display puts the focus there; the page
            // itself, not its PageID, is activated: the ID may be missing or shared.
            if (failed)
                w.page->SetFocusTo(host::Value(failed), host::Value(false));
            writes.clear();
            Activate(host::Value(w.page));
            if (failed && w.page->IsActive())
                w.page->SetFocus(host::Value(failed));
            return false;
        }
    }

    // The locks of every page first, the new records last: a refusal then leaves no appended
    // record behind, and nothing is written before every lock is held.
    bool success = true;
    for (PageWrite& w : writes) {
        if (w.changed.empty())
            continue;
        w.locks = std::make_unique<WriteLocks>(*w.page, w.area);
        w.locks->related = true;
        success = w.page->LockDbContainer(true, {}, {}, w.page->IsAppendMode());
        if (success && w.area > 0) {
            host::db::select(w.area);
            w.atEnd = host::db::area().eof();
            if (!w.atEnd) {
                success = lockRecord(w);
                w.page->IsAppendMode(host::Value(false));
            }
        }
        if (!success)
            break;
    }
    // Another station may have committed while this write waited for a lock.
    for (PageWrite& w : writes) {
        if (!success)
            break;
        if (w.changed.empty() || w.area <= 0 || w.atEnd)
            continue;
        host::db::select(w.area);
        if (!w.page->CheckReadBuffer()) {
            writes.clear();
            w.page->ReadData();
            return false;
        }
    }
    for (PageWrite& w : writes) {
        if (!success)
            break;
        if (!w.atEnd)
            continue;
        host::db::select(w.area);
        host::db::WorkArea& area = host::db::area();
        if (area.eof()) {
            // Under the file lock the blank record, its fields and its keys gather into one unit
            // written at the commit, as a record form's save of a new record does.
            success = lockFileForAppend();
            w.locks->file = success;
            success = success && DBRECAPPEND();
            if (success) {
                w.locks->record = area.recno();
                w.appended = area.recno();
            }
            w.page->IsAppendMode(host::Value(true));
        } else {
            // A second page on the record just appended for an earlier one writes into it.
            success = lockRecord(w);
            w.page->IsAppendMode(host::Value(false));
        }
    }
    if (!success) {
        dropAppended(writes);
        return false;
    }

    for (PageWrite& w : writes) {
        host::Value page(w.page);
        host::Value writeBlock = w.page->WriteBlock();
        for (const host::Value& control : w.changed) {
            if (w.area > 0)
                host::db::select(w.area);
            if (writeBlock.isBlock())
                writeBlock.block()(page, control, w.page->IsAppendMode());
            else
                ::sendMessage(control, "GetData");
        }
        if (bAfterWrite.isBlock())
            bAfterWrite.block()(page, w.page->IsAppendMode());
    }
    for (PageWrite& w : writes) {
        if (w.changed.empty() || w.area <= 0)
            continue;
        host::db::select(w.area);
        w.quiet.reset();
        host::db::WorkArea& area = host::db::area();
        // The data reaches the disk before the lock goes.
        success = area.commit() && success;
        w.appended = 0;
        if (w.locks->record != 0)
            area.unlockRecord(w.locks->record);
        w.locks->record = 0;
        if (w.locks->file) {
            area.unlockAll();
            w.locks->file = false;
        }
        if (w.page->IsAppendMode()) {
            host::Value appendOnly = w.page->GetAppendControls();
            for (const host::Value& control : host::Array(*appendOnly.array()))
                ::sendMessage(control, "Disable");
            w.page->IsAppendMode(host::Value(false));
        }
    }
    for (PageWrite& w : writes)
        w.page->ReadData();
    for (PageWrite& w : writes) {
        if (w.changed.empty())
            continue;
        w.locks.reset();
        if (success)
            w.page->SetChangeState(host::Value(change_state::kUnchanged));
    }
    writes.clear();
    if (active)
        active->SetFocus();
    return success;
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
