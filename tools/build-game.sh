#!/usr/bin/env bash
# Installs what is missing and builds the game and the backend server program when something
# changed; ./play runs it before starting the game. Nothing changed costs a few milliseconds.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
tools/configure.sh build
# The stamp is the time the last successful build started: when no file of the tree is newer and
# both programs are there, the build is skipped (cmake and ninja alone take longer than the game's
# first frame). It is taken before the build, so that an edit made while it runs still counts.
stamp=build/.play-built
if [ -x build/quorbital ] && [ -x build/quorbital-backend ] && [ -f "$stamp" ] &&
   [ -z "$(find CMakeLists.txt cmake app engine game sdk backend assets tools -newer "$stamp" -print -quit)" ]; then
  exit 0
fi
touch "$stamp.next"
cmake --build build --target quorbital quorbital-backend >build.play.log 2>&1 || { cat build.play.log >&2; exit 1; }
mv -f "$stamp.next" "$stamp"
