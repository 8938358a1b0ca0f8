#!/usr/bin/env bash
# The program starts on a headless Weston through Qt's Wayland platform, maps its 310 x 354 window
# (a buffer of that size committed on its xdg_toplevel after the first configure) under the app id of
# its desktop entry, keeps running without a protocol error, and ends on SIGTERM without a crash.
# The client's WAYLAND_DEBUG log is the evidence of what it sent.
# Usage: wayland_start_test.sh <program> <Qt's Wayland platform plugin> <desktop entry>
source "$(dirname "$0")/common.sh"
program=${1:?usage: wayland_start_test.sh <program> <wayland plugin> <desktop entry>}
plugin=${2:?usage: wayland_start_test.sh <program> <wayland plugin> <desktop entry>}
entry=${3:?usage: wayland_start_test.sh <program> <wayland plugin> <desktop entry>}
require_tools weston
[[ -f $plugin ]] || { echo "SKIP: Qt's Wayland platform plugin $plugin is missing (scripts/setup.sh installs qt6-wayland)"; exit $skipped; }

weston_pid=
program_pid=
stop() {
  if [[ -n $program_pid ]]; then kill -KILL "$program_pid" 2>/dev/null || true; fi
  if [[ -n $weston_pid ]]; then
    kill -TERM "$weston_pid" 2>/dev/null || true
    wait "$weston_pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap stop EXIT

# Whether a child is still running; one that ended may linger as a zombie until waited for, which
# kill -0 would count as running.
running() { # pid
  local stat state
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  read -r _ _ state _ <<<"$stat"
  [[ -n $state && $state != Z ]]
}

show_logs() {
  echo "--- weston log"; tail -n 30 "$scratch/weston.log"
  echo "--- program output"; cat "$scratch/program.out"
  echo "--- client protocol log (last lines)"; tail -n 40 "$scratch/client.log"
}

mkdir -m 700 "$scratch/runtime"
mkdir "$scratch/home"
export XDG_RUNTIME_DIR=$scratch/runtime HOME=$scratch/home
unset DISPLAY
socket=quenvox-test-$$
weston --backend=headless-backend.so --socket="$socket" --no-config --idle-time=0 \
  >"$scratch/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 300); do
  [[ -S $XDG_RUNTIME_DIR/$socket ]] && break
  running "$weston_pid" || break
  sleep 0.1
done
[[ -S $XDG_RUNTIME_DIR/$socket ]] || { cat "$scratch/weston.log"; fail "weston did not open its socket"; }

: >"$scratch/client.log"
WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client \
  "$program" >"$scratch/program.out" 2>"$scratch/client.log" &
program_pid=$!

# The first buffer the client commits on its toplevel's surface once it has answered a configure,
# as "<width>x<height> <app id>".
mapped_window() {
  awk '
    match($0, /-> xdg_wm_base@[0-9]+\.get_xdg_surface\(new id xdg_surface@[0-9]+, wl_surface@[0-9]+\)/) {
      split(substr($0, RSTART, RLENGTH), ids, /[@,)]/)
      if (xdg_surface == "") { xdg_surface = ids[3]; surface = ids[5] }
    }
    xdg_surface != "" && match($0, "-> xdg_surface@" xdg_surface "\\.get_toplevel\\(new id xdg_toplevel@[0-9]+\\)") {
      split(substr($0, RSTART, RLENGTH), ids, /[@)]/); toplevel = ids[3]
    }
    toplevel != "" && match($0, "-> xdg_toplevel@" toplevel "\\.set_app_id\\(\"[^\"]*\"\\)") {
      split(substr($0, RSTART, RLENGTH), parts, "\""); app_id = parts[2]
    }
    toplevel != "" && index($0, "-> xdg_surface@" xdg_surface ".ack_configure(") { configured = 1 }
    match($0, /-> wl_shm_pool@[0-9]+\.create_buffer\(new id wl_buffer@[0-9]+, [0-9]+, [0-9]+, [0-9]+,/) {
      split(substr($0, RSTART, RLENGTH), fields, /[@, ]+/)
      size[fields[6]] = fields[8] "x" fields[9]
    }
    configured && match($0, "-> wl_surface@" surface "\\.attach\\(wl_buffer@[0-9]+,") {
      split(substr($0, RSTART, RLENGTH), ids, /[@,]/); attached = ids[3]
    }
    attached != "" && index($0, "-> wl_surface@" surface ".commit()") {
      print (attached in size ? size[attached] : "unknown-size"), app_id; exit
    }' "$scratch/client.log"
}

window=
for _ in $(seq 600); do
  window=$(mapped_window)
  [[ -n $window ]] && break
  running "$program_pid" || break
  sleep 0.1
done
[[ -n $window ]] || { show_logs; fail "no buffer was committed on a configured xdg_toplevel"; }
read -r window_size app_id <<<"$window"
echo "window mapped: ${window_size}, app id '${app_id}'"
[[ $window_size == 310x354 ]] || { show_logs; fail "the window's buffer is $window_size, not 310x354"; }
[[ $app_id == "$(basename "$entry" .desktop)" ]] ||
  fail "app id '$app_id' does not name the desktop entry $(basename "$entry"), so the shell shows no icon"

# Shown, it must stay up: two seconds of its event loop with the compositor.
sleep 2
running "$program_pid" || { show_logs; wait "$program_pid" || true; fail "the program ended by itself after mapping its window"; }
running "$weston_pid" || { show_logs; fail "weston ended while the program ran"; }
if grep -q 'wl_display@1\.error(' "$scratch/client.log"; then
  show_logs; fail "the compositor reported a protocol error"
fi

# The program has no SIGTERM handler, so the signal's default action ends it; what matters is that
# it ends, and by that signal rather than a crash (or by exit 0, should it ever handle the signal).
kill -TERM "$program_pid"
for _ in $(seq 300); do
  running "$program_pid" || break
  sleep 0.1
done
running "$program_pid" && { show_logs; fail "the program was still running 30 s after SIGTERM"; }
status=0
wait "$program_pid" || status=$?
program_pid=
[[ $status -eq 0 || $status -eq $((128 + 15)) ]] || { show_logs; fail "the program ended with status $status on SIGTERM"; }
echo "ended on SIGTERM with status $status"
