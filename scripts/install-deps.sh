#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Idempotent and quiet: packages already present are not fetched again.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git ccache
    libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev libxcb1-dev fonts-liberation
    xvfb xauth xdotool x11-xkb-utils openbox
    poppler-utils cups-client
    libsqlite3-dev libdbd-xbase-perl python3-dbf bindfs
    python3 tango-icon-theme acl libacl1-dev strace lld
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
