#!/usr/bin/env bash
# Installs what the build needs from Debian's packages, when it is missing. While another package
# installation holds the package manager's locks, each apt-get call waits for them up to 300 s: the
# install through apt's own lock time-out, the package list update (whose list lock that option
# does not cover) by trying again every 5 s. Past that, or on any other refusal, one line names what
# is missing and how to install it, and the set-up fails.
set -euo pipefail
pkgs=(cmake ninja-build pkg-config g++ clang libclang-rt-14-dev
      libcurl4-openssl-dev rapidjson-dev libtinyxml2-dev libminizip-dev libchipmunk-dev zlib1g-dev
      libssl-dev libboost-dev libcpp-httplib-dev libgtest-dev libgmock-dev libbenchmark-dev)
lock_wait=300
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# apt-get update, tried again while another process holds the package lists' lock.
update_lists() {
  local deadline=$((SECONDS + lock_wait)) out
  while :; do
    if out=$("${apt_get[@]}" update -qq 2>&1); then
      [ -z "$out" ] || printf '%s\n' "$out"
      return 0
    fi
    if [[ $out != *"Could not get lock"* ]] || ((SECONDS + 5 > deadline)); then
      printf '%s\n' "$out" >&2
      return 1
    fi
    sleep 5
  done
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  apt_get=("${sudo_cmd[@]}" env LC_ALL=C DEBIAN_FRONTEND=noninteractive apt-get
           -o "DPkg::Lock::Timeout=${lock_wait}")
  if ! update_lists || ! "${apt_get[@]}" install -y -qq "${missing[@]}"; then
    echo "setup: not installed (package manager busy past ${lock_wait} s, or refused): ${missing[*]};" \
      "install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi
