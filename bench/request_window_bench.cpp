// The request window on a table of 100,000 requests: opening it (building the window, opening its
// tables and five indexes, reading the first record) and saving one request, an edited one and a
// new one that draws its number from the counter, and the edited one saved by a click on the save
// button. Beside them, as the peer of a form's save, one committed row update of SQLite tuned as
// ../shared/bench/workloads.md describes it.
//
// Run headless: QT_QPA_PLATFORM=offscreen build/default/bench/bench_request_window_bench
// Goals: opening under 50 ms, saving under 5 ms.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include "library/application/app_services.h"
#include "library/bars/dialog_bars.h"
#include "platform/core/dates.h"
#include "platform/core/settings.h"
#include "platform/db/database.h"
#include "platform/gui/input.h"
#include "platform/gui/message_box_window.h"
#include "platform/threads/host_lock.h"
#include "platform/threads/settle.h"
#include "program/requests/request_counter.h"
#include "program/requests/request_window.h"
#include "program/services/tables.h"
#include "program/shell/check_index.h"

namespace {

constexpr int kRequests = 100000;

void check(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(what);
}

// A data directory with 100,000 requests and their five indexes, made once per process.
struct Environment {
    std::string dir;
    host::HostLockGuard lock;
    sqlite3* sql = nullptr;

    Environment() {
        char pattern[] = "/tmp/vorovoz-bench.XXXXXX";
        dir = ::mkdtemp(pattern);
        std::filesystem::current_path(dir);
        std::ofstream(dir + "/VOROVOZ.INI", std::ios::binary) << "[OPTIONS]\r\nCLOSE=OFF\r\n";
        host::settings::setDefaultPath(dir + "/");
        host::settings::setDeleted(true);
        InstallAppServices();
        InstallDialogBars();
        host::setBoxAnswerer([](const host::BoxRequest&) { return 1; });
        vorovoz::CHECKINDEX();
        fill();
        fillSql();
    }
    ~Environment() {
        sqlite3_close(sql);
        host::db::closeAll();
        std::filesystem::current_path("/");
        std::filesystem::remove_all(dir);
    }

    void fill() {
        host::db::select(1);
        check(host::db::open("VOROVOZ.DBF"), "open");
        for (const vorovoz::IndexDefinition& index : vorovoz::programTable("VOROVOZ").indexes)
            check(host::db::area().addIndex(index.file), "index");
        host::db::WorkArea& area = host::db::area();
        std::mt19937 random(7);
        for (int i = 1; i <= kRequests; ++i) {
            check(area.appendBlank(), "append");
            char number[8];
            std::snprintf(number, sizeof number, "%06d", i);
            area.fieldPut("ANFRNR", std::string(number));
            area.fieldPut("MATNR", "M" + std::to_string(random() % 100000));
            area.fieldPut("DATUM", host::addDays(host::makeDate(2020, 1, 1), int(random() % 2000)));
            area.fieldPut("TERMIN", host::makeDate(2026, 1, 1));
            area.fieldPut("MENGE_VGL", int(random() % 10000) + 1);
            area.fieldPut("CODE", "G" + std::to_string(random() % 50));
        }
        check(area.commit(), "commit");
        host::db::close();
        host::db::selectFree();
        check(host::db::open("ANFRNR.DBF"), "counter");
        host::db::area().lockRecord();
        host::db::area().fieldPut("ANFRNR", kRequests);
        host::db::area().commit();
        host::db::close();
        host::db::select(1);
    }

