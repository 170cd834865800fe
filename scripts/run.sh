#!/usr/bin/env bash
# Installs what is missing, builds, and starts Strovane.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
source scripts/compiler-cache.sh

BUILD_DIR=${STROVANE_BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${COMPILER_CACHE[@]}"
cmake --build "$BUILD_DIR"

if [[ -x "$BUILD_DIR/bin/strovane" ]]; then
  if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    cat <<MSG
There is no display to show the Strovane window on.
Run it under a virtual display:   xvfb-run -a $BUILD_DIR/bin/strovane
or extract frames from a shell:   $BUILD_DIR/bin/strovane-cli --help
MSG
    exit 1
  fi
  exec "$BUILD_DIR/bin/strovane" "$@"
fi
exec "$BUILD_DIR/bin/strovane-cli" --help
