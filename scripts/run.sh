#!/usr/bin/env bash
# The main job: builds the client and runs the headless runner on the bundled resources, with its
# writable folder under build/. Without arguments it runs ten seconds of frames in real time and
# exits; any arguments are passed to hallcore instead (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target hallcore
mkdir -p build/writable
if [ $# -eq 0 ]; then
  set -- --seconds 10
fi
exec build/default/src/app/hallcore --res res --writable build/writable "$@"
