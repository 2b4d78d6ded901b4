// The database engine against SQLite on an offers table: inserts with two indexes, building two
// indexes, exact seeks, prefix seeks with their walks, a walk in index order and updates by key,
// with 100,000 and 1,000,000 records; then the NTX index alone against sorting its keys in memory.
// Each workload runs once per size (the work is large enough to time); the ratios are printed at
// the end. Run: bench_offers_bench [--sizes=100000,1000000]

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/settings.h"
#include "platform/db/database.h"
#include "platform/db/ntx_index.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace db = host::db;

// One offer: ANGNR C8 (the offer number), LIEFNR C6 (one of 5,000 suppliers), ARTNR C10,
// PREIS N9.2, DATUM D, MENGE N6.
struct Offer {
    std::string angnr, liefnr, artnr;
    double preis;
    host::Date datum;
    int menge;
};

const int kSuppliers = 5000;

// The fixed seed gives both engines and repeated runs the same offers. The three codes are made at
// the full width of their fields, so they compare equal to the field text without any padding to
// trim.
std::vector<Offer> makeOffers(size_t n) {
    std::mt19937 random(42);
    std::vector<Offer> offers(n);
    // Offer numbers in a shuffled order, so that index inserts land all over the tree.
    std::vector<uint32_t> numbers(n);
    for (size_t i = 0; i < n; ++i)
        numbers[i] = uint32_t(i + 1);
    std::shuffle(numbers.begin(), numbers.end(), random);
    host::Date base = host::makeDate(2015, 1, 1);
    char buffer[32];
    for (size_t i = 0; i < n; ++i) {
        Offer& o = offers[i];
        // Eight digits with leading zeros, so that text order is number order: 42 becomes
        // 00000042. The numbers run from 1 to n without a repeat, which makes ANGNR a unique key.
        std::snprintf(buffer, sizeof buffer, "%08u", numbers[i]);
        o.angnr = buffer;
        std::snprintf(buffer, sizeof buffer, "L%05d",
                      std::uniform_int_distribution<int>(1, kSuppliers)(random));
        o.liefnr = buffer;
        std::snprintf(buffer, sizeof buffer, "A%09d", std::uniform_int_distribution<int>(1, 999999)(random));
        o.artnr = buffer;
        // From 0.01 to 99999.99. The update steps add 1, and the largest result, 100000.99, still
        // fits the nine characters of PREIS.
        o.preis = std::uniform_int_distribution<int>(1, 9999999)(random) / 100.0;
        o.datum = host::addDays(base, std::uniform_int_distribution<int>(0, 3650)(random));
        o.menge = std::uniform_int_distribution<int>(1, 99999)(random);
    }
    return offers;
}

// Seconds of each workload by engine and size, for the ratio table.
std::map<std::string, std::map<size_t, std::pair<double, double>>> results;  // {ntx, sqlite}
// Workload names in the order they were first recorded. The results map sorts by name, so the
// printed table takes its order of rows from here.
std::vector<std::string> order;

void record(const std::string& workload, size_t n, bool sqlite, double seconds) {
    if (std::find(order.begin(), order.end(), workload) == order.end())
        order.push_back(workload);
    // Creates the pair as two zeros on first use; each engine then fills its own half, so both
    // must record under exactly the same workload name to meet in one row of the table.
    auto& slot = results[workload][n];
    (sqlite ? slot.second : slot.first) = seconds;
}

template <class F>
double timed(F f) {
    auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// What the steps of one size share. The offers stay in memory unchanged, as the source of keys and
// expected values, and sql is the connection sqlInsert opens, the other SQLite steps use and
// sqlUpdates closes.
struct Fixture {
    size_t n = 0;
    std::string dir;
    std::vector<Offer> offers;
    std::vector<size_t> probes;         // 100,000 offers to seek and update
    std::vector<std::string> prefixes;  // 10,000 suppliers to list
    sqlite3* sql = nullptr;
};

// Builds the fixture of a size on the first call and returns the same one afterwards; references
// stay valid because a std::map does not move its elements. Needs n above 0, as 0 marks a slot not
// yet filled and the probes are drawn from 0 to n - 1.
Fixture& fixture(size_t n) {
    static std::map<size_t, Fixture> all;
    Fixture& f = all[n];
    if (f.n == 0) {
        f.n = n;
        char pattern[] = "/tmp/offersbench.XXXXXX";
        f.dir = ::mkdtemp(pattern);
        f.offers = makeOffers(n);
        std::mt19937 random(7);
        // Drawn with repeats, so one offer can be sought or updated several times.
        for (int i = 0; i < 100000; ++i)
            f.probes.push_back(std::uniform_int_distribution<size_t>(0, n - 1)(random));
        // Each prefix is taken from an existing offer, so each walk must find at least one row,
        // which the checks after the prefix walks rely on. With 5,000 suppliers a walk covers
        // about 20 offers at 100,000 records and about 200 at 1,000,000.
        for (int i = 0; i < 10000; ++i)
            f.prefixes.push_back(f.offers[std::uniform_int_distribution<size_t>(0, n - 1)(random)].liefnr);
    }
    return f;
}

// Ends the whole process, because later steps build on the tables and indexes of the earlier ones.
void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "benchmark step failed: %s\n", what);
        std::exit(1);
    }
}

