#!/usr/bin/env bash
# Configures a build folder once; later calls only build. Usage: tools/configure.sh DIR [cmake flags…]
set -euo pipefail
dir=$1; shift
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja "$@" >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log" >&2; exit 1; }
fi
