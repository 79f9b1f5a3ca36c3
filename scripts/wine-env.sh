# Sourced by the scripts that run Windows binaries: a Wine prefix inside the build tree (never
# ~/.wine), its own TMPDIR (where Debian's Wine keeps the server socket) and quiet debug output.
# Usage: . scripts/wine-env.sh   (LINKMEND_WINEPREFIX and LINKMEND_WINE_TMPDIR override the places)
_linkmend_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
_linkmend_wine_dir="$_linkmend_root/build/win32/wine"
export WINEPREFIX="${LINKMEND_WINEPREFIX:-$_linkmend_wine_dir/prefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export TMPDIR="${LINKMEND_WINE_TMPDIR:-$_linkmend_wine_dir/tmp}"
mkdir -p "$TMPDIR"

# Creates and initialises the prefix once per build tree.
wine_prefix_init() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    wineboot -i </dev/null >/dev/null 2>&1
    wineserver -w </dev/null >/dev/null 2>&1 || true
  fi
}

# One persistent wine server for a run, so each program start is cheap. Its output is detached
# from ours, or whoever reads our output waits until the server ends.
# Wine's service processes start with the first program of a server; start them here, detached,
# rather than under a test whose output they would keep open.
wine_server_start() {
  wineserver -p </dev/null >/dev/null 2>&1 || true
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}
wine_server_stop() { wineserver -k </dev/null >/dev/null 2>&1 || true; }
