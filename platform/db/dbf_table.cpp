#include "platform/db/dbf_table.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <utility>

#include "platform/core/clock.h"
#include "platform/core/cp850.h"
#include "platform/core/dates.h"
#include "platform/db/checked_file.h"
#include "platform/db/db_error.h"
#include "platform/db/dbf_format.h"
#include "platform/db/file_facts.h"
#include "platform/db/mapped_read.h"
#include "platform/db/process_random.h"
#include "platform/db/stale_indexes.h"

namespace host::db {

namespace {

// The unit's position while a checkpoint empties the log: no record's, and not 0, so that nobody
// writes a record in place while the log still holds units.
constexpr uint32_t kEmptying = 1;

// The first reads of a table are read calls: opening it peeks at its header a few times for every
// index and reads one record, and the first touch of each page of a fresh mapping costs far more
// than a read call (a fault that builds page tables: here about what a hundred read calls or more
// cost). A table read on is read through the mapping. Indexes added one call at a time read the
// header five times each (while the lease is held, only where it may have changed) and the first
// record again.
constexpr int kReadsBeforeMapping = 256;

// Where two records of n bytes first differ (n when they are equal), and one past where they last
// differ: eight bytes at a time, as a record written in place mostly changes one field.
size_t firstDifference(const char* a, const char* b, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (uint64_t diff = x ^ y)
            return i + size_t(std::endian::native == std::endian::little ? std::countr_zero(diff)
                                                                         : std::countl_zero(diff)) /
                           8;
    }
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

size_t endOfDifference(const char* a, const char* b, size_t n) {
    size_t end = n;
    for (; end >= 8; end -= 8) {
        uint64_t x, y;
        std::memcpy(&x, a + end - 8, 8);
        std::memcpy(&y, b + end - 8, 8);
        if (uint64_t diff = x ^ y)
            return end - size_t(std::endian::native == std::endian::little ? std::countl_zero(diff)
                                                                           : std::countr_zero(diff)) /
                             8;
    }
    while (end > 0 && a[end - 1] == b[end - 1])
        --end;
    return end;
}

std::string upperTrimmed(std::string_view name) {
    size_t b = name.find_first_not_of(' ');
    size_t e = name.find_last_not_of(' ');
    if (b == std::string_view::npos)
        return {};
    return cp850::upper(name.substr(b, e - b + 1));
}

bool validFieldName(const std::string& name) {
    if (name.empty() || name.size() > 10 || !(name[0] >= 'A' && name[0] <= 'Z'))
        return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

[[noreturn]] void damaged(const std::string& path, const std::string& what) {
    fail("damaged or foreign table: " + what, path, gen::kCorruption);
}

// The field a descriptor of the header describes (number counts from 1), checked; without its offset.
Field descriptorField(const std::string& path, const char* d, std::size_t number, bool binaryMemos,
                      const CodePage& page) {
    Field f;
    f.name = upperTrimmed(std::string(d, strnlen(d, dbf::kFieldNameSize)));
    f.type = char(cp850::toUpper(uint8_t(d[dbf::kOffFieldType])));
    f.width = uint8_t(d[dbf::kOffFieldWidth]);
    f.decimals = uint8_t(d[dbf::kOffFieldDecimals]);
    if (f.type == 'C') {
        f.width += f.decimals << 8;
        f.decimals = 0;
    } else if (f.type == 'F') {
        f.type = 'N';  // dBASE IV floats are written like numbers
    }
    if (f.name.empty())
        damaged(path, "field " + std::to_string(number) + " has no name");
    if (f.type != 'C' && f.type != 'N' && f.type != 'D' && f.type != 'L' && f.type != 'M')
        fail("table field " + f.name + " has the type \"" + std::string(1, f.type) +
                 "\", which is not supported",
             path, gen::kUnsupported);
    if (f.width == 0)
        damaged(path, "field " + f.name + " has width 0");
    if (f.type == 'D' && f.width != 8)
        damaged(path, "date field " + f.name + " is not 8 wide");
    f.binary = binaryMemos && f.type == 'M' && f.width == 4;
    // A character field a later version flags as binary holds bytes, not text of the page.
    bool binaryText = binaryMemos && (uint8_t(d[dbf::kOffFieldFlags]) & dbf::kFieldFlagBinary) != 0;
    if (f.type == 'C' && !page.is850() && !binaryText)
        f.codePage = &page;
    return f;
}

// The fields of a new table, checked, with their offsets; throws for an invalid structure.
std::vector<Field> layOut(const std::string& path, const std::vector<FieldDefinition>& definitions) {
    auto invalid = [&](const std::string& what) {
        fail("invalid table structure: " + what, path, gen::kArgument);
    };
    if (definitions.empty())
        invalid("no fields");
    if (definitions.size() > dbf::kMaxFields)
        invalid("too many fields");
    std::vector<Field> fields;
    std::set<std::string> names;
    uint32_t offset = 1;
    for (const FieldDefinition& given : definitions) {
        Field f;
        f.name = upperTrimmed(given.name);
        f.type = char(cp850::toUpper(uint8_t(given.type)));
        f.width = given.width;
        f.decimals = 0;
        if (!validFieldName(f.name))
            invalid("field name \"" + given.name + "\"");
        if (!names.insert(f.name).second)
            invalid("field " + f.name + " named twice");
        switch (f.type) {
            case 'C':
                if (f.width < 1 || f.width > 65535)
                    invalid("width of field " + f.name);
                break;
            case 'N':
                f.decimals = given.decimals;
                if (f.width < 1 || f.width > 20 || f.decimals > 15 ||
                    (f.decimals > 0 && f.decimals + 2 > f.width))
                    invalid("width or decimals of field " + f.name);
                break;
            case 'D':
                f.width = 8;
                break;
            case 'L':
                f.width = 1;
                break;
            default:
                invalid("type \"" + std::string(1, given.type) + "\" of field " + f.name);
        }
        f.offset = offset;
        offset += f.width;
        if (offset > 65535)
            invalid("records longer than 65535 bytes");
        fields.push_back(f);
    }
    return fields;
}

uint32_t newLogIdentity() {
    uint32_t id = 0;
    while (id == 0)
        id = std::random_device{}();
    return id;
}

void putToday(char* p) {
    YearMonthDay ymd = toYearMonthDay(clock::today());
    p[0] = char(std::max(0, ymd.year - 1900) & 0xFF);
    p[1] = char(ymd.month);
    p[2] = char(ymd.day);
}

}  // namespace

void DbfTable::create(const std::string& path, const std::vector<FieldDefinition>& definitions,
                      bool keepExisting) {
    std::vector<Field> fields = layOut(path, definitions);
    uint32_t headerLength = dbf::kHeaderSize + dbf::kDescriptorSize * uint32_t(fields.size()) + 1;
    uint32_t recordLength = fields.back().offset + fields.back().width;

    std::string bytes(headerLength + 1, '\0');
    bytes[dbf::kOffVersion] = char(dbf::kVersion);
    putToday(&bytes[dbf::kOffDate]);
    dbf::put16(&bytes[dbf::kOffHeaderLength], uint16_t(headerLength));
    dbf::put16(&bytes[dbf::kOffRecordLength], uint16_t(recordLength));
    bytes[dbf::kOffLanguage] = char(dbf::kCodePage850);
    dbf::put32(&bytes[dbf::kOffLogIdentity], newLogIdentity());
    dbf::put16(&bytes[dbf::kOffWriterStamp], dbf::writerStamp(bytes.data()));
    for (size_t i = 0; i < fields.size(); ++i) {
        char* d = &bytes[dbf::kHeaderSize + dbf::kDescriptorSize * i];
        const Field& f = fields[i];
        f.name.copy(d + dbf::kOffFieldName, f.name.size());
        d[dbf::kOffFieldType] = f.type;
        d[dbf::kOffFieldWidth] = char(f.width & 0xFF);
        d[dbf::kOffFieldDecimals] = char(f.type == 'C' ? f.width >> 8 : f.decimals);
    }
    bytes[headerLength - 1] = dbf::kTerminator;
    bytes[headerLength] = dbf::kEndOfFile;

    // A new table appears whole or not at all, and its name survives a crash.
    replaceWhole(
        path, "cannot create table",
        [&](DbFile& file) {
            file.writeAt(0, bytes);
            file.sync();
        },
        keepExisting);
    // A log left beside a table of that name holds units of the old table.
    ::unlink(UnitLog::pathFor(path).c_str());
}

std::unique_ptr<DbfTable> DbfTable::open(const std::string& path, bool readOnly, Sharing sharing) {
    // Opened once and checked there (checked_file.h); its units, also those written again, go
    // through this description, also for a reader, who may complete a dead writer's unit.
    DbFile file = openExisting(path, readOnly ? OpenMode::ReadOnly : OpenMode::ReadWrite);
    bool exclusive = sharing == Sharing::Exclusive;
    // Two stations opening at once after a crash of the machine would each see the other's presence
    // and leave the log's units unwritten: the first to take this lock looks and writes them, the
    // other waits (bounded) and then finds them written.
    // A log the last close kept holds nothing: as none.
    // The table's access, read once for the looks at the files beside it.
    std::optional<files::AccessList> tableAccess;
    const UnitLog::AtName atLogName = UnitLog::lookAt(path, &file, &tableAccess);
    bool logLeft = atLogName == UnitLog::AtName::Left;
    bool serialized = !exclusive && logLeft;
    // A reader only waits for a writer of the units (a write lock needs a description for writing).
    if (serialized) {
        file.lock(dbf::kReplayLock, 1, !readOnly);
        // Another file renamed over the name while this opener waited: its description's file is
        // no longer the table anybody else opens, nor what the log beside the name belongs to.
        if (!file.stillNamedByPath())
            fail(
                "the file was replaced while it was being opened (its name leads to another file now); "
                "open the table again",
                path, gen::kRead, ESTALE);
    }
    if (exclusive) {
        if (!file.tryLock(dbf::kExclusiveStart, dbf::kExclusiveLength))
            fail("table is in use by another station", path, gen::kSharing, EACCES);
    } else if (!file.tryLock(dbf::kPresenceLock, 1, false)) {
        // A station closing the table with an earlier build of the engine holds the presence byte
        // for a moment to see whether it is the last one (this build only asks: closeLog);
        // only an exclusive opener holds the bytes below it as well. The closer lets go at once,
        // so wait for it rather than refuse an open that nobody prevents.
        if (!file.tryLock(dbf::kPresenceLock - 1, 1, false))
            fail("table is open exclusively by another station", path, gen::kSharing, EACCES);
        file.unlock(dbf::kPresenceLock - 1, 1);
        file.lock(dbf::kPresenceLock, 1, false);
    }
    std::unique_ptr<DbfTable> table(new DbfTable(std::move(file), exclusive));
    // Once the notice handler heard the records this station told, the note that keeps them for the
    // next station, should this one be killed first, is taken out (held past the wait: at the next
    // checkpoint or the close).
    table->log_.whenHeard([t = table.get()] {
        try {
            t->underHeaderLock([t] { t->log_.noteHeard(true); });
        } catch (const Error&) {
            t->log_.noteHeard(false);
        }
    });
    if (!readOnly)
        table->headerWaitSpent_ = !table->joinWriters(logLeft, &tableAccess);
    table->readHeader();
    if (atLogName == UnitLog::AtName::Kept && table->units().at == 0 && !table->units().incomplete)
        table->keptLogTag_ = table->unitTag();
    table->replayLog();
    table->recoverAbandoned();
    table->staleNoted_ = StaleIndexes::exists(path);
    // Judged after the log's units are back: a crash of the machine may have kept a header counting
    // records whose bytes it lost, which the log holds.
    table->checkLength();
    if (table->head_[dbf::kOffIncomplete] == 0)
        table->noteHead();
    if (serialized)
        table->file_.unlock(dbf::kReplayLock, 1);
    table->headerWaitSpent_ = false;
    if (!readOnly) {
        table->state_.watchTable(table->lease_, exclusive);
        // Also where opened exclusively: the lock keeps other stations out, but only the lease keeps
        // other programs from writing unseen, which spares a look at the change time around each write.
        table->lease_.take(table->file_.fd(), table->state_.takesPart());
    }
    return table;
}

DbfTable::~DbfTable() {
    // Closing the description drops the file lock.
    if (fileLocked_)
        releaseFileLockEntry();
    unmap();
}

bool DbfTable::joinWriters(bool logLeft, std::optional<files::AccessList>* tableAccess) {
    // Serialized with the other writers' opens and closes: an opener meeting a closer finds it either
    // still there or gone with its record written. Held past the wait (a batch of another station, a
    // reader's lock on the header byte), the open goes on unserialized, as nothing a reader can lock
    // may keep a station from its work: at worst it or another counts as the first while it is not,
    // which costs a second comparison, never one left out.
    bool locked = true;
    try {
        lockHeader();
    } catch (const Error& e) {
        if (e.genCode != gen::kSharing)
            throw;
        locked = false;
    }
    try {
        bool others = othersWrite();
        takeSessionLock();
        state_.join(path(), file_, others, !others && logLeft && UnitLog::leftBeforeARestart(path()),
                    tableAccess);
    } catch (...) {
        if (locked)
            unlockHeader();
        throw;
    }
    if (locked)
        unlockHeader();
    return locked;
}

void DbfTable::lockHeaderInOpen() {
    if (!headerWaitSpent_ || exclusive_ || headerLocked_) {
        lockHeader();
        return;
    }
    // The join waited the whole limit for it already, in vain (a reader may hold it for as long as it
    // likes): only tried again, so that the opener meets the sharing error after one wait, not two.
    forgetMoveLook();
    file_.lockOnceMore(dbf::kHeaderLock, 1);
    headerLocked_ = true;
}

bool DbfTable::othersWrite() const {
    return !exclusive_ && file_.heldByOthers(dbf::kSessionLocks, dbf::kSessionLockSpan, true);
}

void DbfTable::takeSessionLock() {
    // Another holder of the same byte is one chance in four billion; a few tries, then none: the
    // station registers in logs as one they cannot tell of, and is unseen by the others' opens and
    // closes, which costs them a comparison, never one left out.
    for (int attempt = 0; attempt < 8; ++attempt) {
        uint64_t at = dbf::kSessionLocks + processRandom() % dbf::kSessionLockSpan;
        if (file_.tryLock(at, 1)) {
            sessionLock_ = at;
            log_.setSession(at);
            return;
        }
    }
}

void DbfTable::closeLog(const std::vector<const DbFile*>& indexes) {
    if (readOnly()) {
        // A note of records this station told that its handler heard and could not take out then
        // (the header lock held past the wait): out before its teller lock goes with the table.
        if (log_.noteHeardNotOut()) {
            try {
                underHeaderLock([this] { log_.noteHeard(true); });
            } catch (const Error&) {
                log_.takeOutAfterClose(file_);
            }
        }
        return;
    }
    // Once this description is closed, the other stations no longer learn of its records written in
    // place and not yet flushed (dbf::kInPlaceLock).
    makeInPlaceWritesDurable();
    // Held past the wait for reading alone (a reader may hold it so as long as it likes), the lock is
    // taken for reading: every other station writes the log, its registry and the table's header only
    // under the lock held for writing, which a hold for reading keeps out as well. Left undone, the close
    // would leave this station's entry in the registry with its session lock gone, which a later
    // checkpoint of a station of another machine takes for a station that died, writing its finished
    // units again over what another program changed since; and, the last to close, a log holding
    // units, which every program that only reads is then refused. The record is taken only where no
    // other description has the table open (the presence byte, which every opener holds from before
    // its join): an opener that did not get the lock may be joining the session meanwhile. Held for
    // writing past the wait
    // (a batch of another station): the log stays, and the registry's entry; nothing is recorded,
    // and the next opener compares.
    bool locked = headerLocked_;
    bool forReading = false;
    if (!locked) {
        try {
            lockHeader();
        } catch (const Error& e) {
            if (e.genCode != gen::kSharing)
                throw;
            forReading = lockHeaderForReading();
            if (!forReading) {
                state_.leave();
                log_.sync();
                return;
            }
        }
    }
    // The wait for the header lock ran out: the locks the close takes next (an index's, to write a
    // dead station's units again) are only tried, so that it ends after one lock wait, not two.
    std::optional<LockWaitSpent> waitSpent;
    if (forReading)
        waitSpent.emplace();
    auto record = [&] {
        if (forReading && file_.heldByOthers(dbf::kPresenceLock, 1))
            state_.leave();
        else
            state_.recordAtLastClose(file_, indexes);
    };
    bool last = false;
    bool replayLocked = false;
    try {
        // The log stays while another station that may write has the table open (its units are what
        // a crash of the machine needs); the last one flushes the files and takes it away. A station
        // the log's registry names takes its entry out: left there, with its session lock gone, it
        // would have the next checkpoint write its units again over what another program changed
        // since.
        const bool lockless = sessionLock_ == 0;
        last = !othersWrite();
        if (forReading) {
            // Another station may be closing under the lock held for reading at this very moment,
            // and see this one as this one sees it: neither would be the last, and the log would keep
            // its units, every program that only reads refused the table. So one that finds others
            // leaves first (its entry out, then its session lock) and looks again. Two that then find
            // nobody, or two without a session lock (each unseen by the other), are told apart by the
            // replay byte: the one that takes it is the last (tried, never waited for: held, by the
            // other closer or an opener, the log stays as it does for a station not the last). A
            // reader's lock there decides nothing: one without a session lock that found nobody is
            // the last beside it, and one that found another at first is not.
            const bool lookedAgain = !last;
            if (lookedAgain) {
                log_.leave();
                releaseSessionLock();
                last = !othersWrite();
            }
            if (last && (lockless || lookedAgain)) {
                replayLocked = file_.tryLock(dbf::kReplayLock, 1);
                last = replayLocked ||
                       (!lookedAgain && !file_.heldByOthers(dbf::kReplayLock, 1, /*exclusive=*/true));
            }
            // The last after all: its entry stands again until its checkpoint has made its units
            // durable, as a last close's does, so that where its machine goes down meanwhile (its
            // writes in that machine's cache) they are written again. Its session lock is free by
            // then, as a dead station's: nobody else reads the registry meanwhile (every other
            // checkpoint waits for the header lock, and no other closer holds the replay byte).
            if (last && lookedAgain)
                log_.standAgain();
        }
        if (!last) {
            log_.leave();
            state_.leave();
        } else if (keptLogUntouched()) {
            record();
        } else {
            // Whatever lies at the log's name: an empty log (a full disk while it was being made)
            // holds nothing, but the last to close takes it away too.
            struct stat st {};
            if (::lstat(log_.path().c_str(), &st) == 0) {
                recoverLocked();
                readHead();
                // Another user's file at the log's name that holds nothing of the table's stays as it
                // is. The log stays for the next session, closed: made and removed again for each, its
                // making cost a sync of the folder and its removal as much again.
                if (!log_.laidByAnother(units())) {
                    bool keep = log_.mayBeKept();
                    checkpointLog(true, keep);
                    // Records this close told stay in the log until its handler heard them: removed,
                    // a kill before would leave them untold. Kept where it may be (known only once
                    // open), closed by a header of its own.
                    if (!keep && log_.noteUnheard() && log_.mayBeKept()) {
                        keep = true;
                        checkpointLog(true, keep);
                    }
                    if (!keep)
                        log_.remove();
                    else
                        log_.lingerAfterClose(file_);
                }
            }
            record();
        }
    } catch (const Error& e) {
        // A lock another holder kept past the wait (a reader's on an index, which it may hold for as
        // long as it likes) stopped the last close from writing the log's units again or emptying
        // it: the log stays for the next station that may write, as beside a station at work, and
        // this station leaves it as such a one does, its entry out (its units are in the files).
        // Left standing beside its session lock let go, the entry would have the next checkpoint
        // take it for a station that died, and write its finished units again over what another
        // program changed since.
        try {
            if (e.genCode == gen::kSharing)
                log_.leave();
        } catch (...) {
            releaseCloseLocks(locked, replayLocked);
            throw;
        }
        releaseCloseLocks(locked, replayLocked);
        throw;
    } catch (...) {
        releaseCloseLocks(locked, replayLocked);
        throw;
    }
    releaseCloseLocks(locked, replayLocked);
    if (!last)
        log_.sync();
}

void DbfTable::releaseCloseLocks(bool headerWasLocked, bool replayLocked) {
    releaseSessionLock();
    if (replayLocked)
        file_.unlock(dbf::kReplayLock, 1);
    if (!headerWasLocked)
        unlockHeader();
}

bool DbfTable::lockHeaderForReading() {
    if (exclusive_ || !file_.tryLock(dbf::kHeaderLock, 1, /*exclusive=*/false))
        return false;
    forgetMoveLook();
    headerLocked_ = true;
    return true;
}

bool DbfTable::keptLogUntouched() {
    // Every unit moves the table's tag, whoever wrote it: where it stands as at the open, beside the
    // log the last close kept, no station wrote into that log since, and it stays as it is.
    if (!keptLogTag_ || log_.opened())
        return false;
    readHead();
    const TableUnits now = units();
    return now.at == 0 && !now.incomplete && now.tag == *keptLogTag_;
}

void DbfTable::releaseSessionLock() {
    if (sessionLock_ != 0)
        file_.unlock(std::exchange(sessionLock_, 0), 1);
}

void DbfTable::replayLog() {
    // Left to them where other stations that may write have the table open: their checkpoints and the
    // last close write again what the files may lack. Told by the session locks they hold for writing,
    // never by a lock a reader may hold too (the presence byte), which would have the opener skip it.
    // The log the last close kept, nothing written since: the table names no unit since either.
    // Looked at again: a station may have written into it since the open looked. One the open found
    // left may have been kept since by another station's last close, which the join did not wait
    // for where a reader held the header lock past the wait: it holds nothing either, and waiting for
    // the lock to write nothing again would only end the open in the sharing error.
    if (!keptLogTag_ && headerWaitSpent_ && UnitLog::lookAt(path()) == UnitLog::AtName::Kept) {
        readHead();
        if (units().at == 0 && !units().incomplete)
            keptLogTag_ = unitTag();
    }
    if ((keptLogTag_ && UnitLog::lookAt(path()) == UnitLog::AtName::Kept) || !log_.exists() ||
        (!exclusive_ && file_.heldByOthers(dbf::kSessionLocks, dbf::kSessionLockSpan, /*exclusive=*/true)))
        return;
    keptLogTag_.reset();
    if (readOnly()) {
        // Nobody else has the table open, and its log holds units: whoever wrote them ended without
        // closing it, and the files may lack any of them. A reader cannot write them again, and
        // reading without them could show a table and indexes that disagree.
        readHead();
        if (UnitLog::holdsUnits(path(), units()))
            fail("a station ended without closing the table, and its changes must be completed from " +
                     std::filesystem::path(log_.path()).filename().string() +
                     " first; open it once in a program that may write it (not read-only)",
                 path(), gen::kOpen);
        return;
    }
    lockHeaderInOpen();
    try {
        readHead();
        // The last writers ended without closing the table (killed, or with their machines): what the
        // files may lack of their units is written again, as the rule of replay_rule.h says.
        uint32_t told = 0;
        if (UnitLog::recover(file_, units(), !exclusive_, {}, 0, /*emptiedNext=*/true, &told))
            readHead();
        // Kept in the header that empties the log until the handler has heard them.
        log_.toldNow(told);
        fileSize_ = file_.size();
        recoverLocked();
        readHead();
        // Another file at the log's name (a member's, in a folder with the sticky bit that this
        // station may not replace) holds nothing to write again nor to empty: the table is read as
        // it is, and the first unit replaces that file, or is refused where it may not.
        if (!log_.laidByAnother(units()))
            checkpointLog(false);
        log_.dropToTell();
    } catch (...) {
        log_.dropToTell();
        unlockHeader();
        throw;
    }
    unlockHeader();
}

void DbfTable::map(uint64_t size) {
    unmap();
    // Room to grow, so that appends (ours or another process's) seldom need a new mapping. Pages
    // past the end of the file are never touched: covered() checks every read against the size.
    uint64_t length = std::max<uint64_t>(size * 2, 1 << 20);
    // Writable for the table's own changes in place (writeInPlace); the pages stay the file's.
    int protection = PROT_READ | (readOnly() ? 0 : PROT_WRITE);
    void* p = ::mmap(nullptr, length, protection, MAP_SHARED, file_.fd(), 0);
    if (p == MAP_FAILED)
        return;  // some network file systems cannot map; read calls serve then
    map_ = static_cast<const char*>(p);
    writable_ = readOnly() ? nullptr : static_cast<char*>(p);
    mapLength_ = length;
}

void DbfTable::unmap() {
    if (map_)
        ::munmap(const_cast<char*>(map_), mapLength_);
    map_ = nullptr;
    writable_ = nullptr;
    mapLength_ = 0;
}

bool DbfTable::covered(uint64_t end) {
    if (end <= fileSize_)
        return true;
    fileSize_ = file_.size();
    if (end > fileSize_)
        return false;
    if (map_ && fileSize_ > mapLength_)
        map(fileSize_);
    return true;
}

void DbfTable::readHeader() {
    // The field descriptors of most tables come with the count in one read.
    std::string head(kHeaderRead, '\0');
    head.resize(file_.readAt(0, head));
    if (head.size() < dbf::kHeaderSize)
        damaged(path(), "the header is truncated");
    // The size after the count: another station writes a record before it counts it, so every
    // record the count names lies within the size read afterwards.
    uint64_t size = file_.size();
    char first[sizeof head_];
    std::memcpy(first, head.data(), sizeof first);
    readFieldDescriptors(readHeaderBlock(first, size), head);
    blank_.assign(recordLength_, ' ');
    for (const Field& f : fields_)
        if (f.binary)
            blank_.replace(f.offset, f.width, emptyField(f));
    std::memcpy(head_, first, sizeof head_);
    fileSize_ = size;
    map(size);
}

bool DbfTable::readHeaderBlock(const char* head, uint64_t size) {
    const std::string& p = path();
    uint8_t version = uint8_t(head[dbf::kOffVersion]);
    if ((version & 0x07) != 0x03 && version != dbf::kVersionLater && version != dbf::kVersionLaterCounted)
        damaged(p, "unknown version byte " + std::to_string(version));
    // Text of another code page than 850 is converted at the fields; a page the engine does not
    // know is refused rather than read and written as if it were 850.
    uint8_t mark = uint8_t(head[dbf::kOffLanguage]);
    codePage_ = CodePage::ofMark(mark);
    if (!codePage_) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", unsigned(mark));
        fail(std::string("the table's code page mark ") + hex +
                 " names a code page that is not supported (437, 850 and 1252 are)",
             p, gen::kUnsupported);
    }
    headerLength_ = dbf::get16(head + dbf::kOffHeaderLength);
    recordLength_ = dbf::get16(head + dbf::kOffRecordLength);
    staged_.setRecordLength(recordLength_);
    count_ = dbf::get32(head + dbf::kOffCount);
    if (headerLength_ < dbf::kHeaderSize + dbf::kDescriptorSize + 1)
        damaged(p, "header length " + std::to_string(headerLength_) + " holds no field");
    if (headerLength_ > size)
        damaged(p, "the header is truncated");
    // A later version's memo field holds its block number in four binary bytes.
    return version == dbf::kVersionLater || version == dbf::kVersionLaterCounted;
}

void DbfTable::readFieldDescriptors(bool binaryMemos, std::string& header) {
    const std::string& p = path();
    if (header.size() < headerLength_) {
        header.assign(headerLength_, '\0');
        if (file_.readAt(0, header) < headerLength_)
            damaged(p, "the header is truncated");
    }
    fields_.clear();
    uint32_t offset = 1;
    uint32_t at = dbf::kHeaderSize;
    for (; at + dbf::kDescriptorSize <= headerLength_ && header[at] != dbf::kTerminator;
         at += dbf::kDescriptorSize) {
        Field f = descriptorField(p, &header[at], fields_.size() + 1, binaryMemos, *codePage_);
        f.offset = offset;
        offset += f.width;
        fields_.push_back(f);
    }
    if (fields_.empty())
        damaged(p, "no field descriptors");
    if (at >= headerLength_ || header[at] != dbf::kTerminator)
        damaged(p, "the field descriptors have no terminator");
    if (offset != recordLength_)
        damaged(p, "the record length " + std::to_string(recordLength_) + " does not match the fields (" +
                       std::to_string(offset) + ")");
}

void DbfTable::checkLength() {
    readHead();
    // The size after the count: another station writes a record before it counts it, so every
    // record the count names lies within the size read afterwards.
    uint64_t size = file_.size();
    if (headerLength_ + uint64_t(count_) * recordLength_ > size)
        damaged(path(), "the header counts " + std::to_string(count_) + " records, the file holds only " +
                            std::to_string((size - headerLength_) / recordLength_));
    fileSize_ = size;
    if (map_ && size > mapLength_)
        map(size);
    // A file cut short and written past the cut holds zeros from the cut up to the writes, which
    // came from the stations' writes under way when it was cut, one record (or one batch) each, the
    // last counted record among them (else the count would lie past the file's end): a record before
    // those at the end is zeros, a flag of 0, which no record holds. The last two pages' records, in
    // one read.
    if (count_ == 0)
        return;
    uint64_t end = recordOffset(count_ + 1);
    uint64_t tail =
        std::min<uint64_t>(end - headerLength_, std::max<uint64_t>(2 * pageSize(), 2 * recordLength_));
    uint32_t first = std::max<uint32_t>(1, count_ - uint32_t(tail / recordLength_) + 1);
    std::string records(size_t(end - recordOffset(first)), '\0');
    if (file_.readAt(recordOffset(first), records) < records.size())
        shrunk();
    for (uint32_t recno = first; recno <= count_; ++recno)
        if (char flag = records[size_t(recordOffset(recno) - recordOffset(first))]; !dbf::isDeletionFlag(flag))
            notARecord(recno, flag);
    // Further in, what no write reached since the cut is a hole of the file system, which it names
    // without a read (one that keeps none answers the file's end). A flag in a hole is 0. Zeros in a
    // block some write reached, or on a file system without holes, are found where they are read.
    for (uint64_t at = headerLength_; at < recordOffset(first);) {
        off_t hole = ::lseek(file_.fd(), off_t(at), SEEK_HOLE);
        if (hole < 0 || uint64_t(hole) >= recordOffset(first))
            return;
        uint32_t recno = uint32_t((uint64_t(hole) - headerLength_ + recordLength_ - 1) / recordLength_) + 1;
        char flag = 0;
        readMapped(recordOffset(recno), &flag, 1);
        if (!dbf::isDeletionFlag(flag))
            notARecord(recno, flag);
        at = recordOffset(recno + 1);
    }
}

void DbfTable::notARecord(uint32_t recno, char flag) {
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", unsigned(uint8_t(flag)));
    damaged(path(), "record " + std::to_string(recno) + " holds the byte " + byte +
                        " where its deletion flag belongs (a blank or \"*\"): its bytes are no record's, "
                        "as where the file was cut short and written past the cut, or where a crash kept "
                        "the file's length without the bytes written into it");
}

void DbfTable::readMapped(uint64_t offset, char* to, size_t n) const {
    if (unmappedReads_ < kReadsBeforeMapping) {
        ++unmappedReads_;
        if (file_.readAt(offset, {to, n}) < n)
            shrunk();
        return;
    }
    if (copyFromMapping(to, map_ + offset, n))
        return;
    // A mapped page faults for a disk that failed to read it as for one past the file's end: only
    // the size the kernel keeps tells the two apart.
    if (offset + n <= file_.size())
        fail("cannot read the file through its mapping", path(), gen::kRead, EIO);
    shrunk();
}

void DbfTable::shrunk() const {
    // Not a read error of the disk: this engine never shortens a table others have open, and the
    // records are where the other program left them.
    fail("another program cut the file short while in use (a pack, or a copy written over it); open the "
         "table again",
         path(), gen::kRead, ESTALE);
}

void DbfTable::replaced(const std::string& how) const {
    fail("the file was replaced while in use (" + how + "); open the table again", path(), gen::kRead,
         ESTALE);
}

void DbfTable::requireCurrentTable() {
    // A copy put in place by a rename leaves this description on the file it replaced, where
    // nobody would see what this station writes.
    if (!file_.stillNamedByPath())
        renameFound();
    requireNoOlderCopy(count_, unitTag());
    noteHead();
}

void DbfTable::renameFound() {
    // Latched as a copy or cut found by a unit is: a record written in place does not ask the name,
    // and would otherwise go on into the file nobody opens any more.
    foreignCut_ = false;
    foreignChange_ = "another file now has its name";
    replaced(foreignChange_);
}

void DbfTable::cutFound() {
    foreignCut_ = true;
    foreignChange_ = "another program cut it short";
    shrunk();
}

void DbfTable::requireNoOlderCopy(uint32_t count, uint32_t tag) const {
    // A copy written over the file: a station appending after the older count would file keys into
    // indexes that describe the newer table.
    if (headKnown_ && (count < knownCount_ || int32_t(tag - knownTag_) < 0))
        replaced("an older copy: its record count or change number went back");
}

void DbfTable::noteHead() {
    headKnown_ = true;
    knownCount_ = count_;
    knownTag_ = unitTag();
}

void DbfTable::requireNoForeignChange() const {
    if (noRecordFound_)
        throw *noRecordFound_;
    if (foreignChange_.empty())
        return;
    if (foreignCut_)
        shrunk();
    replaced(foreignChange_);
}

bool DbfTable::readWithin(uint64_t offset, char* to, size_t n) const {
    if (!map_)
        return file_.readAt(offset, {to, n}) == n;
    try {
        readMapped(offset, to, n);
    } catch (const Error&) {
        return false;
    }
    return true;
}

void DbfTable::foreignChangeFound(bool cut) {
    foreignCut_ = cut;
    foreignChange_ = "another program wrote to it during a change of this station";
    if (cut)
        shrunk();
    replaced(foreignChange_);
}

void DbfTable::requireUnitFileBeforeHeader() {
    // Nobody else writes the header while this unit holds the header lock: a header other than the
    // one the unit read (with the bytes its mark wrote) is another program's, a backup copied over
    // the table. The mapping answers without a system call.
    const char* expected = markWritten_ ? head_ : unitBefore_;
    char now[sizeof head_];
    char flag = 0;
    char last = 0;
    if (!readWithin(0, now, sizeof now) ||
        (guardRecord_ != 0 &&
         (!readWithin(recordOffset(guardRecord_), &flag, 1) || (guardFlag_ != 0 && flag == 0) ||
          !readWithin(recordOffset(guardRecord_ + 1) - 1, &last, 1) || (guardLast_ != 0 && last == 0))))
        foreignChangeFound(true);
    if (std::memcmp(now, expected, sizeof now) != 0)
        foreignChangeFound(false);
}

void DbfTable::requireHeaderAsRead() {
    // A program that takes no header lock may have appended since the unit read the header (a batch
    // reads it at its first change and writes at the commit): its record lies where this unit's
    // appended ones go, and its count in the header. Found here, its bytes stay as it wrote them;
    // found once the unit wrote, the header alone could be told apart from them. The mapping
    // answers without a system call.
    char now[sizeof unitBefore_];
    if (!readWithin(0, now, sizeof now))
        foreignChangeFound(true);
    if (std::memcmp(now, unitBefore_, sizeof now) != 0)
        foreignChangeFound(false);
}

void DbfTable::requireUnitFileAfterHeader() {
    // A copy or cut that came just before the header's write: the header is this unit's, the file
    // shorter than its count. The size by the description (no file times asked: Locks). While the
    // lease is held nobody else has had the file open since it was taken (it is never taken again),
    // nor cut it by its name: the size is the one the unit began with, or the end of the records it
    // appended (the end-of-file byte with them), whichever lies further.
    uint64_t size = fileSize_;
    bool underLease = lease_.held();
    if (!underLease)
        size = file_.size();
    else if (firstAppended_ != 0)
        size = std::max(size, recordOffset(firstAppended_) + appended_.size());
    char now[sizeof final_];
    if (size < recordOffset(dbf::get32(final_ + dbf::kOffCount) + 1))
        foreignChangeFound(true);
    if (!readWithin(0, now, sizeof now) || std::memcmp(now, final_, sizeof now) != 0)
        foreignChangeFound(false);
    if (size > fileSize_ && map_ && size > mapLength_)
        map(size);
    fileSize_ = size;
    sizeKnownUnderLease_ = underLease;
}

void DbfTable::rollBackUnit() {
    sizeKnownUnderLease_ = false;
    if (foreignChange_.empty()) {
        log_.rollBack();
        return;
    }
    // The table holds another program's bytes now: records written back would be mixed into them.
    // The indexes are this engine's alone, and the unit leaves the log. A mark this unit set and the
    // file still holds is cleared with the header bytes before the unit, so that nobody completes
    // the unit into the other program's file; a header of the unit's, which counts more records than
    // the file holds, stays, and refuses every later unit of every station.
    log_.rollBack(false);
    char now[sizeof head_];
    if (!headerWritten_ && markWritten_ && file_.readAt(0, now) == sizeof now &&
        std::memcmp(now + dbf::kOffSinceDurable, head_ + dbf::kOffSinceDurable,
                    dbf::kOffUnitAt + 4 - dbf::kOffSinceDurable) == 0)
        file_.writeAt(dbf::kOffSinceDurable,
                      {unitBefore_ + dbf::kOffSinceDurable, dbf::kOffUnitAt + 4 - dbf::kOffSinceDurable});
}

void DbfTable::requireLockKept(uint32_t recno) {
    if (lease_.lost(recno))
        fail("the lock of record " + std::to_string(recno) +
                 " was lost while this station did not answer (stopped): another station may have changed "
                 "the record; read it again",
             path(), gen::kUnlocked);
}

void DbfTable::requireCountedRecords(uint32_t count) {
    // Another program may have cut the file short under the header: a write would then put records
    // past a hole of zero bytes, and keys for records that are gone.
    uint64_t size = file_.size();
    if (size < recordOffset(count + 1))
        cutFound();
    if (size > fileSize_ && map_ && size > mapLength_)
        map(size);
    fileSize_ = size;
    requireLastRecordFlag(count);
}

void DbfTable::requireLastRecordFlag(uint32_t count) {
    // Another station's write past a cut makes the file long again, with zeros up to that write: the
    // size then tells nothing, the last counted record's flag does (' ' or '*' in every record).
    char flag = ' ';
    if (count != 0 && (!readWithin(recordOffset(count), &flag, 1) || flag == 0))
        cutFound();
}

int DbfTable::fieldPos(std::string_view name) const {
    std::string wanted = upperTrimmed(name);
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name == wanted)
            return int(i + 1);
    return 0;
}

