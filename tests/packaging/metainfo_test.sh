#!/usr/bin/env bash
# The AppStream metainfo is valid on its own, and in the installed tree, where its launchable must
# name the installed desktop entry. Only pedantic hints are allowed.
# Usage: metainfo_test.sh <metainfo file> <build folder> <version>
source "$(dirname "$0")/common.sh"
require_tools appstreamcli
metainfo=${1:?usage: metainfo_test.sh <metainfo file> <build folder> <version>}
build=${2:?usage: metainfo_test.sh <metainfo file> <build folder> <version>}
version=${3:?usage: metainfo_test.sh <metainfo file> <build folder> <version>}

# The id is lower-case reverse DNS and names the file, the launchable desktop entry and (there)
# the icon; the licence and the release are the project's.
id=$(sed -n 's|^ *<id>\(.*\)</id>$|\1|p' "$metainfo")
[[ $id =~ ^[a-z0-9]+(\.[a-z0-9_-]+)+$ ]] || fail "the id '$id' is not lower-case reverse DNS"
[[ $(basename "$metainfo") == "$id.metainfo.xml" ]] || fail "the file $(basename "$metainfo") is not named by the id $id"
grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the launchable is not $id.desktop"
grep -qF '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" || fail "no GPL-3.0-or-later project licence"
grep -q "<release version=\"$version\"" "$metainfo" || fail "no release entry for version $version"

appstreamcli validate --no-net --strict "$metainfo" || fail "appstreamcli validate"

tree=$(install_tree "$build")
[[ -f $tree/usr/share/metainfo/$(basename "$metainfo") ]] || fail "the metainfo is not installed in usr/share/metainfo"
appstreamcli validate-tree --no-net --strict "$tree" || fail "appstreamcli validate-tree"
