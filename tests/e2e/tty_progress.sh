#!/usr/bin/env bash
# Runs inside the private network: on a terminal (a pseudo-terminal from script(1)) the progress
# is one updating line with a bar, not the plain lines a pipe gets.
# Usage: tty_progress.sh HOST_EXE
set -uo pipefail
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
script -qec "'$scripts/wine-run.sh' '$1' check" /dev/null </dev/null >"$work/tty.out" 2>&1
status=$?
[ $status -eq 0 ] || { echo "tty_progress: exited with $status"; cat -A "$work/tty.out" | head -40; exit 1; }
# Wine's console draws through escape sequences of its own and may move the cursor over blanks:
# compare the text without them and without blanks.
text=$(sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$work/tty.out" | tr -d ' \t\n')
grep -q '\[####################\]100%webreachability:sound' <<<"$text" ||
  { echo "tty_progress: no full bar for the last record"; cat -A "$work/tty.out" | head -40; exit 1; }
if grep -q '\[100%\]' <<<"$text"; then echo "tty_progress: plain progress lines on a terminal"; exit 1; fi
grep -q 'Nofaultsfound\.' <<<"$text" || { echo "tty_progress: no report"; exit 1; }
echo "tty_progress: ok"