uint32_t DbfTable::refreshCount() {
    countLooked_.reset();
    if (headerLocked_)
        return recordCount();
    // The header lies within the file (checked at open) and the mapping; an aligned load sees
    // another process's count whole.
    char head[dbf::kOffCount + 4];
    readHeadStart(head, sizeof head);
    count_ = dbf::get32(head + dbf::kOffCount);
    return count_;
}

void DbfTable::readRecord(uint32_t recno, std::string& bytes) {
    if (const char* staged = staged_.find(recno)) {
        bytes.assign(staged, recordLength_);
        return;
    }
    if (firstAppended_ != 0 && recno >= firstAppended_ && recno <= recordCount()) {
        bytes.assign(appended_.data() + size_t(recno - firstAppended_) * recordLength_, recordLength_);
        return;
    }
    readFileRecord(recno, bytes);
}

void DbfTable::readFileRecord(uint32_t recno, std::string& bytes) {
    // A move, the record's lock, the unit's look at what it changes and its log each read the record
    // the area stands on, and so does every index added one call at a time: alone with the table,
    // the station reads it once. Asked at every use: another opener ends the lease before it writes.
    bool leased = lease_.held();
    if (leased && recno == keptRecno_ && keptAtWrites_ == file_.writes()) {
        bytes.assign(keptRecord_);
        return;
    }
    keptRecno_ = 0;
    copyFileRecord(recno, bytes);
    if (!dbf::isDeletionFlag(bytes[0])) [[unlikely]]
        noRecordRead(recno, bytes[0]);
    if (leased) {
        keptRecord_.assign(bytes);
        keptRecno_ = recno;
        keptAtWrites_ = file_.writes();
    }
}

