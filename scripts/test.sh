#!/usr/bin/env bash
# The test command: installs what is missing, builds the benchmarks optimised and runs them (each
# checks its ratios to a baseline of the same run; a benchmark gets up to three runs, so one noisy
# run of a busy machine does not fail it, and each run has a time limit), then builds everything with
# ASan + UBSan and runs every test, fuzz target included. A failing benchmark does not stop the unit
# tests and fuzz targets from running; the command exits non-zero when any step failed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
export TZ=UTC
status=0

cmake --preset bench >/dev/null
cmake --build --preset bench -j "$jobs"
# The build has just written its files: they are flushed first, so their write-back does not run
# beside the measurements.
sync
if ! ctest --test-dir build/bench -L bench --output-on-failure -j 1 --repeat until-pass:3 --timeout 300; then
    echo "benchmarks: FAILED (the tests still run)" >&2
    status=1
fi

cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
if ! ctest --test-dir build/asan -LE bench --output-on-failure -j "$jobs" --timeout 900; then
    status=1
fi
if [ "$status" -ne 0 ]; then
    echo "test command: FAILED" >&2
fi
exit "$status"
