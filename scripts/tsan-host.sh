#!/usr/bin/env bash
# Builds the threaded host tests with ThreadSanitizer and runs them: the test module with host
# control changes from a second thread while rendering (ctest label host-threads), and the
# meter module with control changes, chunk saves and restores and editor ticks from other
# threads while it renders (label meter-threads).
# Usage: scripts/tsan-host.sh [BUILD_DIR]   (default build/tsan)
# Exits non-zero when the build fails, a test fails or ThreadSanitizer reports a race.
# Built with clang, which compiles the instrumented code in about two thirds of gcc's time.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/tsan}
jobs=$(nproc 2>/dev/null || echo 2)

source scripts/clang-linker.sh
# Line tables only: all a report needs, and less to compile than full debug information.
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 "${kv_clang_linker[@]}" \
  -DKORVANELLE_TSAN=ON -DKORVANELLE_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" -j "$jobs" --target kv_host_thread_tests kv_test_module kv_meter_thread_tests Korvanelle

export TSAN_OPTIONS="halt_on_error=1:abort_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp"
ctest --test-dir "$dir" -L '^(host|meter)-threads$' --output-on-failure
