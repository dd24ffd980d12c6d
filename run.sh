#!/usr/bin/env bash
# Installs what is missing, builds corvex and starts it. Arguments go to corvex (a .cvx file
# to open).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target corvex semlist corvex-cli
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'TXT'
corvex needs a graphical display, and none is set (DISPLAY is empty).
On a machine without a screen, run it inside a virtual one:

    xvfb-run -a -s "-screen 0 1280x1024x24" ./run.sh

TXT
  exit 1
fi
exec build/apps/corvex "$@"
