#include "platform/db/table_state.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/db/db_error.h"
#include "platform/db/db_path.h"
#include "platform/db/dbf_format.h"
#include "platform/db/machine_run.h"
#include "platform/db/process_random.h"
#include "platform/db/sole_opener_lease.h"

namespace host::db {

using namespace state;

namespace {

namespace fs = std::filesystem;

std::atomic<bool> everyIndexKnownToFit{false};

// The absolute folder of the file at path. A path that is absolute and normal already (as the
// default path resolves a table's name) is its own: no path is made of it at every open.
std::string absoluteFolderOf(const std::string& path) {
    std::string_view folder = std::string_view(path).substr(0, path.rfind('/') + 1);
    bool normal = folder.starts_with('/') && folder.find("//") == std::string_view::npos &&
                  folder.find("/./") == std::string_view::npos && folder.find("/../") == std::string_view::npos;
    if (normal && folder.size() > 1)
        return std::string(folder.substr(0, folder.size() - 1));
    return absolutePath(path).parent_path().string();
}

// One fewer, never below none: a session begun anew sets the count to none under a station's write.
void lessWriting(StateSlot& slot) {
    uint32_t n = slot.writingRef().load();
    while (n != 0 && !slot.writingRef().compare_exchange_weak(n, n - 1)) {
    }
}

// Whether changeTime is the look of a station whose lease the opening of this one broke, not yet
// published: that station's writes, which nobody else can have made while it held the lease. Waits
// for it to publish, at most the lock wait (a station stopped right there), and answers whether it
// did: the slot's number is changeTime then. A look it could not publish (the kernel ended its
// lease first, and another opener may have written before it) stays unexplained.
bool publishedAfterLeaseEnd(StateSlot& slot, int64_t changeTime) {
    if (changeTime == 0 || slot.leaseLookRef().load() != changeTime)
        return false;
    const auto until = std::chrono::steady_clock::now() + lockWaitLimit();
    while (slot.leaseLookRef().load() == changeTime && std::chrono::steady_clock::now() < until) {
        // A call the signal of a break in this very process can interrupt, its handler run.
        struct timespec pause {
            0, 100'000
        };
        ::nanosleep(&pause, nullptr);
    }
    // Its station ended or was stopped there: waited for once, not at every look after.
    int64_t shown = changeTime;
    slot.leaseLookRef().compare_exchange_strong(shown, 0);
    return slot.lastWrittenRef().load() == changeTime;
}

// Whether the record, judged by the table's file system (how fine its change times are, whether a
// power cut may lose them), tells of the open file too. An index of another folder may lie on another
// file system: one of whole seconds beside a table of fine times, where a write within the second of
// the close leaves the change time as recorded; one that keeps times in memory beside a table whose
// times reach the disk; a network one, whose times are the server's.
bool judgedAsTable(int fd, int tableFd, std::chrono::nanoseconds tableGranule) {
    struct stat file {};
    struct stat table {};
    if (::fstat(fd, &file) != 0 || ::fstat(tableFd, &table) != 0)
        return false;
    if (file.st_dev == table.st_dev)
        return true;
    return onLocalFileSystem(fd) && changeTimeGranule(fd) <= tableGranule &&
           (!keepsChangeTimesInMemory(fd) || keepsChangeTimesInMemory(tableFd));
}

void atLeast(StateSlot& slot, int64_t changeTime) {
    int64_t known = slot.lastWrittenRef().load();
    while (known < changeTime && !slot.lastWrittenRef().compare_exchange_weak(known, changeTime)) {
    }
}

}  // namespace

// A watched file of the table (the table's own: no name), its slot once a session is there, and
// what this station last saw of it.
//
// A spell runs from a write after a look at the change time to the next look. While a sole-opener
// lease (sole_opener_lease.h) on the file's description is held, nobody but this description can
// write the file: a spell begun after a look taken under the lease needs no look before its write
// (the change time is the one looked at), and none after it either until the lease ends, whose end
// looks for it before anybody else can open the file. So a station alone with its table looks at it
// once a unit's unlock or close, not twice a write. The table's lease is taken at its open, for its
// record locks too; an index's only once the station writes it again: an open that reads, or writes
// once, pays no calls for a lease it would not use.
class StateWatch : public WriteWatch {
public:
    StateWatch(TableState& state, std::string name, SoleOpenerLease* lease)
        : state_(&state), name_(std::move(name)), lease_(lease) {}

