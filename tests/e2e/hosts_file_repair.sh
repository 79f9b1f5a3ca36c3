#!/usr/bin/env bash
# Runs inside the private network (scripts/in-private-network.sh): gives the prefix's hosts file
# a foreign line, checks that the hosts file item reports it and that a repair comments it out,
# then puts the prefix's own hosts file back. The file carries a UTF-8 signature: under Wine a
# hosts file without one cannot be decoded (MLang's detection is a stub there).
# Usage: hosts_file_repair.sh HOST_EXE
set -uo pipefail
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
host=$1
hosts="$LINKMEND_WINEPREFIX/drive_c/windows/system32/drivers/etc/hosts"
saved=$(mktemp)
cp -p "$hosts" "$saved" || { echo "hosts_file_repair: no hosts file in the prefix"; exit 1; }
trap 'cp -p "$saved" "$hosts"; rm -f "$saved" "$hosts.fix"' EXIT

printf '\xEF\xBB\xBF# test hosts\r\n127.0.0.1  localhost\r\n1.2.3.4 evil.test\r\n' >"$hosts"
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
# The rewrite keeps the signature: without it, Wine could not read the repaired file back.
expected=$(printf '\xEF\xBB\xBF# test hosts\r\n127.0.0.1  localhost\r\n#1.2.3.4 evil.test\r\n')
actual=$(cat "$hosts")
if [ "$actual" != "$expected" ]; then
  echo "hosts_file_repair: hosts file after the repair:"; od -c "$hosts" | head -20; exit 1
fi
[ ! -e "$hosts.fix" ] || { echo "hosts_file_repair: side file left behind"; exit 1; }
echo "hosts_file_repair: ok"
