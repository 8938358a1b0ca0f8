#!/usr/bin/env bash
# The installed desktop entry is valid, starts the installed program with the chosen file, names an
# installed icon, and makes Quenvox an "Open With" choice for MP3s.
# Usage: desktop_file_test.sh <build folder> <application id>
source "$(dirname "$0")/common.sh"
require_tools desktop-file-validate update-desktop-database
build=${1:?usage: desktop_file_test.sh <build folder> <application id>}
id=${2:?usage: desktop_file_test.sh <build folder> <application id>}

tree=$(install_tree "$build")
entry=$tree/usr/share/applications/$id.desktop
[[ -f $entry ]] || fail "no usr/share/applications/$id.desktop installed"

report=$(desktop-file-validate --no-hints "$entry" 2>&1) || fail "desktop-file-validate: $report"
[[ -z $report ]] || fail "desktop-file-validate warns: $report"

read -r -a exec_words <<<"$(desktop_entry_value "$entry" Exec)"
[[ ${exec_words[0]:-} == quenvox ]] || fail "Exec runs '${exec_words[0]:-}', not quenvox"
[[ -x $tree/usr/bin/${exec_words[0]} ]] || fail "Exec's program is not installed in usr/bin"
[[ " ${exec_words[*]:1} " == *" %f "* ]] || fail "Exec='${exec_words[*]}' does not pass the file (%f)"

mime_types=$(desktop_entry_value "$entry" MimeType)
[[ ";$mime_types" == *";audio/mpeg;"* ]] || fail "MimeType='$mime_types' lacks audio/mpeg"

icon=$(desktop_entry_value "$entry" Icon)
[[ $icon == "$id" ]] || fail "Icon=$icon is not the application id $id"
compgen -G "$tree/usr/share/icons/hicolor/*/apps/$icon.*" >/dev/null ||
  fail "Icon=$icon is not installed in the hicolor theme"

# What file managers read to offer "Open With".
update-desktop-database "$tree/usr/share/applications"
grep -qx "audio/mpeg=\(.*;\)\?${id//./\\.}\.desktop;.*" "$tree/usr/share/applications/mimeinfo.cache" ||
  fail "the MIME cache does not offer $id.desktop for audio/mpeg"
echo "desktop entry: Exec=${exec_words[*]} MimeType=$mime_types Icon=$icon"