void sqlExec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s: %s\n", sql, error ? error : "");
        std::exit(1);
    }
}

// The caller owns the statement and must finalize it; sqlUpdates has to do so before it closes the
// connection. Only the first statement of the text is compiled, so several at once go through
// sqlExec.
sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s: %s\n", sql, sqlite3_errmsg(db));
        std::exit(1);
    }
    return stmt;
}

// SQLITE_STATIC makes SQLite keep the pointer instead of copying, so the string must live
// unchanged until the parameter is bound again or the statement is finalized. The strings of the
// fixture do; a local one needs SQLITE_TRANSIENT, as the date in sqlInsert.
void bindText(sqlite3_stmt* s, int i, const std::string& text) {
    sqlite3_bind_text(s, i, text.data(), int(text.size()), SQLITE_STATIC);
}

// --- The engine ----------------------------------------------------------------------------------

std::string tablePath(const Fixture& f) {
    return f.dir + "/ANGEBOT.DBF";
}

// Opens the table alone (not shared) after closing whatever was open, and names no index. It
// becomes the current area, which the steps reach through db::area().
void openOffers(const Fixture& f) {
    db::closeAll();
    check(db::open(tablePath(f), {.newArea = true, .engine = "", .alias = std::nullopt, .shared = false}),
          "open table");
}

void ntxInsert(Fixture& f) {
    db::closeAll();
    check(db::createTable(tablePath(f), {{"ANGNR", 'C', 8, 0},
                                         {"LIEFNR", 'C', 6, 0},
                                         {"ARTNR", 'C', 10, 0},
                                         {"PREIS", 'N', 9, 2},
                                         {"DATUM", 'D', 8, 0},
                                         {"MENGE", 'N', 6, 0}}),
          "create table");
    openOffers(f);
    // The indexes exist before the timer starts, so the timed loop pays for keeping both up to
    // date with each record. Field numbers in the loop count from 1 in the order of createTable: 1
    // is ANGNR, 4 is PREIS.
    db::WorkArea& a = db::area();
    check(a.createIndex(f.dir + "/ANGNR.NTX", "ANGNR", "ANGNR"), "index ANGNR");
    check(a.createIndex(f.dir + "/ANGLIEF.NTX", "ANGLIEF", "LIEFNR+DTOS(DATUM)"), "index ANGLIEF");
    record("insert, two indexes", f.n, false, timed([&] {
               for (const Offer& o : f.offers) {
                   a.appendBlank();
                   a.fieldPut(1, host::Value(o.angnr));
                   a.fieldPut(2, host::Value(o.liefnr));
                   a.fieldPut(3, host::Value(o.artnr));
                   a.fieldPut(4, host::Value(host::Number{o.preis, 2}));
                   a.fieldPut(5, host::Value(o.datum));
                   a.fieldPut(6, host::Value(o.menge));
               }
               // The commit belongs to the timed work, as the COMMIT does on the SQLite side.
               check(a.commit(), "commit");
           }));
}

// Reopens the filled table and times only the two createIndex calls. It leaves the table open with
// ANGNR as order 1 and ANGLIEF as order 2; the seeks, walks and updates that follow use this area
// and these numbers, so the order of the two calls matters.
void ntxBuild(Fixture& f) {
    openOffers(f);
    db::WorkArea& a = db::area();
    record("build two indexes", f.n, false, timed([&] {
               check(a.createIndex(f.dir + "/ANGNR.NTX", "ANGNR", "ANGNR"), "index ANGNR");
               check(a.createIndex(f.dir + "/ANGLIEF.NTX", "ANGLIEF", "LIEFNR+DTOS(DATUM)"), "index ANGLIEF");
           }));
}

