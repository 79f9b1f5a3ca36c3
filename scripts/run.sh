#!/usr/bin/env bash
# Builds Linkmend.dll and linkmend.exe for 32-bit Windows and runs the console host under Wine,
# checking this machine as Wine presents it, inside a private network (loopback only).
# Usage: scripts/run.sh [ARGUMENTS OF linkmend.exe]   (default: check), e.g. scripts/run.sh fix --json
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# Building talks on stderr: stdout carries only what linkmend.exe prints (one JSON document with
# --json).
scripts/setup.sh >&2
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target linkmend Linkmend >&2
. scripts/wine-env.sh
wine_prefix_init
[ $# -gt 0 ] || set -- check
# Each run starts from a fresh copy of the initialised prefix: nothing an earlier run left there
# (an adapter's registry entries, a rewritten hosts file) reaches this one.
LINKMEND_FRESH_PREFIX=1 exec scripts/in-private-network.sh scripts/wine-run.sh build/win32/bin/linkmend.exe "$@"
