#!/bin/sh
# Builds the benchmarks (release, -DVOROVOZ_BENCH=ON) and runs the engine benchmark: the engine
# opened shared and exclusive against SQLite tuned and the floor, every workload a process of its
# own, peers interleaved, medians and ratios printed as one table.
#
#   bench/run-engine-bench.sh [N] [--reps=R] [--appends=A] [--dir=PATH] [--only=d,e,...]
#
# N: 100000 (default) or 1000000; --only runs the workloads named (and a, when they read its
# files). Progress goes to stderr, the table to stdout.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-100000}
[ $# -gt 0 ] && shift
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOROVOZ_BENCH=ON >/dev/null
cmake --build "$build" --target bench_engine >/dev/null
exec "$build/bench/bench_engine" --n="$n" "$@"
