#include "platform/db/replay_fit.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "platform/db/db_error.h"
#include "platform/db/dbf_format.h"
#include "platform/db/index_binding.h"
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

bool carriesMarkOfUnits(const std::vector<BindingMarks>& bindings, size_t first, uint32_t mark) {
    auto from = std::find_if(bindings.begin(), bindings.end(), [&](const BindingMarks& b) { return b.record >= first; });
    if (from == bindings.end())
        return true;
    return mark == from->previous ||
           std::any_of(from, bindings.end(), [&](const BindingMarks& b) { return b.mark == mark; });
}

void ReplayFit::changesIndex(const std::string& name, size_t record) {
    IndexPlan& plan = plans_[name];
    if (plan.changes.empty() || plan.changes.back() != record)
        plan.changes.push_back(record);
    plan.last = std::max(plan.last, record);
}

void ReplayFit::boundIndex(const std::string& name, size_t record, std::string_view binding) {
    IndexPlan& plan = plans_[name];
    plan.last = std::max(plan.last, record);
    // A header of an engine before this one binds nothing.
    if (IndexBinding b = IndexBinding::at(binding.data()); b.mark != 0)
        plan.bindings.push_back({record, b.mark, b.previous});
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
    uint16_t stamp = dbf::get16(header.data() + dbf::kOffWriterStamp);
    if (!firstTag_) {
        firstTag_ = tag;
        // A unit writes 0 there when it found a stamp that did not fit: the header before it was
        // another program's already.
        firstStampFits_ = stamp != 0;
    }
    lastTag_ = tag;
    headers_[tag] = {count, std::string(header.substr(0, dbf::kOffSinceDurable)), stamp};
    ends_[tag] = headerLength_ + uint64_t(count) * recordLength_;
}

void ReplayFit::wroteTableRange(uint32_t tag, uint64_t offset, uint64_t length) {
    // Where the first unit's appended records begin (a range of other than one record's length)
    // tells the count before it.
    if (tag == firstTag_ && !countBefore_ && recordLength_ > 0 && length != recordLength_ &&
        offset >= headerLength_ && (offset - headerLength_) % recordLength_ == 0)
        countBefore_ = uint32_t((offset - headerLength_) / recordLength_);
}

bool ReplayFit::tableWrittenAfter(std::string_view header) const {
    if (header.size() < dbf::kHeaderSize || headers_.empty())
        return false;
    uint32_t count = dbf::get32(header.data() + dbf::kOffCount);
    uint32_t first = headers_.at(*firstTag_).count;
    // Bytes 0-11 alone are no unit's header: another program that writes a count and a date one of
    // them wrote (a pack on the same day) leaves the stamp of another.
    std::string_view stamped = header.substr(0, dbf::kOffSinceDurable);
    uint16_t stamp = dbf::get16(header.data() + dbf::kOffWriterStamp);
    bool ours =
        dbf::ownStamp(header.data()) ||
        std::any_of(headers_.begin(), headers_.end(),
                    [&](const auto& h) { return h.second.stamped == stamped && h.second.stamp == stamp; }) ||
        (!firstStampFits_ && count == countBefore_.value_or(first));
    return !ours;
}

