#!/usr/bin/env bash
# CPU seconds per minute of audio while playing, against mpg123 -o pulse playing the same file into
# the same sink. The two alternate, in a rotating order, for ROUNDS pairs; the ratio is the median of
# the pairs' ratios. Wake-ups per second of the whole process are the second figure.
#
# Which player is measured (BENCH_PLAY_PATH):
#   program  the real program, started as `quenvox FILE`, then PlayLoad pressed with xdotool at
#            window position + (59, 115);
#   engine   bench/play_file, MediaPlayer alone playing the file (no window, no ruler, no clock);
#   auto     (default) the program if a trial shows that `quenvox FILE` plays after the press,
#            the engine otherwise. The row says which was measured.
#
# Each run: start the player, wait until PulseAudio lists a stream of that process, let it
# settle for a second, then count its CPU over SECONDS of playback. The count sums the first field
# of /proc/PID/task/*/schedstat (nanoseconds on the CPU, per thread): /proc/PID/stat's utime +
# stime move in 10 ms ticks, and mpg123 uses about 50 ms in 20 s. The stat figure is printed
# beside it as a check (a thread that ends during the stretch is missing from the schedstat sum).
# Wake-ups per second (voluntary context switches of all threads) are printed too: on this virtual
# machine each costs a varying amount of CPU, so they are the steadier sign of how the work is done.
# The sound server's own CPU is counted for neither.
#
# Usage: bench/playback_cpu.sh <build folder> <file.mp3> <seconds> <rounds>
# Needs DISPLAY (for the program) and PULSE_SERVER set, as bench/run.sh does.
set -euo pipefail
build=${1:?usage: playback_cpu.sh <build folder> <file.mp3> <seconds> <rounds>}
file=${2:?} seconds=${3:?} rounds=${4:?}
choice=${BENCH_PLAY_PATH:-auto}

cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%d\n", sum }'; }
cpu_ticks() { awk '{ print $14 + $15 }' /proc/"$1"/stat; }
wakeups() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { sum += $2 } END { print sum + 0 }'; }
now_ns() { date +%s%N; }
has_stream() { pactl list sink-inputs 2>/dev/null | grep -q "application.process.id = \"$1\""; }
stop_player() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

wait_for_stream() { # pid seconds
  local deadline=$(($(date +%s) + $2))
  while (($(date +%s) < deadline)); do
    has_stream "$1" && return 0
    kill -0 "$1" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Starts the program on the file and presses PlayLoad until a stream plays (the file may still be
# loading at the first press). Sets `player_pid`; false when nothing plays within 8 s.
start_program() {
  "$build/src/app/quenvox" "$file" >/dev/null 2>&1 &
  player_pid=$!
  local window="" X Y WIDTH HEIGHT SCREEN
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --pid "$player_pid" 2>/dev/null | head -n 1) || true
    [[ -n "$window" ]] && break
    sleep 0.1
  done
  [[ -n "$window" ]] || return 1
  eval "$(xdotool getwindowgeometry --shell "$window")"
  for _ in 1 2 3 4; do
    xdotool mousemove "$((X + 59))" "$((Y + 115))" click 1
    wait_for_stream "$player_pid" 2 && return 0
  done
  return 1
}

start_engine() {
  "$build/bench/play_file" "$file" >/dev/null &
  player_pid=$!
  wait_for_stream "$player_pid" 10
}

start_mpg123() {
  mpg123 -q -o pulse "$file" >/dev/null 2>&1 &
  player_pid=$!
  wait_for_stream "$player_pid" 10
}

# Runs one player over the stretch; prints "CPU s per minute by schedstat, by stat; wake-ups per s".
measure() { # start function
  player_pid=
  if ! "$1"; then
    [[ -n "$player_pid" ]] && stop_player "$player_pid"
    echo "playback: $1 did not start playing" >&2
    return 1
  fi
  sleep 1
  local ns0 ticks0 wake0 t0 ns1 ticks1 wake1 t1
  ns0=$(cpu_ns "$player_pid") ticks0=$(cpu_ticks "$player_pid") wake0=$(wakeups "$player_pid") t0=$(now_ns)
  sleep "$seconds"
  ns1=$(cpu_ns "$player_pid") ticks1=$(cpu_ticks "$player_pid") wake1=$(wakeups "$player_pid") t1=$(now_ns)
  has_stream "$player_pid" || { stop_player "$player_pid"; echo "playback: $1 stopped playing" >&2; return 1; }
  stop_player "$player_pid"
  awk -v ns=$((ns1 - ns0)) -v ticks=$((ticks1 - ticks0)) -v wake=$((wake1 - wake0)) -v hz="$(getconf CLK_TCK)" \
    -v wall=$((t1 - t0)) 'BEGIN { minutes = wall / 6e10; printf "%.4f %.4f %.1f\n", ns / 1e9 / minutes, ticks / hz / minutes, wake / (minutes * 60) }'
}

case "$choice" in
  program | engine) path=$choice ;;
  auto)
    path=engine
    player_pid=
    if start_program; then path=program; fi
    [[ -n "$player_pid" ]] && stop_player "$player_pid"
    ;;
  *) echo "BENCH_PLAY_PATH must be auto, program or engine" >&2; exit 2 ;;
