#!/usr/bin/env bash
# Makes the test MP3s from synthesised tones (sox) encoded with lame, plus fixtures.txt, which records
# what was encoded so tests compare against it:
#   <file> <samples per channel> <sample rate> <length in ms, truncated>
#   staircase_step_ms <ms>
#   staircase_hz <frequency of step 0> <of step 1> ...
# Usage: make_fixtures.sh <output folder>. Does nothing when fixtures.txt is newer than this script.
set -euo pipefail

out=${1:?usage: make_fixtures.sh <output folder>}
mkdir -p "$out"
manifest="$out/fixtures.txt"
if [[ -f "$manifest" && "$manifest" -nt "${BASH_SOURCE[0]}" ]]; then
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rate=44100
lame_quiet=(--quiet --noreplaygain)
entries=()

# Samples per channel of a 16-bit stereo WAV, read from sox rather than guessed from its size.
samples_of() { soxi -s "$1"; }

record() { # name wav
  local samples
  samples=$(samples_of "$2")
  entries+=("$1 $samples $rate $(( samples * 1000 / rate ))")
}

tone() { # output seconds frequency
  sox -n -r "$rate" -c 2 -b 16 "$1" synth "$2" sine "$3" gain -6
}

# CBR 128 kbps, with lame's Info frame in front of the audio.
tone "$work/cbr.wav" 6.123 440
lame "${lame_quiet[@]}" -b 128 --cbr "$work/cbr.wav" "$out/cbr.mp3"
record cbr.mp3 "$work/cbr.wav"

# VBR with a Xing header; a sweep makes the frame sizes vary.
sox -n -r "$rate" -c 2 -b 16 "$work/vbr.wav" synth 5.9 sine 200-4000 gain -6
lame "${lame_quiet[@]}" -V 4 "$work/vbr.wav" "$out/vbr.mp3"
record vbr.mp3 "$work/vbr.wav"

# An ID3v2.3 tag holding a ~300 KB APIC picture in front of a CBR stream. The picture's bytes are
# copies of an MP3 stream, so they are full of false frame syncs that a reader must skip by the tag size.
syncsafe() { # value -> four 7-bit bytes as printf escapes
  local v=$1
  printf '\\%03o\\%03o\\%03o\\%03o' $(( (v >> 21) & 127 )) $(( (v >> 14) & 127 )) $(( (v >> 7) & 127 )) $(( v & 127 ))
}
big_endian32() {
  local v=$1
  printf '\\%03o\\%03o\\%03o\\%03o' $(( (v >> 24) & 255 )) $(( (v >> 16) & 255 )) $(( (v >> 8) & 255 )) $(( v & 255 ))
}
picture_bytes=300000
for _ in $(seq 1 $(( picture_bytes / $(stat -c %s "$out/cbr.mp3") + 1 ))); do cat "$out/cbr.mp3"; done > "$work/copies"
head -c "$picture_bytes" "$work/copies" > "$work/picture"
apic_header_bytes=$(( 1 + 11 + 1 + 1 ))  # encoding, "image/jpeg\0", picture type, empty description
apic_bytes=$(( apic_header_bytes + picture_bytes ))
tag_body_bytes=$(( 10 + apic_bytes ))  # the APIC frame with its 10-byte header; the tag header is not counted
tone "$work/tagged.wav" 4 660
lame "${lame_quiet[@]}" -b 128 --cbr "$work/tagged.wav" "$work/tagged_audio.mp3"
{
  printf "ID3\\003\\000\\000$(syncsafe $tag_body_bytes)"
  printf "APIC$(big_endian32 $apic_bytes)\\000\\000"
  printf '\000image/jpeg\000\003\000'
  cat "$work/picture"
  cat "$work/tagged_audio.mp3"
} > "$out/tagged.mp3"
record tagged.mp3 "$work/tagged.wav"

# Not an MP3 at all, an empty file, and a CBR stream cut in the middle of a frame (a 128 kbps frame
# is 417 or 418 bytes; half the file plus 200 bytes ends inside one).
printf 'This is a plain text file, not an MP3.\n' > "$out/not_mp3.mp3"
: > "$out/empty.mp3"
head -c $(( $(stat -c %s "$out/cbr.mp3") / 2 + 200 )) "$out/cbr.mp3" > "$out/truncated.mp3"

# The time-coded staircase: one tone per step, far enough apart to tell by pitch.
step_seconds=2
frequencies=(300 450 600 750 900 1050 1200 1350 1500 1650 1800 1950 2100 2250 2400)
step_files=()
for i in "${!frequencies[@]}"; do
  tone "$work/step$i.wav" "$step_seconds" "${frequencies[$i]}"
  step_files+=("$work/step$i.wav")
done
sox "${step_files[@]}" "$work/staircase.wav"
lame "${lame_quiet[@]}" -b 128 --cbr "$work/staircase.wav" "$out/staircase.mp3"
record staircase.mp3 "$work/staircase.wav"

# A longer file of 205.5 s, whose whole seconds the ruler's seek strip divides into steps.
sox -n -r "$rate" -c 1 -b 16 "$work/long205.wav" synth 205.5 sine 500 gain -6
lame "${lame_quiet[@]}" -b 64 --cbr -m m --resample 44.1 "$work/long205.wav" "$out/long205.mp3"
record long205.mp3 "$work/long205.wav"

