#include "platform/db/state_file.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/db/checked_file.h"
#include "platform/db/db_error.h"
#include "platform/db/dbf_format.h"
#include "platform/db/file_access.h"
#include "platform/db/kept_mappings.h"
#include "platform/db/log_writers.h"

namespace host::db {

using namespace state;

namespace {

using dbf::get32;
using dbf::get64;
using dbf::put32;
using dbf::put64;

// Eight bytes a step: the record is read at every first open that may write, and written at every
// last close. A record of an earlier build, summed a byte a step, fails it and only has the files
// compared once. Summed in parts (each a multiple of eight bytes but the last), so that a reader can
// sum each part as it takes it.
class RecordSum {
public:
    void add(const char* data, size_t n) {
        size_t i = 0;
        for (; i + 8 <= n; i += 8)
            h_ = (h_ ^ get64(data + i)) * 1099511628211u;
        for (; i < n; ++i)
            h_ = (h_ ^ uint8_t(data[i])) * 1099511628211u;
    }
    uint64_t value() const {
        uint64_t h = h_ ^ (h_ >> 29);
        return h == 0 ? 1 : h;
    }

private:
    uint64_t h_ = 14695981039346656037u;
};

void putEntry(char* at, const StateRecord::Entry& entry) {
    std::memset(at, 0, kNameSize);
    entry.name.copy(at, kNameSize - 1);
    put64(at + kNameSize, entry.facts.inode);
    put64(at + kNameSize + 8, entry.facts.size);
    put64(at + kNameSize + 16, uint64_t(entry.facts.changeTime));
}

StateRecord::Entry entryAt(const char* at) {
    StateRecord::Entry entry;
    entry.name.assign(at, strnlen(at, kNameSize - 1));
    entry.facts = {get64(at + kNameSize), get64(at + kNameSize + 8), int64_t(get64(at + kNameSize + 16))};
    return entry;
}

// A record's parts, in their order in the file: its head, the entry of every slot (zeros past the
// count), its sum.
constexpr size_t kRecordParts = 1 + kSlotCount + 1;

struct RecordPart {
    size_t at;  // from the record's start
    size_t size;
};

// Puts part i of the record of `count` entries into `to`; the last, the sum, is sum's value, every
// part before it added to sum.
RecordPart recordPart(const StateRecord& record, size_t count, size_t i, const RecordSum& sum, char* to) {
    static_assert(16 + kSlotCount * kEntrySize + 8 == kRecordSize, "the parts are the whole record");
    if (i == 0) {
        std::memset(to, 0, 16);
        put64(to, uint64_t(record.takenAt));
        put32(to + 8, uint32_t(count));
        put32(to + 12, record.run);
        return {0, 16};
    }
    if (size_t slot = i - 1; slot < size_t(kSlotCount)) {
        if (slot < count)
            putEntry(to, slot == 0 ? record.table : record.indexes[slot - 1]);
        else
            std::memset(to, 0, kEntrySize);
        return {16 + slot * kEntrySize, kEntrySize};
    }
    put64(to, sum.value());
    return {kRecordSize - 8, 8};
}

// The bytes of a new file: the header with the session given, no record, every slot free.
std::string freshBytes() {
    std::string bytes(kFileSize, '\0');
    std::memcpy(bytes.data(), kMagic, sizeof kMagic);
    put32(bytes.data() + kVersionAt, kVersion);
    put64(bytes.data() + kSessionAt, kNoRecord);
    return bytes;
}

// Whether the open file is one this station honours: of the format's size and magic, and nobody may
// write it who may not write the table, whose record of the table would otherwise be theirs to make.
bool honoured(const DbFile& file, const DbFile& table, std::optional<files::AccessList>* seen) {
    // The size its open's check found a moment ago: a cut since reads as zeros under the mapping,
    // which is watched, and holds no record.
    if (file.sizeWhenChecked() != kFileSize)
        return false;
    char head[16];
    if (file.readAt(0, head) < sizeof head || std::memcmp(head, kMagic, sizeof kMagic) != 0 ||
        get32(head + kVersionAt) != kVersion)
        return false;
    files::AccessList writers;
    files::AccessList tableAccess;
    return files::AccessList::ofFile(file.fd(), writers) && tableAccessOf(table, seen, tableAccess) &&
           LogWriters(writers).mayWrite(tableAccess);
}

// Opens what lies at path as every file the engine writes; false, with nothing open, where nothing
// is there or what is there is refused (a link, a pipe, a second name, a file this station may not
// write: refused answers true then).
bool openExistingState(const std::string& path, DbFile& file, bool& refused) {
    refused = false;
    try {
        if (openChecked(path, OpenMode::ReadWrite, file))
            return true;
    } catch (const Error&) {
        refused = true;
    }
    return false;
}

// Puts a new file at path with the table's access; replace: over whatever lies there.
bool placeNew(const std::string& path, const DbFile& table, bool replace) {
    try {
        files::AccessList access = accessToGive(table);
        const std::string bytes = freshBytes();
        replaceWhole(
            path, "cannot make the record of the table's files",
            [&](DbFile& file) { file.writeAt(0, bytes); }, !replace, &access);
        return true;
    } catch (const Error&) {
        return false;
    }
}

}  // namespace

std::string StateFile::pathFor(const std::string& tablePath) {
    return tablePath + "-state";
}

StateFile StateFile::openFor(const std::string& tablePath, const DbFile& table, bool make,
                             std::optional<files::AccessList>* tableAccess) {
    const std::string path = pathFor(tablePath);
    StateFile state;
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool refused = false;
        DbFile file;
        if (openExistingState(path, file, refused)) {
            if (honoured(file, table, tableAccess)) {
                state.file_ = std::move(file);
                break;
            }
            refused = true;
        }
        // A file laid there by another user or program is replaced where this station may; the file
        // there is then kept as it was, as one the record never trusts.
        if (!make || attempt == 1 || !placeNew(path, table, refused))
            return {};
    }
    if (!state.file_.isOpen())
        return {};
    void* p = takeKeptMapping(state.file_.identity(), kFileSize, true);
    if (!p)
        p = ::mmap(nullptr, kFileSize, PROT_READ | PROT_WRITE, MAP_SHARED, state.file_.fd(), 0);
    if (p == MAP_FAILED)
        return {};
    // Another program may cut the file short while stations work (a backup copied over it): a fault
    // of the mapping must not end the station.
    MappingWatch watch(p, kFileSize);
    if (!watch.watching()) {
        ::munmap(p, kFileSize);
        return {};
    }
    state.watch_ = std::move(watch);
    state.map_ = static_cast<char*>(p);
    state.slots_ = reinterpret_cast<StateSlot*>(state.map_ + kSlotsAt);
    return state;
}

