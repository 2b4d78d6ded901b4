#include "platform/db/unit_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include "platform/db/checked_file.h"
#include "platform/db/db_error.h"
#include "platform/db/db_path.h"
#include "platform/db/dbf_format.h"
#include "platform/db/file_access.h"
#include "platform/db/log_writers.h"
#include "platform/db/machine_run.h"
#include "platform/db/ntx_format.h"
#include "platform/db/ntx_header.h"
#include "platform/db/own_units.h"
#include "platform/db/process_random.h"
#include "platform/db/record_values.h"
#include "platform/db/replay_fit.h"
#include "platform/db/replay_rule.h"
#include "platform/db/stale_indexes.h"

namespace host::db {

namespace {

// Layout: docs/database-files.md, "Log". Each record names the station that wrote it.
constexpr char kMagic[8] = {'V', 'O', 'R', 'O', 'L', 'O', 'G', '5'};
// The log before records named their writers: nothing tells whether the writes of its units lie in a
// cache still alive, so they are written again wherever units are.
constexpr char kUnnamedMagic[8] = {'V', 'O', 'R', 'O', 'L', 'O', 'G', '4'};
// The log before table entries told what they found: its units are written again as they were then,
// without telling another program's write from a lost one of ours.
constexpr char kPreviousMagic[8] = {'V', 'O', 'R', 'O', 'L', 'O', 'G', '3'};
// The log of the engine before this one: it let records be written in place while its units were
// still in it, so writing those units again may put older images over them.
constexpr char kOlderMagic[8] = {'V', 'O', 'R', 'O', 'L', 'O', 'G', '2'};
constexpr char kRecordMagic[4] = {'U', 'N', 'I', 'T'};
// A record its writer took out again (its unit rolled back): the unit it names never happened.
constexpr char kVoidMagic[4] = {'V', 'O', 'I', 'D'};
constexpr uint32_t kHeaderSize = 64;
constexpr uint32_t kRecordHeaderSize = 40;
// Right after a unit's record, the note that its station finished it, written under the header lock
// once every write of the unit but the table's header that ends it is done: "DONE", the unit's tag,
// the salt, the checksum of the record's header (bytes 32-39: the note is of that record alone, not
// of one a later unit of the same tag wrote in its place, nor of one taken out again) and a checksum
// of those 24 bytes with the table file's device and inode: the note is of the file the unit wrote,
// not of a copy of the table taken before the unit (a copy of the data folder), which lacks it. The
// next unit's record goes over it; engines that know no such note read it as the end of the records,
// as they read whatever follows the last one.
constexpr char kFinishedMagic[4] = {'D', 'O', 'N', 'E'};
constexpr uint32_t kFinishedSize = 32;
constexpr uint64_t kRecordsAt = 512;
// The header's flags, in the bytes its checksum covers; a log of the build before holds 0 there.
constexpr uint32_t kFlagsAt = 32;
// Every station that writes a unit into the log registers there first (its registry).
constexpr uint32_t kKeepsSessions = 1;
// Written by the last close with the header that empties the log, which is kept for the next session
// instead of being made and removed again for each: no station has written a unit into it since, and
// the records it held are zeroed or cut. The first unit after it writes a header without the mark.
constexpr uint32_t kClosed = 2;
// The note of a station writing the log's units again, in the header's bytes 36-55 (zeros in every
// header a checkpoint writes, and read past by the engines before): kWritingAgain, it looked before its
// first write and kept how many records it writes over another program's values, not told yet (4: a
// station killed before its engine call ended told nobody); kWrittenAgain, it wrote the units it
// names again, whole, and the last one's header into the table: who (8, a hash of its machine and
// run; 0 where the run cannot be read: such a station's writes are never taken for this run's), the
// last unit it wrote again (4), and which units up to that one it wrote again (4, a hash of their
// tags: the rule names more where a station of another machine died since).
constexpr uint32_t kWritingAgain = 4;
constexpr uint32_t kWrittenAgain = 8;
constexpr uint32_t kAgainCountAt = 36;
constexpr uint32_t kAgainByAt = 40;
constexpr uint32_t kAgainThroughAt = 48;
constexpr uint32_t kAgainUnitsAt = 52;
// The note of records to be told, in the same bytes of a header that empties the log (never beside
// kWritingAgain): kToBeTold, records written over were counted and told by a station whose notice
// handler has not heard them yet: how many (4, at kAgainCountAt), and that station's session lock
// (8), or its process (kProcessTeller). It takes the note out once its handler has heard them; a
// station that finds the note while that lock is free, or that process gone (its teller was killed
// first), tells them itself and takes the note over. The
// engines before read past it as they read past zeros.
constexpr uint32_t kToBeTold = 16;
constexpr uint32_t kTellerAt = 40;
// A teller without a session lock (a reader's read locks over the whole span kept it from one) is
// named by its process in place of the lock, outside the locks' range (an engine that knows no such
// teller tells the note, as it does a dead station's), with its place and start in the 8 bytes after:
// this machine's kernel tells whether that process still lives, which no lock of its own could.
constexpr uint64_t kProcessTeller = uint64_t(0x40000000) << 32;
constexpr uint32_t kTellerWhereAt = 48;
bool processTeller(uint64_t teller) {
    return teller >> 32 == kProcessTeller >> 32;
}
// A teller named by its teller lock: a byte of this span, past the session locks and the byte after
// them (kSyncedWithoutSession), held exclusively from the note's header until its handler heard the
// records. A lock is what every machine that shares the table sees: a reader's read locks over the
// session locks (which kept the station from one) leave these free, and the last close holds one
// through a description of its own once it let go of its session lock. An engine that knows no such
// teller tells the note, as it does a dead station's.
constexpr uint64_t kTellerLocks = dbf::kSessionLocks + 2 * dbf::kSessionLockSpan;
constexpr uint64_t kTellerLockSpan = dbf::kSessionLockSpan;
bool tellerLock(uint64_t teller) {
    return teller >= kTellerLocks && teller - kTellerLocks < kTellerLockSpan;
}
// A reader's lock may cover every teller byte of the table (a tool's read lock on the whole file):
// then a byte of this span of the log itself, the file every station that finds the note reads it
// from, taken the same way through a description of the log of its own; the 8 bytes after the
// teller name that log file (logWhere), as a log put in its place since holds none of its locks.
constexpr uint64_t kLogTellerLocks = dbf::kSessionLocks + 4 * dbf::kSessionLockSpan;
bool logTellerLock(uint64_t teller) {
    return teller >= kLogTellerLocks && teller - kLogTellerLocks < kTellerLockSpan;
}
// A kept log up to this size has its records zeroed in the closing header's write; a larger one is
// cut back to its header.
constexpr uint64_t kZeroedAtClose = 64 * 1024;
// The registry: from the header's end to the first record, an entry of 16 bytes a station that wrote
// units since the checkpoint, the offset of its session lock in the table and a check of that offset
// and the log's salt (a torn entry, one of the log before the checkpoint or another program's bytes
// are no entry); the last entry's place holds the overflow mark, of a station that found no place.
constexpr uint32_t kSessionsAt = kHeaderSize;
constexpr uint32_t kSessionSize = 16;
constexpr uint32_t kSessionPlaces = uint32_t(kRecordsAt - kSessionsAt) / kSessionSize - 1;
constexpr uint32_t kOverflowAt = kSessionsAt + kSessionPlaces * kSessionSize;
constexpr uint64_t kOverflow = ~uint64_t(0);
// The entry of a station without a session lock names, in place of one, the last unit it finished
// (its tag in the low 32 bits), rewritten under the header lock after each unit's header: recovery
// tells by it a unit such a station finished, whose header another program wrote back, from one it
// did not. Outside the session locks' range, so an engine that knows no such entry takes it for none.
constexpr uint64_t kFinishedNote = uint64_t(0x80000000) << 32;
bool finishedNote(uint64_t lock) {
    return lock >> 32 == kFinishedNote >> 32;
}
// A record's body opens with its writer: its machine, the machine's run and its session lock.
constexpr uint64_t kWriterSize = 24;
// In a writer's place of the session lock: a station without one (a reader's read locks over the
// whole span kept it from one) that flushes each unit's writes before the header that finishes it.
// Just past the span, where no station takes a lock: an engine of the build before asks whether one is
// held there, finds none, and takes the station for one that may have died, as it took one naming 0.
constexpr uint64_t kSyncedWithoutSession = dbf::kSessionLocks + dbf::kSessionLockSpan;

UnitWriter writerOf(const char* bytes) {
    UnitWriter w{dbf::get64(bytes), dbf::get64(bytes + 8), dbf::get64(bytes + 16)};
    if (w.session == kSyncedWithoutSession) {
        w.session = 0;
        w.synced = true;
    }
    return w;
}
// The file table of a record is read in one piece of this size when the body is larger.
constexpr uint64_t kFileTableRead = 64 * 1024;

using dbf::get64;
using dbf::put64;

class StreamHash {
public:
    explicit StreamHash(uint64_t length) : h_(0x9E3779B97F4A7C15ull ^ length) {}
    void add(const char* p, size_t n) {
        // An empty span (the header's entry keeps no old bytes) may come without any storage.
        if (n == 0)
            return;
        if (carried_ > 0) {
            size_t take = std::min(8 - carried_, n);
            std::memcpy(carry_ + carried_, p, take);
            carried_ += take;
            p += take;
            n -= take;
            if (carried_ < 8)
                return;
            word(carry_);
            carried_ = 0;
        }
        for (; n >= 8; p += 8, n -= 8)
            word(p);
        std::memcpy(carry_, p, n);
        carried_ = n;
    }
    uint64_t value() const {
        uint64_t h = h_;
        for (size_t i = 0; i < carried_; ++i)
            h = (h ^ uint8_t(carry_[i])) * 0x100000001B3ull;
        h ^= h >> 33;
        return h * 0xC4CEB9FE1A85EC53ull;
    }

private:
    void word(const char* p) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h_ = (h_ ^ w) * 0xFF51AFD7ED558CCDull;
        h_ ^= h_ >> 29;
    }

