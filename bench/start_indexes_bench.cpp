// The program's check of its tables and indexes at the start (CHECKINDEX) on a data directory of
// 100,000 and 600,000 offers with their six indexes: the ordinary start, where nothing changed, and
// the start after another program (Perl's XBase) appended an offer without the indexes, which finds
// the six indexes not fitting the table and builds them again. Beside them, as the peer of that
// start, building the six indexes from the table alone. The figures are the start's wait before the
// main loop, the window already on the screen.
//
// Run headless: QT_QPA_PLATFORM=offscreen build/default/bench/bench_start_indexes_bench
// Goal: the ordinary start flat, 0.05-0.06 s warm at any size; the start after another program's
// append not much above the builds alone.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include "library/application/app_services.h"
#include "library/bars/dialog_bars.h"
#include "platform/core/dates.h"
#include "platform/core/settings.h"
#include "platform/db/database.h"
#include "platform/gui/message_box_window.h"
#include "platform/sys/program_run.h"
#include "platform/threads/host_lock.h"
#include "program/services/tables.h"
#include "program/shell/check_index.h"

namespace {

void check(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(what);
}

// A data directory with `offers` offers and every table and index of the program, made once per
// size and process.
struct Directory {
    std::string dir;
    int offers;

    explicit Directory(int count) : offers(count) {
        char pattern[] = "/tmp/vorovoz-bench.XXXXXX";
        dir = ::mkdtemp(pattern);
        enter();
        vorovoz::CHECKINDEX();
        fill();
        // Built by the start, as after a restore of the table alone.
        for (const vorovoz::IndexDefinition& index : vorovoz::programTable("ANGEBOT").indexes)
            std::filesystem::remove(dir + "/" + index.file);
        vorovoz::CHECKINDEX();
    }
    ~Directory() { std::filesystem::remove_all(dir); }

    void enter() const {
        std::filesystem::current_path(dir);
        host::settings::setDefaultPath(dir + "/");
    }

    // The offers, written in one batch of the table opened alone, without its indexes.
    void fill() const {
        host::db::select(1);
        check(host::db::open("ANGEBOT.DBF", host::db::OpenOptions().setNewArea(false).setShared(false)),
              "open");
        host::db::WorkArea& area = host::db::area();
        std::mt19937 random(11);
        for (int i = 1; i <= offers; ++i) {
            check(area.appendBlank(), "append");
            char number[8];
            std::snprintf(number, sizeof number, "%06d", i % 1000000);
            area.fieldPut("ANFRNR", std::string(number));
            area.fieldPut("MATNR", "M" + std::to_string(random() % 100000));
            area.fieldPut("LIEFNAME", "L" + std::to_string(random() % 2000));
            area.fieldPut("DATUM", host::addDays(host::makeDate(2000, 1, 1), int(random() % 9000)));
            area.fieldPut("PREIS", double(random() % 10000000) / 100);
            area.fieldPut("MENGE_VGL", int(random() % 10000) + 1);
            area.fieldPut("BEM", "Angebot " + std::to_string(random() % 5000));
        }
        check(area.commit(), "commit");
        host::db::close();
    }

    // Another program appends an offer, writing the table's header and record as dBASE tools do.
    void appendByAnotherProgram() const {
        host::ProgramResult r = host::runProgram(
            {"perl", "-MXBase", "-e",
             "my $t = XBase->new($ARGV[0]) or die XBase->errstr;"
             "$t->set_record_hash($t->last_record + 1, ANFRNR => '999999', MATNR => 'FREMD', "
             "LIEFNAME => 'FREMD', MENGE_VGL => 1) or die $t->errstr; $t->close;",
             dir + "/ANGEBOT.DBF"});
        check(r.exitCode == 0, "the other program's append");
    }
};

struct Environment {
    host::HostLockGuard lock;
    std::map<int, std::unique_ptr<Directory>> directories;

    Environment() {
        InstallAppServices();
        InstallDialogBars();
        host::settings::setDeleted(true);
        host::setBoxAnswerer([](const host::BoxRequest&) { return 1; });
    }
    const Directory& directory(int offers) {
        auto& d = directories[offers];
        if (!d)
            d = std::make_unique<Directory>(offers);
        d->enter();
        return *d;
    }
};

Environment& environment() {
    static Environment e;
    return e;
}

void BM_OrdinaryStart(benchmark::State& state) {
    environment().directory(int(state.range(0)));
    vorovoz::CHECKINDEX();  // the file cache warm
    for (auto _ : state)
        vorovoz::CHECKINDEX();
}
BENCHMARK(BM_OrdinaryStart)->Arg(100000)->Arg(600000)->Unit(benchmark::kMillisecond);

void BM_StartAfterAnotherProgramsAppend(benchmark::State& state) {
    const Directory& d = environment().directory(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        d.appendByAnotherProgram();
        state.ResumeTiming();
        vorovoz::CHECKINDEX();
    }
}
BENCHMARK(BM_StartAfterAnotherProgramsAppend)
    ->Arg(100000)
    ->Arg(600000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The peer: the six indexes built from the table opened alone, as the start builds them.
void BM_BuildingTheSixIndexes(benchmark::State& state) {
    environment().directory(int(state.range(0)));
    for (auto _ : state) {
        host::db::select(1);
        check(host::db::open("ANGEBOT.DBF", host::db::OpenOptions().setNewArea(false).setShared(false)),
              "open");
        for (const vorovoz::IndexDefinition& index : vorovoz::programTable("ANGEBOT").indexes) {
            check(host::db::area().createIndex(index.file, index.tag, index.expression,
                                               vorovoz::indexKeyBlock(index, 1)),
                  "build");
            host::db::area().clearOrders();
        }
        host::db::close();
    }
}
BENCHMARK(BM_BuildingTheSixIndexes)->Arg(100000)->Arg(600000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