void DbfTable::noRecordRead(uint32_t recno, char flag) {
    // The mapping reads zeros past the file's end within its last page: a cut under the station.
    if (file_.size() < recordOffset(recno + 1))
        cutFound();
    // Bytes that are no record are never shown, keyed or changed as one, and the table takes no
    // write of this station until it is opened again: what else of it holds such bytes is unknown.
    try {
        notARecord(recno, flag);
    } catch (const Error& e) {
        if (foreignChange_.empty())
            noRecordFound_ = e;
        throw;
    }
}

void DbfTable::copyFileRecord(uint32_t recno, std::string& bytes) {
    bytes.resize(recordLength_);
    uint64_t offset = recno < 1 ? 0 : recordOffset(recno);
    if (recno < 1)
        damaged(path(), "record 0");
    // Only a counted record is asked for, and every one lay within the file when it was counted.
    if (!covered(offset + recordLength_))
        shrunk();
    if (map_)
        readMapped(offset, bytes.data(), recordLength_);
    else if (file_.readAt(offset, bytes) < recordLength_)
        shrunk();
}

void DbfTable::stageRecord(uint32_t recno, const std::string& bytes) {
    // A record the open unit appended takes the change in place.
    if (firstAppended_ != 0 && recno >= firstAppended_) {
        std::memcpy(appended_.data() + size_t(recno - firstAppended_) * recordLength_, bytes.data(),
                    recordLength_);
        return;
    }
    staged_.put(recno, bytes);
}

