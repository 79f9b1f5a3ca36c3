#!/usr/bin/env bash
# Runs inside the private network (scripts/in-private-network.sh): gives it an Ethernet link with
# an address and a default route, runs the strong repair and checks that it launched netsh
# (state 9) and switched the adapter it selected to automatic addressing and DNS in Wine's
# registry. Wine's prefix has no network class key, without which no adapter counts as
# physical; the test gives it an empty one for the run, as every Windows system has, so the
# adapters are judged by their descriptions. Usage: strong_repair_adapter.sh HOST_EXE
set -uo pipefail
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
host=$1
interfaces='HKLM\SYSTEM\CurrentControlSet\Services\Tcpip\Parameters\Interfaces'
class_key='HKLM\System\CurrentControlSet\Control\Class\{4D36E972-E325-11CE-BFC1-08002bE10318}'

ip link add eth9 type veth peer name eth9p || exit 1
ip link set eth9 up && ip link set eth9p up
ip addr add 10.77.0.2/24 dev eth9
ip route add default via 10.77.0.1 dev eth9

# Values left by an earlier run would hide a missing write.
keys=$("$scripts/wine-run.sh" reg query "$interfaces" 2>/dev/null | tr -d '\r' | grep -i '^HKEY_LOCAL_MACHINE.*\\{')
for key in $keys; do
  "$scripts/wine-run.sh" reg delete "$key" /v EnableDHCP /f >/dev/null 2>&1
  "$scripts/wine-run.sh" reg delete "$key" /v NameServer /f >/dev/null 2>&1
done

had_class_key=0
"$scripts/wine-run.sh" reg query "$class_key" >/dev/null 2>&1 && had_class_key=1
[ $had_class_key -eq 1 ] || "$scripts/wine-run.sh" reg add "$class_key" /f >/dev/null 2>&1 || exit 1
output=$("$scripts/wine-run.sh" "$host" strong 2>&1)
status=$?
[ $had_class_key -eq 1 ] || "$scripts/wine-run.sh" reg delete "$class_key" /f >/dev/null 2>&1
printf '%s\n' "$output"
[ $status -eq 0 ] || { echo "strong_repair_adapter: host exited with $status"; exit 1; }
grep -qE 'record kind=5\(strong-repair\) state=9\(tool-launched\)' <<<"$output" ||
  { echo "strong_repair_adapter: no tool-launched record"; exit 1; }

values=$("$scripts/wine-run.sh" reg query "$interfaces" /s 2>&1 | tr -d '\r')
printf '%s\n' "$values"
grep -qE '^\s+EnableDHCP\s+REG_DWORD\s+0x1$' <<<"$values" || { echo "strong_repair_adapter: EnableDHCP not 1"; exit 1; }
# Wine's reg prints a stray byte after a string value of no bytes (the registry contract test
# reads it back empty).
grep -qE '^\s+NameServer\s+REG_SZ\s*[[:cntrl:]]?$' <<<"$values" ||
  { echo "strong_repair_adapter: NameServer not empty"; exit 1; }
echo "strong_repair_adapter: ok"
