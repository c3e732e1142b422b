#!/usr/bin/env bash
# The main job: builds the client and runs the headless runner on the bundled resources, with its
# writable folder under build/. Without arguments it starts the bundled fishing server on loopback
# and runs at most ten seconds of frames in real time, visiting the fishing game (connect, room,
# seats, fish, back) on the way; any arguments are passed to hallcore instead (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target hallcore fishingserver
mkdir -p build/writable
if [ $# -eq 0 ]; then
  # The bundled fishing server on loopback for the visit of the fishing game (it stops by itself
  # after two minutes at the latest).
  fishing_log=build/writable/fishingserver.out
  build/default/tools/peers/fishingserver --seconds 120 >"$fishing_log" 2>&1 &
  fishing_pid=$!
  trap 'kill "$fishing_pid" 2>/dev/null || true' EXIT
  fishing_url=""
  for _ in $(seq 1 50); do
    fishing_url=$(sed -n 's/^listening //p' "$fishing_log")
    [ -n "$fishing_url" ] && break
    sleep 0.1
  done
  set -- --seconds 10 --open-game 1101 --buyu-addr "$fishing_url"
fi
build/default/src/app/hallcore --res res --writable build/writable "$@"
