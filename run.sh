#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on the real display.
# Without a VOROVOZ.INI here it makes ./data (the program's default data directory) and a
# VOROVOZ.INI that names it; an existing VOROVOZ.INI is used as it stands.
# Usage: ./run.sh [-j N | -jN] [vorovoz arguments, e.g. --help]
# The build runs N jobs at once (or JOBS=N from the environment); at most, and by default, one per core.
set -euo pipefail
cd "$(dirname "$0")"

source scripts/build-jobs.sh
take_jobs run.sh "$@"
set -- "${args[@]}"

scripts/install-deps.sh
cmake --preset default -G Ninja >/dev/null
cmake --build --preset default --target vorovoz -j "$jobs"

if [ ! -e VOROVOZ.INI ]; then
    mkdir -p data
    printf '[DATA]\r\nDBF=./data\r\n' > VOROVOZ.INI
fi
exec build/default/program/vorovoz "$@"
