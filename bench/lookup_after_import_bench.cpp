// Lookups and the price comparison on tables of 100,000 suppliers and 100,000 offers, opened shared
// with every index as the windows open them, before and after another program (Perl's XBase, an
// import) appended a supplier and an offer without their keys: a series of 100 lookups of short
// names no supplier has (seekKey, as a typed key or a comparison's supplier is looked up), the
// price comparison of one request as text, and the comparison's own walk over the request's offers
// (walkInOrder) without the output. Before the import the index answers alone; after it the
// table is read for what the indexes lack. The peer of each is the same before the import.
//
// Run: build/default/bench/bench_lookup_after_import_bench (built with -DVOROVOZ_BENCH=ON)
// Goal: after the import, the misses and the comparison within a few times their peers, not a read
// of the table each.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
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
#include "program/output/output_choice.h"
#include "program/output/text_output.h"
#include "program/services/table_walk.h"
#include "program/services/tables.h"
#include "program/shell/check_index.h"

namespace {

constexpr int kRecords = 100000;

void check(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(what);
}

std::string number(int i, int width) {
    std::string s = std::to_string(i);
    return std::string(std::size_t(std::max(0, width - int(s.size()))), '0') + s;
}

struct Environment {
    host::HostLockGuard lock;
    std::string dir;
    int suppliers = 0, offers = 0;
    bool imported = false;

    Environment() {
        InstallAppServices();
        InstallDialogBars();
        host::settings::setDeleted(true);
        host::setBoxAnswerer([](const host::BoxRequest&) { return 1; });
        char pattern[] = "/var/tmp/vorovoz-lookup-bench.XXXXXX";
        dir = ::mkdtemp(pattern);
        std::filesystem::current_path(dir);
        host::settings::setDefaultPath(dir + "/");
        vorovoz::CHECKINDEX();
        fill();
        for (const char* table : {"LIEF", "ANGEBOT"})
            for (const vorovoz::IndexDefinition& index : vorovoz::programTable(table).indexes)
                std::filesystem::remove(dir + "/" + index.file);
        vorovoz::CHECKINDEX();
        suppliers = open("LIEF");
        offers = open("ANGEBOT");
    }
    ~Environment() {
        host::db::closeAll();
        std::filesystem::remove_all(dir);
    }

    // Both tables written in one batch each, opened alone; their indexes built by the start.
    void fill() const {
        std::mt19937 random(7);
        host::db::select(1);
        check(host::db::open("LIEF.DBF", host::db::OpenOptions().setNewArea(false).setShared(false)), "open");
        host::db::WorkArea& s = host::db::area();
        for (int i = 0; i < kRecords; ++i) {
            check(s.appendBlank(), "append");
            s.fieldPut("LIEFNAME", "L" + number(i, 7));
            s.fieldPut("NAME1", "Lieferant " + std::to_string(random() % 100000));
            s.fieldPut("ORT", "Ort " + std::to_string(random() % 1000));
        }
        check(s.commit(), "commit");
        host::db::close();
        check(host::db::open("ANGEBOT.DBF", host::db::OpenOptions().setNewArea(false).setShared(false)),
              "open");
        host::db::WorkArea& o = host::db::area();
        for (int i = 0; i < kRecords; ++i) {
            check(o.appendBlank(), "append");
            o.fieldPut("ANFRNR", number(i / 10, 6));  // ten offers a request
            o.fieldPut("MATNR", "M" + std::to_string(random() % 10000));
            o.fieldPut("LIEFNAME", "L" + number(int(random() % kRecords), 7));
            o.fieldPut("DATUM", host::addDays(host::makeDate(2000, 1, 1), int(random() % 9000)));
            o.fieldPut("PREIS", double(random() % 1000000) / 100);
            o.fieldPut("MENGE_VGL", 1);
        }
        check(o.commit(), "commit");
        host::db::close();
    }

    // Shared, with every index, in an area of its own; order 1.
    static int open(const std::string& table) {
        check(host::db::open(table + ".DBF"), "open");
        host::db::WorkArea& a = host::db::area();
        for (const vorovoz::IndexDefinition& index : vorovoz::programTable(table).indexes)
            check(a.addIndex(index.file), "index");
        a.setOrder(1);
        return a.number();
    }

