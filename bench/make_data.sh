#!/usr/bin/env bash
# Makes the benchmark's MP3 files once, in the folder given: long CBR files made of one encoded
# minute of a synthesised sweep, repeated. Encoded with lame -t (no Info frame), so the minutes
# join into one valid stream whose exact length only a full scan finds. Seconds, not minutes.
#   three_min_128k.mp3    3 min, 128 kbps   (2.9 MB)
#   sixty_min_128k.mp3   60 min, 128 kbps   (58 MB)
#   two_hours_320k.mp3  120 min, 320 kbps   (288 MB)
#   six_hours_128k.mp3  360 min, 128 kbps   (346 MB)
#   marks_192k.mp3        1 min, 192 kbps: a quiet 300 Hz tone with a 5 ms 2 kHz burst at every
#                         multiple of 250 ms, the first at 0 (an Info frame, so decoders drop the
#                         encoder's delay and the bursts sit at their exact file times)
# Usage: bench/make_data.sh <folder>
set -euo pipefail
data=${1:?usage: make_data.sh <folder>}
mkdir -p "$data"

encoded_minute() { # kbps -> path of one encoded minute, made once
  local minute="$data/minute_${1}k.mp3"
  if [[ ! -s "$minute" ]]; then
    sox -n -r 44100 -c 2 -b 16 "$data/minute.wav" synth 60 sine 220-880 sine 330-1320 gain -9
    lame --quiet -t -b "$1" --cbr "$data/minute.wav" "$minute.tmp"
    mv "$minute.tmp" "$minute"
    rm -f "$data/minute.wav"
  fi
  echo "$minute"
}

long_mp3() { # name minutes kbps
  local out="$data/$1" minutes=$2 minute
  [[ -s "$out" ]] && return 0
  minute=$(encoded_minute "$3")
  for _ in $(seq "$minutes"); do cat "$minute"; done >"$out.tmp"
  mv "$out.tmp" "$out"
}

long_mp3 three_min_128k.mp3 3 128
long_mp3 sixty_min_128k.mp3 60 128
long_mp3 two_hours_320k.mp3 120 320
long_mp3 six_hours_128k.mp3 360 128

marks_mp3() {
  local out="$data/marks_192k.mp3"
  [[ -s "$out" ]] && return 0
  sox -n -r 44100 -c 2 -b 16 "$data/burst.wav" synth 0.005 sine 2000 vol 0.5 pad 0 0.245
  sox "$data/burst.wav" "$data/bursts.wav" repeat 239
  sox -n -r 44100 -c 2 -b 16 "$data/tone.wav" synth 60 sine 300 vol 0.1
  sox -m -v 1 "$data/tone.wav" -v 1 "$data/bursts.wav" "$data/marks.wav"
  lame --quiet -b 192 --cbr "$data/marks.wav" "$out.tmp"
  mv "$out.tmp" "$out"
  rm -f "$data/burst.wav" "$data/bursts.wav" "$data/tone.wav" "$data/marks.wav"
}
marks_mp3
