#!/bin/sh
# Compares the speed of kv-measure with ffmpeg's ebur128 filter (true peak on) on two
# generated files and prints, per file, the times of both, ffmpeg's time over ours and both
# tools' readings (integrated loudness, loudness range, true peak):
#   - one hour of stereo 48 kHz 24-bit noise programme (pink noise with a slow level change);
#   - ten minutes of hard-clipped full-scale stereo white noise, 48 kHz 24-bit (loud material,
#     where every frame comes near the true-peak maximum).
# Each tool runs RUNS times per file, alternating; the median time is reported. Not run by CI.
#
# usage: bench/compare-ffmpeg.sh [path/to/kv-measure] [work-dir]
# environment: RUNS (default 3), PIN (a CPU number: every run is pinned to it with taskset),
#              FILES ("programme clipped", or one of them).
# Installs Debian's ffmpeg first when it is missing (needs apt-get and root or sudo).
set -eu

KV_MEASURE=${1:-}
WORK=${2:-${TMPDIR:-/tmp}/kv-compare-ffmpeg}
RUNS=${RUNS:-3}
PIN=${PIN:-}
FILES=${FILES:-programme clipped}
ROOT=$(cd "$(dirname "$0")/.." && pwd)

if [ -z "$KV_MEASURE" ]; then
  for candidate in "$ROOT"/build/release/tools/kv-measure "$ROOT"/build/*/tools/kv-measure; do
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

RUNNER=""
if [ -n "$PIN" ]; then RUNNER="taskset -c $PIN"; fi

mkdir -p "$WORK"

make_file() {
  case $1 in
    programme)
      FILE="$WORK/programme-1h-48k.wav"
      if [ ! -s "$FILE" ]; then
        echo "Generating one hour of stereo noise programme ..."
        # Pink noise with a slow level change, 24-bit, 48 kHz.
        ffmpeg -hide_banner -loglevel error -y \
          -f lavfi -i "anoisesrc=color=pink:sample_rate=48000:amplitude=0.25:duration=3600" \
          -af "volume='0.3+0.25*sin(2*PI*t/37)':eval=frame,aformat=channel_layouts=stereo" \
          -ac 2 -c:a pcm_s24le "$FILE"
      fi ;;
    clipped)
      FILE="$WORK/clipped-noise-10min-48k.wav"
      if [ ! -s "$FILE" ]; then
        echo "Generating ten minutes of hard-clipped full-scale stereo noise ..."
        # Two independent white noises at full scale, 12 dB too loud, clipped hard at full scale.
        ffmpeg -hide_banner -loglevel error -y \
          -f lavfi -i "anoisesrc=color=white:sample_rate=48000:amplitude=1:seed=1:duration=600" \
          -f lavfi -i "anoisesrc=color=white:sample_rate=48000:amplitude=1:seed=2:duration=600" \
          -filter_complex "[0][1]amerge=inputs=2,volume=4,asoftclip=type=hard" \
          -c:a pcm_s24le "$FILE"
      fi ;;
    *) echo "compare-ffmpeg: unknown file kind '$1'" >&2; exit 1 ;;
  esac
}

now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
json_field() { echo "$1" | sed -n "s/.*\"$2\": \([^,}]*\).*/\1/p"; }

for kind in $FILES; do
  make_file "$kind"
  KV_TIMES="" FF_TIMES="" KV_JSON="" FF_LOG=""
  i=0
  while [ "$i" -lt "$RUNS" ]; do
    t0=$(now); KV_JSON=$($RUNNER "$KV_MEASURE" --json "$FILE"); t1=$(now)
    KV_TIMES="$KV_TIMES $(awk "BEGIN { print $t1 - $t0 }")"
    t0=$(now)
    FF_LOG=$($RUNNER ffmpeg -hide_banner -nostats -i "$FILE" -filter_complex "ebur128=peak=true" -f null - 2>&1)
    t1=$(now)
    FF_TIMES="$FF_TIMES $(awk "BEGIN { print $t1 - $t0 }")"
    i=$((i + 1))
  done
  kv_time=$(echo "$KV_TIMES" | tr ' ' '\n' | grep . | median)
  ff_time=$(echo "$FF_TIMES" | tr ' ' '\n' | grep . | median)
  summary=$(echo "$FF_LOG" | sed -n '/Summary:/,$p')
  ff_il=$(echo "$summary" | sed -n 's/^ *I: *\(-\{0,1\}[0-9.]*\) LUFS.*/\1/p' | tail -n 1)
  ff_lra=$(echo "$summary" | sed -n 's/^ *LRA: *\(-\{0,1\}[0-9.]*\) LU.*/\1/p' | tail -n 1)
  ff_tp=$(echo "$summary" | sed -n 's/^ *Peak: *\(-\{0,1\}[0-9.]*\) dBFS.*/\1/p' | tail -n 1)
  echo "== $FILE"
  echo "kv-measure times (s):    $KV_TIMES"
  echo "ffmpeg ebur128 times (s):$FF_TIMES"
  printf 'kv-measure:     %8.2f s   integrated %s LUFS, range %s LU, true peak %s dBTP\n' "$kv_time" \
    "$(json_field "$KV_JSON" integrated)" "$(json_field "$KV_JSON" loudnessRange)" \
    "$(json_field "$KV_JSON" truePeakMax)"
  printf 'ffmpeg ebur128: %8.2f s   integrated %s LUFS, range %s LU, true peak %s dBTP\n' "$ff_time" \
    "$ff_il" "$ff_lra" "$ff_tp"
  printf 'ffmpeg time / kv-measure time: %.2f\n' "$(awk "BEGIN { print $ff_time / $kv_time }")"
done
