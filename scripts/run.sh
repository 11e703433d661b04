#!/usr/bin/env bash
# Installs the dependencies, builds and starts the program. Without a display it runs
# under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

cmake --preset default
cmake --build --preset default -j "${JOBS:-$(nproc)}" --target vantrel_studio

BIN="build/default/bin/vantrel-studio"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$BIN" "$@"
fi
exec "$BIN" "$@"
