#include "platform/db/replay_fit.h"

#include <algorithm>
#include <functional>
#include <map>

#include "platform/db/db_error.h"
#include "platform/db/dbf_format.h"
#include "platform/db/ntx_format.h"

namespace host::db {

namespace {

// How many times over the log's units may have been written again (each time moving the change
// count by one a record) without a checkpoint after: every writing again ends in one, unless the
// process doing it ended first.
constexpr uint32_t kWritingsAgain = 64;

// Whether the unit after follows on from the unit before in one file: its change count moved on.
// (By any amount: a writing of the units again between them moves it by one a record, the version by
// one or two.)
bool follows(const IndexStamp& before, const IndexStamp& after) {
    return int32_t(after.changes - before.changes) > 0;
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
                                         uint16_t version, uint32_t changes,
                                         const std::function<bool(size_t first)>& pagesAsLogged) {
    if (stamps.empty())
        return 0;
    size_t from = 0;
    for (size_t j = 1; j < stamps.size(); ++j)
        if (!follows(stamps[j - 1], stamps[j]))
            from = j;
    const IndexStamp& first = stamps[from];
    size_t firstRecord = from == 0 ? 0 : first.record;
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
                                       ntx::get32(header.data() + ntx::kChangeCountAt)});
}

void ReplayFit::wroteTableHeader(uint32_t tag, std::string_view header) {
    if (header.size() < dbf::kOffRecordLength + 2)
        return;
    uint32_t count = dbf::get32(header.data() + dbf::kOffCount);
    counts_[tag] = count;
    headerLength_ = dbf::get16(header.data() + dbf::kOffHeaderLength);
    recordLength_ = dbf::get16(header.data() + dbf::kOffRecordLength);
    ends_[tag] = headerLength_ + uint64_t(count) * recordLength_;
}

void ReplayFit::wroteTableBytes(uint32_t tag, uint64_t offset, std::string_view bytes,
                                const std::optional<FoundBefore>& before, const DbFile& table) {
    // The end-of-file byte is part of no record: never written over what the file holds there.
    std::optional<uint64_t> eof = endOfFileByte(tag);
    for (uint64_t at = offset; at < offset + bytes.size();) {
        auto [block, fresh] = blocks_.try_emplace(at / kBlock);
        TableBlock& b = block->second;
        if (fresh) {
            b.held.resize(kBlock);
            b.held.resize(table.readAt(block->first * kBlock, b.held));
        }
        uint64_t end = std::min(offset + bytes.size(), (block->first + 1) * kBlock);
        for (; at < end; ++at) {
            size_t i = size_t(at % kBlock);
            size_t n = size_t(at - offset);
            if (eof && at == *eof)
                continue;
            bool first = !b.seen[i];
            b.seen[i] = true;
            // Nothing there: nothing another program wrote to keep.
            if (i >= b.held.size() || b.held[i] == bytes[n]) {
                b.explained[i] = true;
                continue;
            }
            if (!first)
                continue;
            if (!before || (n >= before->held && b.held[i] == 0)) {
                b.explained[i] = true;
            } else if (n < before->held) {
                size_t k = n - before->from;
                char found = n >= before->from && k < before->bytes.size() ? before->bytes[k] : bytes[n];
                b.explained[i] = b.held[i] == found;
            }
        }
    }
}

ByteRanges ReplayFit::foreignTableBytes() const {
    ByteRanges foreign;
    for (const auto& [number, b] : blocks_) {
        std::bitset<kBlock> unexplained = b.seen & ~b.explained;
        for (size_t i = 0; unexplained.any() && i < kBlock; ++i) {
            if (!unexplained[i])
                continue;
            uint64_t at = number * kBlock + i;
            // The whole record: none of the log's images is written into what the other program
            // left of it.
            if (recordLength_ > 0 && at >= headerLength_) {
                uint64_t record = headerLength_ + (at - headerLength_) / recordLength_ * recordLength_;
                foreign.add(record, record + recordLength_);
            } else {
                foreign.add(at, at + 1);
            }
            unexplained[i] = false;
        }
    }
    return foreign;
}

ReplayFit::TableFit ReplayFit::judgeTable(const std::string& tablePath, const std::string& logName,
                                          std::optional<uint32_t> count, bool incomplete,
                                          const std::function<bool()>& holdsEveryUnit) const {
    if (!count || counts_.empty() || *count <= counts_.begin()->second ||
        std::any_of(counts_.begin(), counts_.end(), [&](const auto& c) { return c.second == *count; }))
        return TableFit::AsLeft;
    if (!incomplete && *count > counts_.rbegin()->second && holdsEveryUnit())
        return TableFit::AppendedAfter;
    fail("the table was written by another program after the changes " + logName + " holds (it counts " +
             std::to_string(*count) + " records, which none of them left); nothing was written. Remove " +
             logName + " to keep the table as that program left it, or restore the table from a backup",
         tablePath, gen::kCorruption);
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
        std::optional<size_t> first =
            firstRecordToWrite(plan.stamps, plan.records, ntx::get16(h + ntx::kVersionAt),
                               ntx::get32(h + ntx::kChangeCountAt), pagesAsLogged);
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
