#!/usr/bin/env bash
# Installs what is missing, builds and runs every test (the folder layering check among them).
# Usage: ./test.sh [-j N | -jN] [preset]  (preset: default, asan, tsan)
# The build and the tests run N jobs at once (or JOBS=N from the environment); at most, and by
# default, one per core.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/build-jobs.sh
take_jobs test.sh "$@"
preset="${args[0]:-default}"

scripts/install-deps.sh
cmake --preset "$preset" -G Ninja >/dev/null
cmake --build --preset "$preset" -j "$jobs"
ctest --preset "$preset" -j "$jobs" --timeout 300
