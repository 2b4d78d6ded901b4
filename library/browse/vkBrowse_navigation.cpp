// How the data browse moves through its source: the skip dispatcher and the three skippers, the
// append row, its own navigation operations, and keeping the work area's other clients informed
// of the final record only.

#include "library/browse/vkBrowse.h"
#include "library/controls/edit_reports.h"
#include "library/data/area_bracket.h"
#include "library/data/vkDataDialog.h"
#include "library/dialogs/window_access.h"
#include "platform/db/database.h"

namespace {

// Keeps the browse's work area quiet for a scope, also when the engine throws.
class Quiet {
public:
    Quiet(vkBrowse& browse, bool on, void (vkBrowse::*resume)())
        : browse_(browse), on_(on), resume_(resume) {}
    ~Quiet() {
        if (on_)
            (browse_.*resume_)();
    }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    vkBrowse& browse_;
    bool on_;
    void (vkBrowse::*resume_)();
};

// The records a database skipper moves through: the current work area, or a navigation object.
class Rows {
public:
    // Answers false when the move failed on an error (a damaged index page): the pointer stays.
    virtual bool skip(long n) = 0;
    virtual bool eof() = 0;
    virtual bool bof() = 0;
    virtual long recno() = 0;
    virtual long lastRec() = 0;

protected:
    ~Rows() = default;
};

class AreaRows final : public Rows {
public:
    explicit AreaRows(host::db::WorkArea& area) : area_(area) {}
    bool skip(long n) override { return area_.skip(n); }
    bool eof() override { return area_.eof(); }
    bool bof() override { return area_.bof(); }
    long recno() override { return long(area_.recno()); }
    long lastRec() override { return long(area_.lastRec()); }

private:
    host::db::WorkArea& area_;
};

class ServerRows final : public Rows {
public:
    explicit ServerRows(vkBrowseServer& server) : server_(server) {}
    // The object's Skip answers nothing: its move is taken as made.
    bool skip(long n) override {
        server_.Skip(n);
        return true;
    }
    bool eof() override { return server_.Eof(); }
    bool bof() override { return server_.Bof(); }
    long recno() override { return server_.Recno(); }
    long lastRec() override { return server_.LastRec(); }

private:
    vkBrowseServer& server_;
};

// Moves up to nWanted rows and answers how many it moved. A forward move past the last record
// opens the append row when appending is enabled, else it stays on the last record. An empty
// table is judged by the current work area, which is the source's own.
long skipThrough(Rows& rows, long nWanted, bool enableAppend, bool& appendMode) {
    long counter = 0;
    if (host::db::area().lastRec() == 0)
        return 0;
    if (nWanted == 0) {
        if (!rows.eof())
            rows.skip(0);
    } else if (nWanted > 0 && rows.recno() != rows.lastRec() + 1) {
        appendMode = false;
        while (counter < nWanted) {
            // A move that failed ends the rows here: the next one would meet the same error.
            if (!rows.skip(1))
                break;
            if (rows.eof()) {
                if (enableAppend) {
                    appendMode = true;
                    ++counter;
                } else {
                    rows.skip(-1);
                }
                break;
            }
            ++counter;
        }
    } else if (nWanted < 0) {
        appendMode = false;
        while (counter > nWanted) {
            if (!rows.skip(-1) || rows.bof())
                break;
            --counter;
        }
    }
    return counter;
}

}  // namespace

// --- Notifications -------------------------------------------------------------------------------

void vkBrowse::suspend() {
    if (int area = dbSelect(); area > 0)
        host::db::area(area).suspendNotifications();
}

void vkBrowse::resume() {
    if (int area = dbSelect(); area > 0)
        host::db::area(area).resumeNotifications();
}

void vkBrowse::rereadRecord() {
    if (server_) {
        server_->Skip(0);
    } else if (nDBF > 0) {
        AreaBracket area(nDBF);
        host::db::area(nDBF).skip(0);
    }
}

long vkBrowse::physicalRecno() {
    if (server_)
        return server_->Recno();
    return nDBF > 0 ? long(host::db::area(nDBF).recno()) : 0;
}

void vkBrowse::beginMoves() {
    if (moveDepth_++ > 0 || nMode != 1 || !hasDatabase())
        return;
    recnoBefore_ = physicalRecno();
    suspend();
}

void vkBrowse::endMoves() {
    if (--moveDepth_ > 0 || nMode != 1 || !hasDatabase())
        return;
    resume();
    // The clients already stand on the record the operation started from.
    if (physicalRecno() != recnoBefore_)
        ownReread();
}

void vkBrowse::ownReread() {
    ++moveDepth_;
    struct Done {
        int& depth;
        ~Done() { --depth; }
    } done{moveDepth_};
    rereadRecord();
}

