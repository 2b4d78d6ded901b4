#include "platform/db/replay_fit.h"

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

}  // namespace

std::optional<size_t> firstRecordToWrite(const std::vector<IndexStamp>& stamps, size_t records,
                                         uint16_t version, uint32_t changes) {
    if (stamps.empty())
        return 0;
    size_t from = 0;
    for (size_t j = 1; j < stamps.size(); ++j)
        if (!follows(stamps[j - 1], stamps[j]))
            from = j;
    // A writing again moves the version and the change count with two writes, the version first: one
    // that ended between them left the version one or two past that of the header it had written.
    auto near = [&](uint16_t written) { return uint16_t(version - written) <= 2; };
    const IndexStamp& first = stamps[from];
    bool fits = changes == first.changes - 1 && near(uint16_t(first.version - 1));
    for (size_t j = from; j < stamps.size() && !fits; ++j)
        fits = changes == stamps[j].changes && near(stamps[j].version);
    // A writing again leaves the version one or two past that of a unit it wrote (its last), and the
    // change count one past the highest a record.
    int64_t past = int64_t(changes) - int64_t(stamps.back().changes);
    bool movedOn = past > 0 && past <= int64_t(kWritingsAgain) * int64_t(records + 1);
    for (size_t j = from; j < stamps.size() && movedOn && !fits; ++j)
        fits = near(stamps[j].version);
    if (!fits)
        return std::nullopt;
    return from == 0 ? 0 : first.record;
}

}  // namespace host::db
