#!/usr/bin/env bash
# Builds the project twice (Release, and Debug under AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test in both builds with ctest, then the fuzz
# smoke runs and the threaded tests under ThreadSanitizer. Every stage runs even when an
# earlier one failed; the last line names each stage and its result. Exits non-zero when any
# build step or any test fails.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh || { echo "== Verdict: setup FAILED"; exit 1; }

jobs=$(nproc 2>/dev/null || echo 2)

run_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" "$@" >/dev/null &&
    cmake --build "$dir" -j "$jobs" &&
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

verdict=()
failed=0
# stage NAME COMMAND...: runs one stage and notes its result.
stage() {
  local name=$1; shift
  local start=$SECONDS
  if "$@"; then
    verdict+=("$name passed ($((SECONDS - start)) s)")
  else
    verdict+=("$name FAILED")
    failed=1
  fi
}

# No stage runs the benchmarks, so none builds them.
# The clang builds keep line tables only: all a sanitizer's report needs (each frame's function,
# file and line), and less to compile and link than full debug information.
# (scripts/fuzz-smoke.sh and scripts/tsan-host.sh build theirs so too.)
line_tables=(-DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1)
source scripts/clang-linker.sh
release() { run_build build/release -DCMAKE_BUILD_TYPE=Release -DKORVANELLE_BUILD_BENCH=OFF; }
# The sanitizer build is made with clang, which compiles the instrumented code in a little more
# than half of gcc's time (the release build stays gcc's, so both compilers build every file).
sanitized() {
  ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    run_build build/asan -DCMAKE_BUILD_TYPE=Debug -DKORVANELLE_SANITIZE=ON -DKORVANELLE_BUILD_BENCH=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${line_tables[@]}" "${kv_clang_linker[@]}"
}

echo "== Release build and tests"
stage "release" release

echo "== Debug build with AddressSanitizer and UndefinedBehaviorSanitizer"
stage "asan+ubsan" sanitized

echo "== Fuzz smoke runs (clang, libFuzzer)"
stage "fuzz" bash scripts/fuzz-smoke.sh

echo "== Threaded host tests under ThreadSanitizer"
stage "tsan" bash scripts/tsan-host.sh

summary=$(IFS=,; echo "${verdict[*]}")
if [ "$failed" -eq 0 ]; then
  echo "== Verdict: PASSED: ${summary//,/, }"
else
  echo "== Verdict: FAILED: ${summary//,/, }"
fi
exit "$failed"
