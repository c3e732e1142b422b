#!/usr/bin/env bash
# The main command: builds the client and the bundled test servers, starts the test gateway and the
# test HTTP server (address directory, account system and resource updates) on loopback with the
# road's scripts, and runs hallcore on the bundled resources, which plays the road: start-up, start
# screen, directory, guest login through the account system, the resource update of one file,
# authentication to the gateway, the hall with the player's coins, a purchase in the shop (goods
# 101 through the scripted plug-in that pays, with the payment-success dialog's rows), a round of
# the fruit machine, a hand at the three-card table, a spin of the reel slot, a round of the golden
# miner, a round of the shark room and one of the car room, a round of the big wheel, a round of the
# bull fight and the ways back. It prints hallcore's trace and exits 0 when the road was played,
# non-zero with the step that failed otherwise.
#
# Then it plays the road once more into the fishing game (card 1101), against the bundled fishing
# server the directory names as "buyu_addr": the connect screen, the room, the seats and the first
# fish, and back to the hall through the game's own exit. A third run plays the hall's dialogs
# (hall_road.txt): the login-streak gift that pops up is claimed, then the lucky draw and the
# mailbox are opened from the hall bar, a draw is played and a mail's coins are taken.
#
#   bash scripts/run.sh                 the road (goods 101, card 101 the fruit machine, card 700 a
#                                       hand at the three-card table, card 1200 a spin of the reel
#                                       slot, card 900 a round of the golden miner, cards 801 and 601
#                                       the shark and car rooms, card 201 the big wheel, card 1701
#                                       the bull fight), then card 1101, then the hall's lucky draw
#                                       and mailbox
#   bash scripts/run.sh -- ARGS...      the road with other hallcore options: --open-game and --buy
#                                       given here replace the road's games and its purchase (e.g.
#                                       -- --open-game 700 plays the three-card table alone, after
#                                       the purchase); the fishing visit and the hall's dialogs are
#                                       left out
#   bash scripts/run.sh --bounded       ten seconds of frames without servers, then exit
#   bash scripts/run.sh --bounded ARGS  hallcore alone with its own options (try --help)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "${HC_JOBS:-$(nproc)}" --target hallcore testgateway testhttp fishingserver
mkdir -p build/writable
bin=build/default

if [ "${1:-}" = "--bounded" ]; then
  shift
  if [ $# -eq 0 ]; then
    set -- --seconds 10
  fi
  exec "$bin/src/app/hallcore" --res res --writable build/writable "$@"
fi
if [ "${1:-}" = "--" ]; then
  shift
fi

work=$(mktemp -d)
gateway_pid=
http_pid=
fishing_pid=
cleanup() {
  [ -n "$fishing_pid" ] && kill "$fishing_pid" 2>/dev/null || true
  [ -n "$http_pid" ] && kill "$http_pid" 2>/dev/null || true
  [ -n "$gateway_pid" ] && kill "$gateway_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Each server prints its port first; it runs until its standard input closes (or it is stopped).
wait_for_line() {
  local file=$1 pattern=$2 i
  for i in $(seq 1 100); do
    if grep -q "$pattern" "$file" 2>/dev/null; then return 0; fi
    sleep 0.1
  done
  return 1
}

# The fishing server first: the directory gives its address.
"$bin/tools/peers/fishingserver" --seconds 600 >"$work/fishing.out" 2>&1 &
fishing_pid=$!
if ! wait_for_line "$work/fishing.out" '^listening '; then
  echo "road: failed at step \"servers\": the fishing server did not start" >&2
  exit 4
fi
fishing_url=$(sed -n 's/^listening //p' "$work/fishing.out" | head -1)

mkfifo "$work/gateway.in"
"$bin/tools/peers/testgateway" --script tools/peers/scripts/lobby_road.txt <"$work/gateway.in" >"$work/gateway.out" 2>&1 &
gateway_pid=$!
exec 7>"$work/gateway.in"
if ! wait_for_line "$work/gateway.out" '^port '; then
  echo "road: failed at step \"servers\": the test gateway did not start" >&2
  exit 4
fi
gateway_port=$(sed -n 's/^port \([0-9]*\).*/\1/p' "$work/gateway.out" | head -1)

# It is also the resource update server: tools/peers/update, with one changed file.
"$bin/tools/peers/testhttp" --script tools/peers/scripts/lobby_http.txt --var "gateway_port=$gateway_port" \
  --var "buyu_addr=$fishing_url" --root tools/peers/update --var 'res_root=http://127.0.0.1:{http_port}/res/' \
  --seconds 600 >"$work/http.out" 2>&1 &
http_pid=$!
if ! wait_for_line "$work/http.out" 'listening on'; then
  echo "road: failed at step \"servers\": the test HTTP server did not start" >&2
  exit 4
fi
http_port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/http.out" | head -1)

echo "servers: gateway 127.0.0.1:$gateway_port, directory, account system and resource updates 127.0.0.1:$http_port, fishing $fishing_url"
# Each run starts from the packaged resources (the stored settings stay), so the road shows the
# update of its one file; the fishing visit after it finds the resources current.
rm -rf build/writable/[0-9]*_[0-9]*
# The road's games and purchase, unless the options after -- name their own.
games=(--open-game 101 --open-game 700 --open-game 1200 --open-game 900 --open-game 801 --open-game 601
       --open-game 201 --open-game 1701)
buy=(--buy 101)
for arg in "$@"; do
  case "$arg" in
    --open-game) games=() ;;
    --buy) buy=() ;;
  esac