void DbfTable::clearStaged() {
    staged_.clear();
}

void DbfTable::readHead() {
    if (map_)
        readMapped(0, head_, sizeof head_);
    else if (file_.readAt(0, {head_, sizeof head_}) < sizeof head_)
        damaged(path(), "the header is truncated");
    count_ = dbf::get32(head_ + dbf::kOffCount);
}

void DbfTable::lockHeader() {
    // What this station writes under the lock (a unit, a unit completed) is no longer what a move's look
    // read.
    forgetMoveLook();
    if (!exclusive_ && !headerLocked_)
        file_.lock(dbf::kHeaderLock, 1);
    headerLocked_ = true;
}

void DbfTable::unlockHeader() {
    // The change times of what was written under the lock, before another station can write: a
    // station that looks meanwhile finds them explained. Within the lease none can: its end looks.
    state_.settle();
    logCompletionLock_.reset();
    if (completionLock_) {
        // Its close lets go of the lock.
        completionLock_.reset();
    } else if (!exclusive_ && headerLocked_) {
        // The record locks lie just above the header lock: one range from the header lock up to
        // the record releases both.
        uint32_t recno = std::exchange(releaseWithHeader_, 0);
        if (recno != 0) {
            lease_.unlock(recno);
            file_.unlock(dbf::kHeaderLock, dbf::recordLock(recno) - dbf::kHeaderLock + 1);
            recordReleased_ = true;
        } else {
            file_.unlock(dbf::kHeaderLock, 1);
        }
    }
    headerLocked_ = false;
    // What was written under the lock is no longer what the lease's look read.
    headUnderLease_.reset();
    keptRecno_ = 0;
}

