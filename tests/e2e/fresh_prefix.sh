#!/usr/bin/env bash
# scripts/in-private-network.sh with LINKMEND_FRESH_PREFIX=1 (as scripts/run.sh runs it): each run
# gets its own copy of the initialised Wine prefix, so what one run leaves in it never reaches the
# next, and the copy is gone when the run ends.
# Usage: fresh_prefix.sh
set -uo pipefail
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
(. "$scripts/wine-env.sh" && wine_prefix_init)
initialised="$(cd "$scripts/.." && pwd)/build/win32/wine/prefix"
[ -f "$initialised/system.reg" ] || { echo "fresh_prefix: no initialised prefix at $initialised"; exit 1; }

failed=0
used=()
for run in 1 2; do
  # Prints the prefix it ran with; fails when an earlier run's mark is there.
  prefix=$(LINKMEND_FRESH_PREFIX=1 "$scripts/in-private-network.sh" bash -c \
    '[ -f "$LINKMEND_WINEPREFIX/system.reg" ] && [ ! -e "$LINKMEND_WINEPREFIX/left-by-a-run" ] &&
     touch "$LINKMEND_WINEPREFIX/left-by-a-run" && printf "%s\n" "$LINKMEND_WINEPREFIX"' </dev/null)
  status=$?
  [ $status -eq 0 ] || { echo "fresh_prefix: run $run did not start from a clean copy (status $status)"; failed=1; }
  used+=("$prefix")
  [ -n "$prefix" ] && [ ! -e "$prefix" ] || { echo "fresh_prefix: run $run left its copy $prefix"; failed=1; }
  [ "$prefix" != "$initialised" ] || { echo "fresh_prefix: run $run used the initialised prefix itself"; failed=1; }
done
[ ! -e "$initialised/left-by-a-run" ] || { echo "fresh_prefix: a run wrote into the initialised prefix"; failed=1; }
[ $failed -eq 0 ] && echo "fresh_prefix: ok (${used[*]})"
exit $failed
