#!/bin/sh
# Builds the benchmarks (optimised as the program is, -DVOROVOZ_BENCH=ON) and runs the engine
# benchmark: the engine opened shared and exclusive against SQLite tuned and the floor, every
# workload a process of its own, peers interleaved, medians and ratios printed as one table a size.
#
#   bench/run-engine-bench.sh [N...] [--busy=K] [--reps=R] [--open-runs=K] [--appends=A] [--dir=PATH]
#                             [--only=d,e,...]
#
# N: 100000 (default) and/or 1000000, run one after the other; --open-runs=K runs each o workload K
# times a repetition (5 by default), the peers in turn each time; --only runs the workloads named (and
# a, when they read its files); --busy=K keeps K processes spinning beside the run, to see the peers
# on a machine that is busy with other work, the same load for every run. Before the tables it
# prints the date, the commit, the spinning processes and the load average, after them the load
# average again (bench/engine-table.py makes the README's table of it). Progress goes to stderr,
# the rest to stdout.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
sizes=
busy=0
while [ $# -gt 0 ]; do
    case $1 in
    [0-9]*) sizes="$sizes $1" ;;
    --busy=*) busy=${1#--busy=} ;;
    *) break ;;
    esac
    shift
done
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
    -DVOROVOZ_BENCH=ON >/dev/null
cmake --build "$build" --target bench_engine >/dev/null
commit=$(git -C "$root" rev-parse --short HEAD)
[ -z "$(git -C "$root" status --porcelain --untracked-files=no)" ] || commit="$commit with changes not committed"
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
    "$build/bench/bench_engine" --n="$n" "$@" || status=1
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "ended: $(date -u '+%H:%M UTC')"
exit $status
