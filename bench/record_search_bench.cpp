// The record search over 100,000 suppliers, in the program's own main window with its status bar
// (offscreen display): one index search by a key prefix (ten matches) and one full-text search
// over the whole table, each through the search dialog's own seek with its result rows, as the
// user starts it with Enter. Besides the time, what the user sees meanwhile: how often the
// progress item's worker advanced and which texts it painted ("Suche läuft ( 37 %)"), the longest
// pause of the progress display, and how often the main window's picture changed.
//
// Run: QT_QPA_PLATFORM is set to offscreen when unset.
//   build/default/bench/bench_record_search_bench [--suppliers=100000]
// Goals: the prefix search under 10 ms, the full-text search under 1 s.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>

#include "library/application/app_services.h"
#include "library/bars/dialog_bars.h"
#include "library/bars/vkProgressItem.h"
#include "library/bars/vkStatusBar.h"
#include "library/controls/vkCheckBox.h"
#include "library/dialogs/app_functions.h"
#include "platform/core/settings.h"
#include "platform/db/database.h"
#include "platform/gfx/canvas.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message_box_window.h"
#include "platform/qt/display.h"
#include "platform/threads/host_lock.h"
#include "program/forms/form_layout.h"
#include "program/masterdata/search_dialog.h"
#include "program/masterdata/supplier_window.h"
#include "program/services/search_definitions.h"
#include "program/shell/check_index.h"
#include "program/shell/startup.h"

namespace {

int suppliers = 100000;
using Clock = std::chrono::steady_clock;

void check(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(what);
}

// The caller the dialog reads its definitions from: the supplier window's four rows.
class Caller : public host::Object, public vorovoz::SearchDefinitions {
public:
    const host::Class& classObject() const override {
        static const host::Class c("BenchCaller");
        return c;
    }
    host::ArrayRef aSuchen() const override { return rows; }
    host::ArrayRef rows = vorovoz::supplierSearchDefinitions();
};

// What the progress item's worker did during one search: it advances the row of blocks and paints
// the item's message each time it gets the host lock, which the searching GUI thread gives up only
// at its yield points.
struct ProgressWatch {
    int advances = 0;
    std::set<std::string> texts;
    std::vector<Clock::time_point> times;
};

struct Environment {
    std::string dir;
    host::HostLockGuard lock;
    std::shared_ptr<Caller> caller = host::make<Caller>();
    std::shared_ptr<vorovoz::SUCHEN> dialog;
    std::shared_ptr<host::Dialog> main;
    ProgressWatch watch;
    std::size_t fullTextMatches = 0;

    Environment() {
        char pattern[] = "/tmp/vorovoz-search-bench.XXXXXX";
        dir = ::mkdtemp(pattern);
        std::filesystem::current_path(dir);
        std::ofstream(dir + "/VOROVOZ.INI", std::ios::binary) << "[OPTIONS]\r\nSEEK=NORMAL\r\n";
        host::settings::setDefaultPath(dir + "/");
        host::settings::setDeleted(true);
        vorovoz::CHECKINDEX();
        host::db::select(1);
        check(host::db::open("LIEF.DBF", host::db::OpenOptions().setNewArea(false)), "open LIEF");
        host::db::WorkArea& area = host::db::area();
        for (const char* index : {"LIEF1.NTX", "LIEF2.NTX", "LIEF3.NTX", "LIEF4.NTX"})
            check(area.addIndex(index), "add index");
        char name[16];
        for (int i = 0; i < suppliers; ++i) {
            std::snprintf(name, sizeof name, "S%07d", i);
            fullTextMatches += std::strstr(name, "999") != nullptr;
            check(area.appendBlank() && area.fieldPut("LIEFNAME", std::string(name)) &&
                      area.fieldPut("NAME1", "Lieferant " + std::string(name)) &&
                      area.fieldPut("ORT", "Bonn"),
                  "append");
        }
        check(area.commit(), "commit");
        area.unlockAll();
        area.setOrder(1);
        area.goTop();
        int number = area.number();

        // The program's main window: its status bar holds the progress item the search drives.
        host::qt::startDisplay();
        InstallDialogBars();
        InstallAppServices();
        host::setBoxAnswerer([](const host::BoxRequest&) { return 1; });
        vorovoz::APPSYS();
        host::db::select(number);
        main = std::dynamic_pointer_cast<host::Dialog>(GETAPP());
        auto bar = std::dynamic_pointer_cast<vkStatusBar>(APPSTATUSBAR());
        auto progress =
            bar ? std::dynamic_pointer_cast<vkProgressItem>(bar->GetItem("ProgressBar")) : nullptr;
        check(main && progress, "main window with its progress item");
        progress->ProgressFunc(host::Value(host::Block([this](const host::Args& args) {
            auto item = args.empty() ? nullptr : args[0].objectAs<vkProgressItem>();
            while (item && item->Running() && !item->Terminated()) {
                item->Advance();
                ++watch.advances;
                watch.texts.insert(item->SetMessage().text());
                watch.times.push_back(Clock::now());
                // As the item's own worker: Stop's signal ends the pause at once.
                item->oSignal->wait(item->Speed().number());
            }
            return host::Value();
        })));

        // The dialog as the search opens it, shown on the main window (not modal: the benchmark
        // starts each search itself).
        dialog = host::make<vorovoz::SUCHEN>(
            vorovoz::DialogArgs{vorovoz::mainDrawingArea(), {}, host::Value::array({50, 50}), {}, {}, {}});
        dialog->init();
        dialog->dataDialog = caller;
        dialog->suchModus = "NORMAL";
        dialog->create();
        dialog->show();
    }
    ~Environment() {
        dialog->Destroy();
        host::db::closeAll();
        host::qt::stopDisplay();
        std::filesystem::remove_all(dir);
    }

    void search(benchmark::State& state, const std::string& key, bool fullText, std::size_t expected) {
        std::dynamic_pointer_cast<vkCheckBox>(dialog->control("volltext"))->selection(fullText);
        dialog->sle("sleSeek")->SetData(host::Value(key));
        watch = {};
        std::uint64_t before = main->canvas() ? main->canvas()->changeCount() : 0;
        Clock::time_point start = Clock::now();
        dialog->seek();
        Clock::time_point end = Clock::now();
        std::uint64_t after = main->canvas() ? main->canvas()->changeCount() : 0;
        check(dialog->found().size() == expected, "rows found");
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // The longest stretch of the search in which the progress display did not move.
        double pause = 0;
        Clock::time_point last = start;
        for (Clock::time_point t : watch.times) {
            pause = std::max(pause, std::chrono::duration<double, std::milli>(t - last).count());
            last = t;
        }
        pause = std::max(pause, std::chrono::duration<double, std::milli>(end - last).count());
        state.counters["rows"] = double(expected);
        state.counters["advances"] = watch.advances;
        state.counters["texts"] = double(watch.texts.size());
        state.counters["pause_ms"] = pause;
        state.counters["window_changes"] = double(after - before);
    }
};

Environment& environment() {
    static Environment env;
    return env;
}

void BM_PrefixSearch(benchmark::State& state) {
    Environment& env = environment();
    for (auto _ : state)
        env.search(state, "S001234", false, 10);
}
BENCHMARK(BM_PrefixSearch)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_FullTextSearch(benchmark::State& state) {
    Environment& env = environment();
    for (auto _ : state)
        env.search(state, "999", true, env.fullTextMatches);
}
BENCHMARK(BM_FullTextSearch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--suppliers=", 12) == 0)
            suppliers = std::atoi(argv[i] + 12);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
