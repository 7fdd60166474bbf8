#!/usr/bin/env bash
# Installs what the project needs, builds it (Release: kvhost, the meter module and kv-measure)
# and runs the main job: the meter plug-in in EBU R128 mode, loaded by the host stand-in
# kvhost, over the given audio file or over a built-in 20 s stereo 1 kHz sine at -23 dBFS. It
# prints the measurement and writes into out/<file name>/ (out/test-signal/ for the built-in
# signal) the measurement as JSON, the plug-in state as a host saves it and a picture of the
# editor.
#
#   bash scripts/run.sh [FILE] [kvhost options...]
#
# Paths are taken from the folder the script is called from, so a relative FILE works from
# anywhere. The build is quiet; its log is shown only when it fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# EBU R128 mode: the meter's factory preset (K-weighting, "G10" gating, 400 ms momentary and
# 3 s short-term windows, true peak, LRA, the -23 LUFS target). The one place that names it.
ebu_mode=(--preset "EBU R128 LUFS +18")

log=$(mktemp "${TMPDIR:-/tmp}/korvanelle-build.XXXXXX")
trap 'rm -f "$log"' EXIT
if ! { bash "$root/scripts/setup.sh" &&
       cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release &&
       cmake --build "$root/build/release" -j "$(nproc 2>/dev/null || echo 2)" \
         --target kvhost Korvanelle kv-measure; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "run.sh: the build failed (its log is above)" >&2
  exit 1
fi

# The first argument is the audio file unless it is an option.
name=test-signal
input=()
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  input=("$1")
  base=$(basename -- "$1")
  name=${base%.*}
  [ -n "$name" ] || name=$base
  shift
fi
if [ ${#input[@]} -eq 0 ]; then set -- --seconds 20 "$@"; fi
out="$root/out/$name"
mkdir -p "$out"
echo "run.sh: writing into $out" >&2
exec "$root/build/release/tools/kvhost" "${ebu_mode[@]}" --fit-channels \
  --json-file "$out/measurement.json" --save-state "$out/korvanelle.state" \
  --editor-png "$out/editor.png" "${input[@]}" "$@"
