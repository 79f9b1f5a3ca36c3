#!/usr/bin/env bash
# Runs a Windows program under Wine with the build tree's prefix (CTest's emulator).
. "$(dirname "$0")/wine-env.sh"
wine_prefix_init
exec wine "$@"
