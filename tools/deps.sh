#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need, when any is missing.
# As root it runs apt-get itself; otherwise it prints the exact command and stops.
# tools/deps.sh --web adds what the web build and its tests need; --web-test also the browser test's.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git python3
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libsqlite3-dev libcurl4-openssl-dev libssl-dev openssl curl zlib1g-dev
  libhiredis-dev redis-server libboost1.81-dev libicu-dev
  libglfw3-dev libgles-dev libegl-dev libopenal-dev libstb-dev
  xvfb xauth locales clang-format-14 clang-14 libclang-rt-14-dev
  python3-matplotlib
)
# The web build: Debian's emscripten (em++, libc++ 13, Node) and GoogleTest's sources to build for it.
web_packages=(emscripten nodejs googletest)
# The browser test (--web-test, on top of --web): Debian's Chromium, driven by playwright-core from
# npm (npm comes with some Node.js packagings; Debian has it apart).
browser_packages=(chromium)
command -v npm >/dev/null 2>&1 || browser_packages+=(npm)
if [ "${1:-}" = "--web" ] || [ "${1:-}" = "--web-test" ]; then
  packages+=("${web_packages[@]}")
fi
if [ "${1:-}" = "--web-test" ]; then
  packages+=("${browser_packages[@]}")
fi

# One dpkg-query for the whole list: it runs on every ./play, so it must cost next to nothing.
missing_packages() {
  missing=()
  local installed
  installed=" $(dpkg-query -W -f='${Package}=${db:Status-Status} ' "${packages[@]}" 2>/dev/null || true) "
  for p in "${packages[@]}"; do
    [[ "$installed" == *" $p=installed "* ]] || missing+=("$p")
  done
}
missing_packages
[ ${#missing[@]} -eq 0 ] && exit 0

# apt waits for a package manager that is busy (another install, or ./play and ./test started
# together) instead of failing at once on its lock.
wait_lock="-o DPkg::Lock::Timeout=900"
line="apt-get $wait_lock update && DEBIAN_FRONTEND=noninteractive apt-get $wait_lock install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Quorbital needs these Debian packages: ${missing[*]}" >&2
  echo "Install them as root, then run this again:" >&2
  echo "  sudo sh -c '$line'" >&2
  exit 1
fi
# Two of our own commands installing at once take turns; the second finds what the first installed.
exec 9>/var/lock/quorbital-deps.lock
flock 9
missing_packages
[ ${#missing[@]} -eq 0 ] && exit 0
line="apt-get $wait_lock update && DEBIAN_FRONTEND=noninteractive apt-get $wait_lock install -y --no-install-recommends ${missing[*]}"
echo "Installing missing packages: ${missing[*]}" >&2
sh -c "$line" >&2
