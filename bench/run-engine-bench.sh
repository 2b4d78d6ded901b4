#!/bin/sh
# Builds the benchmarks (optimised as the program is, -DVOROVOZ_BENCH=ON) and runs the engine
# benchmark: the engine opened shared and exclusive against SQLite tuned and the floor, every
# workload a process of its own, peers interleaved, medians and ratios printed as one table a size.
#
#   bench/run-engine-bench.sh [N...] [--busy=K] [--program=PATH] [--reps=R] [--open-runs=K] [--appends=A]
#                             [--commits=C] [--dir=PATH] [--only=d,e,...]
#
# N: 100000 (default) and/or 1000000, run one after the other; --open-runs=K runs each o and f1-open
# workload K times a repetition (5 by default), the peers in turn each time; --commits=C commits C
# updates a run of f1 and f1-20 (1000); --only runs the workloads named (and a, when they read its
# files); --busy=K keeps K processes spinning beside the run, to see the peers on a machine that is
# busy with other work, the same load for every run; --program=PATH runs that bench_engine instead of
# building one (the test suite's small run). Before the tables it prints the date, the commit, the
# spinning processes and the load average, after them the load average again
# (bench/engine-table.py makes the README's table of it). Progress goes to stderr, the rest to
# stdout. Exits 1 when a run failed or the peers read different records: the last line on stderr
# names each.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
sizes=
busy=0
program=
while [ $# -gt 0 ]; do
    case $1 in
    [0-9]*) sizes="$sizes $1" ;;
    --busy=*) busy=${1#--busy=} ;;
    --program=*) program=${1#--program=} ;;
    *) break ;;
    esac
    shift
done
if [ -z "$program" ]; then
    build="$root/build/bench"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
        -DVOROVOZ_BENCH=ON >/dev/null
    cmake --build "$build" --target bench_engine >/dev/null
    program="$build/bench/bench_engine"
fi
# A copy of the sources without their history (an archive) still runs; its table names no commit.
# The status only reads: a run beside other work in the repository (or one cut short) leaves no lock
# of its index behind.
if commit=$(git -C "$root" rev-parse --short HEAD 2>/dev/null); then
    [ -z "$(git --no-optional-locks -C "$root" status --porcelain --untracked-files=no)" ] ||
        commit="$commit with changes not committed"
else
    commit="unknown (no git history)"
fi
echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "commit: $commit"
echo "machine: $(nproc) cores"
spinners=
trap '[ -z "$spinners" ] || kill $spinners' EXIT
for _ in $(seq "$busy"); do
    sh -c 'while :; do :; done' &
    spinners="$spinners $!"
done
echo "busy: $busy processes beside the run"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
status=0
for n in ${sizes:-100000}; do
    "$program" --n="$n" "$@" || status=1
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "ended: $(date -u '+%H:%M UTC')"
exit $status
