// The engine's side of the benchmark: the workloads through the work area, as a program uses it,
// with the table opened shared or exclusive.

#include <cmath>

#include "bench/engine/workload.h"
#include "platform/core/dates.h"
#include "platform/db/database.h"

namespace offers {

namespace {

namespace db = host::db;

enum Field { kAnfrnr = 1, kMatnr, kLiefname, kDatum, kPreis, kMenge, kBem };

std::string tablePath(const Job& job) {
    return job.dir + "/OFFERS.DBF";
}

std::string indexPath(const Job& job, size_t k) {
    // The two digits put in place: formatted by the C library, the names would make the timed open
    // the first to run its formatting code, which the engine's own open and commit do not run.
    char name[] = "/OFF00.NTX";
    name[4] = char('0' + (k + 1) / 10 % 10);
    name[5] = char('0' + (k + 1) % 10);
    return job.dir + name;
}

enum class Adding { AllAtOnce, OneByOne };

void openTable(const Job& job, size_t indexes, Adding adding = Adding::AllAtOnce) {
    if (!db::open(tablePath(job), db::OpenOptions().setShared(job.shared)))
        failRun("engine: open " + tablePath(job));
    std::vector<std::string> paths;
    for (size_t k = 0; k < indexes; ++k)
        paths.push_back(indexPath(job, k));
    if (adding == Adding::AllAtOnce) {
        if (!db::area().addIndexes(paths))
            failRun("engine: add index " + paths[size_t(db::area().orderCount())]);
        return;
    }
    for (const std::string& path : paths)
        if (!db::area().addIndex(path))
            failRun("engine: add index " + path);
}

void closeTable() {
    if (!db::area().close())
        failRun("engine: close");
}

uint64_t readRecord(db::WorkArea& a) {
    host::Value anfrnr = a.fieldGet(kAnfrnr), matnr = a.fieldGet(kMatnr), liefname = a.fieldGet(kLiefname),
                datum = a.fieldGet(kDatum), preis = a.fieldGet(kPreis), menge = a.fieldGet(kMenge),
                bem = a.fieldGet(kBem);
    host::YearMonthDay ymd = host::toYearMonthDay(datum.date());
    return recordHash({anfrnr.text(), matnr.text(), liefname.text(), bem.text(),
                       ymd.year * 10000 + ymd.month * 100 + ymd.day, std::llround(preis.number() * 100),
                       std::llround(menge.number())});
}

void putOffer(db::WorkArea& a, const Offer& o) {
    bool ok = a.fieldPut(kAnfrnr, host::Value(std::string_view(o.anfrnr, kAnfrnrWidth))) &&
              a.fieldPut(kMatnr, host::Value(std::string_view(o.matnr, kMatnrWidth))) &&
              a.fieldPut(kLiefname, host::Value(std::string_view(o.liefname, size_t(o.liefnameLength)))) &&
              a.fieldPut(kDatum, host::Value(host::makeDate(o.year, o.month, o.day))) &&
              a.fieldPut(kPreis, host::Value(host::Number{double(o.preisCents) / 100, 2})) &&
              a.fieldPut(kMenge, host::Value(o.menge)) &&
              a.fieldPut(kBem, host::Value(std::string_view(o.bem, size_t(o.bemLength))));
    if (!ok)
        failRun("engine: field write");
}

void seekRecord(db::WorkArea& a, const Key& key) {
    if (!a.seek(host::Value(key.text())))
        failRun("engine: seek " + std::string(key.text()));
}

Outcome create(const Job& job, const Table& table) {
    auto start = Clock::now();
    if (!db::createTable(tablePath(job), {{"ANFRNR", 'C', kAnfrnrWidth, 0},
                                          {"MATNR", 'C', kMatnrWidth, 0},
                                          {"LIEFNAME", 'C', kLiefnameWidth, 0},
                                          {"DATUM", 'D', 8, 0},
                                          {"PREIS", 'N', 9, 2},
                                          {"MENGE", 'N', 10, 0},
                                          {"BEM", 'C', kBemWidth, 0}}))
        failRun("engine: create table");
    openTable(job, 0);
    db::WorkArea& a = db::area();
    if (job.workload == "a")
        for (size_t k = 0; k < 2; ++k)
            if (!a.createIndex(indexPath(job, k), "", openKeys()[k]))
                failRun("engine: create index");
    // A shared loader holds the file lock for the whole load, as SQLite's loader holds its write
    // lock for its one transaction.
    if (job.shared && !a.lockFile())
        failRun("engine: file lock");
    for (uint64_t i = 0; i < table.size(); ++i) {
        if (!a.appendBlank())
            failRun("engine: append");
        putOffer(a, table.offer(i));
    }
    if (!a.commit())
        failRun("engine: commit");
    a.unlockAll();
    closeTable();
    return {secondsSince(start), table.size()};
}

Outcome buildIndexes(const Job& job, size_t first, size_t last) {
    openTable(job, 0);
    auto start = Clock::now();
    for (size_t k = first; k < last; ++k)
        if (!db::area().createIndex(indexPath(job, k), "", openKeys()[k]))
            failRun("engine: create index " + openKeys()[k]);
    closeTable();
    return {secondsSince(start), last - first};
}

Outcome seeks(const Job& job, const Table& table) {
    openTable(job, 2);
    db::WorkArea& a = db::area();
    uint64_t sum = 0;
    auto start = Clock::now();
    for (uint64_t j = 0; j < kSeeks; ++j) {
        seekRecord(a, table.key(table.probe(j, Stream::Seek)));
        sum = fold(sum, readRecord(a));
    }
    double seconds = secondsSince(start);
    closeTable();
    return {seconds, sum};
}

Outcome prefixWalks(const Job& job, const Table& table) {
    openTable(job, 2);
    db::WorkArea& a = db::area();
    uint64_t sum = 0;
    auto start = Clock::now();
    for (uint64_t j = 0; j < kPrefixSeeks; ++j) {
        std::string prefix = table.groupPrefix(j);
        for (a.seek(host::Value(prefix)); a.found() && !a.eof(); a.skip()) {
            if (a.fieldGet(kMatnr).text().compare(0, prefix.size(), prefix) != 0)
                break;
            sum = fold(sum, readRecord(a));
        }
    }
    double seconds = secondsSince(start);
    closeTable();
    return {seconds, sum};
}

Outcome walk(const Job& job) {
    openTable(job, 2);
    db::WorkArea& a = db::area();
    uint64_t sum = 0;
    auto start = Clock::now();
    for (a.goTop(); !a.eof(); a.skip())
        sum = fold(sum, readRecord(a));
    double seconds = secondsSince(start);
    closeTable();
    return {seconds, sum};
}

void lockCurrent(db::WorkArea& a) {
    if (!a.lockRecord())
        failRun("engine: record lock");
}

Outcome updates(const Job& job, const Table& table) {
    openTable(job, 2);
    db::WorkArea& a = db::area();
    uint64_t sum = 0;
    auto start = Clock::now();
    for (uint64_t j = 0; j < kUpdates; ++j) {
        seekRecord(a, table.key(table.probe(j, Stream::Update)));
        lockCurrent(a);
        if (!a.fieldPut(kMenge, host::Value(table.quantity(j, Stream::UpdateQuantity))))
            failRun("engine: update");
        // The record as changed, as SQLite's UPDATE ... RETURNING gives it.
        sum = fold(sum, readRecord(a));
        // Each lock is released after its write, as a program does: holding all 100,000 would
        // measure the kernel, whose lock calls take time in the number of locks the file holds.
        if (job.shared)
            a.unlockRecord(a.recno());
    }
    if (!a.commit())
        failRun("engine: commit");
    a.unlockAll();
    closeTable();
    return {secondsSince(start), sum};
}

Outcome singleUpdates(const Job& job, const Table& table) {
    openTable(job, job.workload == "f1-20" ? openKeys().size() : 2);
    db::WorkArea& a = db::area();
    uint64_t sum = 0;
    std::vector<double> latencies;
    for (uint64_t j = 0; j < job.commits; ++j) {
        auto start = Clock::now();
        seekRecord(a, table.key(table.probe(j, Stream::Single)));
        lockCurrent(a);
        if (!a.fieldPut(kMenge, host::Value(roundQuantity(job, table, j, Stream::SingleQuantity))))
            failRun("engine: update");
        sum = fold(sum, readRecord(a));
        if (!a.commit())
            failRun("engine: commit");
        a.unlockRecord(a.recno());
        latencies.push_back(secondsSince(start));
    }
    closeTable();
    return {median(latencies), sum};
}

// A record window's save after its open: the table and its indexes opened, one record changed by
// key and committed, the table closed.
Outcome firstCommit(const Job& job, const Table& table, size_t indexes) {
    auto start = Clock::now();
    openTable(job, indexes);
    db::WorkArea& a = db::area();
    seekRecord(a, table.key(table.probe(job.round, Stream::FirstCommit)));
    lockCurrent(a);
    if (!a.fieldPut(kMenge, host::Value(roundQuantity(job, table, job.round, Stream::FirstCommitQuantity))))
        failRun("engine: update");
    uint64_t sum = readRecord(a);
    if (!a.commit())
        failRun("engine: commit");
    a.unlockRecord(a.recno());
    closeTable();
    return {secondsSince(start), sum};
}

Outcome appends(const Job& job, const Table& table) {
    openTable(job, 2);
    db::WorkArea& a = db::area();
    auto start = Clock::now();
    for (uint64_t j = 0; j < job.appends; ++j) {
        // Shared, a form's save of a new record holds the file lock from the append to the commit,
        // so that the blank record and its fields are one unit; so does this loop.
        if (job.shared && !a.lockFile())
            failRun("engine: file lock");
        if (!a.appendBlank())
            failRun("engine: append");
        putOffer(a, table.offer(table.size() + j));
        if (!a.commit())
            failRun("engine: commit");
        if (job.shared)
            a.unlockAll();
        else
            a.unlockRecord(a.recno());
    }
    // The close is timed, as SQLite's checkpoint is: both put the appended records where a
    // later open finds them without replaying anything.
    uint64_t count = a.lastRec();
    closeTable();
    return {secondsSince(start), count};
}

// The open stands on the first record of the first index; reading it is part of the open. The timed
// region alone, so that a profile can be asked of it by name.
Outcome standOnFirstRecord(const Job& job, Adding adding) {
    auto start = Clock::now();
    openTable(job, openKeys().size(), adding);
    uint64_t sum = fold(uint64_t(db::area().orderCount()), readRecord(db::area()));
    return {secondsSince(start), sum};
}

Outcome openMany(const Job& job, Adding adding) {
    Outcome opened = standOnFirstRecord(job, adding);
    closeTable();
    return opened;
}

}  // namespace

Outcome runEngine(const Job& job) {
    static const PeerWorkloads kWorkloads{
        "engine",
        create,
        [](const Job& job) { return buildIndexes(job, 0, 2); },
        [](const Job& job, size_t count) { return buildIndexes(job, 0, count); },
        seeks,
        prefixWalks,
        walk,
        updates,
        singleUpdates,
        firstCommit,
        appends,
        [](const Job& job) { return openMany(job, Adding::AllAtOnce); },
        [](const Job& job) { return openMany(job, Adding::OneByOne); },
    };
    return runWorkload(job, kWorkloads);
}

}  // namespace offers