esac
if [[ $path == program ]]; then
  ours=start_program label="the program (quenvox FILE, then PlayLoad)"
else
  ours=start_engine label="engine stand-in (play_file: MediaPlayer, no window)"
fi
echo "playback $(basename "$file"): $label, against mpg123 -o pulse;" \
  "$seconds s measured per run, $rounds pairs"

players=("$ours" start_mpg123)
# One player's figures in the pair being measured.
show() { printf '%.3f CPU s/min (stat %.3f, %.0f wake-ups/s)' "${cpu[$1]}" "${stat[$1]}" "${wake[$1]}"; }
# Each pair sets both players' figures anew.
declare -A cpu stat wake
results=()
for round in $(seq "$rounds"); do
  for turn in 0 1; do
    player=${players[$(((round + turn) % 2))]}
    read -r ns ticks wakeups < <(measure "$player") || true
    [[ -n "${ns:-}" ]] || exit 1
    cpu[$player]=$ns stat[$player]=$ticks wake[$player]=$wakeups
    ns=
  done
  printf '  pair %d: ours %s, mpg123 %s\n' "$round" "$(show "$ours")" "$(show start_mpg123)"
  results+=("${cpu[$ours]} ${cpu[start_mpg123]} ${wake[$ours]} ${wake[start_mpg123]}")
done

what="engine stand-in"
[[ $path == program ]] && what=program
printf '%s\n' "${results[@]}" | awk -v what="$what" '
  function median(values, n,   i, j, swap) {
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (values[j] < values[i]) { swap = values[i]; values[i] = values[j]; values[j] = swap }
    return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
  }
  { n++; ours[n] = $1; ref[n] = $2; to_ref[n] = $1 / $2; ours_wake[n] = $3; ref_wake[n] = $4 }
  END {
    printf "  medians: ours %.3f, mpg123 %.3f CPU s per minute of audio; wake-ups/s ours %.1f, mpg123 %.1f\n", median(ours, n), median(ref, n), median(ours_wake, n), median(ref_wake, n)
    printf "  ratio (median of the pairs): ours / mpg123 %.2f\n", median(to_ref, n)
    printf "row\tplayback CPU, %s (CPU s/min)\t%.3f\t%.3f\t%.2f\t<= 0.7\n", what, median(ours, n), median(ref, n), median(to_ref, n)
    printf "row\tplayback wake-ups, %s (per s)\t%.1f\t%.1f\t%.2f\t<= 20 /s\n", what, median(ours_wake, n), median(ref_wake, n), median(ours_wake, n) / median(ref_wake, n)
  }'