StateFile::StateFile(StateFile&& other) noexcept
    : file_(std::move(other.file_)),
      slots_(std::exchange(other.slots_, nullptr)),
      map_(std::exchange(other.map_, nullptr)),
      watch_(std::move(other.watch_)) {}

StateFile& StateFile::operator=(StateFile&& other) noexcept {
    if (this != &other) {
        unmap();
        file_ = std::move(other.file_);
        slots_ = std::exchange(other.slots_, nullptr);
        map_ = std::exchange(other.map_, nullptr);
        watch_ = std::move(other.watch_);
    }
    return *this;
}

StateFile::~StateFile() {
    unmap();
}

void StateFile::unmap() {
    // The watch ends first: the range is no watched mapping's once it is kept or unmapped. Zeros put
    // in place of a lost mapping map no file.
    bool lost = watch_.lost();
    watch_ = MappingWatch();
    if (map_ && lost)
        ::munmap(map_, kFileSize);
    else if (map_)
        keepMapping(file_.identity(), map_, kFileSize, true);
    map_ = nullptr;
    slots_ = nullptr;
}

uint64_t StateFile::session() const {
    return std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(map_ + kSessionAt)).load();
}

void StateFile::setSession(uint64_t session) {
    // A store, no call: a station that opens and closes the table and only reads it writes nothing.
    std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(map_ + kSessionAt)).store(session);
}