void ntxSeeks(Fixture& f) {
    db::WorkArea& a = db::area();
    a.setOrder(1);
    size_t found = 0;
    record("100,000 exact seeks", f.n, false, timed([&] {
               for (size_t p : f.probes)
                   found += a.seek(host::Value(f.offers[p].angnr)) ? 1 : 0;
           }));
    // Checked outside the timer. Each probe names an existing offer, so a single miss fails the
    // run.
    check(found == f.probes.size(), "every seek finds its offer");
}

// Seeks with the supplier number alone, the first 6 of the key's 14 characters, which stands on
// that supplier's earliest date. The walk then goes on by date until LIEFNR differs: for L00042 it
// stops at the first record of another supplier, or at the end of the table.
void ntxPrefixWalks(Fixture& f) {
    db::WorkArea& a = db::area();
    a.setOrder(2);
    size_t rows = 0;
    double sum = 0;
    record("10,000 prefix seeks + walks", f.n, false, timed([&] {
               for (const std::string& prefix : f.prefixes) {
                   for (bool hit = a.seek(host::Value(prefix)); hit && !a.eof(); a.skip()) {
                       if (a.fieldGet(2).text() != prefix)
                           break;
                       // Reading the price makes the walk fetch from each record, as the SQLite
                       // query does, and the check on the sum afterwards keeps the reads from
                       // being optimized away.
                       sum += a.fieldGet(4).number();
                       ++rows;
                   }
               }
           }));
    check(rows >= f.prefixes.size() && sum > 0, "prefix walks find rows");
}

void ntxFullWalk(Fixture& f) {
    db::WorkArea& a = db::area();
    a.setOrder(2);
    size_t rows = 0;
    double sum = 0;
    record("full walk in index order", f.n, false, timed([&] {
               for (a.goTop(); !a.eof(); a.skip()) {
                   sum += a.fieldGet(4).number();
                   ++rows;
               }
           }));
    // An index that lost or doubled an entry would change the count, so this also tests the index
    // just built.
    check(rows == f.n && sum > 0, "the walk sees every record");
}

// Changes PREIS, which is in neither index key, so no index entry has to move. The new price comes
// from the offer in memory, not from the record: a probe that repeats writes the same value again
// instead of adding another 1.
void ntxUpdates(Fixture& f) {
    db::WorkArea& a = db::area();
    a.setOrder(1);
    record("100,000 updates by key", f.n, false, timed([&] {
               for (size_t p : f.probes) {
                   check(a.seek(host::Value(f.offers[p].angnr)), "seek for update");
                   a.fieldPut(4, host::Value(host::Number{f.offers[p].preis + 1, 2}));
               }
               check(a.commit(), "commit");
           }));
    // The last step on the table, so the area is given up here; the steps on the index alone use
    // files of their own.
    db::closeAll();
}

// --- SQLite ----------------------------------------------------------------------------------------

void sqlInsert(Fixture& f) {
    std::string file = f.dir + "/offers.sqlite";
    std::filesystem::remove(file);
    check(sqlite3_open(file.c_str(), &f.sql) == SQLITE_OK, "sqlite open");
    sqlExec(f.sql,
            "CREATE TABLE offers(angnr TEXT, liefnr TEXT, artnr TEXT, preis REAL, datum TEXT, menge INTEGER);"
            "CREATE INDEX offers_angnr ON offers(angnr);"
            "CREATE INDEX offers_lief ON offers(liefnr, datum);");
    sqlite3_stmt* insert = prepare(f.sql, "INSERT INTO offers VALUES(?, ?, ?, ?, ?, ?)");
    record("insert, two indexes", f.n, true, timed([&] {
               // One transaction around all rows; without it each INSERT would be a transaction of
               // its own, with its own commit.
               sqlExec(f.sql, "BEGIN");
               for (const Offer& o : f.offers) {
                   bindText(insert, 1, o.angnr);
                   bindText(insert, 2, o.liefnr);
                   bindText(insert, 3, o.artnr);
                   sqlite3_bind_double(insert, 4, o.preis);
                   // The text dies at the end of this pass while the statement still holds the
                   // binding, so SQLite must take a copy (SQLITE_TRANSIENT). Year, month and day
                   // in digits make text order equal date order, as in the engine's DTOS key.
                   std::string d = host::dtos(o.datum);
                   sqlite3_bind_text(insert, 5, d.data(), int(d.size()), SQLITE_TRANSIENT);
                   sqlite3_bind_int(insert, 6, o.menge);
                   check(sqlite3_step(insert) == SQLITE_DONE, "sqlite insert");
                   // A statement that has been stepped must be reset before new values can be
                   // bound; SQLite refuses the binding otherwise.
                   sqlite3_reset(insert);
               }
               sqlExec(f.sql, "COMMIT");
           }));
    sqlite3_finalize(insert);
}

