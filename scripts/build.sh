#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/ (or $QUENVOX_BUILD_DIR).
# $QUENVOX_CMAKE_OPTIONS adds configure options, e.g. "-DQUENVOX_WERROR=ON -DQUENVOX_SANITIZE=ON".
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
build=${QUENVOX_BUILD_DIR:-$top/build}
# shellcheck disable=SC2086 # the options are words on purpose
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${QUENVOX_CMAKE_OPTIONS:-} >/dev/null
cmake --build "$build" -j"$(nproc)"