    uint64_t h_;
    char carry_[8] = {};
    size_t carried_ = 0;
};

// Eight bytes a step: a unit of a bulk load logs its whole table, and a byte-wise hash would cost
// as much as writing it. Fed in pieces or at once, the same value.
uint64_t checksum(const char* data, size_t n) {
    StreamHash h(n);
    h.add(data, n);
    return h.value();
}

// Records up to this size are written with their header in one write; larger ones (a bulk load)
// go out in pieces of it, so that a unit's record never needs a copy of the whole unit in memory.
constexpr size_t kRecordPiece = 1 << 20;

// The note of a station that wrote the log's units again (kWritingAgain).
struct WritingAgain {
    uint64_t by = 0;
    uint32_t through = 0;
    uint32_t count = 0;
    uint32_t units = 0;
    bool finished = false;
};

struct LogHeader {
    uint64_t salt = 0;
    uint32_t baseTag = 0;
    uint32_t identity = 0;
    uint64_t run = 0;
    bool current = true;    // of this format: records of this format may follow its own
    bool named = true;      // its records name their writers
    bool previous = false;  // its table entries do not tell what they found
    bool older = false;     // the format of the engine before that: refused while it holds units
    bool sessions = false;  // every station that wrote a unit into it registered first
    bool closed = false;    // the last close kept it: no unit since (kClosed)
    std::optional<WritingAgain> writingAgain = std::nullopt;  // of this format only
    std::optional<ToldNote> toBeTold = std::nullopt;  // records, teller (kToBeTold)
};

// A header of this format or the two before, or (when older is given) of the one before them, whose
// checksum holds.
bool readLogHeader(const DbFile& file, LogHeader& h, bool older = false) {
    char b[kHeaderSize];
    if (file.readAt(0, b) < kHeaderSize || get64(b + 56) != checksum(b, 56))
        return false;
    h.current = std::memcmp(b, kMagic, sizeof kMagic) == 0;
    h.named = h.current;
    h.older = std::memcmp(b, kOlderMagic, sizeof kOlderMagic) == 0;
    h.previous = std::memcmp(b, kPreviousMagic, sizeof kPreviousMagic) == 0;
    if (!h.current && std::memcmp(b, kUnnamedMagic, sizeof kUnnamedMagic) != 0 && !h.previous &&
        !(older && h.older))
        return false;
    h.salt = get64(b + 8);
    h.baseTag = dbf::get32(b + 16);
    h.identity = dbf::get32(b + 20);
    h.run = get64(b + 24);
    h.sessions = (dbf::get32(b + kFlagsAt) & kKeepsSessions) != 0;
    h.closed = h.current && (dbf::get32(b + kFlagsAt) & kClosed) != 0;
    h.writingAgain.reset();
    if (h.current && (dbf::get32(b + kFlagsAt) & kWritingAgain) != 0)
        h.writingAgain = WritingAgain{get64(b + kAgainByAt), dbf::get32(b + kAgainThroughAt),
                                      dbf::get32(b + kAgainCountAt), dbf::get32(b + kAgainUnitsAt),
                                      (dbf::get32(b + kFlagsAt) & kWrittenAgain) != 0};
    h.toBeTold.reset();
    if (h.current && (dbf::get32(b + kFlagsAt) & (kWritingAgain | kToBeTold)) == kToBeTold)
        h.toBeTold = ToldNote{dbf::get32(b + kAgainCountAt), get64(b + kTellerAt), get64(b + kTellerWhereAt)};
    return true;
}

// The note of units written again in the header of the log (one of this format that checks out).
std::optional<WritingAgain> writingAgainOf(const DbFile& log) {
    LogHeader h;
    return readLogHeader(log, h) ? h.writingAgain : std::nullopt;
}

// This machine in its run, as the note of units written again names it; 0 where the run cannot be read.
uint64_t writingAgainHere() {
    uint64_t run = machineRun();
    if (run == 0)
        return 0;
    char both[16];
    put64(both, thisMachine());
    put64(both + 8, run);
    return checksum(both, sizeof both) | 1;
}

// Puts the note of units written again into the header of the log open for writing on log (its
// checksum with it: one write within the header's sector).
void writeWritingAgain(DbFile& log, const WritingAgain& note) {
    char b[kHeaderSize] = {};
    log.readAt(0, b);
    uint32_t flags = dbf::get32(b + kFlagsAt) & ~(kWritingAgain | kWrittenAgain | kToBeTold);
    dbf::put32(b + kFlagsAt, flags | kWritingAgain | (note.finished ? kWrittenAgain : 0));
    put64(b + kAgainByAt, note.by);
    dbf::put32(b + kAgainThroughAt, note.through);
    dbf::put32(b + kAgainCountAt, note.count);
    dbf::put32(b + kAgainUnitsAt, note.units);
    put64(b + 56, checksum(b, 56));
    log.writeAt(0, {b, sizeof b});
}

// Puts the note of records to be told (none: takes it out) into the header of the log open for
// writing on log, as writeWritingAgain does.
void writeToBeTold(DbFile& log, const std::optional<ToldNote>& note) {
    char b[kHeaderSize] = {};
    log.readAt(0, b);
    uint32_t flags = dbf::get32(b + kFlagsAt) & ~(kWritingAgain | kWrittenAgain | kToBeTold);
    dbf::put32(b + kFlagsAt, flags | (note ? kToBeTold : 0));
    std::memset(b + kAgainCountAt, 0, kHeaderSize - 8 - kAgainCountAt);
    if (note) {
        dbf::put32(b + kAgainCountAt, note->records);
        put64(b + kTellerAt, note->teller);
        put64(b + kTellerWhereAt, note->where);
    }
    put64(b + 56, checksum(b, 56));
    log.writeAt(0, {b, sizeof b});
}

// Tells the notice handler, once the engine call ends, that the changes of the log (its file name)
// written again into the table at tablePath were written over records another program had changed.
void tellWrittenOver(const std::string& tablePath, const std::string& name, uint32_t records) {
    Error notice(std::to_string(records) + (records == 1 ? " record" : " records") +
                     " of the table held values that neither the changes of " + name +
                     " written again nor any before them wrote or found there: another program "
                     "changed them after those changes were "
                     "confirmed (or a crash of the machine lost a later change not yet confirmed). "
                     "Their station ended without closing the table where the table may lack them "
                     "(a change it left unfinished, or one its machine may have lost: a restart "
                     "since, or another machine), so the fields those changes wrote were written "
                     "again over them, each field whole",
                 tablePath, gen::kForeignChangeReplaced);
    notice.count = records;
    notify(std::move(notice));
}

// The header and, after it, an empty registry of sessions.
std::string encodeLogHeader(const LogHeader& h) {
    std::string b(kRecordsAt, '\0');
    std::memcpy(b.data(), kMagic, sizeof kMagic);
    put64(b.data() + 8, h.salt);
    dbf::put32(b.data() + 16, h.baseTag);
    dbf::put32(b.data() + 20, h.identity);
    put64(b.data() + 24, h.run);
    dbf::put32(b.data() + kFlagsAt, kKeepsSessions | (h.closed ? kClosed : 0) | (h.toBeTold ? kToBeTold : 0));
    if (h.toBeTold) {
        dbf::put32(b.data() + kAgainCountAt, h.toBeTold->records);
        put64(b.data() + kTellerAt, h.toBeTold->teller);
        put64(b.data() + kTellerWhereAt, h.toBeTold->where);
    }
    put64(b.data() + 56, checksum(b.data(), 56));
    return b;
}

// The registry's entry of the session lock at `lock` (or kOverflow) in the log of salt.
std::string sessionEntry(uint64_t salt, uint64_t lock) {
    char checked[16];
    put64(checked, salt);
    put64(checked + 8, lock);
    std::string entry(kSessionSize, '\0');
    put64(entry.data(), lock);
    put64(entry.data() + 8, checksum(checked, sizeof checked));
    return entry;
}

// The session lock an entry of the log of salt names (kOverflow for the overflow mark); 0 where the
// bytes are no entry of that log, or name no session lock.
uint64_t sessionOf(std::string_view entry, uint64_t salt) {
    uint64_t lock = get64(entry.data());
    bool named = lock == kOverflow || finishedNote(lock) ||
                 (lock >= dbf::kSessionLocks && lock - dbf::kSessionLocks < dbf::kSessionLockSpan);
    return named && sessionEntry(salt, lock) == entry ? lock : 0;
}

// The registry as the log holds it (zeros where the file ends before it).
std::string readSessions(const DbFile& log) {
    std::string sessions(kRecordsAt - kSessionsAt, '\0');
    log.readAt(kSessionsAt, sessions);
    return sessions;
}

std::string_view sessionPlace(const std::string& sessions, uint32_t place) {
    return std::string_view(sessions).substr(place * kSessionSize, kSessionSize);
}

// What the registry of the log (h: its header) says: the stations whose entries stand, and whether
// one found no place (or a log of the build before, which registers nobody, cannot tell of any).
LogRegistry registryOf(const DbFile& log, const LogHeader& h) {
    LogRegistry registry;
    registry.overflow = !h.sessions;
    std::string sessions = readSessions(log);
    for (uint32_t place = 0; place <= kSessionPlaces; ++place) {
        uint64_t lock = sessionOf(sessionPlace(sessions, place), h.salt);
        if (lock == kOverflow)
            registry.overflow = true;
        else if (finishedNote(lock))
            registry.finished.insert(uint32_t(lock));
        else if (lock != 0)
            registry.sessions.insert(lock);
    }
    return registry;
}

// Whether this station may remove the entry at path (or put another file in its place): it may
// change the folder's entries, and where the folder has the sticky bit, the entry or the folder is its
// user's (or it is the superuser's).
bool mayRemoveEntry(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty())
        folder = ".";
    struct stat f {};
    struct stat entry {};
    if (::stat(folder.c_str(), &f) != 0 || ::lstat(path.c_str(), &entry) != 0 ||
        ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    uid_t uid = ::geteuid();
    return (f.st_mode & S_ISVTX) == 0 || uid == 0 || uid == entry.st_uid || uid == f.st_uid;
}

// A file another user laid at the log's name that this station may not `refused` ("read", "write",
// "replace"): told with who laid it and who may remove it, this user included where the folder lets
// it, as nothing of the table can be written (nor, where it cannot be read, read) while it stands
// there. Where the file is this user's own or gone, nothing is thrown: the caller's own error stands.
void refuseLaidLog(const std::string& path, const std::string& refused, int genCode, int osCode) {
    std::string laid = laidByAnother(path);
    if (laid.empty())
        return;
    uid_t uid = ::geteuid();
    std::string user = "user " + userName(uid) + " (uid " + std::to_string(uid) + ")";
    std::string remove = mayRemoveEntry(path)
                             ? user + " may remove it, as may its owner and whoever keeps the data directory"
                             : "Its owner, or whoever keeps the data directory, must remove it";
    fail("refused: another user's file stands at the name of the table's log, and " + user + " may not " +
             refused + " it (" + laid +
             "). A log a station makes has its table's access, so its owner laid this file there or "
             "changed its access since; nothing in it is completed or trusted, and no change of the "
             "table is written while it stands there. " +
             remove + "; the table can be used again after that",
         path, genCode, osCode);
}

// Whether the log open on logFd has the access a log made for the table now gets (its bits, list
// and group, for its owner): whoever may open it may read the table. A log kept from an earlier
// session whose table's access changed since may let in someone the table keeps out now, who could
// hold it open and read the records written into it later.
bool hasTablesAccess(int logFd, const DbFile& table, std::optional<files::AccessList>* tableAccess = nullptr) {
    files::AccessList log, wanted;
    if (!files::AccessList::ofFile(logFd, log) || !tableAccessOf(table, tableAccess, wanted))
        return false;
    wanted = wanted.forOwner(log.owner(), log.group());
    wanted.limitTo(files::AccessList::kRead | files::AccessList::kWrite);
    auto same = [](const files::AccessList::Entry& a, const files::AccessList::Entry& b) {
        return a.kind == b.kind && a.perms == b.perms && a.id == b.id;
    };
    return log.group() == wanted.group() &&
           std::equal(log.entries().begin(), log.entries().end(), wanted.entries().begin(),
                      wanted.entries().end(), same);
}

// The log at path, opened as every file the engine writes (checked_file.h); false when nothing is
// there. Another user's file there that this station may not open so is told (refuseLaidLog).
bool openLogFile(const std::string& path, OpenMode mode, DbFile& log) {
    try {
        return openChecked(path, mode, log);
    } catch (const Error& e) {
        if (e.osCode == EACCES || e.osCode == EPERM)
            refuseLaidLog(path, mode == OpenMode::ReadOnly ? "read" : "write", e.genCode, e.osCode);
        throw;
    }
}

// Whether an error is the refusal of another user's file at the log's name that this station may not
// read (refuseLaidLog).
bool unreadableLaidLog(const Error& e, const std::string& path) {
    return (e.osCode == EACCES || e.osCode == EPERM) && !laidByAnother(path).empty();
}

// Where the table's header names no unit since the log's last checkpoint and none unfinished, a log
// at its name holds nothing the table lacks, whatever file it is: another user's file there that this
// station may not read stops no read of the table, and its first unit may put a log in its place.
bool nothingSinceCheckpoint(const TableUnits& table) {
    return table.at == 0 && !table.incomplete;
}

struct RecordHeader {
    uint32_t tag = 0;
    uint64_t bodyLength = 0;
    uint64_t bodyChecksum = 0;
};

// A record header's bytes, when they belong to the log of this salt and to unit `tag` (magic: a
// record's, or one taken out again).
bool parseRecordHeader(const char* b, uint64_t salt, uint32_t tag, RecordHeader& r,
                       const char* magic = kRecordMagic) {
    if (std::memcmp(b, magic, sizeof kRecordMagic) != 0 || get64(b + 32) != checksum(b, 32) ||
        get64(b + 8) != salt || dbf::get32(b + 4) != tag)
        return false;
    r.tag = tag;
    r.bodyLength = get64(b + 16);
    r.bodyChecksum = get64(b + 24);
    return true;
}

// Whether the header of a record of unit `tag` lies at `at` of file and checks out, of any salt (read
// into b): the salt is not asked where a record of the log before its checkpoint lies there with that
// tag only when it too was never named.
bool unitRecordAt(const DbFile& file, uint64_t at, uint32_t tag, char (&b)[kRecordHeaderSize]) {
    return file.readAt(at, b) == kRecordHeaderSize && std::memcmp(b, kRecordMagic, sizeof kRecordMagic) == 0 &&
           dbf::get32(b + 4) == tag && get64(b + 32) == checksum(b, 32);
}

// The note that the unit `tag` of the log of salt (its record's header's checksum recordSum) was
// finished in the table file `table` (device, inode).
std::string finishedNote(uint64_t salt, uint32_t tag, uint64_t recordSum, std::pair<uint64_t, uint64_t> table) {
    char b[kFinishedSize + 16];
    std::memcpy(b, kFinishedMagic, sizeof kFinishedMagic);
    dbf::put32(b + 4, tag);
    put64(b + 8, salt);
    put64(b + 16, recordSum);
    put64(b + 24, table.first);
    put64(b + 32, table.second);
    put64(b + 24, checksum(b, 40));
    return std::string(b, kFinishedSize);
}

// Whether the note that its station finished it in the table file `table` follows the record of unit
// `tag` at `at`, of `length` bytes, in the log of salt.
bool noteOfFinishedFollows(const DbFile& log, uint64_t salt, uint64_t at, uint64_t length, uint32_t tag,
                           std::pair<uint64_t, uint64_t> table) {
    char head[kRecordHeaderSize];
    std::string note(kFinishedSize, '\0');
    return log.readAt(at, head) == kRecordHeaderSize && log.readAt(at + length, note) == kFinishedSize &&
           note == finishedNote(salt, tag, get64(head + 32), table);
}

// The header of the record at `at` when it belongs to the log of this salt and to unit `tag`.
bool readRecordHeader(const DbFile& file, uint64_t at, uint64_t salt, uint32_t tag, RecordHeader& r,
                      const char* magic = kRecordMagic) {
    char b[kRecordHeaderSize];
    return file.readAt(at, b) == kRecordHeaderSize && parseRecordHeader(b, salt, tag, r, magic);
}

// Reads a file front to back through a window of a few megabytes: a checkpoint walks every record
// of a log that may hold a hundred thousand small ones. The window is no larger than what the file
// holds from where it starts: a log of one small unit would otherwise cost megabytes of memory
// cleared and faulted in at every checkpoint.
class WindowReader {
public:
    static constexpr size_t kWindow = 4 << 20;

    explicit WindowReader(const DbFile& file) : file_(file), size_(file.size()), window_(own_) {}
    // The window in storage, whose memory the caller holds already, the first one no larger than
    // first bytes (unless a read asks for more): where the caller knows how far the records it
    // looks for are likely to reach, no fresh memory is cleared and faulted in for the rest. A read
    // past it moves the window on, as past any other.
    WindowReader(const DbFile& file, std::string& storage, size_t first)
        : file_(file), size_(file.size()), window_(storage), next_(std::min(first, kWindow)) {}
    // The n bytes at `at`; shorter at the end of the file.
    std::string_view bytes(uint64_t at, size_t n) {
        if (!read_ || at < start_ || at + n > start_ + window_.size()) {
            uint64_t left = size_ > at ? size_ - at : 0;
            window_.resize(
                size_t(std::min<uint64_t>(std::max<size_t>(n, next_), std::max<uint64_t>(left, n))));
            window_.resize(file_.readAt(at, window_));
            start_ = at;
            read_ = true;
            next_ = kWindow;
        }
        std::string_view w(window_);
        return w.substr(at - start_, n);
    }

private:
    const DbFile& file_;
    uint64_t size_;  // of the file when the reading began
    std::string own_;
    std::string& window_;
    size_t next_ = kWindow;  // the size of the next window
    bool read_ = false;      // window_ holds what was read at start_
    uint64_t start_ = 0;
};

struct ParsedFile {
    std::string path;
    LogFile kind;
    bool operator==(const ParsedFile&) const = default;
};
struct ParsedEntry {
    uint32_t file;
    uint64_t offset;
    std::string_view bytes;
    // Of a table entry of this format: what its range held before the unit (FoundBefore).
    bool told = false;
    uint32_t held = 0;
    uint32_t from = 0;
    std::string_view before;
};

// What a table entry of the record-th unit of the log wrote and found, as the count of another
// program's changes reads it.
OverwrittenRecords::Entry overwrittenEntry(const ParsedEntry& e, size_t record) {
    return {e.offset, e.bytes, e.held, e.from, e.before, record};
}

// Of a table entry, the values its unit changed, each whole ([begin, end) to add, within the entry):
// those holding a byte where it found another than it wrote, and those past what the file held. An
// entry that does not tell what it found (a log of the build before) changed its whole range.
template <class Add>
void forEachChangedValue(const ParsedEntry& e, const RecordValues& values, Add add) {
    uint64_t end = e.offset + e.bytes.size();
    auto whole = [&](uint64_t from, uint64_t to) {
        auto [begin, past] = values.widen(from, to);
        add(std::max(begin, e.offset), std::min(past, end));
    };
    if (!e.told) {
        add(e.offset, end);
        return;
    }
    // Within the span it found changed, the values in which a byte differs: one between two
    // changed fields may be as the unit found it.
    uint64_t spanEnd = e.offset + e.from + e.before.size();
    for (uint64_t at = e.offset + e.from; at < spanEnd;) {
        uint64_t valueEnd = std::min(values.around(at).second, spanEnd);
        size_t i = size_t(at - e.offset);
        size_t n = size_t(valueEnd - at);
        if (e.before.substr(i - e.from, n) != e.bytes.substr(i, n))
            whole(at, valueEnd);
        at = valueEnd;
    }
    if (e.held < e.bytes.size())
        whole(e.offset + e.held, end);
}

// Whether the unit's writer is this machine in its run, whose kernel holds its writes: after a crash
// of the machine the next opener writes it again (a run that cannot be read tells nothing).
bool writtenInThisRun(const UnitWriter& writer) {
    return writer.run != 0 && writer.run == machineRun() && writer.machine == thisMachine();
}

// Reads the body as far as it goes; false when it ends early.
struct Reader {
    std::string_view body;
    size_t at = 0;
    bool take(void* to, size_t n) {
        if (body.size() - at < n)
            return false;
        std::memcpy(to, body.data() + at, n);
        at += n;
        return true;
    }
    bool view(std::string_view& to, size_t n) {
        if (body.size() - at < n)
            return false;
        to = body.substr(at, n);
        at += n;
        return true;
    }
};

bool parseFiles(Reader& in, std::vector<ParsedFile>& files) {
    char count[4];
    // Each count bounded by what the rest of the body can hold: a damaged or hostile count must not
    // cost memory before the body runs out.
    if (!in.take(count, 4) || dbf::get32(count) > (in.body.size() - in.at) / 3)
        return false;
    files.resize(dbf::get32(count));
    for (ParsedFile& f : files) {
        char fixed[3];
        std::string_view path;
        if (!in.take(fixed, sizeof fixed) || !in.view(path, dbf::get16(fixed + 1)))
            return false;
        f.kind = LogFile(fixed[0]);
        f.path = std::string(path);
    }
    return true;
}

// told: the log's table entries tell what they found (how many bytes the file held, where the bytes
// the unit changed begin and how many, and those): a replay writes those bytes alone, and tells
// another program's change of them.
bool parseEntries(Reader& in, const std::vector<ParsedFile>& files, bool told, std::vector<ParsedEntry>& entries) {
    char count[4];
    if (!in.take(count, 4) || dbf::get32(count) > (in.body.size() - in.at) / 16)
        return false;
    entries.resize(dbf::get32(count));
    for (ParsedEntry& e : entries) {
        char fixed[16];
        if (!in.take(fixed, sizeof fixed))
            return false;
        e.file = dbf::get32(fixed);
        e.offset = get64(fixed + 4);
        if (e.file >= files.size())
            return false;
        e.told = told && files[e.file].kind == LogFile::Table;
        if (e.told) {
            char found[12];
            if (!in.take(found, sizeof found) || !in.view(e.before, dbf::get32(found + 8)))
                return false;
            e.held = dbf::get32(found);
            e.from = dbf::get32(found + 4);
        }
        if (!in.view(e.bytes, dbf::get32(fixed + 12)))
            return false;
        // What it found lies within what the file held, and that within the range; else it tells
        // nothing, and the whole range is written again, as a log of the build before has it.
        if (e.told && (e.held > e.bytes.size() || e.from > e.held || e.before.size() > e.held - e.from))
            e.told = false;
        // No index holds a byte past what its 4-byte page offsets reach: written there, it would be
        // a sparse file of terabytes.
        if (files[e.file].kind == LogFile::Index &&
            (e.offset > ntx::kLargestFile || e.bytes.size() > ntx::kLargestFile - e.offset))
            return false;
    }
    return true;
}

// A complete record: its body read and checked, its writer, files and entries parsed.
struct Record {
    std::string body;
    std::optional<UnitWriter> writer;  // none in a log of the builds before
    std::vector<ParsedFile> files;
    std::vector<ParsedEntry> entries;
    uint64_t length = 0;  // header and body
};

// The length bytes at `at`, into body, when the file holds them all and their checksum is sum. A
// writer writes every byte of a record, so a hole among them (a sparse file declaring a body of
// gigabytes) is no record; and memory is taken only for a body whose bytes are there and check out,
// never for a declared length alone: a large one is first summed piece by piece.
bool readBody(const DbFile& file, uint64_t at, uint64_t length, uint64_t sum, std::string& body) {
    body.clear();
    uint64_t size = file.size();
    if (at > size || length > size - at)
        return false;
    // Up to this length a body is read at once: the common record costs no call more.
    constexpr uint64_t kPiece = 16 << 20;
    if (length > kPiece) {
        if (file.dataEnd(at) - at < length)
            return false;
        StreamHash hash(length);
        std::string piece;
        for (uint64_t done = 0; done < length;) {
            faultPoint("read", file.path());
            piece.resize(size_t(std::min(kPiece, length - done)));
            if (file.readAt(at + done, piece) < piece.size())
                return false;
            hash.add(piece.data(), piece.size());
            done += piece.size();
        }
        if (hash.value() != sum)
            return false;
    }
    body.resize(size_t(length));
    return file.readAt(at, body) == length && checksum(body.data(), body.size()) == sum;
}

bool readRecord(const DbFile& file, const LogHeader& log, uint64_t at, uint32_t tag, Record& r) {
    RecordHeader h;
    if (!readRecordHeader(file, at, log.salt, tag, h) ||
        !readBody(file, at + kRecordHeaderSize, h.bodyLength, h.bodyChecksum, r.body))
        return false;
    Reader in{r.body};
    r.writer.reset();
    if (log.named) {
        char writer[kWriterSize];
        if (!in.take(writer, sizeof writer))
            fail("damaged log: a record whose checksum holds does not parse", file.path(), gen::kCorruption);
        r.writer = writerOf(writer);
    }
    if (!parseFiles(in, r.files) || !parseEntries(in, r.files, !log.previous, r.entries))
        fail("damaged log: a record whose checksum holds does not parse", file.path(), gen::kCorruption);
    r.length = kRecordHeaderSize + h.bodyLength;
    return true;
}

// A log of the engine before this one that holds units (or beside an unfinished one) is refused:
// that engine wrote records in place while its units were in the log, so they cannot all be written
// again, and which of them the files lack nobody can tell. One that holds none is no log.
void requireNoOlderUnits(const DbFile& log, uint32_t tableTag, bool incomplete) {
    LogHeader h;
    if (readLogHeader(log, h, true) && h.older && (h.baseTag != tableTag || incomplete))
        fail(
            "the log was written by an older version of the program and holds changes this version "
            "cannot complete safely; nothing was written. Open the table once with that version, or "
            "restore it from a backup",
            log.path(), gen::kUnsupported);
}

// A file's name alone: nothing that leads into another folder.
bool bareName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// Where a file a record names lies: the table is the one being opened; an index named by its name
// alone lies in the table's folder, whatever path led there. An index outside that folder the record
// names by its absolute path (outside): only a process that opened it itself (known) writes it
// again, as only such a process knows it is the table's. Any other name is damage: the log lies in
// a folder others may write to, and must not lead a writer to a file of theirs.
struct Place {
    std::string path;
    bool outside = false;
};

Place placeOf(const std::string& tablePath, const ParsedFile& f, const std::string& logPath) {
    if (f.kind == LogFile::Table && bareName(f.path))
        return {tablePath};
    if (f.kind == LogFile::Index && bareName(f.path))
        return {(std::filesystem::path(tablePath).parent_path() / f.path).string()};
    if (f.kind == LogFile::Index && f.path.size() > 1 && f.path[0] == '/' &&
        f.path.find('\0') == std::string::npos)
        return {f.path, true};
    fail("damaged log: it names a file that is no file of the table's folder; nothing was written", logPath,
         gen::kCorruption);
}

const KnownFile* knownAs(const KnownFiles& known, const std::string& name) {
    auto own = std::find_if(known.begin(), known.end(), [&](const KnownFile& k) { return k.name == name; });
    return own == known.end() ? nullptr : &*own;
}

// Before anything is written: every file the records name is the table's, or a refusal. An index
// outside the folder that this process did not open itself is left unwritten, and its path goes to
// outside (each once), so that whoever adds it later is told to build it again. Not looked up: the
// log is a file of a shared folder, and a path in it may lead into a mount that never answers.
void requirePlaces(const std::string& tablePath, const std::vector<ParsedFile>& files,
                   const std::string& logPath, const KnownFiles& known,
                   std::vector<std::string>* outside = nullptr) {
    for (const ParsedFile& f : files) {
        Place p = placeOf(tablePath, f, logPath);
        if (!p.outside || !outside)
            continue;
        if (!knownAs(known, f.path) && std::find(outside->begin(), outside->end(), p.path) == outside->end())
            outside->push_back(p.path);
    }
}

// The name the table's stations give an index: the engine's extension, in any case.
bool indexName(const std::string& name) {
    std::string_view n(name);
    return n.size() > 4 && n[n.size() - 4] == '.' && (n[n.size() - 3] | 0x20) == 'n' &&
           (n[n.size() - 2] | 0x20) == 't' && (n[n.size() - 1] | 0x20) == 'x';
}

// Whether the file's header page is an index's as the engine reads them.
bool indexHeader(const DbFile& f) {
    using namespace ntx;
    char h[kPageSize];
    if (f.readAt(0, h) < kPageSize)
        return false;
    uint16_t signature = get16(h + kSignatureAt);
    int keyLength = get16(h + kKeyLengthAt);
    int maxKeys = get16(h + kMaxKeysAt);
    int half = get16(h + kHalfPageAt);
    return (signature == kSignature || signature == kOldSignature) && keyLength >= kMinKeyLength &&
           keyLength <= kMaxKeyLength && get16(h + kItemSizeAt) == keyLength + int(kItemOverhead) &&
           maxKeys >= 2 &&
           itemsAt(maxKeys) + uint32_t(maxKeys + 1) * uint32_t(keyLength + int(kItemOverhead)) <= kPageSize &&
           half >= 1 && half <= maxKeys / 2 && h[kExpressionAt] != 0 &&
           strnlen(h + kExpressionAt, kExpressionSize) < kExpressionSize;
}

// The indexes the log's records name, by the names they give them: each opened once for the whole
// replay, checked before anything is written, and written only through that description.
struct ReplayIndex {
    DbFile file;
    // Removed since, or one that not everyone who may write the log may write (ReplayWriters):
    // nothing of it is written.
    bool missing = false;
    std::pair<uint16_t, uint32_t> versions;  // before the record being written
    bool changed = false;                    // by the record being written, beyond its binding
};
using ReplayIndexes = std::map<std::string, ReplayIndex>;

void openIndexes(const std::string& tablePath, const std::vector<ParsedFile>& files,
                 const std::string& logPath, const KnownFiles& known, ReplayIndexes& indexes) {
    for (const ParsedFile& f : files) {
        Place p = placeOf(tablePath, f, logPath);
        if (f.kind != LogFile::Index || indexes.contains(f.path))
            continue;
        ReplayIndex& index = indexes[f.path];
        const KnownFile* own = knownAs(known, f.path);
        if (p.outside) {
            // Not there, or outside and not this process's: nothing of it to write (requirePlaces).
            index.missing = !own || !openChecked(own->path, OpenMode::ReadWrite, index.file,
                                                 FileCheck{own->identity});
        } else {
            if (!indexName(f.path))
                fail("damaged log: it names " + f.path +
                         " as an index, which is no name of an index; nothing was written",
                     logPath, gen::kCorruption);
            index.missing = !openChecked(p.path, OpenMode::ReadWrite, index.file);
        }
        if (!index.missing && !indexHeader(index.file))
            fail("refused: the log names this file as an index of " +
                     std::filesystem::path(tablePath).filename().string() +
                     ", and it is none; nothing was written",
                 index.file.path(), gen::kCorruption);
    }
}

// Who wrote a log's units cannot be told from its file (log_writers.h): a unit this process did not
// write goes only into files everyone who may write the log may write. The table they may not all
// write refuses the whole log before anything is written, unless only this process's own units name
// it; an index they may not all write is not written and is noted to be built again (as one in another
// folder), its own units' bytes being in it already. A record claiming one of this process's units
// can so only have a file left alone, never written.
class ReplayWriters {
public:
    explicit ReplayWriters(const DbFile& log) : writers_(LogWriters::of(log)) {}

