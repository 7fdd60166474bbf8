# Sourced by run.sh: finds the audio file among its arguments. kvhost itself judges them, so
# an unknown option or a missing value is named as kvhost names it, and a word after an
# unknown option is never taken for the file.
#
# run_input KVHOST ARGS...: sets `file` (empty for the built-in signal) and `renders` (empty
# when the arguments ask for no audio: --help, --list-presets, --list-params). Returns
# non-zero after one line on stderr when kvhost refuses the arguments or FILE is no regular
# file.
run_input() {
  local kvhost=$1 reply
  shift
  # kvhost prints the file on one line, an empty line for the built-in signal, or nothing;
  # the dot keeps the empty line from being cut off.
  reply=$("$kvhost" --print-input "$@" && echo .) || return
  renders=1
  file=
  if [ "$reply" = . ]; then
    renders=
  else
    file=${reply%$'\n.'}
  fi
  if [ -n "$file" ] && [ ! -f "$file" ]; then
    if [ -e "$file" ]; then echo "run.sh: $file is no regular file" >&2
    else echo "run.sh: no such audio file: $file" >&2; fi
    return 1
  fi
}
