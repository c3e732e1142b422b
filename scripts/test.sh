#!/usr/bin/env bash
# The test command: installs what is missing, builds the benchmarks optimised and runs them (each
# checks its ratio to a baseline of the same run; a benchmark gets up to three runs, so one noisy
# run of a busy machine does not fail it), then builds everything with ASan + UBSan and runs every
# test, fuzz target included. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
export TZ=UTC

cmake --preset bench >/dev/null
cmake --build --preset bench -j "$jobs"
ctest --test-dir build/bench -L bench --output-on-failure -j 1 --repeat until-pass:3

cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --test-dir build/asan -LE bench --output-on-failure -j "$jobs" --timeout 900