# Many frames per megabyte, for loads long enough to see: at 8 kbps and 24 kHz a frame is 24 bytes.
sox -n -r 24000 -c 1 -b 16 "$work/tiny_frames.wav" synth 60 sine 500 gain -6
lame "${lame_quiet[@]}" -b 8 --cbr -m m --resample 24 "$work/tiny_frames.wav" "$out/tiny_frames.mp3"

# VBR without the Xing header that would tell its length and frame count up front.
lame "${lame_quiet[@]}" -V 4 -t "$work/vbr.wav" "$out/vbr_no_xing.mp3"

# The kinds of file a cut must keep playable, a few seconds each (a sweep, so frames differ):
#   cut_cbr_tagged.mp3  MPEG-1 CBR with its Info frame, an ID3v2 tag with a cover (PNG) and a TLEN
#                       frame that describes the whole song, and an ID3v1 tag
#   cut_vbr.mp3         MPEG-1 VBR (-V 2) with its Xing frame; cut_vbr_no_xing.mp3 the same without
#   cut_mpeg2.mp3       MPEG-2 CBR at 22.05 kHz;  cut_mpeg25.mp3  MPEG-2.5 VBR at 11.025 kHz
#   cut_mono.mp3        MPEG-1 mono;              cut_crc.mp3     MPEG-1 with CRC-protected frames
#   journey_vbr_tagged.mp3  12 s of VBR with a title and a cover, for a cut through the window
# Their lines in the manifest carry the encoded rate, so a test knows each one's samples.
cut_source() { # name rate channels seconds
  # A sweep, and on a second channel pink noise, which VBR encodes at a music-like bitrate. -R and
  # -D: the same noise and no dither in every run, so each run's files, and their reservoirs, agree.
  sox -R -D -n -r "$2" -c "$3" -b 16 "$work/$1.wav" synth "$4" sine 300-3000 pinknoise gain -8
}
record_at() { # name wav rate
  local samples
  samples=$(samples_of "$2")
  entries+=("$1 $samples $3 $(( samples * 1000 / $3 ))")
}
# The smallest PNG there is (one grey pixel), as a cover picture.
printf '\211PNG\r\n\032\n\000\000\000\rIHDR\000\000\000\001\000\000\000\001\010\000\000\000\000:~\233U\000\000\000\nIDATx\234c\150\000\000\000\202\000\201\335\103\152\364\000\000\000\000IEND\256B`\202' > "$work/cover.png"
cut_source cut44 44100 2 3.5
lame "${lame_quiet[@]}" -b 128 --cbr --add-id3v2 --tt "Cut Title" --ta "Cut Artist" --tl "Cut Album" \
  --ti "$work/cover.png" --tv TLEN=3500 "$work/cut44.wav" "$out/cut_cbr_tagged.mp3"
record_at cut_cbr_tagged.mp3 "$work/cut44.wav" 44100
lame "${lame_quiet[@]}" -V 2 "$work/cut44.wav" "$out/cut_vbr.mp3"
record_at cut_vbr.mp3 "$work/cut44.wav" 44100
lame "${lame_quiet[@]}" -V 2 -t "$work/cut44.wav" "$out/cut_vbr_no_xing.mp3"
record_at cut_vbr_no_xing.mp3 "$work/cut44.wav" 44100
lame "${lame_quiet[@]}" -b 128 --cbr -p "$work/cut44.wav" "$out/cut_crc.mp3"
record_at cut_crc.mp3 "$work/cut44.wav" 44100
# For the journey through the window: 12 s of VBR with a title and a cover.
cut_source journey 44100 2 12
lame "${lame_quiet[@]}" -V 2 --add-id3v2 --tt "Journey Title" --ta "Cut Artist" --ti "$work/cover.png" \
  "$work/journey.wav" "$out/journey_vbr_tagged.mp3"
record_at journey_vbr_tagged.mp3 "$work/journey.wav" 44100
cut_source cut44mono 44100 1 3.5
lame "${lame_quiet[@]}" -b 64 --cbr -m m "$work/cut44mono.wav" "$out/cut_mono.mp3"
record_at cut_mono.mp3 "$work/cut44mono.wav" 44100
cut_source cut22 22050 2 3.5
lame "${lame_quiet[@]}" -b 64 --cbr --resample 22.05 "$work/cut22.wav" "$out/cut_mpeg2.mp3"
record_at cut_mpeg2.mp3 "$work/cut22.wav" 22050
cut_source cut11 11025 2 3.5
lame "${lame_quiet[@]}" -V 2 --resample 11.025 "$work/cut11.wav" "$out/cut_mpeg25.mp3"
record_at cut_mpeg25.mp3 "$work/cut11.wav" 11025

{
  printf '%s\n' "${entries[@]}"
  echo "staircase_step_ms $(( step_seconds * 1000 ))"
  echo "staircase_hz ${frequencies[*]}"
} > "$manifest.tmp"
mv "$manifest.tmp" "$manifest"