    void judge(const Record& r, bool own, const DbFile& table, ReplayIndexes& indexes) {
        for (const ParsedFile& f : r.files) {
            if (f.kind == LogFile::Table) {
                if (!allowed(table) && !own) {
                    // Refused at once once settled: a record read since names it anew.
                    if (settled_ && !tableRefused_)
                        writers_.require(table);
                    tableRefused_ = true;
                }
                tableLeft_ = tableLeft_ || !allowed(table);
                continue;
            }
            ReplayIndex& x = indexes.at(f.path);
            if ((x.missing && !left_.contains(f.path)) || allowed(x.file))
                continue;
            left_.insert(f.path);
            if (!own && !barred_.contains(f.path)) {
                barred_.insert(f.path);
                newlyBarred_.push_back(absolutePath(x.file.path()).string());
            }
        }
    }

    // Once every record is judged: the table a unit of another may not write refuses the whole log,
    // unless it holds every byte the units wrote already (holdsEveryUnit; a unit left unfinished
    // aside): nothing is then to be written into it, and it is left as it is. So a station whose
    // user was taken off the table's list while it worked, and that was killed after its commits,
    // leaves the table to its owner.
    void settle(const DbFile& table, bool incomplete, const std::function<bool()>& holdsEveryUnit) {
        settled_ = true;
        if (tableRefused_ && (incomplete || !holdsEveryUnit()))
            writers_.require(table);
    }

    // Marks the indexes left alone as not to be written and adds those a unit of another would have
    // written, not added before, to stale (each once); answers whether the table is left alone.
    bool leave(ReplayIndexes& indexes, std::vector<std::string>& stale) {
        for (const std::string& path : left_)
            indexes.at(path).missing = true;
        for (std::string& path : newlyBarred_)
            if (std::find(stale.begin(), stale.end(), path) == stale.end())
                stale.push_back(std::move(path));
        newlyBarred_.clear();
        return tableLeft_;
    }

private:
    bool allowed(const DbFile& file) {
        auto [at, added] = allowed_.try_emplace(file.identity(), false);
        if (added)
            at->second = writers_.mayWrite(file);
        return at->second;
    }

    LogWriters writers_;
    std::map<std::pair<uint64_t, uint64_t>, bool> allowed_;
    std::set<std::string> left_;    // by the names the records give: none of it written
    std::set<std::string> barred_;  // of those, named by a unit of another
    std::vector<std::string> newlyBarred_;
    bool tableLeft_ = false;
    bool tableRefused_ = false;  // a unit of another names the table they may not all write
    bool settled_ = false;
};

// Past every value a cache may hold: the one before the writes and the one they wrote.
void moveVersion(ReplayIndex& index) {
    DbFile& f = index.file;
    char h[ntx::kChangeCountAt + 4] = {};
    f.readAt(0, h);
    auto [version, changes] = index.versions;
    uint16_t next = uint16_t(ntx::get16(h + ntx::kVersionAt) + 1);
    if (next == version)
        ++next;
    moveIndexCounts(f, h, next, std::max(changes, ntx::get32(h + ntx::kChangeCountAt)) + 1);
}

bool isTableHeader(const ParsedFile& f, const ParsedEntry& e) {
    return f.kind == LogFile::Table && e.offset == 0;
}

uint64_t checkpointSize = 32 << 20;

// The log is grown ahead of its records with zeros, so that a commit's flush writes the record's
// blocks only: a file growing with each record makes every flush write its new size and blocks too.
// Real zeros, not reserved space: the file system would still record the first write to reserved
// blocks at that flush. Each step as large as the log already is, from 64 KB to 4 MB, and never far
// past the size at which a checkpoint starts the log again. Only from the log's second record on: a
// log that holds one unit before its last close (a window's one save) would carry the zeros through
// that unit's flush, and the close's checkpoint would read them back, for records that never come.
constexpr uint64_t kLeastGrowth = 64 << 10;
constexpr uint64_t kMostGrowth = 4 << 20;
// Zeros up to this many go into the write of the record they follow.
constexpr uint64_t kZerosAtOnce = 256 << 10;

}  // namespace

uint64_t logCheckpointSize() {
    return checkpointSize;
}

uint64_t setLogCheckpointSize(uint64_t bytes) {
    return std::exchange(checkpointSize, bytes);
}

namespace {
uint64_t directSize = 1 << 20;
}  // namespace

uint64_t logDirectSize() {
    return directSize;
}

uint64_t setLogDirectSize(uint64_t bytes) {
    return std::exchange(directSize, bytes);
}

uint64_t logChecksum(std::string_view bytes) {
    return checksum(bytes.data(), bytes.size());
}

std::string UnitLog::pathFor(const std::string& tablePath) {
    return tablePath + "-log";
}

UnitLog::UnitLog(DbFile& table) : table_(&table), tablePath_(table.path()), path_(pathFor(tablePath_)) {}

DbFile& UnitLog::logFile() {
    // A log removed meanwhile (by the last station to close the table, before this one opened it)
    // would hold units nobody finds: open it again under its name.
    if (file_.isOpen() && file_.removed())
        file_.close();
    // Never through a link laid under the log's name: the first unit would overwrite its target. Made
    // with the table's access, so that whoever may write the table may log.
    while (!file_.isOpen() && !openAtName() && !unreadable_) {
        if (createLike(path_, *table_, file_)) {
            made_ = true;
            justMade_ = true;
            writable_ = true;
            size_ = file_.size();
            syncDirectoryOf(path_);
        }
    }
    return file_;
}

bool UnitLog::openAtName() {
    made_ = false;
    writable_ = true;
    unreadable_ = false;
    try {
        if (!openChecked(path_, OpenMode::ReadWrite, file_))
            return false;
    } catch (const Error& e) {
        if ((e.osCode != EACCES && e.osCode != EPERM) || db::laidByAnother(path_).empty())
            throw;
        // Another user's file, which is never written into: read to tell what it holds, and put a log
        // of this station's in its place where the folder lets it.
        writable_ = false;
        try {
            if (!openChecked(path_, OpenMode::ReadOnly, file_))
                return false;
        } catch (const Error& r) {
            if (!unreadableLaidLog(r, path_))
                throw;
            unreadable_ = true;
            return false;
        }
    }
    size_ = file_.size();
    return true;
}