void sqlBuild(Fixture& f) {
    // The indexes sqlInsert made are dropped before the timer starts, so that only their creation
    // over the full table is measured.
    sqlExec(f.sql, "DROP INDEX offers_angnr; DROP INDEX offers_lief;");
    record("build two indexes", f.n, true, timed([&] {
               sqlExec(f.sql,
                       "CREATE INDEX offers_angnr ON offers(angnr);"
                       "CREATE INDEX offers_lief ON offers(liefnr, datum);");
           }));
}

// The entry of offers_angnr already holds the rowid, so the index can answer without a read of the
// table row.
void sqlSeeks(Fixture& f) {
    sqlite3_stmt* s = prepare(f.sql, "SELECT rowid FROM offers WHERE angnr = ?");
    size_t found = 0;
    record("100,000 exact seeks", f.n, true, timed([&] {
               for (size_t p : f.probes) {
                   bindText(s, 1, f.offers[p].angnr);
                   // A single step is enough, as angnr has no duplicates; the reset then ends the
                   // query before the next key is bound.
                   found += sqlite3_step(s) == SQLITE_ROW ? 1 : 0;
                   sqlite3_reset(s);
               }
           }));
    sqlite3_finalize(s);
    check(found == f.probes.size(), "every sqlite seek finds its offer");
}

void sqlPrefixWalks(Fixture& f) {
    // liefnr is the first column of offers_lief and datum the second, so the index gives the rows
    // of one supplier in the order asked for without a sort. The price is not in that index and
    // has to come from the table row.
    sqlite3_stmt* s = prepare(f.sql, "SELECT preis FROM offers WHERE liefnr = ? ORDER BY liefnr, datum");
    size_t rows = 0;
    double sum = 0;
    record("10,000 prefix seeks + walks", f.n, true, timed([&] {
               for (const std::string& prefix : f.prefixes) {
                   bindText(s, 1, prefix);
                   while (sqlite3_step(s) == SQLITE_ROW) {
                       sum += sqlite3_column_double(s, 0);
                       ++rows;
                   }
                   sqlite3_reset(s);
               }
           }));
    sqlite3_finalize(s);
    check(rows >= f.prefixes.size() && sum > 0, "sqlite prefix walks find rows");
}

void sqlFullWalk(Fixture& f) {
    // The ORDER BY names the columns of offers_lief in their order, so the index can supply it, as
    // order 2 does for the engine's walk.
    sqlite3_stmt* s = prepare(f.sql, "SELECT preis FROM offers ORDER BY liefnr, datum");
    size_t rows = 0;
    double sum = 0;
    record("full walk in index order", f.n, true, timed([&] {
               while (sqlite3_step(s) == SQLITE_ROW) {
                   sum += sqlite3_column_double(s, 0);
                   ++rows;
               }
           }));
    sqlite3_finalize(s);
    check(rows == f.n && sum > 0, "the sqlite walk sees every row");
}

// Does the same work as ntxUpdates: the same probes in the same order, the price computed from the
// offer in memory, and all updates inside one transaction whose commit is timed.
void sqlUpdates(Fixture& f) {
    sqlite3_stmt* s = prepare(f.sql, "UPDATE offers SET preis = ? WHERE angnr = ?");
    record("100,000 updates by key", f.n, true, timed([&] {
               sqlExec(f.sql, "BEGIN");
               for (size_t p : f.probes) {
                   sqlite3_bind_double(s, 1, f.offers[p].preis + 1);
                   bindText(s, 2, f.offers[p].angnr);
                   check(sqlite3_step(s) == SQLITE_DONE, "sqlite update");
                   sqlite3_reset(s);
               }
               sqlExec(f.sql, "COMMIT");
           }));
    // The statement goes first, since sqlite3_close refuses to close a connection that still has
    // unfinalized statements. The pointer is cleared so that the fixture holds no closed
    // connection.
    sqlite3_finalize(s);
    sqlite3_close(f.sql);
    f.sql = nullptr;
}

// --- The index alone -----------------------------------------------------------------------------