void DbfTable::readHeadStart(char* to, size_t n) const {
    // Read the lease's way only while no header lock is held: under it this station writes the
    // header, and reads it as it writes.
    bool leased = !headerLocked_ && lease_.held();
    if (leased && headUnderLease_) {
        std::memcpy(to, headUnderLease_->data(), n);
        return;
    }
    char head[kHeadStart];
    if (map_)
        readMapped(0, head, sizeof head);
    else if (file_.readAt(0, head) != sizeof head)
        shrunk();
    std::memcpy(to, head, n);
    if (leased)
        headUnderLease_.emplace(std::to_array(head));
}

bool DbfTable::incompleteMark() {
    char head[dbf::kOffIncomplete + 1];
    readHeadStart(head, sizeof head);
    return head[dbf::kOffIncomplete] != 0;
}

void DbfTable::adviseRecord(uint32_t recno) const {
    if (recno >= 1 && recordOffset(recno) + recordLength_ <= fileSize_)
        ::posix_fadvise(file_.fd(), off_t(recordOffset(recno)), recordLength_, POSIX_FADV_WILLNEED);
}

DbfTable::HeadState DbfTable::headState() const {
    char head[dbf::kOffIncomplete + 1];
    readHeadStart(head, sizeof head);
    return {headerLocked_ ? recordCount() : dbf::get32(head + dbf::kOffCount),
            head[dbf::kOffIncomplete] != 0};
}

TableMark DbfTable::tableMark() const {
    char head[dbf::kOffLogIdentity + 4];
    readHeadStart(head, sizeof head);
    return {dbf::get32(head + dbf::kOffLogIdentity), dbf::get32(head + dbf::kOffUnitTag),
            head[dbf::kOffIncomplete] != 0};
}

void DbfTable::recoverLocked(bool pastLast) {
    // The mark decides: a unit sets it after its record is in the log and clears it with its last
    // write, so a unit without the mark finished (or never wrote a byte in place). So does writing
    // the log's units again, which a process may die in the middle of too, with a mark of its own:
    // the rule then finds the same units to write again, and not the one the header names, which was
    // finished (written again, it would undo another program's edit of its values made since). But
    // another program may write back a header it read before a unit over the unit's mark: then the
    // unit lies past the last one the header names (pastLast), and the rule decides.
    if (!pastLast && !incompleteMark())
        return;
    sizeKnownUnderLease_ = false;
    readHead();
    // Records written over another program's values are told once this engine call ends. The note
    // of units written again keeps their count for the next station only until it is told, having no
    // room for who told it: so the station empties the log right after, and the header that empties
    // it keeps the count with its session lock (without one: its teller lock, else its process) until
    // the notice handler has heard it (the open's way). Killed between, the note's count is still
    // there. So also a station that opened the table only to read it: it wrote the units again, and
    // its box is as easily lost.
    const bool emptiesNext = log_.tellerNameable();
    uint32_t told = 0;
    UnitLog::recover(file_, units(), !exclusive_, log_.known(), log_.session(), emptiesNext, &told);
    fileSize_ = file_.size();
    staleNoted_ = staleNoted_ || StaleIndexes::exists(path());
    if (told == 0)
        return;
    log_.toldNow(told);
    try {
        readHead();
        // Written again already, under this hold of the header lock.
        checkpointLog(false);
        readHead();
    } catch (const Error& e) {
        // Not emptied after all: the count is taken out of the note, as it is told, so that the next
        // station does not tell it again beside this one. A lock another holder kept past the wait (a
        // reader's on an index) leaves the checkpoint to later, as a unit's checkpoint does. So does
        // whatever keeps a station that opened the table only to read it from emptying the log (a
        // log it may not write): it read on after completing a unit before it emptied logs, and
        // still does.
        log_.dropToTell();
        log_.countTold();
        if (e.genCode != gen::kSharing && !readOnly())
            throw;
    }
}

bool DbfTable::indexToBuildAgain(const DbFile& index, bool outside) const {
    return (outside || staleNoted_) && StaleIndexes::holds(path(), index);
}

void DbfTable::underHeaderLock(const std::function<void()>& step) {
    bool held = headerLocked_;
    lockHeader();
    try {
        step();
    } catch (...) {
        if (!held)
            unlockHeader();
        throw;
    }
    if (!held)
        unlockHeader();
}

void DbfTable::noteIndexToBuildAgain(const std::string& indexPath) {
    underHeaderLock([&] { StaleIndexes::add(path(), {indexPath}); });
    staleNoted_ = true;
}

void DbfTable::indexBuiltAgain(const std::string& indexPath, bool outside) {
    // Another station may have noted the index since this one opened the table: a note left would
    // refuse the file just built, and have it built once more at the next open.
    if (!outside && !staleNoted_ && !StaleIndexes::exists(path()))
        return;
    // Another station may add a name meanwhile, which a note taken away would lose.
    underHeaderLock([&] { StaleIndexes::forget(path(), indexPath); });
    staleNoted_ = StaleIndexes::exists(path());
}

TableUnits DbfTable::units() const {
    return {dbf::get32(head_ + dbf::kOffLogIdentity), unitTag(), dbf::get32(head_ + dbf::kOffUnitAt),
            dbf::get16(head_ + dbf::kOffSinceDurable), head_[dbf::kOffIncomplete] != 0,
            head_[dbf::kOffIncomplete] == dbf::kMarkOfWritingAgain};
}

