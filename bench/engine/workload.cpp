/*
 * Runs one workload for one peer, chosen by the name in the job, and holds the key list and small
 * helpers the peers share. runWorkload builds the table from the job's seed and size, compares the
 * name with the known ones in turn and returns the Outcome of the peer function it calls. A name
 * that matches nothing, or an index preparation or first commit the peer has no function for, ends
 * in failRun, which exits the process with code 2.
 */
#include "bench/engine/workload.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace offers {

const std::vector<std::string>& openKeys() {
    static const std::vector<std::string> keys = {
        "MATNR+ANFRNR",
        "LIEFNAME+ANFRNR",
        "ANFRNR",
        "MATNR",
        "LIEFNAME",
        "DTOS(DATUM)",
        "STR(PREIS,9,2)",
        "STR(MENGE,10)",
        "BEM",
        "DTOS(DATUM)+ANFRNR",
        "LIEFNAME+MATNR",
        "LIEFNAME+DTOS(DATUM)",
        "MATNR+LIEFNAME",
        "BEM+ANFRNR",
        "ANFRNR+MATNR",
        "ANFRNR+LIEFNAME",
        "MATNR+DTOS(DATUM)",
        "DTOS(DATUM)+MATNR",
        "DTOS(DATUM)+LIEFNAME",
        "LIEFNAME+BEM",
    };
    return keys;
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    // Sorts its own copy, so the caller's order stays. An even count averages the two middle
    // values: 1, 2, 4, 9 gives (2 + 4) / 2 = 3.
    std::sort(values.begin(), values.end());
    size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

void failRun(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(2);
}

Outcome reopenEach(const Job& job, const PeerWorkloads& peer) {
    // A program that closes a window and opens it again: whatever the process keeps from the first
    // open (code and data touched, the peer's own caches) helps the second.
    auto open = peer.openEach ? peer.openEach : peer.openMany;
    open(job);
    return open(job);
}

// In round 2 a drawn quantity of 37 becomes 37 + 2 * 100000 = 200037.
int32_t roundQuantity(const Job& job, const Table& table, uint64_t j, Stream stream) {
    return table.quantity(j, stream) + kRoundStep * int32_t(job.round);
}

Outcome runWorkload(const Job& job, const PeerWorkloads& peer) {
    Table table(job.seed, job.n);
    const std::string& w = job.workload;
    if (w == "a" || w == "fill")
        return peer.create(job, table);
    if (w == "b")
        return peer.buildIndexes(job);
    // The prefix is eight characters long, so indexes-6 passes 6; stoul throws when no number
    // follows it.
    if (w.starts_with("indexes-") && peer.buildAllIndexes)
        return peer.buildAllIndexes(job, std::stoul(w.substr(8)));
    if (w == "c")
        return peer.seeks(job, table);
    if (w == "d")
        return peer.prefixWalks(job, table);
    if (w == "e")
        return peer.walk(job);
    if (w == "f")
        return peer.updates(job, table);
    if (w == "f1" || w == "f1-20")
        return peer.singleUpdates(job, table);
    if (w.starts_with("f1-open-") && peer.firstCommit)
        return peer.firstCommit(job, table, std::stoul(w.substr(8)));
    if (w == "g")
        return peer.appends(job, table);
    if (w == "o")
        return peer.openMany(job);
    if (w == "o-each")
        return peer.openEach ? peer.openEach(job) : peer.openMany(job);
    if (w == "o-each-reopen")
        return reopenEach(job, peer);
    failRun(std::string(peer.peer) + ": no workload " + w);
}

}  // namespace offers
