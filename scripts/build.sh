#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/ (or $QUENVOX_BUILD_DIR): the
# program alone, or with --tests everything the tests need as well.
# $QUENVOX_CMAKE_OPTIONS adds configure options, e.g. "-DQUENVOX_WERROR=ON -DQUENVOX_SANITIZE=ON".
#
# Usage: scripts/build.sh [--tests]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QUENVOX_BUILD_DIR:-$top/build}
case ${1:-} in
  --tests) setup_options=(--tests) cmake_options=(-DQUENVOX_BUILD_TESTS=ON) targets=(all) ;;
  "") setup_options=() cmake_options=() targets=(quenvox) ;;
  *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac
"$top/scripts/setup.sh" "${setup_options[@]}"
# shellcheck disable=SC2086 # the options are words on purpose
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cmake_options[@]}" ${QUENVOX_CMAKE_OPTIONS:-} >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"
