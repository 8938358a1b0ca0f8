#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest, headless: the tests get an
# X server (Xvfb) and a PulseAudio daemon with a null sink of their own; then the heard-playback
# suite runs once more against a headless PipeWire (pipewire, wireplumber and pipewire-pulse on a
# private runtime folder and session bus). Everything started is stopped by process id at the end
# whatever happens.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh" --tests
build=${QUENVOX_BUILD_DIR:-$top/build}

scratch=$(mktemp -d /tmp/quenvox-test.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

# Xvfb takes a display number nobody uses and writes it to fd 3 once it accepts clients, so two
# runs side by side never share, and then lose, one server. -noreset: by default the server resets
# whenever its last client leaves and refuses connections meanwhile, so a program started by one
# suite just as another suite's last program ended could not open the display.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset -dpi 96 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
pids+=($!)

mkdir -p "$scratch/home" "$scratch/run"
chmod 700 "$scratch/run"
HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
  --disallow-exit --use-pid-file=no --enable-memfd=no \
  -L "module-native-protocol-unix auth-anonymous=1 socket=$scratch/native" \
  -L "module-null-sink sink_name=test_null rate=44100 channels=2" \
  >"$scratch/pulseaudio.log" 2>&1 &
pids+=($!)

export PULSE_SERVER="unix:$scratch/native"
export PULSE_COOKIE="$scratch/cookie"
export HOME="$scratch/home"
export XDG_RUNTIME_DIR="$scratch/run"
unset XDG_CURRENT_DESKTOP QT_QPA_PLATFORMTHEME WAYLAND_DISPLAY
# Read only by a sanitizer build: report every error, and no leaks inside system libraries. No
# strict_string_checks: libxkbcommon-x11 strndup()s unterminated names, which that check reports,
# so every program on the X server would die at start-up.
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$top/scripts/lsan.supp:print_suppressions=0"

for _ in $(seq 100); do
  [[ -S "$scratch/native" && -s "$scratch/display" ]] && break
  sleep 0.1
done
[[ -S "$scratch/native" ]] || { echo "PulseAudio did not start:"; cat "$scratch/pulseaudio.log"; exit 1; }
[[ -s "$scratch/display" ]] || { echo "Xvfb did not start:"; cat "$scratch/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n 1 "$scratch/display")"

cd "$build"
ctest --output-on-failure -j2 "$@"

# The same client against PipeWire's PulseAudio service, on a null sink of its own. Skipped when a
# selection of tests was asked for on the command line.
[[ $# -eq 0 ]] || exit 0
pw="$scratch/pipewire"
mkdir -p "$pw/home" "$pw/run"
chmod 700 "$pw/run"
export HOME="$pw/home" XDG_RUNTIME_DIR="$pw/run" DBUS_SESSION_BUS_ADDRESS="unix:path=$pw/bus"
unset PULSE_SERVER PULSE_COOKIE
dbus-daemon --session --nofork --address="$DBUS_SESSION_BUS_ADDRESS" >"$pw/dbus.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -S "$pw/bus" ]] && break; sleep 0.1; done
pipewire >"$pw/pipewire.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -S "$pw/run/pipewire-0" ]] && break; sleep 0.1; done
wireplumber >"$pw/wireplumber.log" 2>&1 &
pids+=($!)
pipewire-pulse >"$pw/pipewire-pulse.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -S "$pw/run/pulse/native" ]] && break; sleep 0.1; done
[[ -S "$pw/run/pulse/native" ]] || { echo "PipeWire did not start:"; cat "$pw"/*.log; exit 1; }
export PULSE_SERVER="unix:$pw/run/pulse/native"
pactl load-module module-null-sink sink_name=test_null rate=44100 channels=2 >/dev/null
pactl set-default-sink test_null
echo "== heard playback against $(pactl info | sed -n 's/^Server Name: //p')"
ctest --output-on-failure -R '^heard_playback_test$'