long peakKilobytes() {
    // ru_maxrss is the highest resident size so far, in kilobytes on Linux. It does not fall when
    // memory is freed, so the order of measurements in a process decides what each one includes.
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Builds an index of the n offer numbers (with record numbers) in a child process, so that its
// peak memory is the build's own; answers seconds of the build and of sorting the same keys.
void indexAlone(Fixture& f) {
    int fds[2];
    check(::pipe(fds) == 0, "pipe");
    // The child inherits the fixture's offers and needs none made anew. It must leave through
    // _exit, which skips the exit handlers and the flush of output buffers copied from the parent;
    // a normal return would carry on with the benchmarks a second time.
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // The key is supplier number and date, 6 + 8 = 14 characters, such as L00042 followed by
        // 20150101. Record numbers start at 1, hence i + 1.
        auto makeEntries = [&] {
            std::vector<db::IndexEntry> entries;
            entries.reserve(f.n);
            for (size_t i = 0; i < f.n; ++i)
                entries.push_back({f.offers[i].liefnr + host::dtos(f.offers[i].datum), uint32_t(i + 1)});
            return entries;
        };
        // The build first, so that the peak it leaves is its own (with the entries it is given).
        std::vector<db::IndexEntry> entries = makeEntries();
        // Read once the entries exist, so the difference to the later reading is what the build
        // needed on top of its input.
        long before = peakKilobytes();
        auto index = db::NtxIndex::create(f.dir + "/ALONE.NTX",
                                          {"LIEFNR+DTOS(DATUM)", 14, 0, false, host::Collation::German});
        // The entries are moved into the build and cannot be used afterwards, which is why the
        // sort gets a second set. That set is made only after the peak has been read, so it does
        // not count towards the build.
        double buildSeconds = timed([&] { index->build(std::move(entries)); });
        long after = peakKilobytes();
        std::vector<db::IndexEntry> copy = makeEntries();
        double sortSeconds = timed([&] {
            std::sort(copy.begin(), copy.end(), [](const db::IndexEntry& a, const db::IndexEntry& b) {
                int c = a.key.compare(b.key);
                // Two offers of one supplier can share a date, so equal keys are ordered by record
                // number.
                return c != 0 ? c < 0 : a.recno < b.recno;
            });
        });
        double values[4] = {buildSeconds, sortSeconds, double(before), double(after)};
        ssize_t ignored = ::write(fds[1], values, sizeof values);
        (void)ignored;
        ::_exit(0);
    }
    ::close(fds[1]);
    double values[4] = {};
    // The parent has closed its own write end, so a child that dies before writing gives end of
    // file here instead of an endless wait, and the size check reports it. The values arrive in
    // the order the child stored them: build seconds, sort seconds, peak before, peak after.
    ssize_t got = ::read(fds[0], values, sizeof values);
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    check(got == sizeof values, "index build child");
    // Printed at once and not recorded, so it has no row in the final table. A build of 0.6 s
    // against a sort of 0.3 s gives ratio 2.00; the kilobytes below are divided by 1024, so 204800
    // prints as 200 MB.
    std::printf("NTX build of %zu keys (14 bytes): %.3f s; std::sort of the same keys: %.3f s; ratio %.2f\n",
                f.n, values[0], values[1], values[0] / values[1]);
    std::printf(
        "  peak memory of the build process: %.0f MB (%.0f MB before the build: the process with its "
        "entries)\n",
        values[3] / 1024, values[2] / 1024);
}

// The two indexes alone, filled one key at a time: each change on its own (lock, pages, header,
// unlock, as a shared table does it), and all changes in one update batch (as one transaction).
void indexInserts(Fixture& f) {
    // Both passes write the same two paths; the index objects of the first go out of scope before
    // the second creates them again.
    for (bool batched : {false, true}) {
        auto byNumber =
            db::NtxIndex::create(f.dir + "/I1.NTX", {"ANGNR", 8, 0, false, host::Collation::German});
        auto bySupplier = db::NtxIndex::create(f.dir + "/I2.NTX",
                                               {"LIEFNR+DTOS(DATUM)", 14, 0, false, host::Collation::German});
        double seconds = timed([&] {
            if (batched) {
                byNumber->beginUpdate();
                bySupplier->beginUpdate();
            }
            for (size_t i = 0; i < f.n; ++i) {
                byNumber->insert(f.offers[i].angnr, uint32_t(i + 1));
                bySupplier->insert(f.offers[i].liefnr + host::dtos(f.offers[i].datum), uint32_t(i + 1));
            }
            // Each batch must be ended before the sync, and both stay inside the timer, so that
            // the two ways are compared with their changes written out.
            if (batched) {
                byNumber->endUpdate();
                bySupplier->endUpdate();
            }
            byNumber->sync();
            bySupplier->sync();
        });
        record(batched ? "index-only inserts, one batch" : "index-only inserts, each alone", f.n, false,
               seconds);
        // SQLite has no insert into an index alone, so the time of its whole insert, table and two
        // indexes, stands beside both passes. It is looked up from sqlite/insert of the same size,
        // which must have run before; otherwise the lookup gives 0 and the ratio prints as 0.00.
        record(batched ? "index-only inserts, one batch" : "index-only inserts, each alone", f.n, true,
               results["insert, two indexes"][f.n].second);
    }
}