    void beforeWrite(const DbFile& file) noexcept override {
        if (!state_)
            return;
        if (spell_) {
            if (!quiet_ || lease_->held())
                return;
            // The lease ended: from here on the writes are looked at as any station's.
            settle(LeasedWrites::LookAt);
        }
        if (!lease_ && ++spells_ == 2)
            takeLease(file.fd());
        spell_ = true;
        fd_ = file.fd();
        quiet_ = lease_ && lookedUnderLease_ && lease_->held();
        state_->judgeBeforeWrite(*this, quiet_ ? lastFacts_ : factsOf(fd_));
        if (quiet_ && counted_)
            lease_->keepChangeTimeAtEndIn(&slot_->lastWritten, &slot_->leaseLook);
    }
    void beforeFlush(const DbFile& file) noexcept override {
        if (!state_)
            return;
        // Within the lease nothing but this station's writes can be flushed; a spell the lease's
        // end broke into is judged first, so that another program's write after that end shows.
        if (quiet_ && !lease_->held())
            settle(LeasedWrites::LookAt);
        state_->judgeBeforeFlush(*this, factsOf(file.fd()));
    }
    void closing(const DbFile&) noexcept override {
        settle(LeasedWrites::LookAt);
        // Given up while the description is still open: its number may be another file's next.
        if (ownLease_) {
            lease_ = nullptr;
            ownLease_.reset();
        }
    }

    // An index's lease: where the table is open exclusively no other station opens it, and where it
    // is shared, only while this station is alone with the table, given up with the table's lease,
    // so that another station's open never waits for an index of this one stopped meanwhile.
    void takeLease(int fd) noexcept {
        SoleOpenerLease* table = state_->tableWatch_ ? state_->tableWatch_->lease_ : nullptr;
        if (!state_->exclusive_ && !(table && table->held()))
            return;
        ownLease_ = std::make_unique<SoleOpenerLease>();
        if (state_->exclusive_)
            ownLease_->take(fd);
        else
            ownLease_->takeFollowing(fd, *table);
        lease_ = ownLease_.get();
    }

    // Whether a spell of file's writes is open.
    bool writes(const DbFile& file) const { return spell_ && fd_ == file.fd(); }

    // The change time the spell's writes left, published to every station; a spell within the lease
    // only where asked.
    void settle(LeasedWrites leased) noexcept {
        if (!spell_ || (quiet_ && leased == LeasedWrites::Wait && lease_->held()))
            return;
        spell_ = false;
        if (quiet_)
            lease_->keepChangeTimeAtEndIn(nullptr, nullptr);
        FileFacts now = factsOf(fd_);
        // Asked after the look: held then, it was held at the look, and what it finds is this
        // station's. A spell the lease's end broke into left what that end looked at (nothing to
        // vouch for, where the kernel ended it); a change since is judged, and never published as
        // this station's.
        bool underLease = lease_ && lease_->held();
        int64_t own = now.changeTime;
        if (quiet_ && !underLease) {
            own = lease_->changeTimeAtEnd();
            if (state_)
                state_->judgeAfterLease(*this, now, own);
        }
        quiet_ = false;
        if (counted_ && slot_) {
            if (own != 0 && now.inode == slot_->inodeRef().load())
                atLeast(*slot_, own);
            lessWriting(*slot_);
        }
        counted_ = false;
        if (own != 0)
            lastSeen_ = own;
        lastFacts_ = now;
        lookedUnderLease_ = underLease;
    }

