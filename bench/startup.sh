#!/usr/bin/env bash
# Start-up of the program against bench/bare_window, a plain Qt window showing the same kinds of
# things: the time from exec to the first complete paint, and VmRSS one second after it, in
# alternating pairs; the ratios are the medians of the pairs' ratios.
#
# The first complete paint is seen from outside by bench/paint_watch, which reads the window's
# screen region every 4 ms and takes the first poll that showed the picture the window then keeps
# for a second (see paint_watch.cpp). Both windows are 310 x 354 and centred on the screen.
#
# The program connects to the sound server at start only if it makes its audio output then; a
# trial run looks for its PulseAudio client, and the bare window creates a QAudioSink at start
# exactly when the program has one, so that neither side carries work the other skips.
#
# Usage: bench/startup.sh <build folder> <pairs> <screen width> <screen height>
# Needs DISPLAY and PULSE_SERVER set, as bench/run.sh does. Leaves the last pictures of both
# windows in <build folder>/bench-shots.
set -euo pipefail
build=${1:?usage: startup.sh <build folder> <pairs> <screen width> <screen height>}
pairs=${2:?} screen_width=${3:?} screen_height=${4:?}
program="$build/src/app/quenvox"
bare="$build/bench/bare_window"
shots="$build/bench-shots"
mkdir -p "$shots"
region="$(((screen_width - 310) / 2)),$(((screen_height - 354) / 2)),310,354"

# Trial: does the program talk to PulseAudio once its window is up?
"$program" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 100); do
  [[ -n "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null)" ]] && break
  sleep 0.1
done
sleep 1
bare_arguments=()
sink_note="no audio output made at start, nor by the program"
if pactl list clients 2>/dev/null | grep -q "application.process.id = \"$pid\""; then
  bare_arguments=(--audio-sink)
  sink_note="a QAudioSink made at start, as the program connects to PulseAudio at start"
fi
kill "$pid"
wait "$pid" 2>/dev/null || true

watch() { # name command... -> "paint_ms rss_kib"
  local name=$1 result
  shift
  result=$("$build/bench/paint_watch" --region "$region" --save "$shots/$name.png" -- "$@") || return 1
  sed -E 's/paint_ms=([0-9.]+) rss_kib=([0-9]+).*/\1 \2/' <<<"$result"
}

echo "start-up: program against bare_window ($sink_note), $pairs pairs, region $region"
watch bare_window "$bare" "${bare_arguments[@]}" >/dev/null # warm-up of the floor's libraries
results=()
for pair in $(seq "$pairs"); do
  if ((pair % 2)); then
    ours=$(watch program "$program")
    bare_result=$(watch bare_window "$bare" "${bare_arguments[@]}")
  else
    bare_result=$(watch bare_window "$bare" "${bare_arguments[@]}")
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
