#!/bin/sh
# Compares the speed of kv-measure with ffmpeg's ebur128 filter on a generated one-hour
# stereo file at 48 kHz and prints both times, both integrated loudness values and the
# ratio. Not run by CI.
#
# usage: bench/compare-ffmpeg.sh [path/to/kv-measure] [work-dir]
# Installs Debian's ffmpeg first when it is missing (needs apt-get and root or sudo).
set -eu

KV_MEASURE=${1:-}
WORK=${2:-${TMPDIR:-/tmp}/kv-compare-ffmpeg}
ROOT=$(cd "$(dirname "$0")/.." && pwd)

if [ -z "$KV_MEASURE" ]; then
  for candidate in "$ROOT"/build/*/tools/kv-measure; do
    if [ -x "$candidate" ]; then KV_MEASURE=$candidate; break; fi
  done
fi
if [ -z "$KV_MEASURE" ] || [ ! -x "$KV_MEASURE" ]; then
  echo "compare-ffmpeg: kv-measure not found; build it or pass its path" >&2
  exit 1
fi

if ! command -v ffmpeg >/dev/null 2>&1; then
  echo "Installing ffmpeg ..."
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq ffmpeg >/dev/null
fi

mkdir -p "$WORK"
FILE="$WORK/programme-1h-48k.wav"
if [ ! -s "$FILE" ]; then
  echo "Generating one hour of stereo test material ..."
  # Pink noise with a slow level change, 24-bit, 48 kHz.
  ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "anoisesrc=color=pink:sample_rate=48000:amplitude=0.25:duration=3600" \
    -af "volume='0.3+0.25*sin(2*PI*t/37)':eval=frame,aformat=channel_layouts=stereo" \
    -ac 2 -c:a pcm_s24le "$FILE"
fi

now() { date +%s.%N; }

echo "Measuring with kv-measure ..."
t0=$(now)
KV_JSON=$("$KV_MEASURE" --json "$FILE")
t1=$(now)

echo "Measuring with ffmpeg ebur128 (true peak on) ..."
t2=$(now)
FF_LOG=$(ffmpeg -hide_banner -nostats -i "$FILE" -filter_complex "ebur128=peak=true" -f null - 2>&1)
t3=$(now)

kv_time=$(awk "BEGIN { print $t1 - $t0 }")
ff_time=$(awk "BEGIN { print $t3 - $t2 }")
kv_il=$(echo "$KV_JSON" | sed -n 's/.*"integrated": \([^,]*\),.*/\1/p')
ff_il=$(echo "$FF_LOG" | sed -n 's/^ *I: *\(-\{0,1\}[0-9.]*\) LUFS.*/\1/p' | tail -n 1)

printf 'kv-measure:     %8.2f s   integrated %s LUFS\n' "$kv_time" "$kv_il"
printf 'ffmpeg ebur128: %8.2f s   integrated %s LUFS\n' "$ff_time" "$ff_il"
printf 'time ratio kv-measure / ffmpeg: %.3f\n' "$(awk "BEGIN { print $kv_time / $ff_time }")"