    TableState* state_;
    std::string name_;
    SoleOpenerLease* lease_;  // the table's for the table's watch; an index's own once it is taken
    std::unique_ptr<SoleOpenerLease> ownLease_;  // an index's, from its second spell to its close
    int spells_ = 0;  // of an index, until its lease is taken
    StateSlot* slot_ = nullptr;
    int fd_ = -1;
    bool spell_ = false;    // written since the last settle
    bool quiet_ = false;    // the spell began within the lease, unlooked-at
    bool counted_ = false;  // counted among the stations writing the file
    int64_t lastSeen_ = 0;  // the change time this station last saw; 0: none yet
    FileFacts lastFacts_;   // the file as this station last looked at it
    bool lookedUnderLease_ = false;  // that look was taken while the lease was held
};

TableState::TableState() = default;

TableState::~TableState() {
    // The files may outlive this station's part (an index closed after its table): their watches
    // then hear nothing more.
    for (const std::shared_ptr<StateWatch>& w : watches_) {
        w->settle(LeasedWrites::LookAt);
        w->state_ = nullptr;
    }
}

std::string TableState::nameOf(const std::string& path) const {
    // Every index of a table is reached as the table was (the default path, as a rule): a name whose
    // folder is spelt as the table's lies in the table's folder, as the bytes before the last
    // separators tell without making a path of either. Asked at every index added and written.
    size_t cut = path.rfind('/') + 1;
    std::string_view file = std::string_view(path).substr(cut);
    if (std::string_view(path).substr(0, cut) == tableFolderAsGiven_ && !file.empty() && file != "." &&
        file != "..")
        return std::string(file);
    fs::path p = absolutePath(path);
    return p.parent_path() == folder_ ? p.filename().string() : p.string();
}

void TableState::join(const std::string& tablePath, DbFile& table, bool othersWrite,
                      bool leftBeforeARestart, std::optional<files::AccessList>* tableAccess) {
    // Clients of a network file system share no mapping, and its time stamps are the server's:
    // nothing is recorded there, and every index is compared.
    if (!onLocalFileSystem(table.fd()))
        return;
    table_ = &table;
    tablePath_ = tablePath;
    folder_ = absoluteFolderOf(tablePath);
    tableFolderAsGiven_ = tablePath.substr(0, tablePath.rfind('/') + 1);
    granule_ = changeTimeGranule(table.fd());
    file_ = StateFile::openFor(tablePath, table, false, tableAccess);
    sessionSeen_ = file_.isOpen() ? file_.session() : kNoRecord;
    pending_ = !othersWrite || !file_.isOpen() || sessionSeen_ == 0 || sessionSeen_ == kNoRecord;
    if (!pending_) {
        session_ = sessionSeen_;
        return;
    }
    // Compared before anything is written: the log's units written again after this move the change
    // times, and have the indexes compared as any change would.
    std::optional<StateRecord> record = file_.isOpen() ? file_.record() : std::nullopt;
    if (record && leftBeforeARestart) {
        record.reset();
        sessionSeen_ = kNoRecord;
        try {
            file_.voidRecord();
        } catch (const Error&) {
            // Voided in the cache at least: the next open of this run finds no record.
        }
    }
    // A file system that keeps change times in memory for hours (lazytime) may have lost another
    // program's change time to a power cut since the record was taken, and kept its write: a record
    // of another run of the machine (or of a run not told) no longer vouches for any file there.
    if (record && (runTag() == 0 || record->run != runTag()) && keepsChangeTimesInMemory(table.fd()))
        record.reset();
    FileFacts now = factsOf(table.fd());
    tableAtJoin_ = now;
    if (record && record->table.name == nameOf(tablePath) && record->table.facts == now &&
        certain(record->table.facts, record->takenAt, granule_))
        for (const StateRecord::Entry& e : record->indexes)
            if (certain(e.facts, record->takenAt, granule_))
                seeds_.push_back(e);
}

void TableState::watchTable(SoleOpenerLease& lease, bool exclusive) {
    if (!table_)
        return;
    exclusive_ = exclusive;
    // The table's state for the session, or for the record's judgement: another program's later
    // store through a mapping it made writable before would move no change time.
    table_->writeBackEveryPage();
    tableAtWatch_ = factsOf(table_->fd());
    // The record vouched for the table as join found it. A write between (another program's, landing
    // while the open read the header and looked at the log; or a log's units written again) is none of
    // the stations' that the record knows: taken as the table's state from here on, it would pass
    // unseen at this open and at every one after the close that records it.
    if (tableAtWatch_ != tableAtJoin_)
        seeds_.clear();
    tableWatch_ = watchAs(*table_, {}, &lease);
}

bool TableState::session() {
    if (!table_)
        return false;
    if (!pending_)
        return file_.isOpen();
    pending_ = false;
    if (!file_.isOpen()) {
        file_ = StateFile::openFor(tablePath_, *table_, true);
        if (!file_.isOpen())
            return false;
        // Made now (by this station, or by another first at the same moment, whose session then
        // stands): begun from no record.
        sessionSeen_ = kNoRecord;
    }
    // The indexes watched are mostly among the seeds; one that is not is claimed at its next write,
    // which then may take a fault of its own.
    file_.prepareLayout(std::max(seeds_.size(), watches_.size()));
    // Of two stations that both count as the first, the one that begins lays the live part out; the
    // other takes it as it is.
    if (!file_.claimSession(sessionSeen_, kPreparing)) {
        session_ = file_.session();
        return true;
    }
    StateSlot& table = file_.slot(0);
    file_.clearSlots(nameOf(tablePath_));
    table.inodeRef().store(tableAtWatch_.inode);
    table.lastWrittenRef().store(tableAtWatch_.changeTime);
    table.sessionStart = tableAtWatch_.changeTime;
    for (const StateRecord::Entry& e : seeds_)
        if (StateSlot* s = file_.findOrClaim(e.name)) {
            s->inodeRef().store(e.facts.inode);
            s->lastWrittenRef().store(e.facts.changeTime);
            bool used = std::find(usedWhilePending_.begin(), usedWhilePending_.end(), e.name) !=
                        usedWhilePending_.end();
            s->flagsRef().fetch_or(used ? kFits | kUsed : kFits);
        }
    seeds_.clear();
    usedWhilePending_.clear();
    uint64_t id = 0;
    while (id <= kPreparing)
        id = processRandom();
    file_.setSession(id);
    session_ = id;
    return true;
}

void TableState::takeSessionBegun() {
    if (pending_ && file_.isOpen() && file_.session() != sessionSeen_) {
        pending_ = false;
        session_ = file_.session();
    }
}

bool TableState::ours() {
    uint64_t now = file_.session();
    // Begun by another station that counted as the first too, and still being laid out when this one
    // took it.
    if (session_ == kPreparing && now > kPreparing)
        session_ = now;
    return !file_.lost() && now == session_ && now > kPreparing;
}

bool TableState::tableAsLeft(int64_t* changeTime) {
    // This station's own writes first, also those the lease kept unlooked-at.
    if (tableWatch_)
        tableWatch_->settle(LeasedWrites::LookAt);
    StateSlot& slot = file_.slot(0);
    FileFacts now = factsOf(table_->fd());
    // Another file put in the table's place while stations work is one whose indexes nobody compared.
    if (now.inode == 0 || now.inode != slot.inodeRef().load()) {
        markEveryIndexToCompare();
        return false;
    }
    if (changeTime)
        *changeTime = now.changeTime;
    if (now.changeTime == slot.lastWrittenRef().load() ||
        (tableWatch_ && now.changeTime == tableWatch_->lastSeen_) ||
        publishedAfterLeaseEnd(slot, now.changeTime))
        return true;
    // A change no station's write explains is another program's; one while a station is between a
    // write and its look may be that station's, and has only this station compare.
    if (!writerBetween(slot, now.changeTime))
        markEveryIndexToCompare(now.changeTime);
    return false;
}

bool TableState::knownToFit(const DbFile& index, std::optional<FileFacts>& tableNow) {
    if (everyIndexKnownToFit.load(std::memory_order_relaxed))
        return true;
    if (!table_)
        return false;
    // Another station that counted as the first began the session meanwhile: it tells from now on.
    takeSessionBegun();
    FileFacts now = factsOf(index.fd());
    if (pending_) {
        // Nothing written since the open: the record tells, as long as the table is as it was then.
        // Found so once the table's lease was taken, it stays so while the lease is held (it is
        // taken once an open): nobody but this description can write the table meanwhile, and its
        // own first write ends the pending state. An index added alone then looks at its own file
        // only.
        SoleOpenerLease* lease = tableWatch_ ? tableWatch_->lease_ : nullptr;
        if (!tableAsAtWatch_ || !lease || !lease->held()) {
            if (!tableNow)
                tableNow = factsOf(table_->fd());
            if (*tableNow != tableAtWatch_)
                return false;
            tableAsAtWatch_ = true;
        }
        std::string name = nameOf(index.path());
        bool known = std::any_of(seeds_.begin(), seeds_.end(),
                                 [&](const StateRecord::Entry& e) { return e.name == name && e.facts == now; });
        if (known)
            usedWhilePending_.push_back(name);
        return known;
    }
    if (!file_.isOpen() || !ours())
        return false;
    int64_t tableChange = 0;
    const bool asLeft = tableAsLeft(&tableChange);
    StateSlot* slot = file_.find(nameOf(index.path()));
    if (!slot || (slot->flagsRef().load() & kFits) == 0)
        return false;
    // A table written since the stations' last write (by another program, or by a station still
    // between its write and its look): the index fits it only where its comparison began at the
    // change time the table has now, which no later write leaves it.
    if (!asLeft && (tableChange == 0 || slot->sessionStartRef().load() != tableChange))
        return false;
    if (now.inode != slot->inodeRef().load() || now.changeTime != slot->lastWrittenRef().load())
        return false;
    slot->flagsRef().fetch_or(kUsed);
    return true;
}

void TableState::fits(const DbFile& index, const FileFacts& facts, const FileFacts& table) {
    if (!session() || !ours())
        return;
    StateSlot* slot = file_.findOrClaim(nameOf(index.path()));
    if (!slot)
        return;
    if (slot->inodeRef().load() != facts.inode) {
        slot->inodeRef().store(facts.inode);
        slot->lastWrittenRef().store(facts.changeTime);
    } else {
        atLeast(*slot, facts.changeTime);
    }
    // The table's change time the comparison began at, which vouches for the table as the comparison
    // read it only where any change after that look gets a time of its own; set before the index
    // counts as fitting, so that whoever sees it fitting sees the time it fits at.
    const bool vouches = granule_.count() == 0 && table.inode != 0 && table.changeTime != 0 &&
                         table.inode == file_.slot(0).inodeRef().load();
    slot->sessionStartRef().store(vouches ? table.changeTime : 0);
    slot->flagsRef().fetch_and(~kForeign);
    slot->flagsRef().fetch_or(kFits | kUsed);
}

bool TableState::writerBetween(StateSlot& slot, int64_t changeTime) {
    if (slot.writingRef().load() == 0)
        return false;
    // This station's own spell of the file, through another description or watch, is one.
    for (const std::shared_ptr<StateWatch>& w : watches_)
        if (w->counted_ && w->slot_ == &slot)
            return true;
    // Every spell of a station's writes runs under a lock of the table it holds for writing from
    // before the write until after its look: the header lock (a unit, its completion, a checkpoint;
    // an exclusive opener's range covers it), one of the written-in-place locks (a record written in
    // place), the file lock (a build). Where another description holds none of them, the count is a
    // station's killed between its write and its look, and would have every later write of another
    // program taken for that station's until the session ends. Asked only where a change is not
    // explained; the file lock by its last byte, which no record's lock shares.
    try {
        if (table_->heldByOthers(dbf::kHeaderLock, 1, true) ||
            table_->heldByOthers(dbf::kFileLockStart + dbf::kFileLockLength - 1, 1, true) ||
            table_->heldByOthers(dbf::kInPlaceLock, dbf::kInPlaceLocks, true))
            return true;
    } catch (const Error&) {
        return true;
    }
    // A station that looked and let its lock go meanwhile published what it looked at.
    return slot.lastWrittenRef().load() == changeTime;
}

void TableState::markEveryIndexToCompare(int64_t tableChange) {
    if (!session() || !ours())
        return;
    file_.slot(0).flagsRef().fetch_or(kForeign);
    for (int i = 1; i < kSlotCount; ++i) {
        StateSlot& s = file_.slot(i);
        // Compared with the table as that write left it (its comparison began at the change time
        // found): it fits it.
        if (tableChange != 0 && s.sessionStartRef().load() == tableChange)
            continue;
        s.flagsRef().fetch_and(~kFits);
    }
}

bool TableState::writtenByOthers() {
    if (!table_)
        return false;
    takeSessionBegun();
    if (pending_) {
        // Nothing written since the open: the table as this station found it then.
        if (factsOf(table_->fd()) == tableAtWatch_)
            return false;
        markEveryIndexToCompare();
        return true;
    }
    // Bytes that are no session's tell nothing: the table may have been written. Another program's
    // write found once in the session stays found: a station's save after it leaves the table as that
    // station left it, not the indexes with the keys of the records that program appended.
    return file_.isOpen() &&
           (!ours() || (file_.slot(0).flagsRef().load() & kForeign) != 0 || !tableAsLeft());
}

void TableState::watch(DbFile& file) {
    if (table_)
        watchAs(file, nameOf(file.path()), nullptr);
}

StateWatch* TableState::watchAs(DbFile& file, std::string name, SoleOpenerLease* lease) {
    if (file.readOnly())
        return nullptr;
    auto w = std::make_shared<StateWatch>(*this, std::move(name), lease);
    watches_.push_back(w);
    file.watchWrites(w);
    return w.get();
}

void TableState::settle() {
    settle(LeasedWrites::Wait);
}

void TableState::settle(const DbFile& file) {
    // A spell is open only on a description still open (its close settles it): the descriptor tells
    // which.
    for (const std::shared_ptr<StateWatch>& w : watches_)
        if (w->writes(file))
            w->settle(LeasedWrites::Wait);
}

void TableState::settle(LeasedWrites leased) {
    for (const std::shared_ptr<StateWatch>& w : watches_)
        w->settle(leased);
    // Watches of files closed since go.
    std::erase_if(watches_, [](const std::shared_ptr<StateWatch>& w) { return w.use_count() == 1; });
}

void TableState::judgeBeforeWrite(StateWatch& watch, const FileFacts& now) {
    wrote_ = true;
    if (!session() || !ours())
        return;
    if (!watch.slot_)
        watch.slot_ = watch.name_.empty() ? &file_.slot(0) : file_.findOrClaim(watch.name_);
    StateSlot* slot = watch.slot_;
    if (!slot || now.inode == 0 || now.inode != slot->inodeRef().load())
        return;
    int64_t known = slot->lastWrittenRef().load();
    bool explained = now.changeTime == watch.lastSeen_ || now.changeTime == known ||
                     publishedAfterLeaseEnd(*slot, now.changeTime);
    // Another station between its write and its look at the change time may have made it: not told
    // from another program's then.
    if (!explained && !writerBetween(*slot, now.changeTime)) {
        slot->flagsRef().fetch_or(kForeign);
        markEveryIndexToCompare();
    }
    slot->writingRef().fetch_add(1);
    watch.counted_ = true;
}

void TableState::judgeBeforeFlush(StateWatch& watch, const FileFacts& now) {
    takeSessionBegun();
    if (sessionSynced_ || pending_ || !file_.isOpen() || !ours())
        return;
    StateSlot* slot = watch.name_.empty() ? &file_.slot(0) : file_.find(watch.name_);
    if (!slot)
        return;
    bool found = ((file_.slot(0).flagsRef().load() | slot->flagsRef().load()) & kForeign) != 0;
    // A change no station's write explains, and none is between a write and its look: another
    // program's, as before a write.
    if (!found && now.inode != 0 && now.inode == slot->inodeRef().load() &&
        now.changeTime != watch.lastSeen_ && now.changeTime != slot->lastWrittenRef().load() &&
        !publishedAfterLeaseEnd(*slot, now.changeTime) && !writerBetween(*slot, now.changeTime)) {
        slot->flagsRef().fetch_or(kForeign);
        markEveryIndexToCompare();
        found = true;
    }
    if (!found)
        return;
    try {
        file_.syncSession();
        sessionSynced_ = true;
    } catch (const Error&) {
        // Not synced: what a crash keeps is judged at the next open by the log alone, as before.
    }
}

void TableState::judgeAfterLease(StateWatch& watch, const FileFacts& now, int64_t atEnd) {
    if (!watch.counted_ || !watch.slot_ || !ours())
        return;
    StateSlot& slot = *watch.slot_;
    // The end of the lease looked at what this station's writes left. A change since is another
    // station's (published, or made by one still between its write and its look), another
    // program's, or a write of this station's own begun as the lease ended, which cannot be told
    // from another program's and is judged as one. An end the kernel forced (this station stopped
    // past the break time) looked at nothing that can be trusted.
    if (now.inode != slot.inodeRef().load() || (atEnd != 0 && now.changeTime == atEnd) ||
        now.changeTime == slot.lastWrittenRef().load() || slot.writingRef().load() > 1)
        return;
    slot.flagsRef().fetch_or(kForeign);
    markEveryIndexToCompare();
}

void TableState::recordAtLastClose(const DbFile& table, const std::vector<const DbFile*>& indexes) {
    if (!table_)
        return;
    settle(LeasedWrites::LookAt);
    takeSessionBegun();
    // Nothing written, nothing found: the record stands as it did, or none does.
    if (pending_ || !file_.isOpen())
        return;
    if (!ours()) {
        // Not this session's bytes: a record they hold (an earlier close's copied back, another
        // table's, one another station wrote while this one, unseen, still wrote) must not stand.
        if (file_.session() == 0 && !file_.lost())
            file_.setSession(kNoRecord);
        return;
    }
    try {
        // Where nothing is recorded, a record an earlier close wrote while this station, unseen, still
        // wrote must not stand either.
        file_.setSession(kNoRecord);
        StateRecord record;
        // A change within the time stamp's granule after the moment the record is taken may leave the
        // change time as recorded.
        record.takenAt = granule_.count() == 0 ? 0 : file_.touch();
        record.run = runTag();
        StateSlot& t = file_.slot(0);
        FileFacts tableNow = factsOf(table.fd());
        // The table only as the stations' own last write left it: found written by another program
        // meanwhile, or one of its writers killed between a write and the look at its change time,
        // it has no record, and every index is compared at the next open.
        if ((t.flagsRef().load() & kForeign) != 0 || t.writingRef().load() != 0 || tableNow.inode == 0 ||
            tableNow.inode != t.inodeRef().load() || tableNow.changeTime != t.lastWrittenRef().load())
            return;
        record.table = {nameOf(table.path()), tableNow};
        bool tableWritten = tableNow.changeTime != t.sessionStart;
        for (int i = 1; i < kSlotCount; ++i) {
            StateSlot& s = file_.slot(i);
            uint32_t flags = s.flagsRef().load();
            // An index nobody added while the table was written may lack its changes.
            if ((flags & kNamed) == 0 || (flags & kFits) == 0 || (flags & kForeign) != 0 ||
                ((flags & kUsed) == 0 && tableWritten) || s.writingRef().load() != 0)
                continue;
            std::string name(s.name, strnlen(s.name, kNameSize));
            // The file the name leads to is the one the next opener takes. An index of another folder
            // is looked up by no name (a path there could lead into a mount that never answers): only
            // where this station has it open, and where its file system keeps times as the table's.
            FileFacts facts;
            if (name.find('/') == std::string::npos) {
                facts = factsAt((folder_ + "/" + name).c_str());
            } else {
                auto open = std::find_if(indexes.begin(), indexes.end(),
                                         [&](const DbFile* f) { return nameOf(f->path()) == name; });
                if (open != indexes.end() && judgedAsTable((*open)->fd(), table.fd(), granule_))
                    facts = factsOf((*open)->fd());
            }
            if (facts.inode == 0 || facts.inode != s.inodeRef().load() ||
                facts.changeTime != s.lastWrittenRef().load())
                continue;
            if (std::none_of(record.indexes.begin(), record.indexes.end(),
                             [&](const StateRecord::Entry& e) { return e.name == name; }))
                record.indexes.push_back({name, facts});
        }
        file_.writeRecord(record);
    } catch (const Error&) {
        // A record not written is none: the next open compares.
    }
}

void TableState::leave() {
    settle(LeasedWrites::LookAt);
    if (pending_ || !file_.isOpen())
        return;
    // A record stands (the session ended while this station, unseen, still wrote): void it.
    if (wrote_ && file_.session() == 0)
        file_.setSession(kNoRecord);
}

}  // namespace host::db

namespace host::test {

void takeIndexesAsKnownToFit(bool on) {
    db::everyIndexKnownToFit.store(on, std::memory_order_relaxed);
}

}  // namespace host::test