done
status=0
"$bin/src/app/hallcore" --res res --writable build/writable \
  --directory "http://127.0.0.1:$http_port/svraddr?ver=2" --login guest "${buy[@]}" "${games[@]}" "$@" || status=$?
exec 7>&-
# The other servers hold the gateway's input open too: stop it by its id.
kill "$gateway_pid" 2>/dev/null || true
wait "$gateway_pid" 2>/dev/null || true
gateway_pid=
if [ $status -ne 0 ] || [ $# -ne 0 ]; then
  exit $status
fi

# The fishing game's visit: a fresh gateway whose card warp names the fishing map.
mkfifo "$work/gateway2.in"
"$bin/tools/peers/testgateway" --script tools/peers/scripts/lobby_road_fishing.txt --port "$gateway_port" \
  <"$work/gateway2.in" >"$work/gateway2.out" 2>&1 &
gateway_pid=$!
exec 8>"$work/gateway2.in"
if ! wait_for_line "$work/gateway2.out" '^port '; then
  echo "road: failed at step \"servers\": the test gateway did not start again" >&2
  exit 4
fi
"$bin/src/app/hallcore" --res res --writable build/writable \
  --directory "http://127.0.0.1:$http_port/svraddr?ver=2" --login guest --open-game 1101 --step-seconds 90 || status=$?
exec 8>&-
kill "$gateway_pid" 2>/dev/null || true
wait "$gateway_pid" 2>/dev/null || true
gateway_pid=
if [ $status -ne 0 ]; then
  exit $status
fi

# The hall's dialogs: a fresh gateway with a login-streak gift due, draws left and a mail with coins;
# the gift that pops up is claimed, then the lucky draw and the mailbox are played from the bar.
mkfifo "$work/gateway3.in"
"$bin/tools/peers/testgateway" --script tools/peers/scripts/hall_road.txt --port "$gateway_port" \
  <"$work/gateway3.in" >"$work/gateway3.out" 2>&1 &
gateway_pid=$!
exec 9>"$work/gateway3.in"
if ! wait_for_line "$work/gateway3.out" '^port '; then
  echo "road: failed at step \"servers\": the test gateway did not start a third time" >&2
  exit 4
fi
"$bin/src/app/hallcore" --res res --writable build/writable \
  --directory "http://127.0.0.1:$http_port/svraddr?ver=2" --login guest \
  --hall-dialog Panel_lottery --hall-dialog Panel_mail || status=$?
exec 9>&-
exit $status