// --- Registration --------------------------------------------------------------------------------

void step(benchmark::State& state, void (*fn)(Fixture&), size_t n) {
    for (auto _ : state) {
        // This time covers the entire step with its preparation and, in the first step of a size,
        // the making of the fixture. The table at the end uses the narrower times the steps pass
        // to record().
        auto start = Clock::now();
        fn(fixture(n));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

// Turns --sizes=1000,50000 into {1000, 50000}: strtoul moves p past each number and the comma is
// then skipped. The value must be digits and commas only, since nothing else moves p on. A second
// --sizes replaces the first, and an empty one leaves no sizes and so no steps.
std::vector<size_t> sizes(int argc, char** argv) {
    std::vector<size_t> out = {100000, 1000000};
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--sizes=", 8) != 0)
            continue;
        out.clear();
        for (const char* p = argv[i] + 8; *p;) {
            out.push_back(std::strtoul(p, const_cast<char**>(&p), 10));
            if (*p == ',')
                ++p;
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<size_t> ns = sizes(argc, argv);
    // --sizes belongs to this program, so the benchmark library gets the arguments without it; the
    // program name stays first, as Initialize expects.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i)
        if (std::strncmp(argv[i], "--sizes=", 8) != 0)
            rest.push_back(argv[i]);
    int restCount = int(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    // Set before any step creates a table or index, and the same collation that the steps on the
    // index alone name themselves.
    host::settings::setCollation(host::Collation::German);
    // The order is part of the design, as steps run in the order they are registered. ntx/build
    // leaves the open area for the engine's next four steps, sqlite/insert opens the connection
    // that sqlite/update closes, and ntx/indexinserts reads the time of sqlite/insert. A filter on
    // the command line must keep the steps a chosen one depends on.
    const std::pair<const char*, void (*)(Fixture&)> steps[] = {
        {"ntx/insert", ntxInsert},    {"ntx/build", ntxBuild},
        {"ntx/seeks", ntxSeeks},      {"ntx/prefix", ntxPrefixWalks},
        {"ntx/walk", ntxFullWalk},    {"ntx/update", ntxUpdates},
        {"sqlite/insert", sqlInsert}, {"sqlite/build", sqlBuild},
        {"sqlite/seeks", sqlSeeks},   {"sqlite/prefix", sqlPrefixWalks},
        {"sqlite/walk", sqlFullWalk}, {"sqlite/update", sqlUpdates},
        {"ntx/alone", indexAlone},    {"ntx/indexinserts", indexInserts},
    };
    // All steps of one size finish before the next size begins. Each runs exactly once, because a
    // step changes the state it starts from, and UseManualTime takes the time that step() sets.
    for (size_t n : ns)
        for (const auto& [name, fn] : steps)
            benchmark::RegisterBenchmark((std::string(name) + "/" + std::to_string(n)).c_str(),
                                         [fn = fn, n](benchmark::State& s) { step(s, fn, n); })
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n%-30s %10s %12s %12s %14s\n", "workload", "records", "engine s", "sqlite s",
                "engine/sqlite");
    // A ratio below 1 means the engine was faster: 2 s against 4 s prints 0.50. Where SQLite has
    // no time the ratio is printed as 0.00 to avoid a division by zero.
    for (const std::string& w : order)
        for (const auto& [n, t] : results[w])
            std::printf("%-30s %10zu %12.3f %12.3f %14.2f\n", w.c_str(), n, t.first, t.second,
                        t.second > 0 ? t.first / t.second : 0.0);
    // Only now can the directories go, as the steps of a size share their files.
    for (size_t n : ns)
        std::filesystem::remove_all(fixture(n).dir);
    return 0;
}
