// Printing the supplier list of 10,000 suppliers to PDF through the print command, in the program's
// own main window (offscreen): the time of the whole job (goal: under 2 s), the pages written, and
// that the display kept moving meanwhile: how often the long loop gave the display its turn, how
// often the main window's picture changed (the progress field animating, repaints), and how far
// the progress item's worker advanced.
// Run: bench_supplier_list_print_bench [--suppliers=10000]

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "library/application/app_services.h"
#include "library/bars/dialog_bars.h"
#include "library/bars/vkProgressItem.h"
#include "library/bars/vkStatusBar.h"
#include "library/dialogs/app_functions.h"
#include "platform/core/settings.h"
#include "platform/core/yield_point.h"
#include "platform/db/database.h"
#include "platform/gfx/canvas.h"
#include "platform/gui/dialog.h"
#include "platform/print/printer.h"
#include "platform/qt/display.h"
#include "platform/sys/program_run.h"
#include "platform/threads/host_lock.h"
#include "platform/threads/sleep.h"
#include "program/output/list_dialogs.h"
#include "program/output/output_functions.h"
#include "program/services/action_registry.h"
#include "program/shell/check_index.h"
#include "program/shell/startup.h"

namespace {

int suppliers = 10000;

// Pads with zeros on the left: number(42, 7) gives "0000042". A number already wider than the
// field stays whole, since max keeps the count of zeros from going below 0.
std::string number(int i, int width) {
    std::string s = std::to_string(i);
    return std::string(std::size_t(std::max(0, width - int(s.size()))), '0') + s;
}

// Setting up the tables, the display and the list happens once, outside the loop. The clock runs
// only around DRUCKE, and the page count and figures are gathered after it has stopped.
void BM_SupplierListToPdf(benchmark::State& state) {
    host::HostLockGuard hold;
    char pattern[] = "/tmp/vorovoz-print-bench.XXXXXX";
    std::string dir = ::mkdtemp(pattern);
    std::filesystem::current_path(dir);
    std::filesystem::create_directories(dir + "/DATA");
    // The default path must be set before CHECKINDEX, which makes the program's tables and indexes
    // in this fresh directory; LIEF.DBF is then opened by its bare name.
    host::settings::setDefaultPath(dir + "/DATA/");
    host::settings::setDeleted(true);
    vorovoz::CHECKINDEX();
    host::db::open("LIEF.DBF");
    auto& a = host::db::area();
    // The index is attached before the appends so that it takes in each new key.
    a.addIndex("LIEF1.NTX");
    for (int i = 0; i < suppliers; ++i) {
        a.appendBlank();
        a.fieldPut("LIEFNAME", host::Value("L" + number(i, 7)));
        a.fieldPut("NAME1", host::Value("Lieferant " + std::to_string(i) + " GmbH"));
        a.fieldPut("NAME2", host::Value("Werk " + std::to_string(i % 17)));
        a.fieldPut("STRASSE", host::Value("Industriestraße " + std::to_string(i % 250)));
        a.fieldPut("LKZ", host::Value("D"));
        // The remainder runs from 0 to 89998, so the code lies between 10000 and 99998 and has
        // five digits for every supplier.
        a.fieldPut("PLZ", host::Value(number(10000 + i % 89999, 5)));
        a.fieldPut("ORT", host::Value("Stadt " + std::to_string(i % 300)));
    }
    a.commit();
    a.unlockAll();
    a.setOrder(1);
    a.goTop();
    // Remembered because the program's own start-up runs next; this area is selected again after
    // it, so that the list works on the suppliers.
    int area = a.number();

    host::qt::startDisplay();
    InstallDialogBars();
    InstallAppServices();
    vorovoz::APPSYS();
    host::db::select(area);
    // A fixed file name lets the loop hand the finished PDF to pdfinfo.
    std::string pdf = dir + "/liste.pdf";
    host::setDefaultPdfFile(pdf);
    auto main = std::dynamic_pointer_cast<host::Dialog>(GETAPP());
    auto bar = std::dynamic_pointer_cast<vkStatusBar>(APPSTATUSBAR());
    auto progress = bar ? std::dynamic_pointer_cast<vkProgressItem>(bar->GetItem("ProgressBar")) : nullptr;
    int advances = 0;
    // Takes the place of the item's worker function with one that counts its steps. It leaves when
    // the item stops running or is terminated, and sleeps for the item's own speed between steps.
    // The counter is captured by reference, so it has to outlive the worker. Without a progress
    // item the figure stays 0.
    if (progress)
        progress->ProgressFunc(host::Value(host::Block([&advances](const host::Args& args) {
            auto item = args.empty() ? nullptr : args[0].objectAs<vkProgressItem>();
            while (item && item->Running() && !item->Terminated()) {
                item->Advance();
                ++advances;
                host::Sleep(item->Speed().number());
            }
            return host::Value();
        })));

    auto list = std::static_pointer_cast<vorovoz::ListDialog>(
        vorovoz::runAction("LILISTE", {host::Value(), host::Value(), host::Value::array({50, 50})}).object());
    list->create();

    for (auto _ : state) {
        // The count is read before and after the job and only the difference is reported. Without
        // a main window or canvas both readings are 0.
        std::uint64_t before = main && main->canvas() ? main->canvas()->changeCount() : 0;
        auto start = std::chrono::steady_clock::now();
        vorovoz::DRUCKE("Liste", list);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        std::uint64_t after = main && main->canvas() ? main->canvas()->changeCount() : 0;
        host::ProgramResult info = host::runProgram({"pdfinfo", pdf});
        auto at = info.output.find("Pages:");
        // Skips the six characters of "Pages:"; atof passes over the blanks that follow, so
        // "Pages:   12" gives 12. Output without that label reports 0 pages.
        state.counters["pages"] = at == std::string::npos ? 0 : std::atof(info.output.c_str() + at + 6);
        state.counters["seconds"] = seconds;
        state.counters["window_changes"] = double(after - before);
        state.counters["progress_advances"] = advances;
    }
    // The list goes while the display still runs, and the directory last, when nothing draws or
    // prints any more.
    list->Destroy();
    host::qt::stopDisplay();
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_SupplierListToPdf)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The last argument 0 keeps a platform already set in the environment. It has to be set before
    // the display starts.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // "--suppliers=500" is read from its twelfth character on and gives 500; text that is no
    // number gives 0 and so an empty table.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--suppliers=", 12) == 0)
            suppliers = std::atoi(argv[i] + 12);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
