#!/usr/bin/env bash
# The main job: builds the client and runs the headless runner on the bundled resources.
# Any arguments are passed to hallcore (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target hallcore
exec build/default/src/app/hallcore --res res "$@"