bool StateFile::claimSession(uint64_t expected, uint64_t desired) {
    return std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(map_ + kSessionAt))
        .compare_exchange_strong(expected, desired);
}

std::optional<StateRecord> StateFile::record() const {
    if (session() != 0)
        return std::nullopt;
    // Taken from the mapping a part at a time, each part summed as it is copied and read only from
    // its copy: a copy of the whole record would clear and fill five pages of fresh memory at the
    // first open of every process, each a fault that costs tens of microseconds on a virtual
    // machine. What is summed is what is read, as with one read of the whole: another program's
    // write meanwhile fails the sum. A file cut short under the mapping reads as zeros, never as a
    // record (lost).
    static_assert(kEntrySize % 8 == 0, "each part but the last is summed eight bytes a step");
    const char* at = map_ + kRecordAt;
    RecordSum sum;
    char head[16];
    std::memcpy(head, at, sizeof head);
    sum.add(head, sizeof head);
    uint32_t count = get32(head + 8);
    if (count < 1 || count > uint32_t(kSlotCount))
        return std::nullopt;
    StateRecord record;
    record.takenAt = int64_t(get64(head));
    record.run = get32(head + 12);
    record.indexes.reserve(count - 1);
    char entry[kEntrySize];
    for (uint32_t i = 0; i < count; ++i) {
        std::memcpy(entry, at + 16 + i * kEntrySize, kEntrySize);
        sum.add(entry, kEntrySize);
        (i == 0 ? record.table : record.indexes.emplace_back()) = entryAt(entry);
    }
    // The entries past the count, and the sum written after them.
    char rest[512];
    for (size_t from = 16 + count * kEntrySize; from < kRecordSize - 8; from += sizeof rest) {
        size_t n = std::min(sizeof rest, kRecordSize - 8 - from);
        std::memcpy(rest, at + from, n);
        sum.add(rest, n);
    }
    char written[8];
    std::memcpy(written, at + kRecordSize - 8, sizeof written);
    if (get64(written) != sum.value() || lost())
        return std::nullopt;
    return record;
}

void StateFile::writeRecord(const StateRecord& record) {
    // Made a part at a time, each compared with what the mapping holds, and only the parts that
    // differ written: a record made whole would clear and fill five pages of fresh memory at the last
    // close of every process, each a fault that costs tens of microseconds on a virtual machine. The
    // file then holds what a write of the whole would have left. A record torn by a crash, or mixed
    // with one another station wrote meanwhile, is parts of two records and fails its sum, as one
    // written whole and torn between its pages.
    const size_t count = std::min(record.indexes.size() + 1, size_t(kSlotCount));
    char part[kEntrySize];
    RecordSum sum;
    bool differs[kRecordParts];
    for (size_t i = 0; i < kRecordParts; ++i) {
        RecordPart p = recordPart(record, count, i, sum, part);
        if (i + 1 < kRecordParts)
            sum.add(part, p.size);
        differs[i] = std::memcmp(map_ + kRecordAt + p.at, part, p.size) != 0;
    }
    // Cut short by another program meanwhile: what lies there stays as it is, and no record stands.
    if (lost())
        return;
    // Parts that differ and lie side by side go in one write, as many as fit.
    char run[2048];
    size_t runAt = 0;
    size_t runSize = 0;
    auto flush = [&] {
        if (runSize != 0)
            file_.writeAt(kRecordAt + runAt, {run, runSize});
        runSize = 0;
    };
    for (size_t i = 0; i < kRecordParts; ++i) {
        if (!differs[i]) {
            flush();
            continue;
        }
        RecordPart p = recordPart(record, count, i, sum, part);
        if (runSize + p.size > sizeof run)
            flush();
        if (runSize == 0)
            runAt = p.at;
        std::memcpy(run + runSize, part, p.size);
        runSize += p.size;
    }
    flush();
    setSession(0);
}

