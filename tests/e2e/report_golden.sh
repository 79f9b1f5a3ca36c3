#!/usr/bin/env bash
# Runs inside the private network (scripts/in-private-network.sh): with a foreign line in the
# prefix's hosts file, the output of "check" (exit 1) and of "fix" (exit 0) through a pipe must
# equal the golden files once the times are masked, and hold no control characters.
# Usage: report_golden.sh HOST_EXE GOLDEN_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scripts=$(cd "$here/../../scripts" && pwd)
host=$1
golden=$2
work=$(mktemp -d)
. "$here/foreign_hosts_line.sh"
trap 'restore_hosts_file; rm -rf "$work"' EXIT

# Elapsed times: "m:ss" in the progress lines, "N.N s" in the report's first line; the journaled
# run's number and time (the prefix keeps the journal of earlier runs).
mask_times() {
  sed -E 's/^(\[[ 0-9]{3}%\]) [0-9]+:[0-9]{2} /\1 M:SS /; s/ [0-9]+\.[0-9] s/ N.N s/g
          s/run [0-9]{6} \(([a-z-]+), [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\)/run NNNNNN (\1, DATE TIME)/
          s/run-[0-9]{6}\.json/run-NNNNNN.json/'
}

failed=0
run_and_compare() {
  local name=$1 expected_status=$2
  shift 2
  "$scripts/wine-run.sh" "$host" "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null
  local status=$?
  cat "$work/$name.out" "$work/$name.err"
  if [ $status -ne "$expected_status" ]; then
    echo "report_golden: $name exited with $status, expected $expected_status"; failed=1
  fi
  if tr -d '\n' <"$work/$name.out" | LC_ALL=C grep -q '[[:cntrl:]]'; then
    echo "report_golden: $name wrote control characters into a pipe:"; od -c "$work/$name.out" | head -20; failed=1
  fi
  mask_times <"$work/$name.out" >"$work/$name.masked"
  if ! diff -u "$golden/$name.txt" "$work/$name.masked"; then
    echo "report_golden: $name differs from $golden/$name.txt"; failed=1
  fi
}

run_and_compare check 1 check
run_and_compare fix 0 fix
[ $failed -eq 0 ] && echo "report_golden: ok"
exit $failed
