// The data browse on a table of 1,000,000 records ordered by an NTX index, drawn on the raster
// canvas: one page down with its repaint (and the rows it reads), going to the last and to the
// first row, and one step of the incremental search; beside each, the same page read from SQLite
// with an index (keyset queries, no drawing). Run: bench_browse_bench [--records=1000000]

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "library/browse/vkBrowse.h"
#include "platform/core/clock.h"
#include "platform/core/literal.h"
#include "platform/core/settings.h"
#include "platform/db/database.h"
#include "platform/events/key_codes.h"
#include "platform/gui/desktop.h"
#include "platform/gui/dialog.h"
#include "platform/gui/focus.h"
#include "platform/gui/input.h"
#include "platform/gui/window_device.h"
#include "platform/qt/application.h"
#include "platform/qt/raster_canvas.h"
#include "platform/threads/host_lock.h"
#include "platform/threads/settle.h"

namespace {

namespace db = host::db;
namespace key = host::key;

// Name i: three letters (umlauts among them) and the number, unique, in no order of i.
const unsigned char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ\x8E\x99\x9A";
// The 26 letters and the three umlaut bytes; the terminating zero of the array is left out.
constexpr int kLetterCount = 29;

// Number 42 gives three random letters and " 0000042", 11 characters, which fit the 20 of NAME.
// The letters scatter the records over the index, the number keeps names apart even when the
// letters repeat.
std::string nameOf(long i, std::mt19937& random) {
    std::string s;
    for (int k = 0; k < 3; ++k)
        s += char(kLetters[random() % kLetterCount]);
    char number[16];
    std::snprintf(number, sizeof number, " %07ld", i);
    return s + number;
}

// Shared by all benchmarks and filled by main before the first runs. The browse keeps its row from
// one benchmark to the next, so each one that needs a certain start moves there itself.
struct World {
    std::string dir;
    long records = 1000000;
    std::shared_ptr<host::Dialog> dialog;
    std::shared_ptr<vkBrowse> browse;
    sqlite3* sql = nullptr;
    std::vector<std::string> sqlPage;  // the rows of SQLite's current page
};

World world;

// Fills the NTX table and the SQLite table with the same names in the same order. The fixed seed
// gives the same data in every run with the same number of records.
void buildTable() {
    db::createTable("NAMEN", {{"NAME", 'C', 20, 0}, {"NR", 'N', 8, 0}});
    db::open("NAMEN", db::OpenOptions().setShared(false));
    db::WorkArea& area = db::area();
    std::mt19937 random(19);
    // The BEGIN puts all inserts into one transaction; without it SQLite would commit each row by
    // itself.
    sqlite3_exec(world.sql, "CREATE TABLE namen(name TEXT, nr INTEGER); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(world.sql, "INSERT INTO namen VALUES(?, ?)", -1, &insert, nullptr);
    for (long i = 1; i <= world.records; ++i) {
        std::string name = nameOf(i, random);
        area.appendBlank();
        area.fieldPut(1, host::Value(name));
        area.fieldPut(2, host::Value(i));
        sqlite3_bind_text(insert, 1, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, i);
        sqlite3_step(insert);
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    // Both indexes are built after the load, in one go, and not kept up row by row.
    sqlite3_exec(world.sql, "COMMIT; CREATE INDEX namen1 ON namen(name)", nullptr, nullptr, nullptr);
    area.commit();
    area.createIndex("NAMEN1", "", "NAME");
    db::close();
}

// Needs the table and index of buildTable. The area is opened and its index added before
// ConnectDB, which is given the area selected at that moment.
void openBrowse() {
    host::qt::ensureApplication();
    host::detail::setCanvasFactory([](host::Size s) { return std::make_shared<host::qt::RasterCanvas>(s); });
    host::test::setDesktopSize({1024, 768});
    world.dialog = host::make<host::Dialog>();
    world.dialog->init({}, {}, {50, 50}, {640, 480});
    world.dialog->create();
    db::open("NAMEN");
    db::area().addIndex("NAMEN1");
    auto drawing = host::Value(std::static_pointer_cast<host::Object>(world.dialog->drawingArea()));
    world.browse =
        vkBrowse::New(drawing, host::Value(), host::Value::array({10, 10}), host::Value::array({600, 420}));
    world.browse->EnableSearch(true);
    world.browse->ConnectDB(db::selected());
    world.browse->AddColumnDB();
    world.browse->Create();
    world.browse->Show();
    // The benchmarks drive the browse through keys, so it must have the focus before the first
    // press.
    host::SetAppFocus(world.browse);
    host::test::settle();
}

// Settling after the key keeps the work it sets off, repaint included, within the caller's timing.
void press(int k) {
    host::input::key(k);
    host::test::settle();
}

void BM_PageDown(benchmark::State& state) {
    press(key::ctrl(key::kHome));
    long reads = 0, pages = 0;
    long pageRows = world.browse->pageRows();
    for (auto _ : state) {
        // Goes back to the first row, untimed, before fewer than two pages remain. With 1,000,000
        // records and 20 rows, key 999,960 still pages on (the sum is 1,000,000), key 999,961
        // returns to the top.
        if (long(db::area().keyNo()) + 2 * pageRows > world.records) {
            state.PauseTiming();
            press(key::ctrl(key::kHome));
            state.ResumeTiming();
        }
        // The difference is taken around the key alone, so rows read by the return to the top do
        // not count.
        long before = world.browse->rowsRead();
        press(key::kPgDn);
        reads += world.browse->rowsRead() - before;
        ++pages;
    }
    state.counters["rows_shown"] = world.browse->pageRows();
    state.counters["rows_read_per_page"] = double(reads) / double(pages);
}

void BM_GoBottom(benchmark::State& state) {
    for (auto _ : state) {
        // Going home is untimed, so that each timed End starts from the first row and not from the
        // last, where it would have nowhere to go.
        state.PauseTiming();
        press(key::ctrl(key::kHome));
        state.ResumeTiming();
        press(key::ctrl(key::kEnd));
    }
}

void BM_GoTop(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        press(key::ctrl(key::kEnd));
        state.ResumeTiming();
        press(key::ctrl(key::kHome));
    }
}

// One typed character that extends a two-letter search text and moves the browse.
void BM_SearchStep(benchmark::State& state) {
    // The same seed and the same three draws per round as in BM_SqliteSearchStep, so both search
    // for the same sequence of texts.
    std::mt19937 random(7);
    long found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        press(key::kDelete);
        press(kLetters[random() % 26]);
        press(kLetters[random() % 26]);
        std::string before = world.browse->SeekExp();
        state.ResumeTiming();
        press(kLetters[random() % 26]);
        // Counts the steps after which the search expression differs; 95 of 100 give the counter
        // 0.95.
        found += world.browse->SeekExp() != before;
    }
    state.counters["found"] = double(found) / double(state.iterations());
}

// The same operations without the repaint: what the browse costs the data source alone.
template <void (host::Browse::*Operation)(), void (host::Browse::*Reset)()>
void BM_Rows(benchmark::State& state) {
    long pageRows = world.browse->pageRows();
    for (auto _ : state) {
        state.PauseTiming();
        host::test::settle();
        // Operations that jump to an end get a Reset to the opposite end. Paging down has none and
        // returns to the top only when the rows run short, as in BM_PageDown.
        if (Reset)
            (world.browse.get()->*Reset)();
        else if (long(db::area().keyNo()) + 2 * pageRows > world.records)
            world.browse->goTop();
        // Finishes what the reset left pending while the clock is stopped; the repaint of the
        // timed operation is likewise settled in the next round's pause.
        host::test::settle();
        state.ResumeTiming();
        (world.browse.get()->*Operation)();
    }
    // The last operation has no next round, so its pending work is done here and does not fall
    // into the following benchmark.
    host::test::settle();
}

// --- SQLite: the same pages through an index ---------------------------------------------------

void sqlFetch(sqlite3_stmt* st, const std::string* key, int rows) {
    // With a key the query has two parameters, the key and then the limit; without one the limit
    // is the first.
    if (key)
        sqlite3_bind_text(st, 1, key->c_str(), int(key->size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, key ? 2 : 1, rows);
    world.sqlPage.clear();
    // The text SQLite returns is valid only until the next step, so each name is copied into the
    // page.
    while (sqlite3_step(st) == SQLITE_ROW)
        world.sqlPage.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_reset(st);
}

// The caller owns the statement and must finalize it before main closes the database.
sqlite3_stmt* prepare(const char* q) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(world.sql, q, -1, &st, nullptr);
    return st;
}

void BM_SqlitePageDown(benchmark::State& state) {
    int rows = world.browse->pageRows();
    sqlite3_stmt* top = prepare("SELECT name, nr FROM namen ORDER BY name LIMIT ?");
    sqlite3_stmt* next = prepare("SELECT name, nr FROM namen WHERE name > ? ORDER BY name LIMIT ?");
    sqlFetch(top, nullptr, rows);
    for (auto _ : state) {
        // A short page means the end of the table. An empty one counts as short too, so back()
        // below is not called on it.
        if (world.sqlPage.size() < std::size_t(rows)) {
            state.PauseTiming();
            sqlFetch(top, nullptr, rows);
            state.ResumeTiming();
        }
        // The last name is where the next query goes on. Names are unique, so "name > ?" neither
        // skips nor repeats a row.
        std::string last = world.sqlPage.back();
        sqlFetch(next, &last, rows);
    }
    sqlite3_finalize(top);
    sqlite3_finalize(next);
}

void BM_SqliteGoBottom(benchmark::State& state) {
    int rows = world.browse->pageRows();
    // Reads the index from its end, so the page arrives with the last name first.
    sqlite3_stmt* bottom = prepare("SELECT name, nr FROM namen ORDER BY name DESC LIMIT ?");
    for (auto _ : state)
        sqlFetch(bottom, nullptr, rows);
    sqlite3_finalize(bottom);
}

void BM_SqliteGoTop(benchmark::State& state) {
    int rows = world.browse->pageRows();
    sqlite3_stmt* top = prepare("SELECT name, nr FROM namen ORDER BY name LIMIT ?");
    for (auto _ : state)
        sqlFetch(top, nullptr, rows);
    sqlite3_finalize(top);
}

void BM_SqliteSearchStep(benchmark::State& state) {
    int rows = world.browse->pageRows();
    std::mt19937 random(7);
    // "ABC" sorts before "ABC 0000042", so ">=" lands on the first name beginning with the text,
    // or on the next greater one.
    sqlite3_stmt* seek = prepare("SELECT name, nr FROM namen WHERE name >= ? ORDER BY name LIMIT ?");
    for (auto _ : state) {
        std::string text;
        for (int k = 0; k < 3; ++k)
            text += char(kLetters[random() % 26]);
        sqlFetch(seek, &text, rows);
    }
    sqlite3_finalize(seek);
}

}  // namespace