    void import() {
        if (imported)
            return;
        for (const auto& [table, fields] :
             {std::pair<std::string, std::string>{"LIEF.DBF", "LIEFNAME => 'IMPORT1', NAME1 => 'Import'"},
              {"ANGEBOT.DBF", "ANFRNR => '004711', LIEFNAME => 'IMPORT1', PREIS => 1, MENGE_VGL => 1"}}) {
            host::ProgramResult r = host::runProgram({"perl", "-MXBase", "-e",
                                                      "my $t = XBase->new($ARGV[0]) or die XBase->errstr;"
                                                      "$t->set_record_hash($t->last_record + 1, " +
                                                          fields + ") or die $t->errstr; $t->close;",
                                                      dir + "/" + table});
            check(r.exitCode == 0, "the other program's append");
        }
        imported = true;
        check(host::db::area(suppliers).writtenByOthers(), "the import told");
    }
};

Environment& environment() {
    static Environment e;
    return e;
}

void misses(benchmark::State& state) {
    Environment& e = environment();
    host::db::WorkArea& a = host::db::area(e.suppliers);
    for (auto _ : state)
        for (int i = 0; i < 100; ++i)
            check(!vorovoz::seekKey(a, host::Value("X" + number(i, 7) + "  ")), "a miss");
    state.counters["reads"] = double(vorovoz::tableKeysReads());
}

void comparison(benchmark::State& state) {
    Environment& e = environment();
    vorovoz::output::OutputChoice choice;
    choice.className = "AGLISTE";
    choice.byRequest = true;
    choice.quantity = host::Value("1");
    for (auto _ : state) {
        host::db::select(e.offers);
        host::db::area().setOrder(2);
        check(host::db::area().seek(host::Value("004711")), "the request");
        check(vorovoz::output::listText(choice, {}).has_value(), "the comparison");
    }
    state.counters["reads"] = double(vorovoz::tableKeysReads());
}

// The comparison's own walk: the request's offers in the order of ANGEBOT2, without the output.
void offersWalk(benchmark::State& state) {
    Environment& e = environment();
    host::db::WorkArea& a = host::db::area(e.offers);
    for (auto _ : state) {
        a.setOrder(2);
        check(a.seek(host::Value("004711")), "the request");
        int offers = 0;
        check(vorovoz::walkInOrder(
                  a, "004711", [&] { return !a.eof() && a.fieldGet("ANFRNR").text() == "004711"; },
                  [&] { ++offers; }),
              "the walk");
        check(offers >= 10, "the offers");
    }
    state.counters["reads"] = double(vorovoz::tableKeysReads());
}

void BM_HundredMissesAlongTheIndex(benchmark::State& state) {
    misses(state);
}
BENCHMARK(BM_HundredMissesAlongTheIndex)->Unit(benchmark::kMillisecond);

void BM_ComparisonAlongTheIndex(benchmark::State& state) {
    comparison(state);
}
BENCHMARK(BM_ComparisonAlongTheIndex)->Unit(benchmark::kMillisecond);

void BM_OffersWalkAlongTheIndex(benchmark::State& state) {
    offersWalk(state);
}
BENCHMARK(BM_OffersWalkAlongTheIndex)->Unit(benchmark::kMillisecond);

void BM_HundredMissesAfterAnImport(benchmark::State& state) {
    environment().import();
    misses(state);
}
BENCHMARK(BM_HundredMissesAfterAnImport)->Unit(benchmark::kMillisecond);

void BM_ComparisonAfterAnImport(benchmark::State& state) {
    environment().import();
    comparison(state);
}
BENCHMARK(BM_ComparisonAfterAnImport)->Unit(benchmark::kMillisecond);

void BM_OffersWalkAfterAnImport(benchmark::State& state) {
    environment().import();
    offersWalk(state);
}
BENCHMARK(BM_OffersWalkAfterAnImport)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
