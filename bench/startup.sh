#!/usr/bin/env bash
# Start-up of the program against bench/bare_window, a plain Qt window showing the same kinds of
# things: the time from exec to the first complete paint, and VmRSS one second after it, in
# alternating pairs; the ratios are the medians of the pairs' ratios.
#
# The first complete paint is seen from outside by bench/paint_watch, which reads the window's
# screen region every 4 ms and takes the first poll that showed the picture the window then keeps
# for a second (see paint_watch.cpp). Both windows are 310 x 354 and centred on the screen.
#
# The program starts connecting to the sound server at start, on libpulse's own thread; the bare
# window has no audio at all. BENCH_PROGRAM names another build of the program to measure in its
# place (an earlier one, to compare with it against the same floor).
#
# Usage: bench/startup.sh <build folder> <pairs> <screen width> <screen height>
# Needs DISPLAY and PULSE_SERVER set, as bench/run.sh does. Leaves the last pictures of both
# windows in <build folder>/bench-shots.
set -euo pipefail
build=${1:?usage: startup.sh <build folder> <pairs> <screen width> <screen height>}
pairs=${2:?} screen_width=${3:?} screen_height=${4:?}
program=${BENCH_PROGRAM:-$build/src/app/quenvox}
bare="$build/bench/bare_window"
shots="$build/bench-shots"
mkdir -p "$shots"
region="$(((screen_width - 310) / 2)),$(((screen_height - 354) / 2)),310,354"

watch() { # name command... -> "paint_ms rss_kib"
  local name=$1 result
  shift
  result=$("$build/bench/paint_watch" --region "$region" --save "$shots/$name.png" -- "$@") || return 1
  sed -E 's/paint_ms=([0-9.]+) rss_kib=([0-9]+).*/\1 \2/' <<<"$result"
}

echo "start-up: $program against bare_window, $pairs pairs, region $region"
watch bare_window "$bare" >/dev/null # warm-up of the floor's libraries
results=()
for pair in $(seq "$pairs"); do
  if ((pair % 2)); then
    ours=$(watch program "$program")
    bare_result=$(watch bare_window "$bare")
  else
    bare_result=$(watch bare_window "$bare")
    ours=$(watch program "$program")
  fi
  read -r ours_ms ours_kib <<<"$ours"
  read -r bare_ms bare_kib <<<"$bare_result"
  printf '  pair %d: program %6.1f ms %6.1f MB, bare window %6.1f ms %6.1f MB\n' "$pair" "$ours_ms" \
    "$(awk -v k="$ours_kib" 'BEGIN { print k / 1024 }')" "$bare_ms" "$(awk -v k="$bare_kib" 'BEGIN { print k / 1024 }')"
  results+=("$ours_ms $bare_ms $ours_kib $bare_kib")
done
echo "  last pictures: $shots/program.png, $shots/bare_window.png"

printf '%s\n' "${results[@]}" | awk '
  function median(values, n,   i, j, swap) {
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (values[j] < values[i]) { swap = values[i]; values[i] = values[j]; values[j] = swap }
    return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
  }
  { n++; ms[n] = $1; bare_ms[n] = $2; kib[n] = $3; bare_kib[n] = $4; ms_ratio[n] = $1 / $2; kib_ratio[n] = $3 / $4 }
  END {
    printf "row\tstart-up to first complete paint (ms)\t%.1f\t%.1f\t%.2f\t<= 1.05\n", median(ms, n), median(bare_ms, n), median(ms_ratio, n)
    printf "row\tRSS 1 s after first paint (MB)\t%.1f\t%.1f\t%.2f\t<= 1.05\n", median(kib, n) / 1024, median(bare_kib, n) / 1024, median(kib_ratio, n)
  }'