int main(int argc, char** argv) {
    // Read before the table is built, as it sets its size; 10 is the length of "--records=".
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--records=", 10) == 0)
            world.records = std::atol(argv[i] + 10);
    benchmark::Initialize(&argc, argv);
    // mkdtemp writes the name into this array, so it cannot be a constant string.
    char pattern[] = "/tmp/browsebench.XXXXXX";
    world.dir = ::mkdtemp(pattern);
    host::HostLockGuard lock;
    host::settings::setDefaultPath(world.dir);
    sqlite3_open((world.dir + "/namen.sqlite").c_str(), &world.sql);
    // A negative cache size is in KiB, here 256 MiB; the mapping is in bytes, 1 GiB.
    sqlite3_exec(world.sql, "PRAGMA journal_mode=WAL; PRAGMA cache_size=-262144; PRAGMA mmap_size=1073741824",
                 nullptr, nullptr, nullptr);
    buildTable();
    openBrowse();
    using Body = void (*)(benchmark::State&);
    // Each operation's variants stand together, so their figures appear side by side.
    const std::pair<const char*, Body> kBenchmarks[] = {
        {"browse/page_down", BM_PageDown},
        {"browse_rows/page_down", BM_Rows<&host::Browse::pageDown, nullptr>},
        {"sqlite/page_down", BM_SqlitePageDown},
        {"browse/go_bottom", BM_GoBottom},
        {"browse_rows/go_bottom", BM_Rows<&host::Browse::goBottom, &host::Browse::goTop>},
        {"sqlite/go_bottom", BM_SqliteGoBottom},
        {"browse/go_top", BM_GoTop},
        {"browse_rows/go_top", BM_Rows<&host::Browse::goTop, &host::Browse::goBottom>},
        {"sqlite/go_top", BM_SqliteGoTop},
        {"browse/search_step", BM_SearchStep},
        {"sqlite/search_step", BM_SqliteSearchStep}};
    for (auto [name, fn] : kBenchmarks)
        benchmark::RegisterBenchmark(name, fn)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(3)
            ->ReportAggregatesOnly();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The browse goes before the dialog it lies in, and both databases are closed before their
    // directory is deleted.
    world.browse->destroy();
    world.dialog->destroy();
    db::closeAll();
    sqlite3_close(world.sql);
    std::filesystem::remove_all(world.dir);
    return 0;
}
