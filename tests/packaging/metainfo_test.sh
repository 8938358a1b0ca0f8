#!/usr/bin/env bash
# The AppStream metainfo is valid on its own, and in the installed tree, where its launchable must
# name the installed desktop entry. Only pedantic hints are allowed.
# Usage: metainfo_test.sh <metainfo file> <build folder>
source "$(dirname "$0")/common.sh"
require_tools appstreamcli
metainfo=${1:?usage: metainfo_test.sh <metainfo file> <build folder>}
build=${2:?usage: metainfo_test.sh <metainfo file> <build folder>}

appstreamcli validate --no-net --strict "$metainfo" || fail "appstreamcli validate"

tree=$(install_tree "$build")
[[ -f $tree/usr/share/metainfo/$(basename "$metainfo") ]] || fail "the metainfo is not installed in usr/share/metainfo"
appstreamcli validate-tree --no-net --strict "$tree" || fail "appstreamcli validate-tree"
