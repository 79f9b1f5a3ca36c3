#!/usr/bin/env bash
# Runs inside the private network (scripts/in-private-network.sh): gives the prefix's hosts file
# the form Windows itself writes (ANSI without a byte-order mark, CR LF line ends) with comments
# and two foreign lines, checks that the hosts file item reports them, that a repair comments out
# exactly those two lines and writes ANSI again without a mark, and that a second check finds the
# file sound; then puts the prefix's own hosts file back. Wine's code-page detection is a stub, so
# this is the path of a system without detection.
# Usage: hosts_file_repair.sh HOST_EXE
set -uo pipefail
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
host=$1
hosts="$LINKMEND_WINEPREFIX/drive_c/windows/system32/drivers/etc/hosts"
saved=$(mktemp)
cp -p "$hosts" "$saved" || { echo "hosts_file_repair: no hosts file in the prefix"; exit 1; }
trap 'cp -p "$saved" "$hosts"; rm -f "$saved" "$hosts.fix"' EXIT

printf '# test hosts, caf\xE9\r\n\r\n127.0.0.1  localhost\r\n1.2.3.4 evil.test\r\n   # indented comment\r\n203.0.113.66 portal.example\r\n' >"$hosts"
output=$("$scripts/wine-run.sh" "$host" check --records 2>&1)
status=$?
printf '%s\n' "$output"
# A fault found and not repaired: exit status 1.
[ $status -eq 1 ] || { echo "hosts_file_repair: check exited with $status"; exit 1; }
grep -qE '\(fault\) item=4\(hosts-file\) code=0x1' <<<"$output" || { echo "hosts_file_repair: no hosts fault"; exit 1; }

output=$("$scripts/wine-run.sh" "$host" repair --records 2>&1)
status=$?
printf '%s\n' "$output"
[ $status -eq 0 ] || { echo "hosts_file_repair: repair exited with $status"; exit 1; }
# Every line in its place, the two foreign ones commented out; ANSI bytes, no mark, CR LF.
expected=$(mktemp)
printf '# test hosts, caf\xE9\r\n\r\n127.0.0.1  localhost\r\n#1.2.3.4 evil.test\r\n   # indented comment\r\n#203.0.113.66 portal.example\r\n' >"$expected"
if ! cmp -s "$expected" "$hosts"; then
  echo "hosts_file_repair: hosts file after the repair:"; od -c "$hosts" | head -20; rm -f "$expected"; exit 1
fi
rm -f "$expected"
[ ! -e "$hosts.fix" ] || { echo "hosts_file_repair: side file left behind"; exit 1; }

output=$("$scripts/wine-run.sh" "$host" check --records 2>&1)
status=$?
printf '%s\n' "$output"
if grep -qE '\(fault\) item=4' <<<"$output"; then echo "hosts_file_repair: repaired file still a fault"; exit 1; fi
[ $status -eq 0 ] || { echo "hosts_file_repair: check after the repair exited with $status"; exit 1; }
echo "hosts_file_repair: ok"