void vkBrowse::follow(int nArea) {
    if (nArea == followed_)
        return;
    auto client = std::static_pointer_cast<host::db::NotificationClient>(self());
    if (followed_ > 0)
        host::db::area(followed_).deregisterClient(client);
    followed_ = nArea;
    if (nArea > 0)
        host::db::area(nArea).registerClient(client);
}

void vkBrowse::notify(int event, int code) {
    if (event != host::db::kNotifyEvent)
        return;
    if (auto dialog = dialog_.lock())
        dialog->notify(event, code);
    // Moves of the browse's own are in its rows already; another's move shows at the next paint.
    if (moveDepth_ == 0)
        invalidateRows();
}

// A record dialog on the browse's own work area is taken off the area's clients (the browse moves
// the record pointer row by row); it hears the final moves through the browse from now on and is
// given its place back when the browse goes.
void vkBrowse::takeOverDialog() {
    host::ObjectRef parentObject = GetParent();
    if (nDBF <= 0 || !isInstance<vkDataDialog>(parentObject) || dialog_.lock())
        return;
    int area = std::dynamic_pointer_cast<vkDataDialog>(parentObject)->dbSelect();
    auto client = std::dynamic_pointer_cast<host::db::NotificationClient>(parentObject);
    if (area <= 0 || area != nDBF || !client)
        return;
    AreaBracket selected(nDBF);
    host::db::area(nDBF).deregisterClient(client);
    dialog_ = client;
    dialogArea_ = nDBF;
}

void vkBrowse::destroying() {
    if (auto dialog = dialog_.lock(); dialog && host::db::area(dialogArea_).used())
        host::db::area(dialogArea_).registerClient(dialog);
    dialog_.reset();
    follow(0);
    host::Browse::destroying();
}

// --- The skip dispatcher and the skippers --------------------------------------------------------

long vkBrowse::vkSkipBlock(long nWanted) {
    if (bSkipperEx)
        return long(bSkipperEx(nWanted, host::Value(self())).number());
    if (nMode == 1) {
        long moved = 0;
        {
            if (nWanted != 0)
                suspend();
            Quiet quiet(*this, nWanted != 0, &vkBrowse::resume);
            moved = server_ ? DboSkipper(nWanted) : DbSkipper(nWanted);
        }
        if (nWanted != 0)
            ownReread();
        return moved;
    }
    if (nMode == 2)
        return ASkipper(nWanted);
    return 0;
}

long vkBrowse::DbSkipper(long nWanted) {
    AreaRows rows(host::db::area());
    return skipThrough(rows, nWanted, lEnableAppend, lAppendMode);
}

long vkBrowse::DboSkipper(long nWanted) {
    ServerRows rows(*server_);
    return skipThrough(rows, nWanted, lEnableAppend, lAppendMode);
}

long vkBrowse::ASkipper(long nWanted) {
    // An empty array has no row to stand on: nothing moves and nothing is read.
    if (nLastRec <= 0)
        return 0;
    clampArrayRow();
    long moved = nWanted;
    if (nRecno + nWanted < 1)
        moved = 1 - nRecno;
    else if (nRecno + nWanted > nLastRec)
        moved = nLastRec - nRecno;
    nRecno += moved;
    return moved;
}

// --- Navigation operations -----------------------------------------------------------------------

void vkBrowse::RefreshAll() {
    bool quietArea = hasDatabase();
    if (quietArea)
        suspend();
    Quiet quiet(*this, quietArea, &vkBrowse::resume);
    refreshAll();
}

void vkBrowse::Skip(const host::Value& nRows) {
    if (!hasDatabase())
        return;
    long n = nRows.isNumber() ? long(nRows.number()) : 1;
    for (long i = 0; i < n; ++i) {
        down();
        refreshCurrent();
    }
    for (long i = 0; i > n; --i) {
        up();
        refreshCurrent();
    }
    if (n == 0) {
        // With a navigation object the re-read goes to it: work area nDBF is 0 then.
        ownReread();
        refreshCurrent();
    }
}

void vkBrowse::Goto(long nRecord) {
    if (server_)
        server_->Goto(nRecord);
    else if (nDBF > 0)
        host::db::area(nDBF).goTo(uint32_t(std::max(0L, nRecord)));
    RefreshAll();
}

void vkBrowse::GoTop() {
    toEnd(true);
}

void vkBrowse::GoBottom() {
    toEnd(false);
}

void vkBrowse::toEnd(bool top) {
    if (!hasDatabase())
        return;
    {
        suspend();
        Quiet quiet(*this, true, &vkBrowse::resume);
        AreaBracket area(dbSelect());
        if (top)
            goTop();
        else
            goBottom();
        RefreshAll();
    }
    ownReread();
}

void vkBrowse::Append() {
    if (server_) {
        server_->Append();
        RefreshAll();
        server_->Goto(server_->Recno());
    } else if (nDBF > 0) {
        AreaBracket area(nDBF);
        host::db::area(nDBF).appendBlank();
        RefreshAll();
        Goto(Recno());
    }
}
