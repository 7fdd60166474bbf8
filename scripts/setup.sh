#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the tools need.
# Idempotent: when everything is already installed it only checks and returns.
#
# Another package manager may hold apt's lock at that moment (an unattended upgrade, a second
# setup): each apt step then waits for it, KV_APT_LOCK_WAIT seconds at most (600 by default),
# and says so in one line when it is still held after that.
set -euo pipefail

packages=(
  cmake g++ make pkg-config clang lld
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsndfile1-dev
  libcairo2-dev libpixman-1-dev libpng-dev zlib1g-dev
  libtinyxml-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  espeak-ng sox
  ninja-build
)

# One dpkg-query for the whole list (each call reads dpkg's whole database): the names of the
# packages that are installed, one per line. It fails when it knows one of them not at all.
installed=$'\n'$(dpkg-query -W -f='${Status} ${Package}\n' "${packages[@]}" 2>/dev/null |
                  sed -n 's/^install ok installed //p' || true)$'\n'
missing=()
for p in "${packages[@]}"; do
  case $installed in *$'\n'"$p"$'\n'*) ;; *) missing+=("$p") ;; esac
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
lock_wait=${KV_APT_LOCK_WAIT:-600}
lock_pause=2

# apt-get with its arguments, tried again while another package manager holds a lock, until
# lock_wait seconds have passed (apt itself waits for the dpkg lock for the time that is left).
apt_step() {
  local deadline=$((SECONDS + lock_wait)) log status
  log=$(mktemp "${TMPDIR:-/tmp}/korvanelle-apt.XXXXXX")
  while true; do
    status=0
    $SUDO env DEBIAN_FRONTEND=noninteractive \
      apt-get -o DPkg::Lock::Timeout="$((deadline > SECONDS ? deadline - SECONDS : 0))" "$@" \
      2>"$log" || status=$?
    cat "$log" >&2
    if [ "$status" -eq 0 ]; then
      rm -f "$log"
      return 0
    fi
    if ! grep -q -e 'Could not get lock' -e 'Unable to lock' "$log"; then
      rm -f "$log"
      return "$status"
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      rm -f "$log"
      echo "setup.sh: another package manager still holds apt's lock after ${lock_wait} s;" \
           "run this again once it is done" >&2
      return 1
    fi
    echo "setup.sh: another package manager holds apt's lock; waiting for it" >&2
    sleep "$lock_pause"
  done
}

echo "Installing: ${missing[*]}" >&2
apt_step update -q
apt_step install -y -q --no-install-recommends "${missing[@]}"
