#!/usr/bin/env bash
# Installs what the project needs, builds it (Release: kvhost, the meter module and kv-measure)
# and runs the main job: the meter plug-in in EBU R128 mode (unless a state or preset the user
# names brings its own), loaded by the host stand-in kvhost, over the given audio file or over
# a built-in 20 s stereo 1 kHz sine at -23 dBFS. It prints the measurement and writes into
# out/<file name>/ (out/test-signal/ for the built-in signal) the measurement as JSON, the
# plug-in state as a host saves it, a picture of the editor and the plug-in's own CSV table and
# log (scripts/run-measure.sh).
#
#   bash scripts/run.sh [kvhost options...] [FILE] [kvhost options...] [-- FILE]
#
# Paths are taken from the folder the script is called from, so a relative FILE works from
# anywhere. The build is quiet; its log is shown only when it fails; a run on a checkout that
# has not changed since the last good build skips the install and the build. Two files of the
# same name in different folders get folders of their own (out/<name>-2/, ...): each results
# folder keeps the path of its input in `input.txt`.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

build="$root/build/release"
kvhost="$build/tools/kvhost"

# The build folder is configured once, with Ninja where it is installed (its look at an
# unchanged tree takes a fraction of a second); later builds run cmake again by themselves
# when a CMakeLists.txt changed. A folder configured before keeps its generator (test.sh's
# Unix Makefiles as well) and is configured again only when it is no Release build.
configure() {
  local cache="$build/CMakeCache.txt" generator=()
  if [ -f "$cache" ] && grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$cache" &&
     { [ -f "$build/build.ninja" ] || [ -f "$build/Makefile" ]; }; then
    return 0
  fi
  if [ ! -f "$cache" ] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
  cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release
}

# The checkout as git sees it: the commit, then every changed, deleted or untracked file with
# the time and size of what is there now. Nothing when this is no git checkout of its own (a
# tree unpacked inside another one is not git's to describe).
tree_state() {
  local top head changed
  top=$(git -C "$root" rev-parse --show-toplevel 2>/dev/null) || return 0
  [ "$top" = "$(cd "$root" && pwd -P)" ] || return 0
  head=$(git -C "$root" rev-parse -q --verify HEAD 2>/dev/null) || return 0
  changed=$(git -C "$root" status --porcelain -z --no-renames --untracked-files=all 2>/dev/null |
            tr '\0' '\n') || return 0
  printf '%s\n%s\n' "$head" "$changed"
  if [ -n "$changed" ]; then
    printf '%s\n' "$changed" | cut -c4- |
      (cd "$root" && xargs -d '\n' stat -c '%n %y %s' 2>/dev/null) || true
  fi
}

# The programs run.sh builds, with their times: a build made in the folder by other means
# changes them.
built_state() {
  stat -c '%n %y' "$kvhost" "$build/modules/Korvanelle.so" "$build/tools/kv-measure" \
    2>/dev/null || true
}

# Installs what is missing and builds; quiet unless it fails.
install_and_build() {
  local log status=0
  if [ ! -x "$kvhost" ]; then
    echo "run.sh: first run: installing what is missing and building kvhost, the meter module" \
         "and kv-measure (Release; about 5 minutes on 8 cores, longer on fewer); later runs" \
         "rebuild only what changed" >&2
  fi
  log=$(mktemp "${TMPDIR:-/tmp}/korvanelle-build.XXXXXX")
  { bash "$root/scripts/setup.sh" && configure &&
    cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" \
      --target kvhost Korvanelle kv-measure; } >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    cat "$log" >&2
    echo "run.sh: the build failed (its log is above)" >&2
  fi
  rm -f "$log"
  return "$status"
}

# A run on a checkout that is as it was at the last good build skips the install and the
# build: the stamp in the build folder records that state and the programs built then.
stamp="$build/run-sh.state"
tree=$(tree_state)
if [ -z "$tree" ] || [ ! -f "$stamp" ] ||
   [ "$tree"$'\n'"$(built_state)" != "$(cat "$stamp")" ]; then
  rm -f "$stamp"
  install_and_build || exit 1
  if [ -n "$tree" ]; then printf '%s\n%s\n' "$tree" "$(built_state)" >"$stamp"; fi
fi

source "$root/scripts/run-input.sh"
source "$root/scripts/run-measure.sh"
run_measure "$kvhost" "$root/out" "$@"
