#!/usr/bin/env bash
# The heard position and the pause/resume latencies (bench/heard_bench), with a silent stream
# playing on the sink all along: the null sink's monitor delivers nothing while no stream plays,
# and the recording would lose its time base in every pause.
#
# Usage: bench/heard.sh <build folder> <marks file> <sink> <rounds>
# Needs PULSE_SERVER set, as bench/run.sh does.
set -euo pipefail
build=${1:?usage: heard.sh <build folder> <marks file> <sink> <rounds>}
file=${2:?} sink=${3:?} rounds=${4:?}

pacat --playback --raw --latency-msec=30 --device="$sink" --client-name=heard-silence /dev/zero &
silence=$!
trap 'kill "$silence" 2>/dev/null || true; wait "$silence" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  pactl list sink-inputs 2>/dev/null | grep -q "application.process.id = \"$silence\"" && break
  sleep 0.1
done
echo "heard position and pause/resume: MediaPlayer on $(basename "$file"), $rounds rounds, against a recording of $sink.monitor"
"$build/bench/heard_bench" "$file" "$sink" "$rounds"
