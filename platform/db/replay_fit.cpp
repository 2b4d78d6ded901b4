#include "platform/db/replay_fit.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "platform/db/db_error.h"
#include "platform/db/dbf_format.h"
#include "platform/db/ntx_format.h"

namespace host::db {

namespace {

// How many times over the log's units may have been written again (each time moving the change
// count by one a record) without a checkpoint after: every writing again ends in one, unless the
// process doing it ended first.
constexpr uint32_t kWritingsAgain = 64;

// Whether the unit after follows on from the unit before in one file: the same identity, its change
// count moved on. (By any amount: a writing of the units again between them moves it by one a record,
// the version by one or two.)
bool follows(const IndexStamp& before, const IndexStamp& after) {
    return after.identity == before.identity && int32_t(after.changes - before.changes) > 0;
}

// Whether every page the records from the first-th on wrote into the index still holds, in file, one
// of the images they wrote there (or lies past its end: a crash lost the growth, a rollback cut it).
// The images are kept by their hash alone, so that a log of 32 MB costs no copy of itself.
bool holdsLoggedPages(const DbFile& file, const std::string& name, size_t first,
                      const ReplayFit::LoggedPages& pages) {
    std::map<std::pair<uint64_t, size_t>, std::vector<size_t>> images;
    pages(name, first, [&](uint64_t offset, std::string_view bytes) {
        std::vector<size_t>& seen = images[{offset, bytes.size()}];
        size_t hash = std::hash<std::string_view>{}(bytes);
        if (std::find(seen.begin(), seen.end(), hash) == seen.end())
            seen.push_back(hash);
    });
    std::string held;
    for (const auto& [where, hashes] : images) {
        held.resize(where.second);
        if (file.readAt(where.first, held) < held.size())
            continue;
        if (std::find(hashes.begin(), hashes.end(), std::hash<std::string_view>{}(held)) == hashes.end())
            return false;
    }
    return true;
}

}  // namespace

std::optional<size_t> firstRecordToWrite(const std::vector<IndexStamp>& stamps, size_t records,
                                         uint16_t version, uint32_t changes, uint32_t identity,
                                         const std::function<bool(size_t first)>& pagesAsLogged) {
    if (stamps.empty())
        return 0;
    size_t from = 0;
    for (size_t j = 1; j < stamps.size(); ++j)
        if (!follows(stamps[j - 1], stamps[j]))
            from = j;
    const IndexStamp& first = stamps[from];
    size_t firstRecord = from == 0 ? 0 : first.record;
    // Every unit from the break on wrote the file of this identity, our own moves keep it, and the
    // header before the first of them had it too (a station gives a file another program wrote its
    // identity durably before its first unit): another identity is another file.
    if (identity != first.identity)
        return std::nullopt;
    // Each sector as one of the units (or the header before the first of them) left it.
    bool versionOfOurs = version == uint16_t(first.version - 1);
    bool countOfOurs = changes == first.changes - 1;
    for (size_t j = from; j < stamps.size(); ++j) {
        versionOfOurs = versionOfOurs || version == stamps[j].version;
        countOfOurs = countOfOurs || changes == stamps[j].changes;
    }
    if (versionOfOurs && countOfOurs)
        return firstRecord;
    // A writing again moves the version and the change count with two writes, the version first: one
    // that ended between them left the version one or two past that of the header it had written.
    auto near = [&](uint16_t written) { return uint16_t(version - written) <= 2; };
    bool moved = changes == first.changes - 1 && near(uint16_t(first.version - 1));
    for (size_t j = from; j < stamps.size() && !moved; ++j)
        moved = changes == stamps[j].changes && near(stamps[j].version);
    // A writing again leaves the version one or two past that of a unit it wrote (its last), and the
    // change count one past the highest a record.
    int64_t past = int64_t(changes) - int64_t(stamps.back().changes);
    bool movedOn = past > 0 && past <= int64_t(kWritingsAgain) * int64_t(records + 1);
    for (size_t j = from; j < stamps.size() && movedOn && !moved; ++j)
        moved = near(stamps[j].version);
    if (!moved || !pagesAsLogged(firstRecord))
        return std::nullopt;
    return firstRecord;
}

void ReplayFit::namesIndex(const std::string& name) {
    ++plans_[name].records;
}

void ReplayFit::wroteIndexHeader(const std::string& name, size_t record, std::string_view header) {
    if (header.size() >= ntx::kChangeCountAt + 4)
        plans_[name].stamps.push_back({record, ntx::get16(header.data() + ntx::kVersionAt),
                                       ntx::get32(header.data() + ntx::kChangeCountAt),
                                       ntx::get32(header.data() + ntx::kIdentityAt)});
}

void ReplayFit::wroteTableHeader(uint32_t tag, std::string_view header) {
    if (header.size() < dbf::kHeaderSize)
        return;
    uint32_t count = dbf::get32(header.data() + dbf::kOffCount);
    headerLength_ = dbf::get16(header.data() + dbf::kOffHeaderLength);
    recordLength_ = dbf::get16(header.data() + dbf::kOffRecordLength);
    if (!firstTag_) {
        firstTag_ = tag;
        // A unit writes 0 there when it found a stamp that did not fit: the header before it was
        // another program's already.
        firstStampFits_ = dbf::get16(header.data() + dbf::kOffWriterStamp) != 0;
    }
    lastTag_ = tag;
    headers_[tag] = {count, std::string(header.substr(0, dbf::kOffSinceDurable))};
    ends_[tag] = headerLength_ + uint64_t(count) * recordLength_;
}

void ReplayFit::wroteTableBytes(uint32_t tag, uint64_t offset, std::string_view bytes,
                                const std::optional<FoundBefore>& before, const DbFile& table) {
    // Where the first unit's appended records begin (a range of other than one record's length)
    // tells the count before it.
    if (tag == firstTag_ && !countBefore_ && recordLength_ > 0 && bytes.size() != recordLength_ &&
        offset >= headerLength_ && (offset - headerLength_) % recordLength_ == 0)
        countBefore_ = uint32_t((offset - headerLength_) / recordLength_);
    for (uint64_t at = offset; at < offset + bytes.size();) {
        auto [sector, fresh] = sectors_.try_emplace(at / kSector);
        TableSector& s = sector->second;
        if (fresh) {
            s.held.resize(kSector);
            s.held.resize(table.readAt(sector->first * kSector, s.held));
        }
        uint64_t end = std::min(offset + bytes.size(), (sector->first + 1) * kSector);
        SectorWrite w{uint16_t(at % kSector), std::vector<uint8_t>(size_t(end - at))};
        for (uint8_t& fit : w.fit) {
            size_t i = size_t(at % kSector);
            size_t n = size_t(at++ - offset);
            // Nothing there: nothing another program wrote to keep.
            bool absent = i >= s.held.size();
            char now = absent ? 0 : s.held[i];
            fit = absent || now == bytes[n] ? kWritten : 0;
            // What the unit found there: unknown to a log of the format before (not judged), past
            // the file's end (the unit grew it: a crash may keep the length, not the bytes), or the
            // bytes it changed as they were and every other byte as it wrote it.
            std::optional<char> found;
            if (before && n < before->held) {
                size_t k = n - before->from;
                found = n >= before->from && k < before->bytes.size() ? before->bytes[k] : bytes[n];
            }
            if (!before || found == bytes[n])
                fit |= kUnchanged;
            if (s.seen[i])
                continue;
            s.seen[i] = true;
            fit |= kFirst;
            if (absent || !before || now == found.value_or(0))
                fit |= kFound;
        }
        s.writes.push_back(std::move(w));
    }
}

std::pair<uint64_t, uint64_t> ReplayFit::recordAround(uint64_t at) const {
    if (recordLength_ == 0 || at < headerLength_)
        return {at, at + 1};
    uint64_t record = headerLength_ + (at - headerLength_) / recordLength_ * recordLength_;
    return {record, record + recordLength_};
}

void ReplayFit::judgeSector(uint64_t number, const TableSector& s, ByteRanges& foreign) {
    // What each byte the units wrote holds at the moment looked at: no image of that moment, its
    // image, or a value only a write lost with the machine explains, where the unit did not change
    // the byte: before the first unit that wrote it, a write in place no log holds (older than what
    // the unit found); after the last, a unit whose log record the machine lost (a change of records
    // only, not synced). Each record's bytes are judged on their own: a replay that ended early left
    // some records with their newest image beside older moments of others.
    enum Holds : uint8_t { kNone, kImage, kLostWrite };
    std::array<std::optional<Holds>, kSector> holds{};
    std::array<const SectorWrite*, kSector> last{};
    struct Record {
        int none = 0;
        int lost = 0;
        bool fits = false;
        bool fitsWithoutLostWrites = false;
    };
    std::map<uint64_t, Record> records;
    auto hold = [&](size_t i, Holds h) {
        Record& r = records[recordAround(number * kSector + i).first];
        if (holds[i]) {
            r.none -= *holds[i] == kNone;
            r.lost -= *holds[i] == kLostWrite;
        }
        holds[i] = h;
        r.none += h == kNone;
        r.lost += h == kLostWrite;
        return &r;
    };
    auto look = [](Record& r) {
        r.fits = r.fits || r.none == 0;
        r.fitsWithoutLostWrites = r.fitsWithoutLostWrites || (r.none == 0 && r.lost == 0);
    };
    auto unchangedOrNone = [](uint8_t fit) { return fit & kUnchanged ? kLostWrite : kNone; };
    // Before every range: what the first range that wrote each byte found there.
    for (const SectorWrite& w : s.writes)
        for (size_t k = 0; k < w.fit.size(); ++k) {
            last[w.from + k] = &w;
            if (uint8_t fit = w.fit[k]; fit & kFirst)
                hold(w.from + k, fit & kFound ? kImage : unchangedOrNone(fit));
        }
    for (auto& [begin, r] : records)
        look(r);
    // Then after each range in turn.
    for (const SectorWrite& w : s.writes) {
        std::set<Record*> touched;
        for (size_t k = 0; k < w.fit.size(); ++k) {
            uint8_t fit = w.fit[k];
            touched.insert(hold(w.from + k, fit & kWritten           ? kImage
                                            : last[w.from + k] == &w ? unchangedOrNone(fit)
                                                                     : kNone));
        }
        for (Record* r : touched)
            look(*r);
    }
    for (const auto& [begin, r] : records) {
        if (!r.fits)
            foreign.add(begin, recordAround(begin).second);
        else if (!r.fitsWithoutLostWrites)
            lostWrites_ = true;
    }
}

ByteRanges ReplayFit::foreignTableBytes() {
    ByteRanges foreign;
    for (const auto& [number, s] : sectors_)
        judgeSector(number, s, foreign);
    return foreign;
}

ReplayFit::TableFit ReplayFit::judgeTable(const std::string& tablePath, const std::string& logName,
                                          std::string_view header, bool incomplete,
                                          const std::function<bool()>& holdsEveryUnit) {
    if (header.size() < dbf::kHeaderSize || headers_.empty())
        return TableFit::AsLeft;
    uint32_t count = dbf::get32(header.data() + dbf::kOffCount);
    uint32_t first = headers_.at(*firstTag_).count;
    uint32_t last = headers_.at(*lastTag_).count;
    bool unitsCount =
        std::any_of(headers_.begin(), headers_.end(), [&](const auto& h) { return h.second.count == count; });
    // A header this engine wrote: its stamp fits, or one of the units wrote its bytes (with 0 as the
    // stamp where it found another program's), or it is the one before them, another program's
    // already.
    std::string_view stamped = header.substr(0, dbf::kOffSinceDurable);
    bool ours = dbf::ownStamp(header.data()) ||
                std::any_of(headers_.begin(), headers_.end(),
                            [&](const auto& h) { return h.second.stamped == stamped; }) ||
                (!firstStampFits_ && count == countBefore_.value_or(first));
    // Another program's header that counts what the last unit left changed records in place at
    // most: those are judged by their bytes.
    if (ours ? count <= first || unitsCount : count == last)
        return TableFit::AsLeft;
    if (!incomplete && count > last && holdsEveryUnit())
        return TableFit::AppendedAfter;
    fail("the table was written by another program after the changes " + logName + " holds (it counts " +
             std::to_string(count) + " records, the last of them left " + std::to_string(last) +
             "); nothing was written. Remove " + logName +
             " to keep the table as that program left it, or restore the table from a backup",
         tablePath, gen::kCorruption);
}

bool ReplayFit::keepsEndOfFileByte(uint32_t tag) const {
    auto end = ends_.find(tag);
    if (end == ends_.end())
        return false;
    auto sector = sectors_.find(end->second / kSector);
    size_t i = size_t(end->second % kSector);
    return sector != sectors_.end() && i < sector->second.held.size() && sector->second.held[i] != 0;
}

std::optional<uint64_t> ReplayFit::endOfFileByte(uint32_t tag) const {
    auto end = ends_.find(tag);
    return end == ends_.end() ? std::nullopt : std::optional<uint64_t>(end->second);
}

std::vector<const DbFile*> ReplayFit::judgeIndexes(
    const std::function<const DbFile*(const std::string&)>& fileOf, const LoggedPages& pages) {
    std::vector<const DbFile*> refused;
    for (auto& [name, plan] : plans_) {
        const DbFile* file = fileOf(name);
        char h[ntx::kChangeCountAt + 4] = {};
        if (!file || file->readAt(0, h) < sizeof h)
            continue;  // not written here at all, or nothing of an index: the writing finds it so too
        auto pagesAsLogged = [&](size_t first) { return holdsLoggedPages(*file, name, first, pages); };
        std::optional<size_t> first = firstRecordToWrite(
            plan.stamps, plan.records, ntx::get16(h + ntx::kVersionAt), ntx::get32(h + ntx::kChangeCountAt),
            ntx::get32(h + ntx::kIdentityAt), pagesAsLogged);
        plan.refused = !first;
        plan.from = first.value_or(0);
        if (plan.refused)
            refused.push_back(file);
    }
    return refused;
}

bool ReplayFit::writes(const std::string& name, size_t record) const {
    auto plan = plans_.find(name);
    return plan == plans_.end() || (!plan->second.refused && record >= plan->second.from);
}

}  // namespace host::db