uint32_t DbfTable::unitTag() const {
    return dbf::get32(head_ + dbf::kOffUnitTag);
}

void DbfTable::clearMark() {
    char mark = 0;
    file_.writeAt(dbf::kOffIncomplete, {&mark, 1});
    head_[dbf::kOffIncomplete] = 0;
}

bool DbfTable::unitUnfinished() {
    return !headerLocked_ && incompleteMark();
}

void DbfTable::completeUnfinishedUnit() {
    // Whoever holds the header lock writes its unit in place or completes one whose writer died;
    // both end soon, the one a bounded wait.
    completeUnit(true);
}

void DbfTable::recoverAbandoned() {
    // A writer in the middle of its unit holds the header lock; a free lock means it is gone.
    completeUnit(false);
}

void DbfTable::recoverAbandonedForMove() {
    forgetMoveLook();
    if (headerLocked_) {
        completeUnit(false);
        return;
    }
    // One read for the three: a move asks for an unfinished unit, then reads the count and, before an
    // index's pages, the table's mark. Read together before the move reads any index page or record,
    // they bound what it may show as one read a moment later does: a unit writes its records and index
    // pages before the header that counts them and carries its tag, and an index whose binding the
    // earlier look does not hold is looked at again under its lock.
    char head[dbf::kOffLogIdentity + 4];
    readHeadStart(head, sizeof head);
    if (head[dbf::kOffIncomplete] != 0) {
        completeUnit(false);
        return;
    }
    // Kept aside: the count a move goes by changes only where it reads the count (toEdge), as before.
    countLooked_ = dbf::get32(head + dbf::kOffCount);
    markLooked_ =
        TableMark{dbf::get32(head + dbf::kOffLogIdentity), dbf::get32(head + dbf::kOffUnitTag), false};
}

uint32_t DbfTable::countInMove() {
    if (std::optional<uint32_t> looked = std::exchange(countLooked_, std::nullopt)) {
        count_ = *looked;
        return count_;
    }
    return refreshCount();
}

void DbfTable::completeUnit(bool waitForLock) {
    if (headerLocked_ || !incompleteMark())
        return;
    if (!exclusive_) {
        // A writer holds the header lock for writing while it writes its unit, or completes one whose
        // writer died. A station that may write waits (bounded) for a lock held only for reading,
        // which a reader may hold as long as it likes: the unit is completed, or the wait ends in the
        // sharing error, never in reads of a table a dead writer left half written.
        // A station that opened the table only to read it holds the lock for reading through its
        // own description, which another such station may hold at the same moment: where it can, it
        // completes the unit under the lock held for writing through a description of its own, so
        // that two of them never complete one unit at once (each telling the records, and one
        // emptying the log while the other reads it). Only where another's read lock keeps it from
        // that (a tool's on the whole file), under the one for reading, as before.
        bool taken = readOnly() && takeCompletionLock();
        // Another's read lock kept it from that, and no station holds the lock for writing: two
        // readers beside a tool's lock on the whole file are ordered by a byte of the log instead.
        if (readOnly() && !taken && !file_.heldByOthers(dbf::kHeaderLock, 1, /*exclusive=*/true) &&
            !takeLogCompletionLock(waitForLock))
            return;
        taken = taken || (!waitForLock && file_.tryLock(dbf::kHeaderLock, 1));
        if (!taken && !waitForLock &&
            (readOnly() || file_.heldByOthers(dbf::kHeaderLock, 1, /*exclusive=*/true)))
            return;
        if (!taken && headerWaitSpent_) {
            lockHeaderInOpen();
        } else if (!taken) {
            file_.lock(dbf::kHeaderLock, 1);
        }
    }
    headerLocked_ = true;
    try {
        recoverLocked();
    } catch (...) {
        unlockHeader();
        throw;
    }
    unlockHeader();
}

bool DbfTable::takeCompletionLock() {
    try {
        completionLock_.emplace(reopenForWriting(file_));
    } catch (const Error&) {
        // A table this station may not write: it completes nothing either, and says so.
        return false;
    }
    if (completionLock_->tryLock(dbf::kHeaderLock, 1))
        return true;
    completionLock_.reset();
    return false;
}

bool DbfTable::takeLogCompletionLock(bool waitForLock) {
    DbFile log;
    try {
        if (!openChecked(UnitLog::pathFor(path()), OpenMode::ReadWrite, log))
            return true;
    } catch (const Error&) {
        // No log this station may write: it cannot complete the unit either, and says so.
        return true;
    }
    if (log.tryLock(UnitLog::kCompletionLock, 1)) {
        logCompletionLock_.emplace(std::move(log));
        return true;
    }
    // Only readers' locks there (a user's on the whole log): nothing orders the two.
    if (!log.heldByOthers(UnitLog::kCompletionLock, 1, /*exclusive=*/true))
        return true;
    if (!waitForLock)
        return false;
    // Another such station completes the unit: waited for (bounded) by a lock for reading, which
    // readers' locks do not keep out, and the mark looked at again.
    log.lock(UnitLog::kCompletionLock, 1, /*exclusive=*/false);
    if (!incompleteMark())
        return false;
    if (log.tryLock(UnitLog::kCompletionLock, 1))
        logCompletionLock_.emplace(std::move(log));
    return true;
}

void DbfTable::beginUnit() {
    requireNoForeignChange();
    lockHeader();
    try {
        recoverLocked();
        readHead();
        requireCurrentTable();
        // This unit's record goes after the last unit the header names, over one logged past it: a
        // unit whose station was killed in the middle of it, its mark taken out by a header another
        // program wrote back, would be lost, its writes in place half done. The rule says whether it
        // was finished; once, as this unit's record goes over it.
        if (!readOnly() && log_.unitLoggedPast(units())) {
            recoverLocked(true);
            readHead();
        }
    } catch (...) {
        unlockHeader();
        throw;
    }
}

uint32_t DbfTable::appendInUnit(const std::string& bytes) {
    if (firstAppended_ == 0)
        firstAppended_ = count_ + 1;
    appended_.append(bytes);
    uint32_t recno = firstAppended_ + uint32_t(appended_.size() / recordLength_) - 1;
    if (recordOffset(recno) + recordLength_ + 1 > UINT32_MAX)
        fail("the table reached the largest size the format allows", path(), gen::kFull);
    return recno;
}

bool DbfTable::logUnit(UnitLog& log, bool durable) {
    // The last unit's end told the size under the lease, which is still held: nobody else can have
    // changed it since.
    if (std::exchange(sizeKnownUnderLease_, false) && lease_.held())
        requireLastRecordFlag(count_);
    else
        requireCountedRecords(count_);
    // Another program's write of the header since the last unit stays known through this one.
    bool ownHeader = dbf::ownStamp(head_);
    if (lease_.anyLost())
        staged_.forEachAscending([&](uint32_t recno, std::string_view) { requireLockKept(recno); });
    if (dbf::get32(head_ + dbf::kOffLogIdentity) == 0)
        giveLogIdentity();
    uint32_t at =
        log.begin(unitTag(), dbf::get32(head_ + dbf::kOffUnitAt), dbf::get32(head_ + dbf::kOffLogIdentity));
    // The header as the file holds it, to tell another program's write from this unit's.
    std::memcpy(unitBefore_, head_, sizeof unitBefore_);
    markWritten_ = false;
    headerWritten_ = false;
    // How far back a crash of the machine may take the table: to the last durable unit. Made durable
    // when the count would not fit its two bytes, and when it appends: a disk may keep the header
    // that counts the new records and lose their bytes, which only the log then holds.
    uint16_t since = dbf::get16(head_ + dbf::kOffSinceDurable);
    durable = durable || since == UINT16_MAX || firstAppended_ != 0;
    // A change of a field across a sector of the disk is durable too: the disk may keep one of its
    // sectors from before the write and the other from after it, and lose the log's record of it,
    // a number nobody wrote (a committed 749 changed to 3095 found as 795 after the power went).
    // Unless a unit of this machine's run in the log changed that field: after a crash of the machine
    // the next opener writes that unit again, the field whole, whatever the disk kept of this one.
    durableForFields_ = false;
    if (!durable) {
        const TableUnits before = units();
        std::string old;
        staged_.forEachAscending([&](uint32_t recno, std::string_view record) {
            // A record within one sector has no field across one: nothing to read.
            if (durable || recno > count_ || !crossesSector(recordOffset(recno), recordLength_))
                return;
            readFileRecord(recno, old);
            durable = changesFieldAcrossSector(recordOffset(recno), record.data(), old.data(),
                                               [&](uint64_t begin, uint64_t end) {
                                                   return !log.changedInThisRun(before, begin, end);
                                               });
        });
        durableForFields_ = durable;
    }
    dbf::put16(head_ + dbf::kOffSinceDurable, durable ? 0 : uint16_t(since + 1));
    unitsSinceFlush_ = true;
    // Only an append keeps what lies past the records (a rolled-back append's bytes).
    uint64_t size = firstAppended_ != 0 ? fileSize_ : recordOffset(count_ + 1);
    int file = log.addFile(file_, LogFile::Table, size);
    // Kept first: the rollback writes the table's header last.
    log.keep(file, 0, {head_, sizeof head_});
    dbf::put32(head_ + dbf::kOffUnitTag, log.tag());
    dbf::put32(head_ + dbf::kOffUnitAt, at);
    log.expect(staged_.size() + 2, staged_.size() * recordLength_);
    std::string bytes;
    uint32_t firstWritten = firstAppended_ != 0 ? firstAppended_ : count_ + 1;
    staged_.forEachAscending([&](uint32_t recno, std::string_view record) {
        if (recno > count_)
            return;  // not in the file: a record appended by a unit that failed
        firstWritten = std::min(firstWritten, recno);
        readFileRecord(recno, bytes);
        log.keep(file, recordOffset(recno), bytes);
        log.add(file, recordOffset(recno), record);
    });
    appendedLogged_ = 0;
    if (firstAppended_ != 0) {
        appended_.push_back(dbf::kEndOfFile);
        log.keep(file, file_, recordOffset(firstAppended_), appended_.size());
        // What lies past the file's end goes to the file directly when it is much (a bulk load).
        uint64_t start = recordOffset(firstAppended_);
        appendedLogged_ = appended_.size();
        if (start + appended_.size() > size && log.takesDirectly(start + appended_.size() - size))
            appendedLogged_ = size_t(std::max(start, size) - start);
        if (appendedLogged_ < appended_.size())
            log.addDirect(file_, start + appendedLogged_, appended_.view().substr(appendedLogged_));
        if (appendedLogged_ > 0)
            log.add(file, start, appended_.view().substr(0, appendedLogged_));
    }
    std::memcpy(final_, head_, sizeof final_);
    final_[dbf::kOffIncomplete] = 0;
    uint32_t count =
        firstAppended_ != 0 ? firstAppended_ + uint32_t(appended_.size() / recordLength_) - 1 : count_;
    dbf::put32(final_ + dbf::kOffCount, count);
    putToday(final_ + dbf::kOffDate);
    dbf::put16(final_ + dbf::kOffWriterStamp, ownHeader ? dbf::writerStamp(final_) : 0);
    log.add(file, 0, {final_, sizeof final_});
    // A record the unit writes past a cut another program made meanwhile makes the file long again,
    // with zeros where the records before it were: the deletion flag of the record before the unit's
    // first is ' ' or '*', never 0, whatever a write in place does to it; and a cut within that
    // record leaves its flag but zeros its last byte, which a text field never holds (a binary one
    // may: then the flag alone tells).
    guardRecord_ = firstWritten > 1 && firstWritten - 1 <= count_ ? firstWritten - 1 : 0;
    guardFlag_ = 0;
    guardLast_ = 0;
    // A flag read as 0 is a cut already made and written past: it would disarm the check below.
    if (guardRecord_ != 0 && (!readWithin(recordOffset(guardRecord_), &guardFlag_, 1) || guardFlag_ == 0 ||
                              !readWithin(recordOffset(guardRecord_ + 1) - 1, &guardLast_, 1)))
        cutFound();
    return durable;
}

