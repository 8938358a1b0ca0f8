#!/usr/bin/env bash
# `cpack -G DEB` on the build makes a .deb that holds the program and its desktop files, depends on
# the libraries the program links, and passes lintian without errors. The package is made in a
# scratch folder; neither the source nor the build folder is written.
# Usage: package_test.sh <build folder> <application id>
source "$(dirname "$0")/common.sh"
require_tools cpack dpkg-deb dpkg-shlibdeps file lintian
build=${1:?usage: package_test.sh <build folder> <application id>}
id=${2:?usage: package_test.sh <build folder> <application id>}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack -G DEB"; }
debs=("$scratch"/out/quenvox_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { cat "$scratch/cpack.log"; fail "cpack made no single quenvox_*.deb"; }
deb=${debs[0]}
echo "made $(basename "$deb"), $(stat -c %s "$deb") bytes"

contents=$(dpkg-deb -c "$deb" | awk '{ print $NF }')
for path in \
    ./usr/bin/quenvox \
    "./usr/share/applications/$id.desktop" \
    "./usr/share/icons/hicolor/scalable/apps/$id.svg" \
    "./usr/share/metainfo/$id.metainfo.xml" \
    ./usr/share/man/man1/quenvox.1.gz \
    ./usr/share/doc/quenvox/copyright \
    ./usr/share/doc/quenvox/changelog.gz; do
  grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
if [[ ", $depends," =~ ,\ libqt6multimedia6[\ ,] ]]; then fail "Depends names libqt6multimedia6, which nothing links"; fi
for library in libmpg123-0 libpulse0 libqt6core6 libqt6gui6 libqt6widgets6; do
  [[ ", $depends," =~ ,\ $library[\ ,] ]] || fail "Depends does not name $library"
done

# The changelog shipped must describe the version packaged.
dpkg-deb -x "$deb" "$scratch/unpacked"
version=$(dpkg-deb -f "$deb" Version)
changelog_version=$(zcat "$scratch/unpacked/usr/share/doc/quenvox/changelog.gz" | sed -n '1s/^quenvox (\([^)]*\)).*/\1/p')
[[ $version == "$changelog_version" ]] ||
  fail "the package is version $version but its changelog's latest entry is '$changelog_version'"

# lintian exits non-zero when it finds an error, or when it could not check the package at all.
status=0
lintian --fail-on error "$deb" >"$scratch/lintian.log" 2>&1 || status=$?
cat "$scratch/lintian.log"
[[ $status -eq 0 ]] || fail "lintian exited with $status"
if grep -q '^E: ' "$scratch/lintian.log"; then fail "lintian reports errors"; fi
