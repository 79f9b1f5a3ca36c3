#!/usr/bin/env bash
# Builds Linkmend.dll and linkmend.exe for 32-bit Windows and runs the console host under Wine,
# checking this machine as Wine presents it, inside a private network (loopback only).
# Usage: scripts/run.sh [check | repair | repair-all | strong | --mode N]   (default: check)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target linkmend Linkmend
. scripts/wine-env.sh
wine_prefix_init
[ $# -gt 0 ] || set -- check
exec scripts/in-private-network.sh scripts/wine-run.sh build/win32/bin/linkmend.exe "$@"