void DbfTable::giveLogIdentity() {
    // On disk before any log names it: a log whose identity the table lost in a crash of the machine
    // would count as another table's.
    dbf::put32(head_ + dbf::kOffLogIdentity, newLogIdentity());
    file_.writeAt(dbf::kOffLogIdentity, {head_ + dbf::kOffLogIdentity, 4});
    file_.sync();
}

uint64_t DbfTable::pageSize() {
    static const uint64_t page = uint64_t(::sysconf(_SC_PAGESIZE));
    return page;
}

bool DbfTable::withinOnePage(uint64_t offset, uint64_t length) {
    // The kernel copies a write page by page, and may stop between two when the process is killed.
    // A power of two: the two ends lie in one page when they differ below it only.
    return (offset ^ (offset + length - 1)) < pageSize();
}

bool DbfTable::crossesSector(uint64_t offset, uint64_t length) const {
    if (sector_ == 0)
        sector_ = tornWriteGranule(file_.fd());
    return offset / sector_ != (offset + length - 1) / sector_;
}

bool DbfTable::changesFieldAcrossSector(uint64_t at, const char* now, const char* old,
                                        const std::function<bool(uint64_t, uint64_t)>& counts) const {
    if (!crossesSector(at, recordLength_))
        return false;
    for (const Field& f : fields_) {
        uint64_t begin = at + f.offset;
        if (crossesSector(begin, f.width) && std::memcmp(now + f.offset, old + f.offset, f.width) != 0 &&
            (!counts || counts(begin, begin + f.width)))
            return true;
    }
    return false;
}

bool DbfTable::needsMark(bool keysChange) const {
    // One record in one page: a process dies before the write or after it, never in the middle.
    return keysChange || firstAppended_ != 0 || staged_.size() != 1 ||
           !withinOnePage(recordOffset(staged_.first()), recordLength_);
}

void DbfTable::today(char* date) {
    // Asked once a second of wall time at most: a shared update asks before each write in place, and
    // the local date costs a time zone conversion. Any other clock than the system's (a test's) is
    // asked every time.
    bool system = clock::systemInUse();
    timespec now{};
    if (!system || ::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0 || now.tv_sec != todayAsked_) {
        putToday(today_);
        todayAsked_ = system ? int64_t(now.tv_sec) : -1;
    }
    std::memcpy(date, today_, sizeof today_);
}

bool DbfTable::canWriteInPlace(uint32_t recno) {
    requireNoForeignChange();
    requireLockKept(recno);
    if (exclusive_ || headerLocked_ || recno < 1 || recno > count_)
        return false;
    // A unit in progress or abandoned may write this record's old image yet (one its writer left
    // before this area locked the record): then the record goes through a unit, which completes it
    // first. Clear, no such unit exists, and none can start that writes the record: only the
    // record's lock holder writes it.
    // The header's date moves through a unit, once a day. The mark, the count, the date, the tag, the
    // unit's position and the log's identity in one read.
    char head[dbf::kOffLogIdentity + 4];
    if (map_)
        readMapped(0, head, sizeof head);
    else if (file_.readAt(0, head) < sizeof head)
        return false;
    uint32_t unitAt = dbf::get32(head + dbf::kOffUnitAt);
    if (head[dbf::kOffIncomplete] != 0 || unitAt == kEmptying)
        return false;
    requireNoOlderCopy(dbf::get32(head + dbf::kOffCount), dbf::get32(head + dbf::kOffUnitTag));
    char now[3];
    today(now);
    if (std::memcmp(now, head + dbf::kOffDate, sizeof now) != 0)
        return false;
    requireRecordInFile(recno, dbf::get32(head + dbf::kOffCount));
    // The unit's position is 0 only while the log holds no unit since its checkpoint. A unit in it
    // that wrote this record would, written again after a crash, put its older image over this write:
    // then the change goes through a unit too, as the record's newest image. A record no unit of the
    // log wrote is written in place: writing the log again never touches it. Nor may a unit lie past
    // the last one the header names (its writer died before naming it): writing the log again would
    // write that one too, and a unit overwrites it. A station alone with its table since its open
    // (the lease held) had no writer beside it, and its open wrote the log's units again.
    TableUnits table{dbf::get32(head + dbf::kOffLogIdentity), dbf::get32(head + dbf::kOffUnitTag), unitAt, 0,
                     false};
    if (unitAt != 0 && log_.wroteTableBytes(table, recordOffset(recno), recordLength_))
        return false;
    return lease_.held() || !log_.unitPastLast(table);
}

void DbfTable::requireRecordInFile(uint32_t recno, uint32_t count) {
    // Another program may have cut the file short. Asking its size costs a system call a shared
    // update, as much as a lock: the mapping tells for free whether the page of the last counted
    // byte is still there, and when it is, every page before it is whole, so a record that ends
    // before that page lies within the file. A record in that page itself needs the size.
    uint64_t last = recordOffset(count + 1) - 1;
    uint64_t lastPage = last & ~(pageSize() - 1);
    char probe;
    if (!map_ || last >= mapLength_ || recordOffset(recno) + recordLength_ > lastPage) {
        requireCountedRecords(count);
        return;
    }
    if (!readWithin(last, &probe, 1))
        cutFound();
    requireLastRecordFlag(count);
}

bool DbfTable::writeInPlace(uint32_t recno, std::string_view old) {
    // Only the bytes that change: the record is old or new whatever instant the writer dies, as long
    // as they lie within one page, also when the record crosses a page.
    const char* now = staged_.find(recno);
    size_t first = firstDifference(now, old.data(), recordLength_);
    if (first < recordLength_) {
        size_t end = endOfDifference(now, old.data(), recordLength_);
        uint64_t at = recordOffset(recno);
        if (!withinOnePage(at + first, end - first))
            return false;
        // Such a change goes through a unit, which the log makes durable before the write.
        if (changesFieldAcrossSector(at, now, old.data()))
            return false;
        // Known to the other stations before the write is: a unit of theirs over these bytes is then
        // made durable with a flush of the table. Where no lock of the kind is free (readers holding
        // them all), the change goes through a unit, which the log keeps.
        if (!writtenInPlace_ && !takeInPlaceLock())
            return false;
        writtenInPlace_ = true;
        if (!writtenOftenSinceFlush(at + first) || !storeInPlace(at, first, end, now, old))
            file_.writeAt(at + first, {now + first, end - first});
        state_.settle();
    }
    clearStaged();
    return true;
}

bool DbfTable::takeInPlaceLock() {
    for (uint64_t byte = dbf::kInPlaceLock; byte < dbf::kInPlaceLock + dbf::kInPlaceLocks; ++byte)
        if (file_.tryLock(byte, 1)) {
            inPlaceLock_ = byte;
            return true;
        }
    return false;
}

bool DbfTable::writtenOftenSinceFlush(uint64_t offset) {
    // A store into the shared mapping costs a write fault the first time after each flush of its page
    // (and the flush the removal of the page's write access); where a hypervisor keeps the page
    // tables, both together cost as much as a dozen write calls, and far more on a busy machine. A
    // write call costs the same every time. So a page takes write calls until it has had as many since
    // the table's last flush as its fault would cost, stores after that: scattered updates of a large
    // table make no fault, many updates within a small one one fault a page.
    constexpr uint8_t kWritesBeforeStore = 12;
    size_t page = size_t(offset / pageSize());
    if (page >= writesSinceFlush_.size())
        writesSinceFlush_.resize(page + 1);
    uint8_t& writes = writesSinceFlush_[page];
    if (writes >= kWritesBeforeStore)
        return true;
    ++writes;
    return false;
}

