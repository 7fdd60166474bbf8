#!/usr/bin/env bash
# Installs what the project needs, builds it (Release) and runs the main job:
# kv-measure over the given audio file, or over its built-in test signal.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc 2>/dev/null || echo 2)" --target kv-measure
exec build/release/tools/kv-measure "$@"