void StateFile::voidRecord() {
    file_.writingThroughMapping();
    setSession(kNoRecord);
    file_.sync();
}

void StateFile::syncSession() {
    file_.markWritten();
    file_.sync();
}

int64_t StateFile::touch() {
    char spare[8] = {};
    file_.writeAt(kRecordAt + kRecordSize, spare);
    return factsOf(file_.fd()).changeTime;
}

StateSlot* StateFile::find(const std::string& name) {
    for (int i = 0; i < kSlotCount; ++i)
        if ((slots_[i].flagsRef().load() & kNamed) != 0 && name.compare(0, std::string::npos, slots_[i].name,
                                                                          strnlen(slots_[i].name, kNameSize)) == 0)
            return &slots_[i];
    return nullptr;
}

StateSlot* StateFile::findOrClaim(const std::string& name) {
    if (name.empty() || name.size() >= kNameSize)
        return nullptr;
    if (StateSlot* found = find(name))
        return found;
    // Claimed by one atomic step, so that two stations never name one slot; two naming one index at
    // the same instant get a slot each, which only has it compared more often.
    constexpr uint32_t kClaimed = 0x80000000u;
    for (int i = 1; i < kSlotCount; ++i) {
        uint32_t free = 0;
        if (!slots_[i].flagsRef().compare_exchange_strong(free, kClaimed))
            continue;
        StateSlot& s = slots_[i];
        std::memset(s.name, 0, kNameSize);
        name.copy(s.name, kNameSize - 1);
        s.inodeRef().store(0);
        s.lastWrittenRef().store(0);
        s.writingRef().store(0);
        s.leaseLookRef().store(0);
        s.sessionStartRef().store(0);
        s.flagsRef().store(kNamed);
        return &s;
    }
    return nullptr;
}

void StateFile::prepareLayout(size_t claims) {
    // The first store into each page of the shared mapping costs a fault in which the file system
    // readies the page for writing and updates the file's times; on a virtual machine the fault
    // itself costs more than that work. One call a run of pages does the same work without the
    // faults: the header's page (the session), and the slots' pages up to the last slot the layout
    // stores into (those in use, which it frees, and those it claims). The record's pages between
    // are left as they are: nothing of a session writes them. The times change at this moment, as
    // they would at the first store just after it.
    size_t last = std::min(claims, size_t(kSlotCount - 1));
    for (size_t i = size_t(kSlotCount) - 1; i > last; --i)
        if (slots_[i].flagsRef().load() != 0) {
            last = i;
            break;
        }
    constexpr uintptr_t kPage = 4096;
    static_assert(kSlotsAt % kPage == 0 && kSessionAt + 8 <= kPage);
    const size_t slotsEnd = (kSlotsAt + (last + 1) * kSlotSize + kPage - 1) / kPage * kPage;
    // A file another program cut short fails the call (no signal); its stores then meet the watch
    // of the mapping as before.
    ::madvise(map_, kPage, MADV_POPULATE_WRITE);
    ::madvise(map_ + kSlotsAt, slotsEnd - kSlotsAt, MADV_POPULATE_WRITE);
}

void StateFile::clearSlots(const std::string& tableName) {
    // A slot already free is left unwritten: the first write into each page of the shared mapping
    // costs a fault, and most slots of a table of few indexes were never claimed. A claim another
    // station makes between the look and where the store would have been is kept, as if made just
    // after it.
    for (int i = 1; i < kSlotCount; ++i)
        if (slots_[i].flagsRef().load() != 0)
            slots_[i].flagsRef().store(0);
    StateSlot& table = slots_[0];
    std::memset(table.name, 0, kNameSize);
    tableName.copy(table.name, kNameSize - 1);
    table.inodeRef().store(0);
    table.lastWrittenRef().store(0);
    table.sessionStart = 0;
    table.writingRef().store(0);
    table.leaseLookRef().store(0);
    table.flagsRef().store(kNamed);
}

}  // namespace host::db
