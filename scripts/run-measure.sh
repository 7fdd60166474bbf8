# Sourced by run.sh: its measurement once kvhost is built. The meter runs in EBU R128 mode over
# FILE or the built-in signal, and kvhost writes into a results folder of the file's own
# (out/<file name>/, out/<name>-2/ for another file of that name: input.txt names the file)
# the measurement as JSON, the plug-in's state, a picture of the editor and the plug-in's own
# CSV table and log.
#
# run_measure KVHOST RESULTS ARGS...: RESULTS is the folder the results folders are made in.
# Returns kvhost's status, or 2 after one line when ARGS name a file run.sh names itself; a
# signal that ends the run ends this shell by that signal, and a results folder made for the
# run is removed when the run wrote nothing into it.

# EBU R128 mode: the meter's factory preset (K-weighting, "G10" gating, 400 ms momentary and
# 3 s short-term windows, true peak, LRA, the -23 LUFS target). The one place that names it.
ebu_mode=(--preset "EBU R128 LUFS +18")

# What run.sh has kvhost write into the results folder, by the option that names each file.
run_outputs=(--json-file measurement.json --save-state korvanelle.state --editor-png editor.png
             --csv measurement.csv --log measurement.log)

# A path as run.sh's lines show it: from the current folder when it lies below it.
run_shown() {
  case $1 in
    "$PWD"/*) printf '%s' "${1#"$PWD"/}" ;;
    *) printf '%s' "$1" ;;
  esac
}

# "a, b and c".
run_listed() {
  local out=$1
  shift
  while [ $# -gt 1 ]; do out+=", $1"; shift; done
  [ $# -eq 1 ] && out+=" and $1"
  printf '%s' "$out"
}

# The results folder made for this run goes again when the run wrote nothing into it.
run_remove_if_empty() {
  [ -n "$run_made" ] || return 0
  if [ -z "$(find "$run_out" -mindepth 1 ! -name input.txt -print -quit 2>/dev/null)" ]; then
    rm -f "$run_out/input.txt"
    rmdir "$run_out" 2>/dev/null || true
  fi
}

# A signal to run.sh ends kvhost (which removes what it was writing), then run.sh by that
# signal. kvhost runs in the background, where a non-interactive shell ignores Ctrl-C for it:
# it is ended with SIGTERM.
run_on_signal() {
  local sig=$1
  if [ -n "$run_kvhost_pid" ]; then
    kill -TERM "$run_kvhost_pid" 2>/dev/null || true
    wait "$run_kvhost_pid" 2>/dev/null || true
  fi
  run_remove_if_empty
  trap - "$sig"
  kill -s "$sig" "$$"
}

run_measure() {
  local kvhost=$1 results=$2
  shift 2
  # kvhost judges the arguments and names the file among them; a run that asks for no audio
  # (--help, a list) is kvhost's alone and writes no results folder.
  run_input "$kvhost" "$@" || return
  if [ -z "$renders" ]; then
    "$kvhost" "$@"
    return
  fi

  # What the arguments name that run.sh decides on (up to "--", after which comes the file):
  # its own outputs, a state and a preset, which keep their mode, and a length.
  local a state= mode_named= seconds_named= after_state= own=
  for a in "$@"; do
    [ "$a" = -- ] && break
    if [ -n "$after_state" ]; then state=$a; after_state=; continue; fi
    case $a in
      --load-state) mode_named=1; after_state=1 ;;
      --preset) mode_named=1 ;;
      --seconds) seconds_named=1 ;;
      --json-file|--save-state|--editor-png|--csv|--log) [ -n "$own" ] || own=$a ;;
    esac
  done

  # The results folder: the file's name without its extension, with "-2", "-3", ... when a
  # folder of that name holds the results of another file (a folder from before input.txt was
  # kept is taken as it is).
  local name=test-signal source="built-in test signal" base n=1
  if [ -n "$file" ]; then
    base=$(basename -- "$file")
    name=${base%.*}
    [ -n "$name" ] || name=$base
    source=$(cd "$(dirname -- "$file")" && pwd)/$base
  fi
  run_out="$results/$name"
  while [ -f "$run_out/input.txt" ] && [ "$(cat "$run_out/input.txt")" != "$source" ]; do
    n=$((n + 1))
    run_out="$results/$name-$n"
  done

  local i options=() files=()
  for ((i = 0; i < ${#run_outputs[@]}; i += 2)); do
    options+=("${run_outputs[i]}" "$run_out/${run_outputs[i + 1]}")
    files+=("${run_outputs[i + 1]}")
    if [ "$own" = "${run_outputs[i]}" ]; then
      echo "run.sh: $own is run.sh's own: it writes ${run_outputs[i + 1]} into" \
           "$(run_shown "$run_out")/ itself" >&2
      return 2
    fi
  done
  if [ -n "$state" ] && [ "$state" -ef "$run_out/korvanelle.state" ]; then
    echo "run.sh: run.sh saves into $(run_shown "$run_out/korvanelle.state"): copy the state" \
         "elsewhere to continue from it" >&2
    return 2
  fi

  local mode=() extra=() before=() f
  [ -n "$mode_named" ] || mode=("${ebu_mode[@]}")
  if [ -z "$file" ] && [ -z "$seconds_named" ]; then extra=(--seconds 20); fi
  for f in "${files[@]}"; do before+=("$(stat -c '%i %y' -- "$run_out/$f" 2>/dev/null || true)"); done

  run_made=
  [ -d "$run_out" ] || run_made=1
  trap 'run_on_signal INT' INT
  trap 'run_on_signal TERM' TERM
  trap 'run_on_signal HUP' HUP
  trap 'run_on_signal QUIT' QUIT
  mkdir -p "$run_out"
  printf '%s\n' "$source" >"$run_out/input.txt"

  local status=0
  "$kvhost" "${mode[@]}" --fit-channels "${options[@]}" "${extra[@]}" "$@" &
  run_kvhost_pid=$!
  wait "$run_kvhost_pid" || status=$?
  run_kvhost_pid=
  trap - INT TERM HUP QUIT
  # A refused option or file has had its one line from kvhost; a run that wrote something
  # says what and where, and only what it wrote.
  run_remove_if_empty
  local wrote=() now
  for i in "${!files[@]}"; do
    now=$(stat -c '%i %y' -- "$run_out/${files[i]}" 2>/dev/null) || continue
    [ "$now" = "${before[i]}" ] || wrote+=("${files[i]}")
  done
  if [ ${#wrote[@]} -gt 0 ]; then
    echo "run.sh: wrote $(run_listed "${wrote[@]}") into $(run_shown "$run_out")" >&2
  fi
  return "$status"
}
