#!/bin/sh
# What the open editor costs: kvhost's CPU time (user and system) for a run with the editor
# open, against the same run with the editor closed, on one core. kvhost ticks an open editor
# 60 times per second of rendered audio, as a host's timer does while the audio plays, so the
# ratio is what the editor adds to the meter's own work. Four editors: the meter view and the
# graph view at GUI scale 100 % and 300 %. Each run is repeated and the least CPU time of its
# repeats is taken (the others waited for a shared machine). Limits of the ratio: meter view
# 4 at 100 % and 10 at 300 %, graph view 5 at 100 % and 12 at 300 %; the script fails when
# one is passed.
# Not run by CI: it renders a minute of audio 15 times by default.
#
# usage: bench/kvhost-editor-cpu.sh [build-dir] [input-file]
#   without an input file the built-in tone is rendered
#   KV_CPU_SECONDS: the audio's length in seconds (default 60)
#   KV_CPU_RUNS: repeats of each run (default 3)
#   KV_CPU_CORE: the core the runs are pinned to (default: the last one this shell may use)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build/release}
INPUT=${2:-}
SECONDS_OF_AUDIO=${KV_CPU_SECONDS:-60}
RUNS=${KV_CPU_RUNS:-3}
KVHOST=$BUILD/tools/kvhost
[ -x "$KVHOST" ] || { echo "kvhost-editor-cpu: no kvhost at $KVHOST (build first)" >&2; exit 2; }
command -v taskset >/dev/null || { echo "kvhost-editor-cpu: taskset is needed" >&2; exit 2; }
CORE=${KV_CPU_CORE:-$(taskset -cp $$ | sed 's/.*: *//; s/.*[,-]//')}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kv-editor-cpu.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
# A settings folder of the runs' own: a default preset the user saved changes nothing measured.
export XDG_DATA_HOME="$WORK/settings"
mkdir -p "$XDG_DATA_HOME"

# cpu EDITOR-OPTIONS...: the least user + system seconds of RUNS runs.
cpu() {
  best=
  i=0
  while [ "$i" -lt "$RUNS" ]; do
    # GNU time's own output goes to its file; kvhost's report and warnings are dropped.
    /usr/bin/time -f "%U %S" -o "$WORK/time" taskset -c "$CORE" "$KVHOST" \
      --seconds "$SECONDS_OF_AUDIO" "$@" ${INPUT:+"$INPUT"} >/dev/null 2>"$WORK/log" ||
      { cat "$WORK/log" >&2; exit 1; }
    t=$(awk '{ printf "%.2f", $1 + $2 }' "$WORK/time")
    best=$(awk -v a="$best" -v b="$t" 'BEGIN { print (a == "" || b < a) ? b : a }')
    i=$((i + 1))
  done
  echo "$best"
}

echo "kvhost on core $CORE of $(nproc --all) ($(nproc) usable), ${SECONDS_OF_AUDIO} s of" \
  "${INPUT:-the built-in tone}, least CPU of $RUNS runs"
closed=$(cpu)
echo "editor closed: $closed s"
status=0
# view scale limit
for run in "meter 100 4" "graph 100 5" "meter 300 10" "graph 300 12"; do
  set -- $run
  mode=0
  [ "$1" = graph ] && mode=1
  open=$(cpu --editor --set "DisplayMode=$mode" --set "GUI Scale=$2%")
  ratio=$(awk -v o="$open" -v c="$closed" 'BEGIN { printf "%.1f", o / c }')
  verdict="within the limit of $3"
  if awk -v r="$ratio" -v l="$3" 'BEGIN { exit !(r > l) }'; then
    verdict="OVER the limit of $3"
    status=1
  fi
  echo "$1 view at $2 %: $open s, ${ratio}x the closed run ($verdict)"
done
exit $status