    void fillSql() {
        std::string file = dir + "/requests.sqlite";
        check(sqlite3_open(file.c_str(), &sql) == SQLITE_OK, "sqlite open");
        auto exec = [&](const char* text) {
            check(sqlite3_exec(sql, text, nullptr, nullptr, nullptr) == 0, text);
        };
        exec(
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA cache_size=-262144;"
            "PRAGMA mmap_size=1073741824; PRAGMA temp_store=MEMORY;");
        exec(
            "CREATE TABLE requests(anfrnr TEXT, matnr TEXT, projekt TEXT, datum TEXT, menge INTEGER);"
            "CREATE UNIQUE INDEX requests_nr ON requests(anfrnr);");
        exec("BEGIN");
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(sql, "INSERT INTO requests VALUES(?, ?, '', '20240101', 10)", -1, &insert,
                           nullptr);
        for (int i = 1; i <= kRequests; ++i) {
            char number[8];
            std::snprintf(number, sizeof number, "%06d", i);
            sqlite3_bind_text(insert, 1, number, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, "M1", -1, SQLITE_STATIC);
            check(sqlite3_step(insert) == SQLITE_DONE, "insert");
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        exec("COMMIT");
    }
};

Environment& environment() {
    static Environment e;
    return e;
}

std::shared_ptr<vorovoz::VOROVOZ> openWindow() {
    auto w = vorovoz::newRecordWindow<vorovoz::VOROVOZ>({});
    check(bool(w), "window");
    w->setSearchDefinitions(vorovoz::VOROVOZ::searchDefinitions());
    w->create();
    w->Show();
    host::test::settle();
    return w;
}

void closeWindow(const std::shared_ptr<vorovoz::VOROVOZ>& w) {
    w->EndDialog();
    host::test::settle();
}

void BM_OpenRequestWindow(benchmark::State& state) {
    environment();
    for (auto _ : state) {
        auto w = openWindow();
        state.PauseTiming();
        check(w->GetChangeState() == 0, "state 0");
        closeWindow(w);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenRequestWindow)->Unit(benchmark::kMillisecond);

void BM_SaveEditedRequest(benchmark::State& state) {
    environment();
    auto w = openWindow();
    int i = 0;
    for (auto _ : state) {
        w->sle("Projekt")->SetData("P" + std::to_string(++i));
        w->VorovozSave();
        host::test::settle();
    }
    check(w->GetChangeState() == 0, "saved");
    closeWindow(w);
}
BENCHMARK(BM_SaveEditedRequest)->Unit(benchmark::kMillisecond);

// As the user saves: a click on the save button, its pressed look painted and taken back, the
// click's activation and the save, and the window painted again.
void BM_SaveEditedRequestWithAClick(benchmark::State& state) {
    environment();
    auto w = openWindow();
    auto save = w->button("PBSave");
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w->sle("Projekt")->SetData("K" + std::to_string(++i));
        host::test::settle();
        state.ResumeTiming();
        host::SizeF size = save->currentSize();
        host::input::click(save, {size.width / 2, size.height / 2});
        host::test::settle();
    }
    check(w->GetChangeState() == 0, "saved");
    closeWindow(w);
}
BENCHMARK(BM_SaveEditedRequestWithAClick)->Unit(benchmark::kMillisecond);

void BM_SaveNewRequest(benchmark::State& state) {
    environment();
    auto w = openWindow();
    for (auto _ : state) {
        state.PauseTiming();
        w->appendData();
        w->sle("Matnr")->SetData("NEU");
        w->sle("Menge_vgl")->SetData(5);
        w->sle("Termin")->SetData(host::makeDate(2026, 1, 1));
        host::test::settle();
        state.ResumeTiming();
        w->VorovozSave();
        host::test::settle();
    }
    check(w->GetChangeState() == 0, "saved");
    closeWindow(w);
}
BENCHMARK(BM_SaveNewRequest)->Unit(benchmark::kMillisecond);

// The counter's draw alone, as a save of a new request makes it: the highest request number from
// VOROVOZ1.NTX, then the counter locked, read, raised and committed. The time of the lock itself is
// the draw's less the one move to the index's end; no station numbering meanwhile waits longer.
void BM_DrawRequestNumber(benchmark::State& state) {
    environment();
    host::db::selectFree();
    check(host::db::open("ANFRNR.DBF"), "counter");
    int counter = host::db::selected();
    host::db::selectFree();
    check(host::db::open("VOROVOZ.DBF", host::db::OpenOptions().setReadOnly(true)), "requests");
    int requests = host::db::selected();
    check(host::db::area(requests).addIndex("VOROVOZ1.NTX"), "index");
    for (auto _ : state)
        check(vorovoz::drawFromCounter(host::db::area(counter), host::db::area(requests)).number.has_value(),
              "drawn");
    host::db::close(requests);
    host::db::close(counter);
    host::db::select(1);
}
BENCHMARK(BM_DrawRequestNumber)->Unit(benchmark::kMillisecond);

// The peer: one committed update of one row found by its key.
void BM_SqliteUpdateOneRow(benchmark::State& state) {
    sqlite3* sql = environment().sql;
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(sql, "UPDATE requests SET projekt = ? WHERE anfrnr = ?", -1, &update, nullptr);
    // Counted on across repetitions: SQLite neither writes nor syncs a row given the value it holds,
    // which a repetition starting again from 0 would give every row it updates.
    static int i = 0;
    for (auto _ : state) {
        std::string project = "P" + std::to_string(++i);
        char number[8];
        std::snprintf(number, sizeof number, "%06d", 1 + i % kRequests);
        sqlite3_bind_text(update, 1, project.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(update, 2, number, -1, SQLITE_TRANSIENT);
        check(sqlite3_step(update) == SQLITE_DONE, "update");
        sqlite3_reset(update);
    }
    sqlite3_finalize(update);
}
BENCHMARK(BM_SqliteUpdateOneRow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