void UnitLog::startAnew(const std::string& header, bool durable,
                        const std::function<std::string(const DbFile&)>& named) {
    DbFile fresh;
    std::string temp;
    for (int attempt = 0; !fresh.isOpen(); ++attempt)
        if (!createLike(temp = temporaryNameBeside(path_), *table_, fresh) && attempt == 99)
            fail("cannot make the log: every name tried was taken", temp, gen::kCreate, EEXIST);
    try {
        fresh.writeAt(0, named ? named(fresh) : header);
        if (durable)
            fresh.sync();
        if (::rename(temp.c_str(), path_.c_str()) != 0) {
            int err = errno;
            if (err == EACCES || err == EPERM)
                refuseLaidLog(path_, "replace", gen::kCreate, err);
            fail(std::string("cannot put the new log in place: ") + std::strerror(err), path_, gen::kCreate, err);
        }
    } catch (...) {
        fresh.close();
        ::unlink(temp.c_str());
        throw;
    }
    syncDirectoryOf(path_);
    // The same open file under the log's name, for every later write and error.
    int fd = ::fcntl(fresh.fd(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        fail(std::string("cannot keep the new log open: ") + std::strerror(errno), path_, gen::kOpen, errno);
    file_ = DbFile::adopt(fd, path_, false);
    if (!durable)
        file_.markWritten();
    made_ = true;
    size_ = file_.size();
}

bool UnitLog::readHeader(Header& header) {
    return logFile().isOpen() && readLogHeaderOf(file_, header);
}

bool UnitLog::readLogHeaderOf(const DbFile& log, Header& header) {
    LogHeader h;
    if (!readLogHeader(log, h))
        return false;
    header = {h.salt, h.baseTag, h.identity, h.run, !h.current, h.named, h.sessions, h.closed, h.toBeTold};
    return true;
}

void UnitLog::writeHeader(uint32_t baseTag, uint32_t identity, bool durable, bool replace, bool registered,
                          const std::optional<Header>* read, bool closing) {
    Header old;
    bool had = read ? read->has_value() : readHeader(old);
    if (read && had)
        old = **read;
    LogHeader h{processRandom(), baseTag, identity, machineRun()};
    h.closed = closing;
    // A new salt voids every record of the old one, and every entry of its registry.
    if (had && h.salt == old.salt)
        ++h.salt;
    // Only a log of this table carries the note of records to be told on. Written into a new file at
    // the log's name (below), it names no teller lock of the log open now.
    headerAnew_ = !made_ && (replace || !writable_ || !(had && old.identity == identity));
    try {
        h.toBeTold =
            nextNote(had && old.identity == identity && writable_ ? judgeNote(old) : std::nullopt, closing);
    } catch (...) {
        headerAnew_ = false;
        throw;
    }
    headerAnew_ = false;
    auto encoded = [&] {
        std::string bytes = encodeLogHeader(h);
        // A log started for this station's unit names its session already.
        if (registered && session_ != 0)
            bytes.replace(kSessionsAt, kSessionSize, sessionEntry(h.salt, session_));
        return bytes;
    };
    std::string bytes = encoded();
    justMade_ = false;
    // Named by its process, which only this machine's kernel can judge, where readers' locks cover
    // every teller byte of the table and of the log open now (a tool's read lock on the whole table,
    // a user's on the whole log): the header goes into a new file at the log's name instead, which
    // none of their locks covers, its teller lock taken there before the file has the name, where
    // no read lock taken since can cover it.
    std::function<std::string(const DbFile&)> named;
    if (h.toBeTold && processTeller(h.toBeTold->teller) && processNamed_ && *processNamed_ == *h.toBeTold)
        named = [&](const DbFile& fresh) {
            if (!takeTellerLockIn(fresh, *h.toBeTold))
                return bytes;
            bytes = encoded();
            return bytes;
        };
    // Opened, and asked whether it is still named, by the read of its header: here, or the caller's
    // under the same hold of the header lock (begin, checkpoint).
    DbFile& f = file_;
    // Written into only where it is a log of this table that this station may write, or a file this
    // process made for one: what else the open found at the name (a file another user laid there, one
    // of another table) is replaced, never written.
    bool anew = !made_ && (replace || !writable_ || !(had && old.identity == identity));
    if (!anew && named && writable_ && f.isOpen()) {
        const ToldNote byProcess = *h.toBeTold;
        try {
            startAnew(bytes, durable, named);
            anew = true;
        } catch (const Error&) {
            // Where the name still leads to the log open now, no new file was put there (a folder
            // this station may not write): written in place, naming the process, as before.
            struct stat atName {};
            if (::stat(path_.c_str(), &atName) != 0 ||
                std::pair<uint64_t, uint64_t>(atName.st_dev, atName.st_ino) != f.identity())
                throw;
            if (!processTeller(h.toBeTold->teller))
                releaseTellerLock();
            *h.toBeTold = byProcess;
            processNamed_ = byProcess;
            bytes = encoded();
        }
    } else if (anew) {
        startAnew(bytes, durable, named);
    }
    if (!anew) {
        try {
            // A kept log holds no record image of the table for whoever may read it until the next
            // unit gives it the table's access again (keptLogServes): zeroed in the same sync as the
            // header that closes it, or, where there are many, cut.
            // The zeros come from no buffer of their own (one would be fresh pages to clear at the
            // last close of every process), in a call of their own after the header's: the records
            // they cover are void by the header's new salt from the header's write on. So is the
            // cut, after the header's sync: cut first, a kill or a crash of the machine before the
            // new header would leave the old one beside no record, the units the table's header
            // names missing from it, and every later open refused as damaged.
            size_t zeros = 0;
            bool cut = false;
            if (closing) {
                uint64_t size = f.size();
                if (size > kRecordsAt + kZeroedAtClose)
                    cut = true;
                else if (size > kRecordsAt)
                    zeros = size_t(size - kRecordsAt);
            }
            f.writeAt(0, bytes);
            if (zeros != 0)
                f.writeZerosAt(kRecordsAt, zeros);
            if (durable)
                f.sync();
            if (cut) {
                f.truncate(kRecordsAt);
                size_ = kRecordsAt;
            }
        } catch (...) {
            // A log without its header (the disk full) holds nothing: no log rather than one that
            // stops every later open.
            if (!had && f.size() < kHeaderSize)
                remove();
            throw;
        }
    }
    header_ = {h.salt, h.baseTag, h.identity, h.run, false, true, true, closing, h.toBeTold};
    if (registered && session_ != 0)
        registeredSalt_ = h.salt;
    keepingNote(h.salt, h.toBeTold);
    if (had)
        forgetOwnUnits(old.salt);
    ownSalt_ = h.salt;
    ownUnits_ = 0;
    startLoggedTableBytes(h.salt, baseTag);
}

uint32_t UnitLog::begin(uint32_t lastTag, uint32_t lastAt, uint32_t identity) {
    files_.clear();
    after_.clear();
    before_.clear();
    kept_.clear();
    direct_.clear();
    recorded_ = false;
    if (lastTag == tag_ && lastAt == at_ && end_ > at_ && file_.isOpen()) {
        // The table's header still names this process's last unit: nobody wrote a unit since, and
        // nobody checkpointed (a checkpoint clears the header's position) or removed the log (only
        // after a checkpoint). The log is as this process left it; its record ends at end_.
        at_ = uint32_t(end_);
        tag_ = lastTag + 1;
        return at_;
    }
    RecordHeader last;
    DbFile& log = logFile();
    // One this call made holds nothing yet: nobody else may begin a unit while this one holds the
    // header lock.
    const bool fresh = std::exchange(justMade_, false) && log.isOpen();
    const TableUnits table{identity, lastTag, lastAt, 0, false};
    // Another user's file at the name that this station may not write is never written into; where
    // the folder lets the station, a log of its own takes its place, once the file is known to hold
    // nothing the table lacks (one it may not read only where the table names no unit since the
    // last checkpoint).
    if (!writable_ && (!mayRemoveEntry(path_) || (!log.isOpen() && !nothingSinceCheckpoint(table)))) {
        refuseLaidLog(path_, log.isOpen() ? "write" : "read", gen::kOpen, EACCES);
        fail("cannot write the log", path_, gen::kOpen, EACCES);
    }
    Header h;
    bool valid = !fresh && log.isOpen() && readLogHeaderOf(log, h);
    // A header that reads as one of the formats written again is none of the oldest.
    if (log.isOpen() && !fresh && !valid)
        requireNoOlderUnits(log, lastTag, false);
    bool laid = valid && h.identity == identity && h.baseTag != lastTag && laidByAnother(table);
    if (!valid || h.identity != identity || laid || h.closed) {
        // No log yet, one of another table (left beside a table replaced since), another user's
        // copy of an earlier one, which nothing may write into, or the log the last close kept.
        const std::optional<Header> read = valid ? std::optional<Header>(h) : std::nullopt;
        bool kept = valid && h.closed && h.identity == identity && !laid && writable_ &&
                    hasTablesAccess(file_.fd(), *table_);
        writeHeader(lastTag, identity, false, laid || (valid && h.closed && !kept), true, &read);
        // Its name was synced when it was made, long before: once this header is on disk, a crash
        // can no longer take it for a log nobody wrote into since the last close, which the restart
        // rule and the state record would trust (writeUnitRecord has it synced even for a unit not durable).
        reopened_ = kept;
        end_ = kRecordsAt;
    } else if (h.baseTag == lastTag && !h.previous && writable_) {
        header_ = h;
        end_ = kRecordsAt;
    } else if (lastAt >= kRecordsAt && !h.previous && writable_ &&
               readRecordHeader(log, lastAt, h.salt, lastTag, last)) {
        header_ = h;
        end_ = lastAt + kRecordHeaderSize + last.bodyLength;
    } else {
        // The log does not hold the table's last unit (a program that does not keep the log wrote the
        // table), or is of the format before, whose records no record of this format may follow, or
        // another user's that this station may not write: whatever it holds must reach the files
        // before a log starts again (another user's, as the rule says: replay_rule.h). A checkpoint
        // killed after its flush and before its new header leaves the table so, and the records a
        // replay wrote over told nobody where it was killed before its call ended: told here, as the
        // log is emptied next (a checkpoint that writes again tells them itself).
        if (std::optional<WritingAgain> note = writingAgainOf(log); writable_ && note && note->count > 0) {
            tellWrittenOver(tablePath_, std::filesystem::path(path_).filename().string(), note->count);
            toTell_ += note->count;
        }
        checkpoint(table, false, !writable_);
        if (header_.baseTag != lastTag || h.previous)
            writeHeader(lastTag, identity, true, true);
        end_ = kRecordsAt;
    }
    registerSession();
    at_ = uint32_t(end_);
    tag_ = lastTag + 1;
    return at_;
}

void UnitLog::registerSession() {
    if (registeredSalt_ == header_.salt)
        return;
    std::string sessions = readSessions(file_);
    std::optional<uint32_t> free;
    std::optional<uint32_t> noted;
    for (uint32_t place = 0; place < kSessionPlaces; ++place) {
        uint64_t lock = sessionOf(sessionPlace(sessions, place), header_.salt);
        if (lock != 0 && lock == session_) {
            registeredSalt_ = header_.salt;
            return;
        }
        if (lock == 0 && !free)
            free = place;
        if (finishedNote(lock) && !noted)
            noted = place;
    }
    // Without a place (or without a session lock of its own) the station marks the registry as one
    // that cannot tell: every checkpoint until the next one writes the units again.
    if (session_ != 0 && free) {
        file_.writeAt(kSessionsAt + *free * kSessionSize, sessionEntry(header_.salt, session_));
        registeredSalt_ = header_.salt;
        return;
    }
    // One without a session lock takes a place for the note of the units it finishes, naming none
    // yet (the base tag is no unit of this log's). Where none is free, it shares the place of another
    // such station's note: a note tells only that the unit it names was finished, which matters for
    // the log's last unit alone (one followed by another was finished, whoever wrote it), and this
    // station's next note names a unit logged after the one noted there. Shared, it is written nothing
    // now: it may name the log's last unit. Without either, nothing tells its units from ones it did
    // not finish, and the rule takes them all for unfinished, as before.
    notePlace_.reset();
    if (session_ == 0 && free) {
        file_.writeAt(kSessionsAt + *free * kSessionSize,
                      sessionEntry(header_.salt, kFinishedNote | header_.baseTag));
        notePlace_ = *free;
    } else if (session_ == 0) {
        notePlace_ = noted;
    }
    std::string_view overflow = std::string_view(sessions).substr(kOverflowAt - kSessionsAt, kSessionSize);
    if (sessionOf(overflow, header_.salt) != kOverflow)
        file_.writeAt(kOverflowAt, sessionEntry(header_.salt, kOverflow));
    registeredSalt_ = header_.salt;
}

void UnitLog::noteFinished() {
    if (!recorded_)
        return;
    // A station with a session lock notes it right after the unit's record, where the next unit's
    // record goes: the registry's places are its stations' entries, and a note matters only for the
    // log's last unit (one followed by another was finished, whoever wrote it).
    // It serves only while this machine's kernel holds the unit's writes: after a crash of the
    // machine its units are written again whatever it says, so it asks for no flush of its own.
    if (session_ != 0) {
        file_.writeAtLeavingFlush(end_, finishedNote(header_.salt, tag_, recordSum_, table_->identity()));
        return;
    }
    // A checkpoint since the unit's record (none comes between them) would have voided the place.
    if (!notePlace_ || registeredSalt_ != header_.salt)
        return;
    file_.writeAt(kSessionsAt + *notePlace_ * kSessionSize, sessionEntry(header_.salt, kFinishedNote | tag_));
}

ToldNote UnitLog::tellerHere(bool closing) {
    if (session_ != 0 && !closing)
        return {0, session_, 0};
    if (takeTellerLock())
        return {0, tellerAt_, tellerWhere_};
    const ProcessName me = thisProcess();
    if (me.place == 0)
        return {};
    return {0, kProcessTeller | me.pid, uint64_t(me.place) << 32 | me.start};
}

uint64_t UnitLog::logWhere(const DbFile& log) {
    const std::pair<uint64_t, uint64_t> file = log.identity();
    char bytes[16];
    put64(bytes, file.first);
    put64(bytes + 8, file.second);
    return checksum(bytes, sizeof bytes) | 1;
}

bool UnitLog::takeTellerLock() {
    // One in the log serves only the note of that log file: a header written into a new file at the
    // log's name names another lock.
    if (tellerFile_ && (tellerWhere_ == 0 || (!headerAnew_ && file_.isOpen() && tellerWhere_ == logWhere(file_))))
        return true;
    releaseTellerLock();
    // As a session lock is taken: another holder of the same byte is one chance in four billion.
    auto take = [this](const DbFile& of, uint64_t from, uint64_t where) {
        auto file = std::make_shared<DbFile>(reopenForWriting(of));
        for (int attempt = 0; attempt < 8; ++attempt) {
            uint64_t at = from + processRandom() % kTellerLockSpan;
            if (file->tryLock(at, 1)) {
                tellerAt_ = at;
                tellerWhere_ = where;
                tellerFile_ = std::move(file);
                return true;
            }
        }
        return false;
    };
    try {
        if (take(*table_, kTellerLocks, 0))
            return true;
    } catch (const Error&) {
        // A table this station may not write takes no exclusive lock.
    }
    // Every byte tried held by a reader's lock too (a tool's read lock on the whole table): one of the
    // log's, which no tool of the table knows, where the note goes into the file open now.
    try {
        if (!headerAnew_ && writable_ && file_.isOpen() && take(file_, kLogTellerLocks, logWhere(file_)))
            return true;
    } catch (const Error&) {
    }
    // Named by its process instead.
    return false;
}

bool UnitLog::takeTellerLockIn(const DbFile& fresh, ToldNote& note) {
    try {
        auto file = std::make_shared<DbFile>(reopenForWriting(fresh));
        for (int attempt = 0; attempt < 8; ++attempt) {
            uint64_t at = kLogTellerLocks + processRandom() % kTellerLockSpan;
            if (file->tryLock(at, 1)) {
                releaseTellerLock();
                tellerAt_ = at;
                tellerWhere_ = logWhere(fresh);
                tellerFile_ = std::move(file);
                processNamed_.reset();
                note = {note.records, tellerAt_, tellerWhere_};
                return true;
            }
        }
    } catch (const Error&) {
    }
    return false;
}

void UnitLog::releaseTellerLock() {
    tellerFile_.reset();
    tellerAt_ = 0;
    tellerWhere_ = 0;
}

bool UnitLog::namesThisStation(const ToldNote& note) const {
    if (tellerLock(note.teller) || logTellerLock(note.teller))
        return tellerFile_ && note.teller == tellerAt_ && note.where == tellerWhere_;
    if (processTeller(note.teller))
        return processNamed_ && note.teller == processNamed_->teller && note.where == processNamed_->where;
    return session_ != 0 && note.teller == session_;
}

UnitLog::Note UnitLog::judgeNote(const Header& h) {
    if (!h.toBeTold)
        return std::nullopt;
    const ToldNote& note = *h.toBeTold;
    // Told by its teller alone: another station's checkpoint carries the note into a header of
    // another salt while this one's box is up.
    if (noteSalt_ != 0 && namesThisStation(note))
        return noteHeard_ ? std::nullopt : h.toBeTold;
    // A lock of this station's own description is no other's: one that names it and is not this
    // station's note is a dead station's whose lock this one took since.
    const uint64_t teller = note.teller;
    if (((teller >= dbf::kSessionLocks && teller - dbf::kSessionLocks < dbf::kSessionLockSpan) ||
         tellerLock(teller)) &&
        table_->heldByOthers(teller, 1, /*exclusive=*/true))
        return h.toBeTold;
    // One in the log: asked of the log file the header was read from, where it is the one the note
    // names; another file put at the log's name since cannot tell, and the note stays as a process's
    // of another machine does.
    if (logTellerLock(teller) &&
        (!file_.isOpen() || note.where != logWhere(file_) || file_.heldByOthers(teller, 1, /*exclusive=*/true)))
        return h.toBeTold;
    // A process of another machine, run or pid namespace cannot be judged: its note stays (lost
    // only where that process is killed before its handler heard the records, as nothing else could
    // tell it from one whose box is still up).
    if (processTeller(teller) &&
        lifeOf({uint32_t(teller), uint32_t(note.where >> 32), uint32_t(note.where)}) != ProcessLife::Ended)
        return h.toBeTold;
    tellWrittenOver(tablePath_, std::filesystem::path(path_).filename().string(), note.records);
    toTell_ += note.records;
    return std::nullopt;
}

UnitLog::Note UnitLog::nextNote(Note kept, bool closing) {
    uint32_t records = std::exchange(toTell_, 0);
    if (records == 0 && !kept)
        return std::nullopt;
    // This station's own note not heard yet goes on with what it tells now.
    if (kept && namesThisStation(*kept)) {
        records += kept->records;
        kept.reset();
    }
    // The last close's notice is heard once its session lock is gone: named by its process then.
    if (records > 0) {
        ToldNote mine = tellerHere(closing);
        if (mine.teller != 0) {
            mine.records = records;
            if (processTeller(mine.teller))
                processNamed_ = mine;
            return mine;
        }
    }
    return kept;
}

void UnitLog::keepingNote(uint64_t salt, const Note& note) {
    if (!note || !namesThisStation(*note)) {
        noteSalt_ = 0;
        releaseTellerLock();
        return;
    }
    const bool again = noteSalt_ != 0 && !noteHeard_;
    noteSalt_ = salt;
    if (again)
        return;
    noteHeard_ = false;
    // Taken out once the notice handler has heard what this engine call told.
    db::afterNotices([heard = std::weak_ptr<std::function<void()>>(whenHeard_)] {
        if (std::shared_ptr<std::function<void()>> step = heard.lock())
            (*step)();
    });
}

void UnitLog::settleNote(bool closing) {
    Header h;
    if (!writable_ || !readHeader(h) || !h.toBeTold)
        return;
    Note note = nextNote(judgeNote(h), closing);
    if (note != h.toBeTold)
        writeToBeTold(file_, note);
    keepingNote(h.salt, note);
}

void UnitLog::noteHeard(bool headerLocked) {
    noteHeard_ = true;
    if (!headerLocked || noteSalt_ == 0 || !writable_ || !file_.isOpen())
        return;
    Header h;
    if (readHeader(h) && h.toBeTold && namesThisStation(*h.toBeTold))
        writeToBeTold(file_, std::nullopt);
    noteSalt_ = 0;
    releaseTellerLock();
}

namespace {

// A note of records a reader's handler heard that its close could not take out of the log (the
// header lock held for writing past the wait), with the descriptions to take it out through and its
// teller lock, held until then.
struct TakingOut {
    DbFile table;
    DbFile log;
    ToldNote note;
    std::shared_ptr<DbFile> tellerLock;
    bool done = false;
    // Whether the note is out, or can be no more (a file put at either name since holds none of it):
    // under the header lock, taken only where free, or with wait waited for (bounded).
    bool settled(bool wait) {
        if (done)
            return true;
        struct stat now {}, tableNow {}, logNow {}, logWas {};
        if (::stat(table.path().c_str(), &tableNow) != 0 || ::fstat(table.fd(), &now) != 0 ||
            tableNow.st_dev != now.st_dev || tableNow.st_ino != now.st_ino ||
            ::stat(log.path().c_str(), &logNow) != 0 || ::fstat(log.fd(), &logWas) != 0 ||
            logNow.st_dev != logWas.st_dev || logNow.st_ino != logWas.st_ino)
            return done = true;
        if (!table.tryLock(dbf::kHeaderLock, 1, /*exclusive=*/false)) {
            if (!wait)
                return false;
            table.lock(dbf::kHeaderLock, 1, /*exclusive=*/false);
        }
        try {
            LogHeader header;
            if (readLogHeader(log, header) && header.toBeTold == note)
                writeToBeTold(log, std::nullopt);
        } catch (const Error&) {
            // A failed write: the note stays, told once more once this process has ended.
        }
        table.unlock(dbf::kHeaderLock, 1);
        return done = true;
    }
};

// Notes of records told and heard that a close could not take out of the log, to be taken out, the
// header lock waited for, as the process ends (takeOutBeforeExit): each answers whether it is out, or
// can be no more, and throws where the lock stayed held past the wait.
std::mutex atEndGuard;
std::vector<std::function<bool()>>& atEnd() {
    static auto* pending = new std::vector<std::function<bool()>>;
    return *pending;
}
void takeOutAtEnd(std::function<bool()> step) {
    const std::lock_guard<std::mutex> guard(atEndGuard);
    atEnd().push_back(std::move(step));
}

}  // namespace

void UnitLog::lingerAfterClose(const DbFile& table) {
    // The log this close kept: one it removed holds nothing, and none is made for it.
    Header h;
    if (noteSalt_ == 0 || noteHeard_ || !writable_ || !file_.isOpen() || file_.removed() ||
        !readLogHeaderOf(file_, h) || !h.toBeTold || !namesThisStation(*h.toBeTold))
        return;
    // Told under this close's hold of the header lock beside its session lock, which it lets go next.
    ToldNote note = *h.toBeTold;
    if (!processTeller(note.teller) && !tellerLock(note.teller) && !logTellerLock(note.teller)) {
        ToldNote mine = tellerHere(/*closing=*/true);
        if (mine.teller == 0)
            return;
        mine.records = note.records;
        writeToBeTold(file_, mine);
        note = mine;
        if (processTeller(mine.teller))
            processNamed_ = mine;
    }
    struct stat tableFile {};
    int logFd = -1;
    if (::fstat(table.fd(), &tableFile) != 0 || (logFd = ::fcntl(file_.fd(), F_DUPFD_CLOEXEC, 0)) < 0)
        return;
    // The description the table's close lets go of keeps the locks it holds until they are let go one
    // by one (a presence, a record): a description of its own, of the same file, takes the header
    // lock. The teller lock, where the note names one, goes with the step: held until the note is out.
    struct Lingering {
        std::string tablePath;
        dev_t device;
        ino_t inode;
        DbFile log;
        ToldNote note;
        std::shared_ptr<DbFile> tellerLock;
    };
    auto lingering = std::make_shared<Lingering>(Lingering{tablePath_, tableFile.st_dev, tableFile.st_ino,
                                                           DbFile::adopt(logFd, path_, false), note,
                                                           tellerLock(note.teller) || logTellerLock(note.teller)
                                                               ? tellerFile_
                                                               : nullptr});
    releaseTellerLock();
    // The table's own step goes with the table.
    whenHeard_.reset();
    noteSalt_ = 0;
    auto takeOut = [lingering] {
        // Only the same files at their names hold this note: a table or log put in their place
        // since holds none of it.
        const int fd = ::open(lingering->tablePath.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return true;
        DbFile at = DbFile::adopt(fd, lingering->tablePath, false);
        struct stat now {}, log {}, logNow {};
        if (::fstat(fd, &now) != 0 || !S_ISREG(now.st_mode) || now.st_dev != lingering->device ||
            now.st_ino != lingering->inode || ::fstat(lingering->log.fd(), &log) != 0 ||
            ::stat(lingering->log.path().c_str(), &logNow) != 0 || logNow.st_dev != log.st_dev ||
            logNow.st_ino != log.st_ino)
            return true;
        // As the close took it: held for reading alone by another (a reader may hold it so as long
        // as it likes), for reading, which every write of the log's header waits for, with the
        // replay byte that a last close's checkpoint under such a hold takes first (tried, never
        // waited for).
        bool replayLocked = false;
        if (!at.tryLock(dbf::kHeaderLock, 1)) {
            if (at.tryLock(dbf::kHeaderLock, 1, /*exclusive=*/false) &&
                !(replayLocked = at.tryLock(dbf::kReplayLock, 1)))
                at.unlock(dbf::kHeaderLock, 1);
            if (!replayLocked)
                at.lock(dbf::kHeaderLock, 1);
        }
        auto release = [&] {
            if (replayLocked)
                at.unlock(dbf::kReplayLock, 1);
            at.unlock(dbf::kHeaderLock, 1);
        };
        try {
            LogHeader header;
            if (readLogHeader(lingering->log, header) && header.toBeTold == lingering->note)
                writeToBeTold(lingering->log, std::nullopt);
        } catch (...) {
            release();
            throw;
        }
        release();
        return true;
    };
    db::afterNotices([takeOut] {
        try {
            takeOut();
        } catch (const Error&) {
            // Not taken out (the header lock held past the wait, a failed write): tried once more as
            // the process ends, the lock waited for; told again by the next station only where that
            // fails too, its teller lock held until the process has ended.
            takeOutAtEnd(takeOut);
        }
    });
}

void UnitLog::takeOutAfterClose(const DbFile& table) {
    Header h;
    if (!noteHeardNotOut() || !writable_ || !file_.isOpen() || file_.removed() || !readLogHeaderOf(file_, h) ||
        !h.toBeTold || !namesThisStation(*h.toBeTold))
        return;
    struct stat tableFile {};
    int logFd = -1;
    if (::fstat(table.fd(), &tableFile) != 0 || (logFd = ::fcntl(file_.fd(), F_DUPFD_CLOEXEC, 0)) < 0)
        return;
    // A description of the table of its own, for reading as the station's was: the one the close lets
    // go of keeps its presence until it goes.
    const int tableFd = ::open(tablePath_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    DbFile log = DbFile::adopt(logFd, path_, false);
    struct stat opened {};
    if (tableFd < 0)
        return;
    DbFile at = DbFile::adopt(tableFd, tablePath_, true);
    if (::fstat(tableFd, &opened) != 0 || opened.st_dev != tableFile.st_dev || opened.st_ino != tableFile.st_ino)
        return;
    auto waiting = std::make_shared<TakingOut>(TakingOut{std::move(at), std::move(log), *h.toBeTold,
                                                         tellerLock(h.toBeTold->teller) || logTellerLock(h.toBeTold->teller)
                                                             ? tellerFile_
                                                             : nullptr});
    releaseTellerLock();
    whenHeard_.reset();
    noteSalt_ = 0;
    takeOutAtEnd([settling = std::weak_ptr<TakingOut>(waiting)] {
        std::shared_ptr<TakingOut> waiting = settling.lock();
        return !waiting || waiting->settled(true);
    });
    struct Step {
        std::shared_ptr<TakingOut> waiting;
        void operator()() const {
            try {
                if (waiting->settled(false))
                    return;
            } catch (const Error&) {
                return;
            }
            db::afterNotices(*this);
        }
    };
    db::afterNotices(Step{std::move(waiting)});
}

void UnitLog::takeOutBeforeExit() {
    std::vector<std::function<bool()>> pending;
    {
        const std::lock_guard<std::mutex> guard(atEndGuard);
        pending.swap(atEnd());
    }
    // Held past the wait: told once more once this process has ended, its teller lock held until then.
    static auto* kept = new std::vector<std::function<bool()>>;
    for (std::function<bool()>& step : pending) {
        try {
            if (step())
                continue;
        } catch (const Error&) {
        }
        const std::lock_guard<std::mutex> guard(atEndGuard);
        kept->push_back(std::move(step));
    }
}

void UnitLog::countTold() {
    if (!writable_ || !file_.isOpen())
        return;
    if (std::optional<WritingAgain> note = writingAgainOf(file_); note && note->count > 0) {
        note->count = 0;
        writeWritingAgain(file_, *note);
    }
}

void UnitLog::leave() {
    // A note this station's handler heard and could not take out then (the header lock held past the
    // wait): out before its session lock goes.
    if (noteSalt_ != 0 && noteHeard_)
        noteHeard(true);
    uint64_t salt = std::exchange(registeredSalt_, 0);
    if (salt == 0 || session_ == 0)
        return;
    if (file_.isOpen() && file_.removed())
        file_.close();
    // Another user's file at the name holds no registry of this station's.
    if ((!file_.isOpen() && !openAtName()) || !writable_)
        return;
    // A checkpoint since gave the log another salt: nothing of its registry is this station's.
    LogHeader h;
    if (!readLogHeader(file_, h) || h.salt != salt)
        return;
    std::string sessions = readSessions(file_);
    for (uint32_t place = 0; place < kSessionPlaces; ++place)
        if (sessionOf(sessionPlace(sessions, place), salt) == session_) {
            file_.writeAt(kSessionsAt + place * kSessionSize, std::string(kSessionSize, '\0'));
            leftPlace_ = {place, salt};
            return;
        }
}

void UnitLog::standAgain() {
    const std::optional<std::pair<uint32_t, uint64_t>> left = std::exchange(leftPlace_, std::nullopt);
    if (!left || !file_.isOpen())
        return;
    LogHeader h;
    if (!readLogHeader(file_, h) || h.salt != left->second)
        return;
    file_.writeAt(kSessionsAt + left->first * kSessionSize, sessionEntry(left->second, session_));
    registeredSalt_ = left->second;
}

const std::string& UnitLog::recordedName(const DbFile& file, LogFile kind) {
    const std::string& filePath = file.path();
    // Made once a file, as every unit names its files; and in the same order each unit, so that the
    // search begins after the file named last (with 20 indexes open, a search from the first was a
    // fair part of a unit's own work).
    auto known = names_.end();
    for (size_t i = 0; i < names_.size() && known == names_.end(); ++i)
        if (size_t k = (nameHint_ + i) % names_.size(); names_[k].path == filePath)
            known = names_.begin() + ptrdiff_t(k);
    if (known == names_.end()) {
        // By its name alone when it lies in the table's folder (by whatever path), so that whoever
        // opens the table (also a copy of its folder, by any path) writes the unit into the files
        // beside it and nowhere else. An index elsewhere by its absolute path, which only a process
        // that opened it itself trusts. Paths spelt alike up to their last separator (the default
        // path, as a rule) name one folder, which asks the file system nothing.
        std::string name = filePath.substr(filePath.rfind('/') + 1);
        if (kind == LogFile::Index && !sameFolderSpelling(filePath, tablePath_)) {
            std::pair<dev_t, ino_t> at = folderOf(filePath);
            if (at != tableFolder() || at.second == 0)
                name = absolutePath(filePath).string();
        }
        names_.push_back({filePath, name, {}});
        known = names_.end() - 1;
    }
    nameHint_ = size_t(known - names_.begin()) + 1;
    // The file now under that path (an index built again since is another); asked once a description.
    known->identity = file.identity();
    return known->name;
}

std::pair<dev_t, ino_t> UnitLog::folderOf(const std::string& path) {
    struct stat st {};
    std::string dir = absolutePath(path).parent_path().string();
    return ::stat(dir.c_str(), &st) == 0 ? std::pair(st.st_dev, st.st_ino) : std::pair(dev_t(0), ino_t(0));
}

std::pair<dev_t, ino_t> UnitLog::tableFolder() {
    if (!tableFolder_)
        tableFolder_ = folderOf(tablePath_);
    return *tableFolder_;
}

int UnitLog::addFile(DbFile& file, LogFile kind, uint64_t originalSize, LogWrites writes) {
    files_.push_back(File{&file, recordedName(file, kind), kind, originalSize});
    // Kept for the checkpoint's flush: a file a unit wrote more than a binding into, through the
    // same open description, whatever the name leads to by then. The table is flushed through its
    // own.
    std::pair<uint64_t, uint64_t> identity = file.identity();
    if (writes == LogWrites::Content && identity != table_->identity() && !written_.contains(identity)) {
        DbFile& kept = written_.emplace(identity, file.duplicate()).first->second;
        // Its end when this station opened it, as a checkpoint before flushed it, where the units
        // until the next are all this process's (checkpoint): the engine makes a file it opened
        // shorter only back to where a unit of its own found it, so an end that is still there
        // tells that nothing grew since the open. One that grew since is flushed itself.
        if (file.sizeWhenChecked() != 0)
            kept.noteLengthAtLastFlush(file.sizeWhenChecked());
    }
    return int(files_.size() - 1);
}

void UnitLog::add(int file, uint64_t offset, std::string_view bytes) {
    after_.push_back(Piece{file, offset, bytes});
}

void UnitLog::keep(int file, uint64_t offset, std::string_view bytes) {
    before_.push_back(Entry{file, offset, kept_.size(), bytes.size()});
    kept_.append(bytes);
}

void UnitLog::keep(int file, const DbFile& from, uint64_t offset, uint64_t length) {
    uint64_t size = files_[size_t(file)].originalSize;
    if (offset >= size)
        return;
    length = std::min(length, size - offset);
    std::string bytes(length, '\0');
    bytes.resize(from.readAt(offset, bytes));
    keep(file, offset, bytes);
}

void UnitLog::expect(size_t entries, size_t keptBytes) {
    before_.reserve(before_.size() + entries);
    after_.reserve(after_.size() + entries);
    kept_.reserve(kept_.size() + keptBytes);
}

bool UnitLog::takesDirectly(uint64_t bytes) const {
    return bytes > 0 && bytes >= directSize;
}

void UnitLog::addDirect(DbFile& to, uint64_t offset, std::string_view bytes) {
    to.writeAt(offset, bytes);
    if (std::find(direct_.begin(), direct_.end(), &to) == direct_.end())
        direct_.push_back(&to);
}

bool UnitLog::writeUnitRecord(bool durable) {
    // Bytes the record's entries rely on (a header counting appended records, a page pointing to a
    // new page) are on disk before the record can be.
    if (!direct_.empty()) {
        syncTogether(direct_);
        direct_.clear();
    }
    noteFound();
    uint64_t bodyLength = kWriterSize + 8;
    for (const File& f : files_)
        bodyLength += 3 + f.name.size();
    for (size_t n = 0; n < after_.size(); ++n)
        bodyLength += 16 + after_[n].bytes.size() +
                      (files_[size_t(after_[n].file)].kind == LogFile::Table ? 12 + found_[n].bytes.size() : 0);
    // Opened by begin(), which every unit calls first.
    DbFile& f = file_;
    // The file reaches past the place of the note that the unit was finished (noteFinished) with the
    // record's own write: the note then changes no size, which the next sync would have to write.
    const uint64_t recordEnd = at_ + kRecordHeaderSize + bodyLength;
    uint64_t ahead = growAhead(recordEnd + kFinishedSize);
    if (ahead > 0 || recordEnd + kFinishedSize > size_) {
        ahead += kFinishedSize;
        size_ = std::max(size_, recordEnd + ahead);
    }
    StreamHash hash(bodyLength);
    // Kept from one unit to the next, and read into by the checkpoint (see there), with room for
    // the header of a record after this one.
    std::string& buffer = record_;
    buffer.clear();
    buffer.reserve(std::min<uint64_t>(kRecordHeaderSize + bodyLength, kRecordPiece) + kRecordHeaderSize);
    buffer.resize(kRecordHeaderSize);
    bool whole = kRecordHeaderSize + bodyLength <= kRecordPiece;
    uint64_t at = at_;
    // Counted as written before the first write: a write that fails halfway may still leave a
    // record that checks out, which rollBack must take out again.
    recorded_ = true;
    if (ownSalt_ != header_.salt) {
        forgetOwnUnits(ownSalt_);
        ownSalt_ = header_.salt;
        ownUnits_ = 0;
    }
    ++ownUnits_;
    noteOwnUnit(header_.salt, tag_);
    auto flush = [&] {
        f.writeAt(at, buffer);
        at += buffer.size();
        buffer.clear();
    };
    // A record written whole is hashed once it is all in the buffer: many small pieces (a few
    // bytes of each index a unit binds) cost more one at a time.
    auto put = [&](const char* p, size_t n) {
        if (whole) {
            buffer.append(p, n);
            return;
        }
        hash.add(p, n);
        if (buffer.size() + n > kRecordPiece) {
            flush();
            if (n >= kRecordPiece) {
                f.writeAt(at, {p, n});
                at += n;
                return;
            }
        }
        buffer.append(p, n);
    };
    // Who wrote the unit, for the rule of which units a replay writes again (replay_rule.h).
    char writer[kWriterSize];
    put64(writer, thisMachine());
    put64(writer + 8, machineRun());
    put64(writer + 16, session_ != 0 ? session_ : kSyncedWithoutSession);
    put(writer, sizeof writer);
    char fixed[16];
    dbf::put32(fixed, uint32_t(files_.size()));
    put(fixed, 4);
    for (const File& file : files_) {
        fixed[0] = char(file.kind);
        dbf::put16(fixed + 1, uint16_t(file.name.size()));
        put(fixed, 3);
        put(file.name.data(), file.name.size());
    }
    dbf::put32(fixed, uint32_t(after_.size()));
    put(fixed, 4);
    for (size_t n = 0; n < after_.size(); ++n) {
        const Piece& e = after_[n];
        dbf::put32(fixed, uint32_t(e.file));
        put64(fixed + 4, e.offset);
        dbf::put32(fixed + 12, uint32_t(e.bytes.size()));
        put(fixed, 16);
        if (files_[size_t(e.file)].kind == LogFile::Table) {
            const FoundBefore& found = found_[n];
            dbf::put32(fixed, found.held);
            dbf::put32(fixed + 4, found.from);
            dbf::put32(fixed + 8, uint32_t(found.bytes.size()));
            put(fixed, 12);
            put(found.bytes.data(), found.bytes.size());
        }
        put(e.bytes.data(), e.bytes.size());
    }
    if (whole)
        hash.add(buffer.data() + kRecordHeaderSize, buffer.size() - kRecordHeaderSize);
    char h[kRecordHeaderSize];
    std::memcpy(h, kRecordMagic, sizeof kRecordMagic);
    dbf::put32(h + 4, tag_);
    put64(h + 8, header_.salt);
    put64(h + 16, bodyLength);
    put64(h + 24, hash.value());
    put64(h + 32, checksum(h, 32));
    recordSum_ = get64(h + 32);
    end_ = at_ + kRecordHeaderSize + bodyLength;
    if (whole) {
        std::memcpy(buffer.data(), h, kRecordHeaderSize);
        // The zeros ahead in the same write as a small record: one call.
        if (ahead <= kZerosAtOnce)
            buffer.append(size_t(std::exchange(ahead, 0)), '\0');
        flush();
    } else {
        // The body first: a header only counts once everything it describes is there.
        if (!buffer.empty())
            flush();
        f.writeAt(at_, {h, kRecordHeaderSize});
    }
    writeZeros(end_, ahead);
    keepRecordBuffer();
    // What this process's own unit wrote is known without reading it back, when every record before
    // it has been read.
    if (read_ && readSalt_ == header_.salt && readTag_ + 1 == tag_ && readEnd_ == at_) {
        const bool thisRun = machineRun() != 0;
        for (size_t n = 0; n < after_.size(); ++n) {
            const Piece& e = after_[n];
            if (files_[size_t(e.file)].kind != LogFile::Table)
                continue;
            loggedTableBytes_.add(e.offset, e.offset + e.bytes.size());
            if (thisRun && e.offset != 0) {
                const FoundBefore& f = found_[n];
                forEachChangedValue({uint32_t(e.file), e.offset, e.bytes, true, f.held, f.from, f.bytes},
                                    tableValues(), [&](uint64_t b, uint64_t x) { changedHere_.add(b, x); });
            }
        }
        readTag_ = tag_;
        readEnd_ = end_;
    }
    after_.clear();
    // The first unit after the last close kept the log: its header, no longer closed, is on disk
    // before anything of the session is written in place.
    const bool reopened = std::exchange(reopened_, false);
    return durable || reopened;
}

void UnitLog::keepRecordBuffer() {
    // A unit's record or a checkpoint's window of megabytes is not held for the table's whole session.
    constexpr size_t kKept = 64 << 10;
    if (record_.capacity() > kKept)
        std::string().swap(record_);
}

bool UnitLog::mayBeKept() {
    // In a folder with the sticky bit only the log's owner could replace it, and a station of
    // another member would find its writes stopped wherever the log's access is no longer the
    // table's.
    // The folder as the name spells it before its last separator ("/" for a file in the root): no
    // path object, whose parsing code nothing else of an open, a unit and a close runs.
    size_t cut = path_.rfind('/');
    std::string folderName = cut == std::string::npos ? std::string() : path_.substr(0, cut == 0 ? 1 : cut);
    struct stat folder {};
    return file_.isOpen() && ::stat(folderName.c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) == 0 &&
           hasTablesAccess(file_.fd(), *table_);
}

void UnitLog::noteFound() {
    found_.assign(after_.size(), FoundBefore{});
    // The kept bytes lie in the order the ranges do: each found after the last one.
    size_t next = 0;
    auto keptAt = [&](int file, uint64_t offset) -> std::string_view {
        for (size_t n = next; n < before_.size() + next; ++n) {
            const Entry& b = before_[n % before_.size()];
            if (b.file == file && b.offset == offset) {
                next = n % before_.size() + 1;
                return keptBytes(b);
            }
        }
        return {};
    };
    for (size_t n = 0; n < after_.size(); ++n) {
        const Piece& e = after_[n];
        // The header is judged by its own rules (its count, tag and stamp), not by what it held.
        if (files_[size_t(e.file)].kind != LogFile::Table || e.offset == 0)
            continue;
        std::string_view held = keptAt(e.file, e.offset);
        held = held.substr(0, std::min(held.size(), e.bytes.size()));
        // From the first byte the unit changes to the last: a field or two of a record.
        size_t from = 0;
        size_t to = held.size();
        while (from < to && held[from] == e.bytes[from])
            ++from;
        while (to > from && held[to - 1] == e.bytes[to - 1])
            --to;
        found_[n] = {uint32_t(held.size()), uint32_t(from), held.substr(from, to - from)};
    }
}

uint64_t UnitLog::growAhead(uint64_t recordEnd) {
    if (recordEnd <= size_ || at_ == kRecordsAt)
        return 0;
    // Another process may have grown it meanwhile.
    size_ = file_.size();
    if (recordEnd <= size_)
        return 0;
    uint64_t step = std::clamp(recordEnd, kLeastGrowth, kMostGrowth);
    // A record larger than a step (a batch of many changes) grows the file by itself: zeros after
    // it would be written and flushed with it for small records that may never follow.
    if (recordEnd - size_ > step)
        return 0;
    uint64_t until = std::min(recordEnd + step, std::max(recordEnd, checkpointSize + kLeastGrowth));
    size_ = std::max(size_, until);
    return until - recordEnd;
}

void UnitLog::writeZeros(uint64_t from, uint64_t length) {
    // Whatever lies past the record being written is no record of this log: the zeros end it as
    // a record cut short does. Zeros the process's image holds from the start, nothing to fill.
    static char zeros[256 << 10];
    for (uint64_t at = from; at < from + length;) {
        uint64_t n = std::min<uint64_t>(from + length - at, sizeof zeros);
        file_.writeAt(at, {zeros, n});
        at += n;
    }
}

void UnitLog::rollBack(bool table) {
    // Through the descriptions the unit wrote by: a name may lead elsewhere by now.
    std::vector<DbFile*> open(files_.size());
    std::vector<std::pair<uint16_t, uint32_t>> versions(files_.size());
    for (size_t i = 0; i < files_.size(); ++i) {
        open[i] = files_[i].file;
        if (files_[i].kind == LogFile::Index) {
            char h[ntx::kChangeCountAt + 4] = {};
            open[i]->readAt(0, h);
            versions[i] = {ntx::get16(h + ntx::kVersionAt), ntx::get32(h + ntx::kChangeCountAt)};
        }
    }
    for (const Entry& e : before_)
        if (files_[size_t(e.file)].kind == LogFile::Index)
            open[size_t(e.file)]->writeAt(e.offset, keptBytes(e));
    for (size_t i = 0; i < files_.size(); ++i) {
        if (files_[i].kind != LogFile::Index)
            continue;
        if (open[i]->size() > files_[i].originalSize)
            open[i]->truncate(files_[i].originalSize);
        char h[ntx::kChangeCountAt + 4] = {};
        open[i]->readAt(0, h);
        auto [version, changes] = versions[i];
        moveIndexCounts(*open[i], h, uint16_t(version + 1),
                        std::max(changes, ntx::get32(h + ntx::kChangeCountAt)) + 1);
    }
    // The table's records, then the record out of the log, then the table's header, whose cleared
    // mark ends the unit: until then the next locker completes it from the log instead.
    const Entry* header = nullptr;
    for (const Entry& e : before_) {
        if (files_[size_t(e.file)].kind != LogFile::Table || !table)
            continue;
        if (e.offset == 0)
            header = &e;
        else
            open[size_t(e.file)]->writeAt(e.offset, keptBytes(e));
    }
    if (recorded_) {
        // Marked as taken out rather than cleared: should the table's old header not follow, the
        // next locker finds its unit undone instead of a mark no record explains.
        char out[kRecordHeaderSize] = {};
        std::memcpy(out, kVoidMagic, sizeof kVoidMagic);
        dbf::put32(out + 4, tag_);
        put64(out + 8, header_.salt);
        put64(out + 32, checksum(out, 32));
        logFile().writeAt(at_, {out, kRecordHeaderSize});
        recorded_ = false;
        end_ = at_;
        // The next unit takes this one's tag and place; what this one wrote stays counted, which
        // at worst sends a write in place through a unit.
        if (read_ && readTag_ == tag_) {
            readTag_ = tag_ - 1;
            readEnd_ = at_;
        }
        if (ownUnits_ > 0 && ownSalt_ == header_.salt)
            --ownUnits_;
        forgetOwnUnit(header_.salt, tag_);
    }
    if (header)
        open[size_t(header->file)]->writeAt(0, keptBytes(*header));
}

void UnitLog::sync() {
    if (file_.isOpen())
        file_.sync();
}

bool UnitLog::wroteTableBytes(const TableUnits& table, uint64_t offset, uint64_t length) {
    if (!(read_ && readTag_ == table.tag) && !readLoggedTableBytes(table))
        return true;
    return loggedTableBytes_.overlaps(offset, offset + length);
}

bool UnitLog::changedInThisRun(const TableUnits& table, uint64_t begin, uint64_t end) {
    if (table.at == 0 || (!(read_ && readTag_ == table.tag) && !readLoggedTableBytes(table)))
        return false;
    bool whole = true;
    changedHere_.forEachGap(begin, end, [&](uint64_t, uint64_t) { whole = false; });
    return whole;
}

const RecordValues& UnitLog::tableValues() {
    if (!values_)
        values_ = RecordValues::of(*table_);
    return *values_;
}

bool UnitLog::unitPastLast(const TableUnits& table) {
    // While this process has the table open, the log is not removed (only the last to close does
    // that): an open log is the table's. One this station may not read tells nothing.
    if (!file_.isOpen() && !openAtName())
        return unreadable_;
    if (table.at != 0 && !(read_ && readTag_ == table.tag))
        return true;
    char b[kRecordHeaderSize];
    return unitRecordAt(file_, table.at == 0 ? kRecordsAt : readEnd_, table.tag + 1, b);
}

bool UnitLog::unitLoggedPast(const TableUnits& table) {
    if (table.incomplete || (!file_.isOpen() && !openAtName()))
        return false;
    char b[kRecordHeaderSize];
    uint64_t next = kRecordsAt;
    if (table.at != 0 && table.at == at_ && table.tag == tag_ && end_ > at_)
        next = end_;
    else if (table.at >= kRecordsAt && unitRecordAt(file_, table.at, table.tag, b))
        next = table.at + kRecordHeaderSize + get64(b + 16);
    else if (table.at != 0)
        return false;
    return unitRecordAt(file_, next, table.tag + 1, b);
}

void UnitLog::startLoggedTableBytes(uint64_t salt, uint32_t baseTag) {
    loggedTableBytes_.clear();
    changedHere_.clear();
    read_ = true;
    readSalt_ = salt;
    readTag_ = baseTag;
    readEnd_ = kRecordsAt;
}

bool UnitLog::readLoggedTableBytes(const TableUnits& table) {
    // Read without the header lock: records up to the table's last unit are whole and stay as they
    // are until a checkpoint, which gives the log a new salt; a record that no longer checks out
    // (a checkpoint meanwhile) ends the reading without an answer.
    if (file_.isOpen() && file_.removed())
        file_.close();
    if (!file_.isOpen() && !openAtName())
        return false;
    LogHeader h;
    if (!readLogHeader(file_, h) || h.identity != table.identity)
        return false;
    if (!read_ || h.salt != readSalt_ || int32_t(table.tag - readTag_) < 0)
        startLoggedTableBytes(h.salt, h.baseTag);
    if (int32_t(table.tag - readTag_) < 0)
        return false;
    while (readTag_ != table.tag) {
        Record r;
        if (!readRecord(file_, h, readEnd_, readTag_ + 1, r))
            return false;
        // A unit flushed before it finished is not written again after a crash of the machine.
        const bool thisRun = r.writer && writtenInThisRun(*r.writer) && !r.writer->synced;
        for (const ParsedEntry& e : r.entries)
            if (r.files[e.file].kind == LogFile::Table) {
                loggedTableBytes_.add(e.offset, e.offset + e.bytes.size());
                if (thisRun && !isTableHeader(r.files[e.file], e))
                    forEachChangedValue(e, tableValues(), [&](uint64_t b, uint64_t x) { changedHere_.add(b, x); });
            }
        readEnd_ += r.length;
        ++readTag_;
    }
    return true;
}

namespace {

[[noreturn]] void cannotRecover(const std::string& tablePath, const std::string& why) {
    fail("damaged table: " + why + "; nothing was written, the table and its indexes may disagree", tablePath,
         gen::kCorruption);
}

// A part of a unit's table entry that no later unit of the log writes again.
struct TablePart {
    size_t entry;
    uint64_t offset;  // in the table
    uint64_t length;
};

// Tells the fit what the record-th record of the log wrote into the files' headers.
// Whether the entry gives an index its binding to the table (index_binding.h), and nothing else.
bool isBinding(const ParsedFile& f, const ParsedEntry& e) {
    return f.kind == LogFile::Index && e.offset == ntx::kBindingAt && e.bytes.size() == ntx::kBindingSize;
}

void noteFit(const Record& r, uint32_t tag, size_t record, ReplayFit& fit) {
    for (const ParsedEntry& e : r.entries) {
        const ParsedFile& f = r.files[e.file];
        if (isBinding(f, e)) {
            fit.boundIndex(f.path, record, e.bytes);
        } else if (f.kind == LogFile::Index) {
            fit.changesIndex(f.path, record);
            if (e.offset == 0)
                fit.wroteIndexHeader(f.path, record, e.bytes);
            // A unit that writes the header writes its binding there.
            if (e.offset == 0 && e.bytes.size() >= ntx::kBindingAt + ntx::kBindingSize)
                fit.boundIndex(f.path, record, e.bytes.substr(ntx::kBindingAt, ntx::kBindingSize));
        } else if (e.offset == 0) {
            fit.wroteTableHeader(tag, e.bytes);
        }
    }
    // After the header, which tells where the unit's records lie and its end-of-file byte.
    for (const ParsedEntry& e : r.entries)
        if (r.files[e.file].kind == LogFile::Table && e.offset != 0)
            fit.wroteTableRange(tag, e.offset, e.bytes.size());
}

// A part of a unit's index entry that no later unit of the log writes again.
struct IndexPart {
    size_t entry;
    uint64_t offset;  // in the index
    uint64_t length;
};

// Looks at what the table holds where the parts given of one unit's record (the record-th of the log)
// are to be written again, for another program's change (overwritten): before anything is written, as
// a station killed in the middle must leave the count for whoever comes next. Each part is written
// once, by no other unit's: what it holds then is what it holds now.
void lookBeforeWriting(const DbFile& table, const Record& r, size_t record,
                       const std::vector<TablePart>& tableParts, OverwrittenRecords& overwritten) {
    std::string held;
    for (const TablePart& p : tableParts) {
        const ParsedEntry& e = r.entries[p.entry];
        if (e.told) {
            held.resize(size_t(p.length));
            held.resize(table.readAt(p.offset, held));
            overwritten.look(overwrittenEntry(e, record), p.offset, held);
        }
    }
}

// Writes the parts given of one unit's record (the record-th of the log) into the files it names,
// indexes first (indexParts), each as far as its fit lets; of the table the parts given (tableParts).
// The table's header is the caller's, who writes it once everything else is back.
void writeRecord(DbFile& table, const Record& r, size_t record, bool lockIndexes, ReplayIndexes& indexes,
                 const ReplayFit& fit, const std::vector<IndexPart>& indexParts,
                 const std::vector<TablePart>& tableParts) {
    auto writable = [&](const std::string& name) -> ReplayIndex* {
        ReplayIndex& x = indexes.at(name);
        return x.missing || !fit.writes(name, record) ? nullptr : &x;
    };
    std::vector<ReplayIndex*> byFile(r.files.size(), nullptr);
    std::vector<ReplayIndex*> index;
    for (const IndexPart& p : indexParts) {
        const ParsedEntry& e = r.entries[p.entry];
        ReplayIndex* x = writable(r.files[e.file].path);
        byFile[e.file] = x;
        if (!x || std::find(index.begin(), index.end(), x) != index.end())
            continue;
        index.push_back(x);
        x->changed = false;
        // Readers read pages under the shared lock: none sees a page half written.
        if (lockIndexes)
            x->file.lock(ntx::kLockOffset, 1);
        char h[ntx::kChangeCountAt + 4] = {};
        x->file.readAt(0, h);
        x->versions = {ntx::get16(h + ntx::kVersionAt), ntx::get32(h + ntx::kChangeCountAt)};
    }
    for (const IndexPart& p : indexParts) {
        const ParsedEntry& e = r.entries[p.entry];
        if (ReplayIndex* x = byFile[e.file]) {
            x->file.writeAt(p.offset, e.bytes.substr(size_t(p.offset - e.offset), size_t(p.length)));
            // Beyond its binding to the table's state: its version moves on, as caches of its
            // pages must not match.
            x->changed = x->changed || !isBinding(r.files[e.file], e);
        }
    }
    for (const TablePart& p : tableParts) {
        const ParsedEntry& e = r.entries[p.entry];
        table.writeAt(p.offset, e.bytes.substr(p.offset - e.offset, p.length));
    }
    for (ReplayIndex* x : index) {
        if (x->changed)
            moveVersion(*x);
        if (lockIndexes)
            x->file.unlock(ntx::kLockOffset, 1);
    }
}

// The bytes a record's entries write into an index (by the name the records give it): entry, first
// and end offset.
struct IndexRange {
    std::string name;
    size_t entry;
    uint64_t begin;
    uint64_t end;
};

std::vector<IndexRange> indexRanges(const Record& r) {
    std::vector<IndexRange> ranges;
    for (size_t n = 0; n < r.entries.size(); ++n)
        if (const ParsedEntry& e = r.entries[n]; r.files[e.file].kind == LogFile::Index)
            ranges.push_back({r.files[e.file].path, n, e.offset, e.offset + e.bytes.size()});
    return ranges;
}

// The parts of each record's index entries that no later record writes into the same index: a page
// (or a header) is written again only with its newest image, and where a unit that is not written
// again wrote it last, the index holds that unit's image already.
std::vector<std::vector<IndexPart>> newestIndexParts(const std::vector<std::vector<IndexRange>>& records) {
    std::vector<std::vector<IndexPart>> parts(records.size());
    std::map<std::string, ByteRanges> later;
    for (size_t i = records.size(); i-- > 0;) {
        for (const IndexRange& x : records[i])
            later[x.name].forEachGap(x.begin, x.end, [&](uint64_t from, uint64_t to) {
                parts[i].push_back({x.entry, from, to - from});
            });
        for (const IndexRange& x : records[i])
            later[x.name].add(x.begin, x.end);
    }
    return parts;
}

// The table's bytes a record's entries write (the header's aside): entry, first and end offset.
struct TableRange {
    size_t entry;
    uint64_t begin;
    uint64_t end;
};

// Of each table entry, the values its unit changed, each whole: those holding a byte where it found
// another than it wrote, and those past what the file held. Whole, because a value is the unit of
// meaning: writing only the bytes that differed would make a price another program changed since
// into a number nobody wrote. A tool's change of any other value of the range (another field of the
// same record) is no write of the unit's, and stays. An entry that does not tell what it found (a log
// of the build before) changed its whole range.
std::vector<TableRange> tableRanges(const Record& r, const RecordValues& values) {
    std::vector<TableRange> ranges;
    for (size_t n = 0; n < r.entries.size(); ++n) {
        const ParsedEntry& e = r.entries[n];
        if (r.files[e.file].kind != LogFile::Table || isTableHeader(r.files[e.file], e))
            continue;
        forEachChangedValue(e, values, [&](uint64_t begin, uint64_t past) {
            if (!ranges.empty() && ranges.back().entry == n && ranges.back().end >= begin)
                ranges.back().end = std::max(ranges.back().end, past);
            else
                ranges.push_back({n, begin, past});
        });
    }
    return ranges;
}

// The parts of each record's table ranges that no later record writes: each value of the table is
// written once, with its newest image (the ranges are whole values, and so are the parts). A station reads records while units are written again (it
// waits only for index pages): written in order, a record that several units wrote would show it an
// older image on the way to the newest, and a change it started from that would put older fields
// back.
std::vector<std::vector<TablePart>> newestTableParts(const std::vector<std::vector<TableRange>>& records) {
    std::vector<std::vector<TablePart>> parts(records.size());
    ByteRanges later;
    for (size_t i = records.size(); i-- > 0;) {
        for (const TableRange& t : records[i])
            later.forEachGap(t.begin, t.end, [&](uint64_t from, uint64_t to) {
                parts[i].push_back({t.entry, from, to - from});
            });
        for (const TableRange& t : records[i])
            later.add(t.begin, t.end);
    }
    return parts;
}

// Takes the byte at offset out of a record's table parts.
void leaveOut(std::vector<TablePart>& parts, uint64_t offset) {
    for (size_t n = 0; n < parts.size(); ++n) {
        TablePart p = parts[n];
        if (offset < p.offset || offset >= p.offset + p.length)
            continue;
        parts.erase(parts.begin() + long(n));
        if (offset + 1 < p.offset + p.length)
            parts.insert(parts.begin() + long(n), {p.entry, offset + 1, p.offset + p.length - offset - 1});
        if (offset > p.offset)
            parts.insert(parts.begin() + long(n), {p.entry, p.offset, offset - p.offset});
        return;
    }
}

// The log beside the table, opened for reading; false when there is none (or an empty file, which
// a full disk may leave where a log was being made: it holds nothing).
bool openLog(const std::string& path, DbFile& log) {
    return openLogFile(path, OpenMode::ReadOnly, log) && log.size() > 0;
}

// Whether a log (log: open, or none) holds nothing a flush reached: no file, an empty one, or zeros
// where its header belongs (the length kept, the bytes lost).
bool neverFlushed(const DbFile* log) {
    char header[kHeaderSize] = {};
    if (log)
        log->readAt(0, header);
    return std::all_of(std::begin(header), std::end(header), [](char c) { return c == 0; });
}

// The table through the description the opener checked and locked, never again by its name, which
// another may have renamed a link over meanwhile; a reader's made from its descriptor into writable.
DbFile& writableTable(DbFile& tableFile, DbFile& writable) {
    if (!tableFile.readOnly()) {
        checkOpened(tableFile);
        return tableFile;
    }
    writable = reopenForWriting(tableFile);
    return writable;
}

// A unit left unfinished that the table's header counts among those since the last durable one,
// beside a log that holds nothing a flush reached: a crash of the machine lost its log record, the
// only one of a log made for it. Such a unit changed records only (one that changes keys or appends
// is synced before its first write in place), each of them found as before or as after, and nothing
// told is missing: its mark is cleared. Answers whether it was so.
bool clearMarkLostWithItsLog(DbFile& tableFile, const TableUnits& table, const DbFile* log) {
    if (!table.incomplete || table.sinceDurable == 0 || !neverFlushed(log))
        return false;
    DbFile writable;
    char cleared = 0;
    writableTable(tableFile, writable).writeAt(dbf::kOffIncomplete, {&cleared, 1});
    return true;
}

// Whether a record of the unit tag lies at `at`: its header checks out (its body may be torn).
bool unitFollows(const DbFile& log, const LogHeader& h, uint64_t at, uint32_t tag) {
    RecordHeader r;
    return readRecordHeader(log, at, h.salt, tag, r);
}

// Whether the log holds a unit after its base: the table's tag alone does not tell, as a crash of a
// machine may have lost the table's header that counted it.
bool unitsFollow(const DbFile& log, const LogHeader& h) {
    return unitFollows(log, h, kRecordsAt, h.baseTag + 1);
}

// Whether the log's units end before the last one the table's header names that a log made
// durable (a table with no unfinished unit), or, where the header names no unit since the last
// checkpoint, with its tag at the latest (that checkpoint flushed every unit up to it before it named
// none): every unit in it reached the files before the table's state, which writing them again would
// set back.
bool olderThanTable(const DbFile& log, const LogHeader& h, const TableUnits& table) {
    if (table.incomplete || int32_t(table.tag - h.baseTag) <= 0)
        return false;
    uint32_t last = h.baseTag;
    uint64_t at = kRecordsAt;
    for (RecordHeader r; readRecordHeader(log, at, h.salt, last + 1, r); ++last)
        at += kRecordHeaderSize + r.bodyLength;
    if (nothingSinceCheckpoint(table))
        return int32_t(last - table.tag) <= 0;
    uint32_t durable = table.tag - std::min(table.sinceDurable, table.tag - h.baseTag);
    return int32_t(last - durable) < 0;
}

// Whether the log is another user's copy of an earlier log of the table, laid at its name: no log
// to replay, nor a reason to stop a read. This user's own log that ends so early is damaged.
bool laidCopy(const DbFile& log, const LogHeader& h, const TableUnits& table) {
    struct stat st {};
    return ::fstat(log.fd(), &st) == 0 && st.st_uid != ::geteuid() && !h.older && olderThanTable(log, h, table);
}

uint32_t tagOfTable(const DbFile& table) {
    char tag[4] = {};
    table.readAt(dbf::kOffUnitTag, tag);
    return dbf::get32(tag);
}

}  // namespace

bool UnitLog::holdsUnits(const std::string& tablePath, const TableUnits& table) {
    DbFile log;
    try {
        if (!openLog(pathFor(tablePath), log))
            return table.incomplete;
    } catch (const Error& e) {
        if (unreadableLaidLog(e, pathFor(tablePath)) && nothingSinceCheckpoint(table))
            return false;
        throw;
    }
    LogHeader h;
    if (!readLogHeader(log, h, true) || h.identity != table.identity || laidCopy(log, h, table))
        return table.incomplete;
    return h.baseTag != table.tag || table.incomplete || unitsFollow(log, h);
}

bool UnitLog::leftBeforeARestart(const std::string& tablePath) {
    DbFile log;
    try {
        if (!openLogFile(pathFor(tablePath), OpenMode::ReadOnly, log))
            return false;
    } catch (const Error&) {
        return true;
    }
    LogHeader h;
    // A log the last close kept tells a session that ended: it holds no run of one under way.
    return !readLogHeader(log, h, true) || (!h.closed && ReplayRule::restartedSince(h.run, machineRun()));
}

bool UnitLog::recover(DbFile& tableFile, const TableUnits& table, bool lockIndexes, const KnownFiles& known,
                      uint64_t ownSession, bool emptiedNext, uint32_t* told) {
    const std::string& tablePath = tableFile.path();
    std::string path = pathFor(tablePath);
    std::string name = std::filesystem::path(path).filename().string();
    DbFile log;
    bool opened = false;
    try {
        opened = openLog(path, log);
    } catch (const Error& e) {
        // Another user's file this station may not read holds nothing the table lacks where the
        // table's header names no unit since the last checkpoint: as no log.
        if (!unreadableLaidLog(e, path) || !nothingSinceCheckpoint(table))
            throw;
    }
    if (!opened) {
        if (clearMarkLostWithItsLog(tableFile, table, nullptr))
            return true;
        if (table.incomplete)
            cannotRecover(tablePath, "a change was left unfinished and " + name + " is missing");
        return false;
    }
    requireNoOlderUnits(log, table.tag, table.incomplete);
    LogHeader h;
    if (!readLogHeader(log, h) || h.identity != table.identity || int32_t(table.tag - h.baseTag) < 0 ||
        laidCopy(log, h, table)) {
        // Not this table's log (or one of a later state than the table's, or another user's copy of
        // an earlier one): none of its units is written here. A unit left unfinished then has
        // nothing to complete it.
        if (clearMarkLostWithItsLog(tableFile, table, &log))
            return true;
        if (table.incomplete)
            cannotRecover(tablePath, "a change was left unfinished and " + name +
                                         " is damaged or belongs to another table");
        return false;
    }
    const ReplayRule rule(thisMachine(), machineRun(), registryOf(log, h),
                          [&](uint64_t session) {
                              return (ownSession != 0 && session == ownSession) ||
                                     tableFile.heldByOthers(session, 1, true);
                          });
    // First only read and open: whether the log holds every unit that may have been durable, and
    // names only files it may write, decides whether any of it is written.
    ReplayWriters writers(log);
    ReplayIndexes indexes;
    std::vector<uint64_t> records;
    std::vector<bool> again;  // by record: the rule writes its unit again
    std::vector<bool> leftUnfinished;  // by record: its station did not finish it
    std::vector<bool> named;           // by record: the rule writes it again for its writer alone
    std::vector<std::vector<TableRange>> ranges;
    std::vector<std::vector<IndexRange>> indexRangesOf;
    std::vector<std::string> outside;  // indexes this process cannot write
    ReplayFit fit;
    const RecordValues values = RecordValues::of(tableFile);
    uint64_t at = kRecordsAt;
    uint32_t last = h.baseTag;
    for (Record r; readRecord(log, h, at, last + 1, r); ++last) {
        uint32_t tag = last + 1;
        // A mark left by a station that died writing units again names no unit unfinished: the one
        // the header names was finished, and what that station wrote again the rule names again. A
        // unit past the one the header names is unfinished where its station may have ended after
        // logging it; one whose station is alive or closed the table finished it, and the header
        // before it is another program's (one that wrote back the header it had read), whose later
        // edit of the unit's values stays. A unit followed by another was finished too, whoever
        // wrote it: the next unit's writer logs its record after the one the header names, so it
        // found this unit named. Where the log's last unit lies past the header by more than one,
        // its writer found the unit before it named, and the header was written back since by
        // another program: one that had read it before an earlier unit of that station (as tools
        // that rewrite the header when they close a table do), or a copy of the table put back. The
        // log tells whether its station finished it (the note after its record, or its station's
        // entry). A file shorter than the unit before it left it (the kernel's size) is a copy put
        // back: nothing of the units is written over it where their writer's machine kept them. A
        // copy of the same length nothing the kernel or the log keeps tells from such a header: the
        // unit is completed over it, each value whole, as over another program's write.
        // A unit its station noted finished (right after its record) was, whatever became of the
        // station since.
        const bool pastByMore = int32_t(tag - table.tag) > 1;
        bool loggedLast = !unitFollows(log, h, at + r.length, tag + 1) &&
                          (tag == table.tag + 1 ||
                           (pastByMore && tableFile.size() >= fit.endOfFileByte(tag - 1).value_or(0)));
        bool unfinished =
            (table.incomplete && !table.writingAgain && tag == table.tag) ||
            (loggedLast && rule.stationMayHaveEnded(r.writer, tag,
                                                    noteOfFinishedFollows(log, h.salt, at, r.length, tag,
                                                                          tableFile.identity())));
        again.push_back(rule.writesAgain(r.writer, unfinished));
        leftUnfinished.push_back(unfinished);
        named.push_back(rule.writesAgain(r.writer, false));
        // An index in another folder that this process cannot write holds the units of the stations
        // that wrote it, where nothing is written again.
        requirePlaces(tablePath, r.files, path, known, again.back() ? &outside : nullptr);
        openIndexes(tablePath, r.files, path, known, indexes);
        if (again.back())
            writers.judge(r, ownUnit(h.salt, tag), tableFile, indexes);
        noteFit(r, tag, records.size(), fit);
        records.push_back(at);
        ranges.push_back(tableRanges(r, values));
        indexRangesOf.push_back(indexRanges(r));
        at += r.length;
    }
    // Units after the last one the log made durable may be lost with the machine, records and
    // header alike; one before it, only with a damaged log, which cannot tell who wrote the units it
    // lost, nor so whether the files hold them: nothing is written from it.
    uint32_t durable = table.tag - std::min(table.sinceDurable, table.tag - h.baseTag);
    RecordHeader out;
    bool undone = table.incomplete && last + 1 == table.tag &&
                  readRecordHeader(log, at, h.salt, table.tag, out, kVoidMagic);
    if (int32_t(last - durable) < 0 && !undone)
        cannotRecover(tablePath, name + " ends at change " + std::to_string(last) + ", before change " +
                                     std::to_string(durable) + ", which the table's header names");
    if (records.empty() && !table.incomplete)
        return false;
    // The units up to `through` the rule names for their writers, as a hash of their tags (the note of
    // units written again keeps it). Not for a unit left unfinished, which is finished once written.
    auto namedThrough = [&](uint32_t through) {
        std::string tags;
        for (size_t i = 0; i < named.size(); ++i)
            if (uint32_t tag = h.baseTag + uint32_t(i) + 1; named[i] && int32_t(tag - through) <= 0) {
                char b[4];
                dbf::put32(b, tag);
                tags.append(b, sizeof b);
            }
        uint64_t sum = checksum(tags.data(), tags.size());
        return uint32_t(sum ^ (sum >> 32));
    };
    // A station that wrote units again before and ended before the log was emptied left its note:
    // what it wrote over and told nobody is told here. Where it is of this machine in this run and
    // finished, the units it wrote again are in this kernel's cache, as a finished unit of this run
    // is, and another program's edit of their values since stays: not written again, unless one is
    // left unfinished now. Only where the rule names the same units as it did then: one whose station
    // of another machine was alive then and died since may have been lost with that machine.
    const std::optional<WritingAgain> before = h.writingAgain;
    const uint64_t here = writingAgainHere();
    const bool finishedHere = before && before->finished && here != 0 && before->by == here &&
                              namedThrough(before->through) == before->units;
    if (finishedHere)
        for (size_t i = 0; i < again.size(); ++i)
            if (int32_t(h.baseTag + uint32_t(i) + 1 - before->through) <= 0 && !leftUnfinished[i])
                again[i] = false;
    char header[dbf::kHeaderSize] = {};
    tableFile.readAt(0, header);
    auto fileOf = [&](const std::string& recorded) -> const DbFile* {
        auto x = indexes.find(recorded);
        return x == indexes.end() || x->second.missing ? nullptr : &x->second.file;
    };
    auto pages = [&](const std::string& recorded, size_t first,
                     const std::function<void(uint64_t, std::string_view)>& page) {
        for (size_t i = first; i < records.size(); ++i) {
            Record r;
            if (!readRecord(log, h, records[i], h.baseTag + uint32_t(i) + 1, r))
                cannotRecover(tablePath, name + " changed while it was read");
            for (const ParsedEntry& e : r.entries)
                if (r.files[e.file].kind == LogFile::Index && r.files[e.file].path == recorded &&
                    e.offset >= ntx::kPageSize)
                    page(e.offset, e.bytes);
        }
    };
    // Of every file only what no later unit writes, each value and page once with its newest image,
    // and that only of the units written again: what a unit not written again wrote last is in the
    // file already, and another program's later edit of it stays. Never an end-of-file byte over what
    // the file holds there now (a record another program appended, or the byte itself).
    std::vector<std::vector<TablePart>> parts = newestTableParts(ranges);
    std::vector<std::vector<IndexPart>> indexParts = newestIndexParts(indexRangesOf);
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!again[i]) {
            parts[i].clear();
            indexParts[i].clear();
        } else if (uint32_t tag = h.baseTag + uint32_t(i) + 1; fit.keepsEndOfFileByte(tag, tableFile)) {
            leaveOut(parts[i], *fit.endOfFileByte(tag));
        }
    }
    auto holdsEveryUnit = [&] {
        std::string held;
        for (size_t i = 0; i < records.size(); ++i) {
            if (parts[i].empty())
                continue;
            Record r;
            if (!readRecord(log, h, records[i], h.baseTag + uint32_t(i) + 1, r))
                cannotRecover(tablePath, name + " changed while it was read");
            for (const TablePart& p : parts[i]) {
                const ParsedEntry& e = r.entries[p.entry];
                held.resize(size_t(p.length));
                if (tableFile.readAt(p.offset, held) < held.size() ||
                    held != e.bytes.substr(size_t(p.offset - e.offset), size_t(p.length)))
                    return false;
            }
        }
        return true;
    };
    std::optional<uint32_t> lastAgain;
    for (size_t i = 0; i < again.size(); ++i)
        if (again[i])
            lastAgain = h.baseTag + uint32_t(i) + 1;
    writers.settle(tableFile, table.incomplete, holdsEveryUnit);
    // Another program wrote the table after every unit, which it holds (or after the last one written
    // again, where none is): its header counts that program's records, and the indexes lack whatever
    // keys it changed.
    bool writtenAfter = fit.judgeTable(tablePath, name, {header, sizeof header}, table.incomplete, lastAgain,
                                       holdsEveryUnit) == ReplayFit::TableFit::WrittenAfter;
    bool tableLeft = writers.leave(indexes, outside);
    for (const DbFile* refused : fit.judgeIndexes(fileOf, pages))
        outside.push_back(absolutePath(refused->path()).string());
    if (writtenAfter)
        for (const auto& [recorded, x] : indexes)
            if (!x.missing)
                outside.push_back(absolutePath(x.file.path()).string());
    // Noted before the units are written, as the next checkpoint takes them away.
    if (!outside.empty())
        StaleIndexes::add(tablePath, outside);
    if (writtenAfter || tableLeft)
        for (std::vector<TablePart>& p : parts)
            p.clear();
    const bool writes = lastAgain && !writtenAfter && !tableLeft;
    // The note goes through a description of the log made for writing from the one read: a station
    // that may not write the log keeps none, and tells only what it writes over itself.
    std::optional<DbFile> noteLog;
    auto keepNote = [&](const WritingAgain& note, bool durable) {
        if (!noteLog) {
            try {
                noteLog = reopenForWriting(log);
            } catch (const Error&) {
                noteLog.emplace();
            }
        }
        if (!noteLog->isOpen())
            return;
        writeWritingAgain(*noteLog, note);
        if (durable)
            noteLog->sync();
    };
    // Where the log is emptied next (the open, a checkpoint), its note goes with it, once the records
    // are told; else the count is taken out of the note as the notice is kept, which the end of this
    // engine call tells.
    auto tell = [&](uint32_t records, const WritingAgain* note) {
        if (records == 0)
            return;
        if (!emptiedNext && note) {
            WritingAgain taken = *note;
            taken.count = 0;
            keepNote(taken, false);
        }
        if (emptiedNext && told)
            *told += records;
        tellWrittenOver(tablePath, name, records);
    };
    if (!writes && !table.incomplete) {
        tell(before ? before->count : 0, before ? &*before : nullptr);
        return false;
    }
    DbFile writable;
    DbFile& t = writableTable(tableFile, writable);
    // What is written over is looked at and kept in the log's note before the first write: a station
    // killed while it writes leaves the next one values it wrote already, which it cannot tell from
    // values a unit wrote. The records told are those the note kept, or those looked at now where
    // more (a station killed before it wrote them): the same records, seen before or after.
    std::optional<WritingAgain> note = before;
    if (writes) {
        OverwrittenRecords overwritten(values);
        for (size_t i = 0; i < records.size(); ++i) {
            if (!again[i] || parts[i].empty())
                continue;
            Record r;
            if (!readRecord(log, h, records[i], h.baseTag + uint32_t(i) + 1, r))
                cannotRecover(tablePath, name + " changed while it was read");
            lookBeforeWriting(t, r, i, parts[i], overwritten);
        }
        // A sector a crash kept from before a unit that a later one wrote too holds what the earlier
        // one wrote or found: only what no unit of the log up to it explains is another program's.
        for (size_t i = 0; i < records.size() && overwritten.unexplained(); ++i) {
            Record r;
            if (!readRecord(log, h, records[i], h.baseTag + uint32_t(i) + 1, r))
                cannotRecover(tablePath, name + " changed while it was read");
            for (const ParsedEntry& e : r.entries)
                if (e.told)
                    overwritten.explain(overwrittenEntry(e, i));
        }
        uint32_t through = *lastAgain;
        if (finishedHere && int32_t(before->through - through) > 0)
            through = before->through;
        note = WritingAgain{here, through, std::max(before ? before->count : 0, overwritten.records()),
                            namedThrough(through), false};
        // Durable where it counts records: a crash of the machine may keep some of the writes.
        keepNote(*note, note->count > 0);
    }
    // Marked: should this process die before the last header, whoever takes the header lock next
    // writes them again, as some values may hold older images than the units left. Not with a unit's
    // mark: the unit the header names was finished, and written again it would put its images over
    // whatever another program wrote there since (a station that closed, or one of this machine's run).
    bool marked = false;
    if (writes && !table.incomplete) {
        char mark = dbf::kMarkOfWritingAgain;
        t.writeAt(dbf::kOffIncomplete, {&mark, 1});
        marked = true;
    }
    std::string tableHeader;
    bool flushFirst = false;  // a unit written again is one whose finish says its writes are on disk
    for (size_t i = 0; i < records.size(); ++i) {
        if (!again[i])
            continue;
        uint32_t tag = h.baseTag + uint32_t(i) + 1;
        Record r;
        if (!readRecord(log, h, records[i], tag, r))
            cannotRecover(tablePath, name + " changed while it was read");
        flushFirst = flushFirst || (r.writer && r.writer->synced);
        // A record other than the one read before (a log written meanwhile) names files opened now.
        openIndexes(tablePath, r.files, path, known, indexes);
        writers.judge(r, ownUnit(h.salt, tag), t, indexes);
        std::vector<std::string> barred;
        writers.leave(indexes, barred);
        if (!barred.empty())
            StaleIndexes::add(tablePath, barred);
        writeRecord(t, r, i, lockIndexes, indexes, fit, indexParts[i], parts[i]);
        // The last unit's header ends the units: only where that unit is written again.
        if (i + 1 == records.size())
            for (const ParsedEntry& e : r.entries)
                if (isTableHeader(r.files[e.file], e))
                    tableHeader = std::string(e.bytes);
    }
    // A unit of a station that flushed its writes before finishing it (one without a session lock) is
    // never written again once finished: completed here, it is finished only once its writes are on
    // the disk, whatever this machine's cache loses after.
    if (flushFirst && writes) {
        std::vector<DbFile*> written{&t};
        for (auto& [recorded, x] : indexes)
            if (!x.missing)
                written.push_back(&x.file);
        syncTogether(written);
    }
    // One header for all: the last unit's, which clears the incomplete mark once everything is back.
    // Without one, a mark no unit of the log explains is that of a unit lost with the machine (or
    // undone): nothing of it is left to complete.
    if (!tableHeader.empty() && writes)
        t.writeAt(0, tableHeader);
    else if (table.incomplete || marked) {
        char cleared = 0;
        t.writeAt(dbf::kOffIncomplete, {&cleared, 1});
    }
    // A copy renamed over a file meanwhile got none of the units, which went into the file it
    // replaced: the log, emptied next, is all that still holds them for the file at the name.
    if (!tableFile.stillNamedByPath())
        fail("the table was replaced while the changes of " + name + " were written again; open it again",
             tablePath, gen::kRead, ESTALE);
    for (const auto& [recorded, x] : indexes)
        if (!x.missing && !x.file.stillNamedByPath())
            fail("the index was replaced while the changes of " + name +
                     " were written again; open the table again",
                 x.file.path(), gen::kRead, ESTALE);
    // Every unit up to the note's tag is in the files at their names now: a station of this run that
    // comes next leaves them, should this one be killed before the log is emptied.
    if (writes) {
        note->finished = true;
        keepNote(*note, false);
    }
    tell(note ? note->count : 0, note ? &*note : nullptr);
    return true;
}

void UnitLog::checkpoint(const TableUnits& table, bool lockIndexes, bool writeAgain,
                         const std::function<void()>& beforeEmptying,
                         const std::function<void()>& afterEmptying, bool closing) {
    if (checkpointError_ != 0)
        fail("an earlier flush to disk failed; open the table again", tablePath_, gen::kWrite,
             checkpointError_);
    // Opened, and asked whether it is still named, by the read of its header: under the header
    // lock, which every station's removal of the log holds too, once for the whole checkpoint.
    Header h;
    const bool valid = readHeader(h);
    bool ours = valid && h.identity == table.identity;
    if (ours && h.baseTag == table.tag && (h.closed || !closing) &&
        !unitsFollow(file_, LogHeader{h.salt, h.baseTag})) {
        settleNote(closing);
        if (afterEmptying)
            afterEmptying();
        return;
    }
    // The bare names of the indexes the log's records write more than a binding into (see the header).
    std::set<std::string> named;
    uint32_t units = 0;  // in the log since its base
    if (ours) {
        std::vector<ParsedFile> files, previous;
        std::vector<bool> content, previousContent;  // of each file of the record
        std::vector<ParsedEntry> entries;
        DbFile& log = file_;
        // Read into the buffer of this process's last record, where the log is the one it wrote
        // into: at a close after a unit or a few, the records up to the end it knows, and the header
        // after them, fit the memory the unit's record took; the first read goes that far. Records
        // other stations wrote after it are read on as ever.
        const bool known = h.salt == ownSalt_ && end_ > kRecordsAt;
        WindowReader window(log, record_,
                            known ? size_t(end_ - kRecordsAt) + kRecordHeaderSize : WindowReader::kWindow);
        uint64_t at = kRecordsAt;
        for (uint32_t tag = h.baseTag + 1;; ++tag) {
            RecordHeader r;
            std::string_view head = window.bytes(at, kRecordHeaderSize);
            if (head.size() < kRecordHeaderSize || !parseRecordHeader(head.data(), h.salt, tag, r))
                break;
            std::string_view part =
                window.bytes(at + kRecordHeaderSize, size_t(std::min(r.bodyLength, kFileTableRead)));
            // The file table follows the writer a record of this format opens with.
            size_t filesAt = h.named ? size_t(kWriterSize) : 0;
            Reader in{part, std::min(filesAt, part.size())};
            std::string body;
            if (!parseFiles(in, files)) {
                // A file table longer than the first piece read: the whole body.
                readBody(log, at + kRecordHeaderSize, r.bodyLength, r.bodyChecksum, body);
                in = Reader{body, std::min(filesAt, body.size())};
                if (!parseFiles(in, files))
                    break;
            }
            // Which files the unit wrote more than a binding into, told by its entries where the body
            // was read whole; else every file it names.
            bool told = in.body.size() == r.bodyLength && parseEntries(in, files, !h.previous, entries);
            content.assign(files.size(), !told);
            if (told)
                for (const ParsedEntry& e : entries)
                    if (!isBinding(files[e.file], e))
                        content[e.file] = true;
            // A station's units name the same indexes one after another: each name is taken once,
            // and resolved once after the walk.
            if (files != previous || content != previousContent)
                for (size_t i = 0; i < files.size(); ++i)
                    if (content[i] && files[i].kind == LogFile::Index && bareName(files[i].path))
                        named.insert(files[i].path);
            std::swap(files, previous);
            std::swap(content, previousContent);
            at += kRecordHeaderSize + r.bodyLength;
            ++units;
        }
    }
    keepRecordBuffer();
    uint32_t tableTag = table.tag;
    // The units the files may lack are written again before the log is emptied, the rule deciding
    // which (replay_rule.h); the others are only judged for another program's write of the files.
    // Units this process wrote all itself are in its files. Counted in the log, not by the table's
    // tag, which a crash may have set back.
    const bool allOwn = ours && h.salt == ownSalt_ && units == ownUnits_;
    if (ours && writeAgain && units > 0 && !allOwn &&
        recover(*table_, table, lockIndexes, names_, session_, /*emptiedNext=*/true, &toTell_))
        tableTag = tagOfTable(*table_);
    // The table and every file this process's units wrote more than a binding into, through the
    // descriptions it holds: a name may lead to another file by now (a pipe renamed over it would hold
    // an open by name for ever). A binding alone may be lost with the machine (see the header).
    std::vector<DbFile*> due{table_};
    table_->markWritten();
    std::set<std::pair<uint64_t, uint64_t>> flushed{table_->identity()};
    for (auto& [identity, file] : written_)
        if (flushed.insert(identity).second) {
            file.markWritten();
            // Another station's units may have made it grow, unflushed, before this process's
            // first write into it: its own flush commits that.
            if (!allOwn)
                file.noteLengthAtLastFlush(std::nullopt);
            due.push_back(&file);
        }
    // Those of other stations by the names their records give, opened once, never through a link or
    // waiting for a pipe; each file once, whatever path it was opened by. Units of this process alone
    // wrote only what it holds open: nothing is opened again, which its user may no longer be let do
    // (taken off the table's access list while working).
    std::set<std::string> found;
    if (!allOwn)
        for (const std::string& name : named)
            found.insert(placeOf(tablePath_, ParsedFile{name, LogFile::Index}, path_).path);
    std::vector<DbFile> open;
    open.reserve(found.size());
    for (const std::string& p : found) {
        DbFile f;
        if (!openChecked(p, OpenMode::ReadOnly, f) || !flushed.insert(f.identity()).second)
            continue;
        open.push_back(std::move(f));
        open.back().markWritten();
        due.push_back(&open.back());
    }
    try {
        syncTogether(due);
    } catch (const Error& e) {
        // The kernel may have dropped the pages it could not write: a later flush would pass
        // without them. The log keeps the units until the table is opened again.
        checkpointError_ = e.osCode != 0 ? e.osCode : EIO;
        throw;
    }
    written_.clear();
    if (beforeEmptying)
        beforeEmptying();
    // The header read above: nobody else writes it while this station holds the header lock.
    const std::optional<Header> read = valid ? std::optional<Header>(h) : std::nullopt;
    // Synced, although every unit it empties is on the disk by now: the position 0 the table's header
    // gets next lets the stations of this machine write records in place without reading the log and
    // make them durable by a flush of the table alone. A disk that kept the log as it was would hold
    // units of a run before the restart, which the next opener writes again over those records.
    writeHeader(tableTag, table.identity, true, false, false, &read, closing);
    end_ = kRecordsAt;
    if (afterEmptying)
        afterEmptying();
}

bool UnitLog::exists() const {
    // An empty file (a full disk while the log was being made) holds nothing: no log.
    struct stat st {};
    return ::lstat(path_.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_size > 0);
}

bool UnitLog::laidByAnother(const TableUnits& table) const {
    if (db::laidByAnother(path_).empty())
        return false;
    DbFile log;
    try {
        if (!openLog(path_, log))
            return true;
    } catch (const Error& e) {
        if (unreadableLaidLog(e, path_) && nothingSinceCheckpoint(table))
            return true;
        throw;
    }
    LogHeader h;
    if (!readLogHeader(log, h, true) || h.identity != table.identity || laidCopy(log, h, table))
        return true;
    // A log of the table as it stood at its last checkpoint, no unit after it, that this station may
    // not write: nothing the table lacks, nor anything to write into. One with units past the table's
    // tag (a crash of the machine kept an older header of the table) is completed before it is
    // replaced.
    return nothingSinceCheckpoint(table) && h.baseTag == table.tag && !unitsFollow(log, h) &&
           ::faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) != 0;
}

UnitLog::AtName UnitLog::lookAt(const std::string& tablePath, const DbFile* table,
                                std::optional<files::AccessList>* tableAccess) {
    std::string path = pathFor(tablePath);
    DbFile log;
    LogHeader h;
    try {
        if (!openLogFile(path, OpenMode::ReadOnly, log))
            return AtName::Nothing;
        // One that keeps records a closer told is judged by the next opener, whose box they may be.
        return readLogHeader(log, h) && h.closed && !h.toBeTold &&
                       (!table || hasTablesAccess(log.fd(), *table, tableAccess))
                   ? AtName::Kept
                   : AtName::Left;
    } catch (const Error&) {
        return ::access(path.c_str(), F_OK) == 0 ? AtName::Left : AtName::Nothing;
    }
}

void UnitLog::remove() {
    file_.close();
    ::unlink(path_.c_str());
}

}  // namespace host::db
