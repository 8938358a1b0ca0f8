#!/usr/bin/env bash
# Builds the benchmarks (Release) and measures each figure of the program next to a floor measured
# in the same run, on the same files, alternating: details per section, then one table of
# ratios to the floors and the goals.
#
# Usage: bench/run.sh [build folder]   (default: build-bench next to the sources)
# Environment (a full run takes about 10 minutes once built, BENCH_QUICK=1 about 5):
#   BENCH_QUICK=1        shorter playback stretches, fewer load and start-up rounds
#   BENCH_RUNS           load and save rounds (9; quick 5)
#   BENCH_PLAY_SECONDS   playback measured per run (20; quick 8)
#   BENCH_PLAY_ROUNDS    playback rounds, each player once (4)
#   BENCH_START_PAIRS    start-up pairs (7; quick 5)
#   BENCH_PLAY_PATH      auto | program | engine (see bench/playback_cpu.sh)
#   BENCH_HEARD_ROUNDS   heard-position rounds, each a start or a seek, a pause and a resume (12; quick 6)
# Needs the packages of scripts/setup.sh --tests. Runs its own Xvfb and PulseAudio (null sink), stopped by
# process id at the end whatever happens.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-bench}
data="$build/bench-data"
quick=${BENCH_QUICK:-0}
pick() { if [[ $quick == 1 ]]; then echo "$2"; else echo "$1"; fi; }
runs=${BENCH_RUNS:-$(pick 9 5)}
play_seconds=${BENCH_PLAY_SECONDS:-$(pick 20 8)}
play_rounds=${BENCH_PLAY_ROUNDS:-4}
start_pairs=${BENCH_START_PAIRS:-$(pick 7 5)}
heard_rounds=${BENCH_HEARD_ROUNDS:-$(pick 12 6)}
screen_width=1920 screen_height=1080

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUENVOX_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target quenvox load_bench playback_bench play_file cut_save_bench bare_window \
  paint_watch heard_bench >/dev/null
"$top/bench/make_data.sh" "$data"
three_min="$data/three_min_128k.mp3"
sixty_min="$data/sixty_min_128k.mp3"
two_hours="$data/two_hours_320k.mp3"
six_hours="$data/six_hours_128k.mp3"
marks="$data/marks_192k.mp3"

scratch=$(mktemp -d /tmp/quenvox-bench.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

display=99
while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 "${screen_width}x${screen_height}x24" -nolisten tcp -noreset -dpi 96 >"$scratch/xvfb.log" 2>&1 &
pids+=($!)
mkdir -p "$scratch/home" "$scratch/run" "$scratch/cuts"
chmod 700 "$scratch/run"
HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
  --disallow-exit --use-pid-file=no --enable-memfd=no \
  -L "module-native-protocol-unix auth-anonymous=1 socket=$scratch/native" \
  -L "module-null-sink sink_name=bench_null rate=44100 channels=2" >"$scratch/pulseaudio.log" 2>&1 &
pids+=($!)
export DISPLAY=":$display" PULSE_SERVER="unix:$scratch/native" PULSE_COOKIE="$scratch/cookie"
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run"
unset XDG_CURRENT_DESKTOP QT_QPA_PLATFORMTHEME WAYLAND_DISPLAY
for _ in $(seq 100); do
  [[ -S "$scratch/native" && -e /tmp/.X11-unix/X$display ]] && break
  sleep 0.1
done
[[ -S "$scratch/native" ]] || { echo "PulseAudio did not start:"; cat "$scratch/pulseaudio.log"; exit 1; }
[[ -e /tmp/.X11-unix/X$display ]] || { echo "Xvfb did not start:"; cat "$scratch/xvfb.log"; exit 1; }

rows="$scratch/rows"
: >"$rows"
failed=()
section() { echo; echo "== $1"; }
# Passes details through and keeps the table rows ("row<TAB>...") for the end.
collect() { awk -v rows="$rows" '/^row\t/ { sub(/^row\t/, ""); print >> rows; next } { print; fflush() }'; }
# Runs one benchmark; a failure is reported and the others still run.
measure() {
  "$@" | collect || { echo "FAILED: $*"; failed+=("$(basename "$1")"); }
}

section "Load: MediaPlayer::open against libmpg123 scanning a copy in memory ($runs rounds)"
measure "$build/bench/load_bench" --runs "$runs" "$three_min" "$sixty_min" "$two_hours" "$six_hours"
for file in "$three_min" "$sixty_min" "$two_hours" "$six_hours"; do
  measure "$build/bench/load_bench" --memory "$file" "$three_min"
done

section "Save: a 30-second cut saved as the program does, against pread/write/sync/rename"
# The floor flushes as QSaveFile does: read off an strace of one save where strace is at hand.
# (Qt 6.4 on Linux: an O_TMPFILE, fdatasync, linkat; no flush of the folder.)
sync=fdatasync
if command -v strace >/dev/null && strace -f -qq -o "$scratch/save.trace" \
  -e trace=fsync,fdatasync,sync_file_range,syncfs,sync,linkat,rename,renameat,renameat2 \
  "$build/bench/cut_save_bench" --save-once "$sixty_min" "$scratch/cuts/traced.mp3"; then
  if grep -q 'fdatasync(' "$scratch/save.trace"; then sync=fdatasync
  elif grep -qE '(^|[^a-z])fsync\(' "$scratch/save.trace"; then sync=fsync
  else sync=none; fi
  echo "one save, as strace sees it:"
  sed -E 's/^[0-9]+ +//; s/^/  /' "$scratch/save.trace"
else
  echo "(no strace here: fdatasync assumed, as Qt 6.4 does)"
fi
echo "the floor flushes with: $sync"
for file in "$sixty_min" "$two_hours"; do
  measure "$build/bench/cut_save_bench" "$file" 30 "$scratch/cuts" --rounds "$runs" --sync "$sync"
done

section "Decoding and event-loop gaps"
measure "$build/bench/playback_bench" "$sixty_min" "$(pick 3 1)"

section "Playback CPU"
measure "$top/bench/playback_cpu.sh" "$build" "$sixty_min" "$play_seconds" "$play_rounds"

section "Heard position and pause/resume, against a recording of the sink's monitor"
measure "$top/bench/heard.sh" "$build" "$marks" bench_null "$heard_rounds"

section "Start-up"
measure "$top/bench/startup.sh" "$build" "$start_pairs" "$screen_width" "$screen_height"

section "Summary: ours against the floors measured above"
echo "ratio: ours / anchor of the medians; for playback and start-up, the median of the pairs' ratios"
awk -F '\t' '
  function verdict(ours, ratio, goal,   limit) {
    if (goal == "-") return ""
    limit = goal; sub(/^[<=]+ */, "", limit); limit += 0
    if (goal ~ / \/s$/) return (ours + 0 <= limit) ? "met" : "missed"
    if (goal ~ / ms$/) return (ours + 0 < limit) ? "met" : "missed"
    return (ratio + 0 <= limit) ? "met" : "missed"
  }
  BEGIN { printf "%-44s %-16s %-16s %7s   %-9s %s\n", "figure", "ours", "anchor", "ratio", "goal", "" }
  { printf "%-44s %-16s %-16s %7s   %-9s %s\n", $1, $2, $3, $4, $5, verdict($2, $4, $5) }' "$rows"
if ((${#failed[@]})); then
  echo "failed: ${failed[*]}"
  exit 1
fi