bool DbfTable::storeInPlace(uint64_t at, size_t first, size_t end, const char* now, std::string_view old) {
    // Up to 16 bytes that change go into the mapping with one store: no system call, and a writer
    // killed at any instant has stored all of them or none. The 16 bytes lie within the record (the
    // others as the file holds them: only the holder of the record's lock writes it) and within one
    // page.
    constexpr size_t kAtOnce = 16;
    if (!kStoresAtOnce || !writable_ || recordLength_ < kAtOnce || end - first > kAtOnce ||
        at + recordLength_ > fileSize_)
        return false;
    // The latest start that covers the change and stays within the record and the change's page:
    // a change near a page's end is stored with bytes before it, one near its start with bytes after.
    uint64_t pageStart = (at + first) & ~(pageSize() - 1);
    uint64_t latest =
        std::min<uint64_t>({at + first, at + recordLength_ - kAtOnce, pageStart + pageSize() - kAtOnce});
    uint64_t earliest = std::max<uint64_t>({at, at + end - kAtOnce, pageStart});
    if (latest < earliest)
        return false;
    size_t from = size_t(latest - at);
    char bytes[kAtOnce];
    std::memcpy(bytes, old.data() + from, kAtOnce);
    std::memcpy(bytes + (first - from), now + first, end - first);
    file_.writingThroughMapping();
    if (!storeAtOnce(writable_ + at + from, bytes))
        cutFound();
    return true;
}

void DbfTable::requireInPlaceWritesNamed() {
    if (writtenInPlace_ && !file_.stillNamedByPath()) {
        writtenInPlace_ = false;
        renameFound();
    }
}

void DbfTable::makeInPlaceWritesDurable() {
    // Before the flush that would tell the caller the records are safe: a copy renamed over the table
    // since its last unit has them in the file nobody opens any more. One call beside the flush.
    requireInPlaceWritesNamed();
    // Another station's, unless this one is alone with the table (its lease held).
    bool others = unitsSinceFlush_ && !exclusive_ && !lease_.held() &&
                  file_.heldByOthers(dbf::kInPlaceLock, dbf::kInPlaceLocks, true);
    if (!writtenInPlace_ && !others)
        return;
    // The log holds no older image of records written in place (no unit in it had written them),
    // and the units after them hold their newest: a flush of the table makes them durable.
    file_.sync();
    unitsSinceFlush_ = false;
    if (std::exchange(writtenInPlace_, false))
        file_.unlock(inPlaceLock_, 1);
    // The flush took the pages' write access from the mapping.
    writesSinceFlush_.clear();
}

void DbfTable::writeUnit(bool keysChange) {
    requireHeaderAsRead();
    // The mark, the unit's tag and where its record lies, in one write. A unit of one write in place
    // before its header needs none: whichever instant its writer dies, the record is old or new, and
    // either is a whole unit.
    if (needsMark(keysChange)) {
        head_[dbf::kOffIncomplete] = dbf::kMarkOfAUnit;
        file_.writeAt(dbf::kOffSinceDurable,
                      {head_ + dbf::kOffSinceDurable, dbf::kOffUnitAt + 4 - dbf::kOffSinceDurable});
        markWritten_ = true;
    }
    writeStagedRecords();
    if (firstAppended_ != 0 && appendedLogged_ > 0)
        file_.writeAt(recordOffset(firstAppended_), {appended_.data(), appendedLogged_});
}

void DbfTable::writeStagedRecords() {
    // Records a few records apart go out in one write, with the records between them as the file
    // holds them, when nobody else can write the table (opened exclusively, or under its file lock):
    // a batch of scattered changes would otherwise make a system call a record. Under the header
    // lock alone another station may write one of the records between in place meanwhile, and the
    // copy read before would undo its change.
    uint64_t longestGap = exclusive_ || fileLocked_ ? 4096 : 0;
    constexpr size_t kLongestWrite = 1 << 20;
    std::string run;
    uint32_t first = 0;
    uint32_t last = 0;
    std::string between;
    staged_.forEachAscending([&](uint32_t recno, std::string_view record) {
        if (recno > count_)
            return;  // not in the file: a record appended by a unit that failed
        if (first != 0 && uint64_t(recno - last - 1) * recordLength_ <= longestGap &&
            run.size() < kLongestWrite) {
            for (uint32_t r = last + 1; r < recno; ++r) {
                copyFileRecord(r, between);
                run += between;
            }
        } else {
            if (first != 0)
                file_.writeAt(recordOffset(first), run);
            run.clear();
            first = recno;
        }
        run += record;
        last = recno;
    });
    if (first != 0)
        file_.writeAt(recordOffset(first), run);
}

void DbfTable::finishUnit() {
    requireUnitFileBeforeHeader();
    file_.writeAt(0, {final_, sizeof final_});
    headerWritten_ = true;
    requireUnitFileAfterHeader();
    std::memcpy(head_, final_, sizeof head_);
    count_ = dbf::get32(head_ + dbf::kOffCount);
    noteHead();
    clearStaged();
    appended_.clear();
    firstAppended_ = 0;
}

void DbfTable::checkpointIfDue() {
    // A checkpoint flushes every file the log names; between two of them a commit flushes nothing
    // but the log.
    if (log_.end() <= logCheckpointSize())
        return;
    // The unit is committed by now: a lock another holds past the wait (a reader of an index that
    // units of a station that died are written again into) leaves the checkpoint to the next unit or
    // the close, and the log keeps every unit meanwhile. Told as a failure, the save would be made
    // again by a user who believes it lost. Where writing again stopped, what it wrote holds the
    // newest images only, and the table keeps the mark that has the next holder of the header lock
    // finish it (this station's next unit included) before anything else.
    try {
        checkpointLog();
    } catch (const Error& e) {
        if (e.genCode != gen::kSharing)
            throw;
    }
}

void DbfTable::checkpointLog(bool writeAgain, bool closing) {
    // Units written again may append or cut.
    sizeKnownUnderLease_ = false;
    // The header must not name a unit of the emptied log. A station whose own unit the header named
    // (tag and position) takes that for proof that the log is as it left it: a position no record has
    // tells it otherwise. Moved before the log is emptied, so that a checkpoint that dies between the
    // two leaves a log nobody trusts without reading it; and 0, which lets every record be written
    // in place again without reading the log, only once it holds no unit that could be written again
    // over them.
    // A station that opened the table only to read it empties the log only after it wrote a dead
    // station's units again (recoverLocked): through a description for writing made from its own, as
    // those units went.
    std::optional<DbFile> writable;
    if (readOnly())
        writable.emplace(reopenForWriting(file_));
    DbFile& header = writable ? *writable : file_;
    auto position = [this, &header](uint32_t at) {
        if (dbf::get32(head_ + dbf::kOffUnitAt) != at) {
            dbf::put32(head_ + dbf::kOffUnitAt, at);
            header.writeAt(dbf::kOffUnitAt, {head_ + dbf::kOffUnitAt, 4});
        }
    };
    log_.checkpoint(
        units(), !exclusive_, writeAgain,
        [&] {
            // The units written again may have brought back the header a crash lost.
            readHead();
            position(kEmptying);
        },
        [&] { position(0); }, closing);
}

void DbfTable::checkpoint() {
    if (readOnly() || !log_.exists())
        return;
    bool locked = headerLocked_;
    lockHeader();
    try {
        recoverLocked();
        readHead();
        checkpointLog();
    } catch (...) {
        if (!locked)
            unlockHeader();
        throw;
    }
    if (!locked)
        unlockHeader();
}

void DbfTable::endUnit() {
    unlockHeader();
}

void DbfTable::abortUnit() {
    sizeKnownUnderLease_ = false;
    clearStaged();
    appended_.clear();
    firstAppended_ = 0;
    try {
        fileSize_ = file_.size();
        readHead();
    } catch (...) {
    }
    unlockHeader();
}

bool DbfTable::tryLockRecord(uint32_t recno) {
    return exclusive_ || lease_.lock(recno) || file_.tryLock(dbf::recordLock(recno), 1);
}

void DbfTable::unlockRecord(uint32_t recno) {
    if (!exclusive_ && !lease_.unlock(recno))
        file_.unlock(dbf::recordLock(recno), 1);
}

namespace {

// The tables (device, inode) whose file lock a work area of this process holds, with the number of
// such areas.
std::map<std::pair<uint64_t, uint64_t>, int>& fileLocksInProcess() {
    static std::map<std::pair<uint64_t, uint64_t>, int> locks;
    return locks;
}

}  // namespace

bool DbfTable::tryLockFile() {
    if (exclusive_ || fileLocked_)
        return true;
    if (!file_.tryLock(dbf::kFileLockStart, dbf::kFileLockLength))
        return false;
    lease_.forgetAll();
    fileLocked_ = true;
    ++fileLocksInProcess()[file_.identity()];
    return true;
}

void DbfTable::unlockFile() {
    if (exclusive_ || !fileLocked_)
        return;
    file_.unlock(dbf::kFileLockStart, dbf::kFileLockLength);
    releaseFileLockEntry();
}

void DbfTable::releaseFileLockEntry() {
    fileLocked_ = false;
    auto& locks = fileLocksInProcess();
    auto it = locks.find(file_.identity());
    if (it != locks.end() && --it->second == 0)
        locks.erase(it);
}

bool DbfTable::fileLockedInProcess() const {
    auto& locks = fileLocksInProcess();
    auto it = locks.find(file_.identity());
    return it != locks.end() && it->second > (fileLocked_ ? 1 : 0);
}

void DbfTable::waitForRecordLock(uint32_t recno) {
    if (!exclusive_ && !lease_.lock(recno))
        file_.lock(dbf::recordLock(recno), 1);
}

}  // namespace host::db
