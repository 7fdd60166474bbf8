#!/bin/sh
# Peak memory of kvhost on a generated one-hour stereo file at 48 kHz, in EBU mode with the
# editor's snapshot and the state saved (the history and the editor's images included), next
# to kv-measure on the same file. kvhost streams its audio, so the figure must not grow with
# the file's length (under 300 MB; 68 MB when this was written). Not run by CI.
#
# usage: bench/kvhost-memory.sh [build-dir] [work-dir]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build/release}
WORK=${2:-${TMPDIR:-/tmp}/kv-kvhost-memory}
mkdir -p "$WORK"
KVHOST=$BUILD/tools/kvhost
MEASURE=$BUILD/tools/kv-measure
if [ ! -s "$WORK/hour.wav" ]; then
  "$KVHOST" --seconds 3600 --out "$WORK/hour.wav" >/dev/null
fi
peak() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p'
}
kb=$(peak "$KVHOST" --set "WFilter Mode=Leq(K)" --set "Gating mode=G10" \
  --set "Peak Mode=True Peak" --set "Loudness Range Mode=LRA" \
  --editor-png "$WORK/editor.png" --save-state "$WORK/state" "$WORK/hour.wav")
echo "kvhost, one hour stereo 48 kHz: peak memory $((kb / 1024)) MB"
kb=$(peak "$MEASURE" "$WORK/hour.wav")
echo "kv-measure, the same file:      peak memory $((kb / 1024)) MB"
