#!/usr/bin/env bash
# Installs what the project needs, builds it (Release) and runs the main job: the meter plug-in
# in EBU R128 mode, loaded by the host stand-in kvhost, over the given audio file or over a
# built-in 20 s stereo 1 kHz sine at -23 dBFS. It prints the measurement and writes into out/
# the measurement as JSON, the plug-in state as a host saves it and a picture of the editor.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc 2>/dev/null || echo 2)" --target kvhost Korvanelle
mkdir -p out
ebu=(--set "WFilter Mode=Leq(K)" --set "Gating mode=G10" --set "ML Integration Time=400"
     --set "SL Integration Time=3000" --set "Peak Mode=True Peak" --set "Loudness Range Mode=LRA"
     --set "LM Unit Mode=LU" --set "WriteAutomationData=1")
if [ $# -eq 0 ]; then set -- --seconds 20; fi
exec build/release/tools/kvhost "${ebu[@]}" --json-file out/measurement.json \
  --save-state out/korvanelle.state --editor-png out/editor.png "$@"
