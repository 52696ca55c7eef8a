#!/usr/bin/env bash
# Configures the web build (em++, libc++ 13) in its own folder once; later calls only build.
# Usage: tools/configure-web.sh [DIR] [cmake flags…]   (DIR defaults to build-web)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-web}
[ $# -gt 0 ] && shift
if ! command -v em++ >/dev/null; then
  echo "The web build needs Debian's emscripten: run tools/deps.sh --web" >&2
  exit 1
fi
# The emscripten tools run on Node and find their JavaScript modules (acorn, terser) there.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/WebToolchain.cmake" \
    -DQUORBITAL_BENCH=OFF "$@" >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log" >&2; exit 1; }
fi
