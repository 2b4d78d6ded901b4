#!/usr/bin/env bash
# Installs what is missing, builds and runs every test (the folder layering check among them). Usage: ./test.sh [preset]  (default, asan, tsan)
set -euo pipefail
cd "$(dirname "$0")"
preset="${1:-default}"

scripts/install-deps.sh
cmake --preset "$preset" -G Ninja >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
ctest --preset "$preset" -j "$(nproc)" --timeout 300
