#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang in build/fuzz and runs each for a few
# seconds on its seed corpus (fuzz/corpus/<input>/). Exits non-zero when a build step fails or
# a harness reports a crash, a sanitizer error, a leak or a broken invariant.
# New inputs found on the way go to build/fuzz/corpus-work/<input>/ (the committed corpus is
# only read); crash inputs go to build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/fuzz
# Five harnesses of 4 s each: the stage's 20 s of fuzzing.
seconds=${FUZZ_SECONDS:-4}
inputs=(xmltext presetfile state meterstate statereader)
jobs=$(nproc 2>/dev/null || echo 2)

source scripts/clang-linker.sh
# Optimised, with line tables only: all a crash's report needs.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${kv_clang_linker[@]}" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKORVANELLE_FUZZ=ON -DKORVANELLE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target "${inputs[@]/#/fuzz-}"

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
mkdir -p "$build/artifacts"
tmpdir=$(mktemp -d)
trap 'rm -rf "$tmpdir"' EXIT
export TMPDIR="$tmpdir"

status=0
for input in "${inputs[@]}"; do
  work="$build/corpus-work/$input"
  mkdir -p "$work"
  echo "== fuzz-$input for ${seconds}s"
  if ! "$build/fuzz/fuzz-$input" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$input-" \
      "$work" "fuzz/corpus/$input" 2>"$build/fuzz-$input.log"; then
    echo "fuzz-$input FAILED; its log:" >&2
    tail -n 60 "$build/fuzz-$input.log" >&2
    status=1
  else
    grep -E '^stat::number_of_executed_units|^Done' "$build/fuzz-$input.log" || true
  fi
done
exit $status
