# Sourced by the packaging tests: a scratch folder removed on exit, and a skip when a tool is missing.
set -euo pipefail

# CTest reports exit code 77 as a skip (SKIP_RETURN_CODE), never as a pass.
readonly skipped=77

scratch=$(mktemp -d /tmp/quenvox-packaging.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

require_tools() { # tool...
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup.sh installs it)"; exit $skipped; }
  done
}

# Installs the build's install rules into $scratch/tree/usr, as the package lays them out.
install_tree() { # build folder
  cmake --install "$1" --prefix "$scratch/tree/usr" >/dev/null
  echo "$scratch/tree"
}

# The value of a key of the [Desktop Entry] group.
desktop_entry_value() { # file key
  awk -F= -v key="$2" '
    /^\[/ { in_entry = ($0 == "[Desktop Entry]") }
    in_entry && $1 == key { sub(/^[^=]*=/, ""); print; exit }' "$1"
}
