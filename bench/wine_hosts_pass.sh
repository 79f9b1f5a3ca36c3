#!/usr/bin/env bash
# Runs inside the private network (scripts/in-private-network.sh): puts the benchmarks'
# blocking-list hosts file (300,000 lines, UTF-8 with its signature) in the prefix, then runs a
# check, a repair and a second check (which reads every line of the rewritten file), printing
# each record with the seconds since the one before it: a finished record's figure is its item's
# time, at least the mandated second. Puts the prefix's own hosts file back at the end.
# Usage: wine_hosts_pass.sh HOST_EXE MAKE_HOSTS_FILE_TOOL
set -uo pipefail
scripts=$(cd "$(dirname "$0")/../scripts" && pwd)
host=$1
make_hosts=$2
hosts="$LINKMEND_WINEPREFIX/drive_c/windows/system32/drivers/etc/hosts"
saved=$(mktemp)
cp -p "$hosts" "$saved" || { echo "wine_hosts_pass: no hosts file in the prefix"; exit 1; }
trap 'cp -p "$saved" "$hosts"; rm -f "$saved" "$hosts.fix"' EXIT

"$make_hosts" "$hosts" || exit 1

# Each output line with the seconds since the previous one in front (stamped without starting a
# process per line, so the stamps stay close to the arrival of the lines).
timed() {
  local line
  echo "$EPOCHREALTIME start"
  while IFS= read -r line; do echo "$EPOCHREALTIME $line"; done
}
deltas() {
  awk '{ now = $1; $1 = ""; if (NR > 1) printf "%8.3f%s\n", now - previous, $0; previous = now }'
}

for command in check repair check; do
  echo "== $command"
  "$scripts/wine-run.sh" "$host" "$command" --records 2>&1 | timed | deltas | grep -E 'record|summary'
done