ReplayFit::TableFit ReplayFit::judgeTable(const std::string& tablePath, const std::string& logName,
                                          std::string_view header, bool incomplete,
                                          std::optional<uint32_t> lastWrittenAgain,
                                          const std::function<bool()>& holdsEveryUnit) {
    if (!tableWrittenAfter(header))
        return TableFit::AsLeft;
    uint32_t count = dbf::get32(header.data() + dbf::kOffCount);
    auto lastHeader = headers_.find(lastWrittenAgain.value_or(*lastTag_));
    uint32_t last = (lastHeader != headers_.end() ? lastHeader : headers_.find(*lastTag_))->second.count;
    if (!incomplete && (!lastWrittenAgain || (count >= last && holdsEveryUnit())))
        return TableFit::WrittenAfter;
    Error refused("the table was written by another program after the " + std::to_string(headers_.size()) +
                      " changes " + logName + " holds (it counts " + std::to_string(count) +
                      " records, the last of those changes left " + std::to_string(last) +
                      "), and the table lacks some of them; nothing was written. Either remove " + logName +
                      " to keep the table as that program left it, losing what the table lacks of those "
                      "changes, or put back the table as it was before that program wrote it (a copy taken "
                      "since the stations last all closed it, not an older backup) and open it again: the "
                      "log then completes it",
                  tablePath, gen::kWrittenAfterLog);
    // The program names the two ways on and the number of changes in its own words.
    refused.count = uint32_t(headers_.size());
    throw refused;
}

bool ReplayFit::keepsEndOfFileByte(uint32_t tag, const DbFile& table) const {
    auto end = ends_.find(tag);
    char held = 0;
    return end != ends_.end() && table.readAt(end->second, {&held, 1}) == 1 && held != 0;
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
            plan.stamps, plan.changes.size(), ntx::get16(h + ntx::kVersionAt),
            ntx::get32(h + ntx::kChangeCountAt), ntx::get32(h + ntx::kIdentityAt), pagesAsLogged);
        // The index of a copy of the folder, whose units took the same turns.
        if (first && !carriesMarkOfUnits(plan.bindings, *first, IndexBinding::of(h).mark))
            first.reset();
        plan.refused = !first;
        plan.from = first.value_or(0);
        if (plan.refused)
            refused.push_back(file);
    }
    return refused;
}

bool ReplayFit::writes(const std::string& name, size_t record) const {
    auto plan = plans_.find(name);
    if (plan == plans_.end())
        return true;
    const IndexPlan& p = plan->second;
    // A binding alone is written over by the next record that names the index.
    return !p.refused && record >= p.from &&
           (record == p.last || std::binary_search(p.changes.begin(), p.changes.end(), record));
}

namespace {

// A crash keeps each 512 bytes of the disk from one moment.
constexpr uint64_t kSector = 512;

}  // namespace

bool OverwrittenRecords::asLeft(const Entry& e, uint64_t at, std::string_view bytes) {
    size_t start = size_t(at - e.offset);
    if (e.image.substr(start, bytes.size()) == bytes)
        return true;
    for (size_t i = 0; i < bytes.size(); ++i) {
        size_t n = start + i;
        // Past what the file held, a crash may have kept the length without the bytes: zeros.
        char before = n >= e.held                                   ? '\0'
                      : n >= e.from && n - e.from < e.before.size() ? e.before[n - e.from]
                                                                    : e.image[n];
        if (bytes[i] != before)
            return false;
    }
    return true;
}

void OverwrittenRecords::look(const Entry& e, uint64_t at, std::string_view held) {
    for (uint64_t from = at; from < at + held.size();) {
        uint64_t to = std::min({at + held.size(), values_.around(from).second, (from / kSector + 1) * kSector});
        std::string_view bytes = held.substr(size_t(from - at), size_t(to - from));
        // A value judged whole, a piece only where it crosses a sector: each piece from one moment.
        if (!asLeft(e, from, bytes))
            pieces_.push_back({from, std::string(bytes), e.unit});
        from = to;
    }
}

void OverwrittenRecords::explain(const Entry& e) {
    std::erase_if(pieces_, [&](const Piece& p) {
        return e.unit < p.unit && p.at >= e.offset && p.at + p.held.size() <= e.offset + e.image.size() &&
               asLeft(e, p.at, p.held);
    });
}

uint32_t OverwrittenRecords::records() const {
    std::set<uint64_t> records;
    for (const Piece& p : pieces_)
        if (values_.recordLength() > 0 && p.at >= values_.headerLength())
            records.insert((p.at - values_.headerLength()) / values_.recordLength());
    return uint32_t(records.size());
}

}  // namespace host::db
