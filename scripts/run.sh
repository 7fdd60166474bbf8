#!/usr/bin/env bash
# Installs what the project needs, builds it (Release: kvhost, the meter module and kv-measure)
# and runs the main job: the meter plug-in in EBU R128 mode, loaded by the host stand-in
# kvhost, over the given audio file or over a built-in 20 s stereo 1 kHz sine at -23 dBFS. It
# prints the measurement and writes into out/<file name>/ (out/test-signal/ for the built-in
# signal) the measurement as JSON, the plug-in state as a host saves it and a picture of the
# editor.
#
#   bash scripts/run.sh [kvhost options...] [FILE] [kvhost options...]
#
# Paths are taken from the folder the script is called from, so a relative FILE works from
# anywhere. The build is quiet; its log is shown only when it fails. Two files of the same
# name in different folders get folders of their own (out/<name>-2/, ...): each results folder
# keeps the path of its input in `input.txt`.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# EBU R128 mode: the meter's factory preset (K-weighting, "G10" gating, 400 ms momentary and
# 3 s short-term windows, true peak, LRA, the -23 LUFS target). The one place that names it.
ebu_mode=(--preset "EBU R128 LUFS +18")

kvhost="$root/build/release/tools/kvhost"
if [ ! -x "$kvhost" ]; then
  echo "run.sh: first run: installing what is missing and building kvhost, the meter module" \
       "and kv-measure (Release; about 5 minutes on 8 cores, longer on fewer); later runs" \
       "rebuild only what changed" >&2
fi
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

# kvhost judges the arguments and names the file among them; a run that asks for no audio
# (--help, a list) is kvhost's alone and writes no results folder.
source "$root/scripts/run-input.sh"
run_input "$kvhost" "$@" || exit
if [ -z "$renders" ]; then
  "$kvhost" "$@" || exit
  exit 0
fi

# The results folder: the file's name without its extension, with "-2", "-3", ... when a
# folder of that name holds the results of another file (a folder from before input.txt was
# kept is taken as it is).
name=test-signal
source="built-in test signal"
if [ -n "$file" ]; then
  base=$(basename -- "$file")
  name=${base%.*}
  [ -n "$name" ] || name=$base
  source=$(cd "$(dirname -- "$file")" && pwd)/$base
fi
out="$root/out/$name"
n=1
while [ -f "$out/input.txt" ] && [ "$(cat "$out/input.txt")" != "$source" ]; do
  n=$((n + 1))
  out="$root/out/$name-$n"
done
made=
[ -d "$out" ] || made=1
mkdir -p "$out"
printf '%s\n' "$source" >"$out/input.txt"

extra=()
if [ -z "$file" ]; then extra=(--seconds 20); fi
status=0
"$kvhost" "${ebu_mode[@]}" --fit-channels \
  --json-file "$out/measurement.json" --save-state "$out/korvanelle.state" \
  --editor-png "$out/editor.png" "${extra[@]}" "$@" || status=$?
# A run that wrote nothing leaves no folder behind; one that worked says where its files are
# (a refused option or file has had its one line from kvhost instead).
if [ "$status" -ne 0 ] && [ -n "$made" ] && [ ! -e "$out/measurement.json" ]; then
  rm -f "$out/input.txt" "$out/editor.png"
  rmdir "$out" 2>/dev/null || true
fi
if [ "$status" -eq 0 ]; then
  echo "run.sh: wrote measurement.json, korvanelle.state and editor.png into $out" >&2
fi
exit "$status"
