// The record search over 100,000 suppliers: one index search by a key prefix (ten matches) and one
// full-text search over the whole table, each through the search dialog's own seek with its result
// rows, as the user starts it with Enter.
//
// Run headless: QT_QPA_PLATFORM=offscreen build/default/bench/bench_record_search_bench
// Goals: the prefix search under 10 ms, the full-text search under 1 s.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "library/application/app_services.h"
#include "library/bars/dialog_bars.h"
#include "library/controls/vkCheckBox.h"
#include "platform/core/settings.h"
#include "platform/db/database.h"
#include "platform/gui/message_box_window.h"
#include "platform/threads/host_lock.h"
#include "program/masterdata/search_dialog.h"
#include "program/masterdata/supplier_window.h"
#include "program/shell/check_index.h"
#include "program/shell/record_window.h"

namespace {

constexpr int kSuppliers = 100000;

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
    host::ArrayRef rows = vorovoz::LIEF::searchDefinitions();
};

struct Environment {
    std::string dir;
    host::HostLockGuard lock;
    std::shared_ptr<Caller> caller = host::make<Caller>();
    std::shared_ptr<vorovoz::SUCHEN> dialog;

    Environment() {
        char pattern[] = "/tmp/vorovoz-search-bench.XXXXXX";
        dir = ::mkdtemp(pattern);
        std::filesystem::current_path(dir);
        std::ofstream(dir + "/VOROVOZ.INI", std::ios::binary) << "[OPTIONS]\r\nSEEK=NORMAL\r\n";
        host::settings::setDefaultPath(dir + "/");
        host::settings::setDeleted(true);
        InstallAppServices();
        InstallDialogBars();
        host::setBoxAnswerer([](const host::BoxRequest&) { return 1; });
        vorovoz::CHECKINDEX();
        host::db::select(1);
        check(host::db::open("LIEF.DBF", host::db::OpenOptions().setNewArea(false)), "open LIEF");
        host::db::WorkArea& area = host::db::area();
        for (const char* index : {"LIEF1.NTX", "LIEF2.NTX", "LIEF3.NTX", "LIEF4.NTX"})
            check(area.addIndex(index), "add index");
        char name[16];
        for (int i = 0; i < kSuppliers; ++i) {
            std::snprintf(name, sizeof name, "S%06d", i);
            check(area.appendBlank() && area.fieldPut("LIEFNAME", std::string(name)) &&
                      area.fieldPut("NAME1", "Lieferant " + std::string(name)) &&
                      area.fieldPut("ORT", "Bonn"),
                  "append");
        }
        check(area.commit(), "commit");
        area.unlockAll();
        area.setOrder(1);
        area.goTop();
        dialog = host::make<vorovoz::SUCHEN>(vorovoz::DialogArgs{});
        dialog->init();
        dialog->dataDialog = caller;
        dialog->suchModus = "NORMAL";
        dialog->create();
    }
    ~Environment() {
        dialog->Destroy();
        host::db::closeAll();
        std::filesystem::remove_all(dir);
    }
    void search(const std::string& key, bool fullText, std::size_t expected) {
        std::dynamic_pointer_cast<vkCheckBox>(dialog->control("volltext"))->selection(fullText);
        dialog->sle("sleSeek")->SetData(host::Value(key));
        dialog->seek();
        check(dialog->found().size() == expected, "rows found");
    }
};

Environment& environment() {
    static Environment env;
    return env;
}

void BM_PrefixSearch(benchmark::State& state) {
    Environment& env = environment();
    for (auto _ : state)
        env.search("S01234", false, 10);
}
BENCHMARK(BM_PrefixSearch)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_FullTextSearch(benchmark::State& state) {
    Environment& env = environment();
    // "999" stands in 280 of the short names S000000 to S099999.
    for (auto _ : state)
        env.search("999", true, 280);
}
BENCHMARK(BM_FullTextSearch)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
