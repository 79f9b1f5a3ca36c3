#!/usr/bin/env bash
# Runs inside the private network: linkmend.exe without Linkmend.dll beside it, and with a file
# of that name that is no DLL, exits 2 and names the path it tried.
# Usage: missing_dll.sh HOST_EXE
set -uo pipefail
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$1" "$work/linkmend.exe"

failed=0
expect_refusal() {
  local output status
  output=$("$scripts/wine-run.sh" "$work/linkmend.exe" check 2>&1 </dev/null)
  status=$?
  printf '%s\n' "$output"
  [ $status -eq 2 ] || { echo "missing_dll: exited with $status, expected 2"; failed=1; }
  grep -qE '^linkmend.exe: cannot load [A-Za-z]:\\.*\\Linkmend\.dll: error [0-9]+$' <<<"$output" ||
    { echo "missing_dll: no message naming the DLL path"; failed=1; }
}
expect_refusal
printf 'not a library\n' >"$work/Linkmend.dll"
expect_refusal
[ $failed -eq 0 ] && echo "missing_dll: ok"
exit $failed
