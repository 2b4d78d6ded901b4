#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on the real display.
# Without a VOROVOZ.INI here it makes ./data and a VOROVOZ.INI that names it; an existing
# VOROVOZ.INI is used as it stands. Usage: ./run.sh  (arguments go to vorovoz, e.g. --help)
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
cmake --preset default -G Ninja >/dev/null
cmake --build --preset default --target vorovoz -j "$(nproc)"

if [ ! -e VOROVOZ.INI ]; then
    mkdir -p data
    printf '[DATA]\r\nDBF=./data\r\n' > VOROVOZ.INI
fi
exec build/default/program/vorovoz "$@"
