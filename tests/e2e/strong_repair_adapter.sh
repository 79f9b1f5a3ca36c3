#!/usr/bin/env bash
# Runs inside the private network with its wired adapter (scripts/in-private-network.sh with
# LINKMEND_NET_ADAPTER=1): runs the strong repair and checks that it launched netsh (state 9) and
# switched the adapter it selected to automatic addressing and DNS in Wine's registry.
# Usage: strong_repair_adapter.sh HOST_EXE
set -uo pipefail
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
host=$1
interfaces='HKLM\SYSTEM\CurrentControlSet\Services\Tcpip\Parameters\Interfaces'

# Values left by an earlier run would hide a missing write; the values this run writes are
# removed again at the end, so the prefix other runs share stays as it was.
clear_values() {
  local keys key
  keys=$("$scripts/wine-run.sh" reg query "$interfaces" 2>/dev/null | tr -d '\r' | grep -i '^HKEY_LOCAL_MACHINE.*\\{')
  for key in $keys; do
    "$scripts/wine-run.sh" reg delete "$key" /v EnableDHCP /f >/dev/null 2>&1
    "$scripts/wine-run.sh" reg delete "$key" /v NameServer /f >/dev/null 2>&1
  done
}
clear_values
trap clear_values EXIT

output=$("$scripts/wine-run.sh" "$host" strong --yes --records 2>&1 </dev/null)
status=$?
printf '%s\n' "$output"
[ $status -eq 0 ] || { echo "strong_repair_adapter: host exited with $status"; exit 1; }
grep -qE 'record kind=5\(strong-repair\) state=9\(tool-launched\)' <<<"$output" ||
  { echo "strong_repair_adapter: no tool-launched record"; exit 1; }

# Wine names an interface's adapter by a GUID made from its index. (/sys still shows the
# machine's own network namespace, so the index comes from ip.)
index=$(ip -o link show dev eth9 | cut -d: -f1)
guid=$(printf '{%08X-0000-0000-0000-4E6574446576}' "$index")
values=$("$scripts/wine-run.sh" reg query "$interfaces\\$guid" 2>&1 | tr -d '\r')
printf '%s\n' "$values"
grep -qE '^\s+EnableDHCP\s+REG_DWORD\s+0x1$' <<<"$values" || { echo "strong_repair_adapter: EnableDHCP not 1"; exit 1; }
# Wine's reg prints a stray byte after a string value of no bytes (the registry contract test
# reads it back empty).
grep -qE '^\s+NameServer\s+REG_SZ\s*[[:cntrl:]]?$' <<<"$values" ||
  { echo "strong_repair_adapter: NameServer not empty"; exit 1; }
echo "strong_repair_adapter: ok"
