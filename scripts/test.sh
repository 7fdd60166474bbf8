#!/usr/bin/env bash
# Builds the project twice (Release, and Debug under AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test in both builds with ctest.
# Exits non-zero when any build step or any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc 2>/dev/null || echo 2)

run_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

echo "== Release build and tests"
run_build build/release -DCMAKE_BUILD_TYPE=Release

echo "== Debug build with AddressSanitizer and UndefinedBehaviorSanitizer"
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
run_build build/asan -DCMAKE_BUILD_TYPE=Debug -DKORVANELLE_SANITIZE=ON -DKORVANELLE_BUILD_BENCH=OFF

echo "== Fuzz smoke runs (clang, libFuzzer)"
bash scripts/fuzz-smoke.sh

echo "== Threaded host tests under ThreadSanitizer"
bash scripts/tsan-host.sh
