#!/bin/sh
# Resident memory of the meter in kvhost against the length of its measurement history, with
# the editor closed and open on the graph view, and what saving and restoring the state cost.
# Two lengths of the built-in tone (10 minutes and 2 hours by default, ten history records a
# second) give the growth per record: the difference of what is resident after the audio over
# the difference in records, so that what does not grow (code, images, buffers) drops out.
# The save is measured at the longer length: the most resident while the module writes its
# state, less what was resident before and less the host's own copy of the chunk, is what the
# plug-in's save costs; the restore of that state into a fresh instance likewise, less the
# state file the host read and the records the plug-in then holds. The peak of the whole run
# (reached while the state is saved at the end, when the history and the chunk are both held)
# likewise gives its growth per record. Limits: 300 bytes a record after the audio, 500 bytes a
# record at the run's peak (the history and one copy of the chunk), 1.5 times the chunk for a
# save or a restore; the script fails when one is passed.
# Not run by CI: the editor-open run of 2 hours draws every frame of it (several minutes).
#
# usage: bench/kvhost-memory.sh [build-dir] [work-dir]
#   KV_MEMORY_SHORT, KV_MEMORY_LONG: the two lengths in seconds (default 600 and 7200)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build/release}
WORK=${2:-${TMPDIR:-/tmp}/kv-kvhost-memory}
SHORT=${KV_MEMORY_SHORT:-600}
LONG=${KV_MEMORY_LONG:-7200}
KVHOST=$BUILD/tools/kvhost
mkdir -p "$WORK"
[ -x "$KVHOST" ] || { echo "kvhost-memory: no kvhost at $KVHOST (build first)" >&2; exit 2; }
[ "$LONG" -gt "$SHORT" ] || { echo "kvhost-memory: KV_MEMORY_LONG must exceed KV_MEMORY_SHORT" >&2; exit 2; }

# The numbers of one --memory line, by its label.
figures() { sed -n "s/^kvhost: memory: $1: //p" "$2" | tr -c '0-9\n' ' '; }

# run SECONDS EDITOR(0|1) LOG: the meter on the graph view, the state saved.
run() {
  flag=
  [ "$2" = 1 ] && flag=--editor
  "$KVHOST" --memory --seconds "$1" $flag --set "DisplayMode=1" --set "Graph Timescale=30 s" \
    --save-state "$WORK/state-$1-$2" >/dev/null 2>"$3" || { cat "$3" >&2; exit 1; }
}

status=0
check() {  # VALUE LIMIT TEXT (awk compares)
  if awk -v v="$1" -v l="$2" 'BEGIN { exit !(v > l) }'; then
    echo "  over the limit of $2: $3" ; status=1
  fi
}

for editor in 0 1; do
  what="editor closed"; [ "$editor" = 1 ] && what="editor open on the graph view"
  run "$SHORT" "$editor" "$WORK/short-$editor.log"
  run "$LONG" "$editor" "$WORK/long-$editor.log"
  set -- $(figures "after the audio" "$WORK/short-$editor.log")
  short_kb=$1
  set -- $(figures "after the audio" "$WORK/long-$editor.log")
  long_kb=$1
  per=$(awk -v a="$short_kb" -v b="$long_kb" -v n=$(( (LONG - SHORT) * 10 )) \
    'BEGIN { printf "%.0f", (b - a) * 1024 / n }')
  echo "$what: resident after ${SHORT} s ${short_kb} kB, after ${LONG} s ${long_kb} kB:" \
    "$per bytes per history record"
  check "$per" 300 "bytes per record, $what"

  # The run's peak, at the save: its growth per record between the two lengths.
  set -- $(figures save "$WORK/short-$editor.log")
  short_peak=$2
  set -- $(figures save "$WORK/long-$editor.log")
  peak_per=$(awk -v a="$short_peak" -v b="$2" -v n=$(( (LONG - SHORT) * 10 )) \
    'BEGIN { printf "%.0f", (b - a) * 1024 / n }')
  echo "  peak of the run (at the save): $peak_per bytes per history record"
  check "$peak_per" 500 "peak bytes per record, $what"

  # The save at the longer length: before, peak, chunk bytes, after.
  set -- $(figures save "$WORK/long-$editor.log")
  before=$1 peak=$2 chunk=$3
  cost=$(awk -v b="$before" -v p="$peak" -v c="$chunk" \
    'BEGIN { printf "%.2f", ((p - b) * 1024 - c) / c }')
  echo "  save of $chunk bytes: peak $((peak - before)) kB above the $before kB resident," \
    "of which the host's copy $((chunk / 1024)) kB: the plug-in's save costs $cost x the chunk"
  check "$cost" 1.5 "save cost, $what"
done

# The restore of the long state into a fresh instance (editor closed).
"$KVHOST" --memory --seconds 0.001 --load-state "$WORK/state-$LONG-0" >/dev/null \
  2>"$WORK/restore.log" || { cat "$WORK/restore.log" >&2; exit 1; }
set -- $(figures restore "$WORK/restore.log")
before=$1 withfile=$2 peak=$3 after=$4
chunk=$(wc -c < "$WORK/state-$LONG-0")
cost=$(awk -v w="$withfile" -v p="$peak" -v b="$before" -v a="$after" -v c="$chunk" \
  'BEGIN { printf "%.2f", ((p - w) - (a - b)) * 1024 / c }')
echo "restore of $chunk bytes: peak $peak kB with the file read at $withfile kB, holding" \
  "$((after - before)) kB after: the restore costs $cost x the chunk beyond that"
check "$cost" 1.5 "restore cost"
exit $status
