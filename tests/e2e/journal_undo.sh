#!/usr/bin/env bash
# Runs inside the private network (scripts/in-private-network.sh): a proxy in the current user's
# Internet settings and a foreign hosts line; "fix --json" repairs both and lists the changes,
# "undo --yes" puts back the proxy values and the hosts file's bytes exactly. Then the conflict
# case: the hosts file is edited between fix and undo, and undo leaves it alone (exit status 1)
# while it puts the proxy back. The prefix's own hosts file and settings are put back at the end.
# Usage: journal_undo.sh HOST_EXE
set -uo pipefail
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
host=$1
settings='HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings'
hosts="$LINKMEND_WINEPREFIX/drive_c/windows/system32/drivers/etc/hosts"
saved=$(mktemp)
before=$(mktemp)
cp -p "$hosts" "$saved" || { echo "journal_undo: no hosts file in the prefix"; exit 1; }
cleanup() {
  cp -p "$saved" "$hosts"
  rm -f "$saved" "$before" "$hosts.fix"
  "$scripts/wine-run.sh" reg delete "$settings" /v ProxyEnable /f >/dev/null 2>&1
  "$scripts/wine-run.sh" reg delete "$settings" /v ProxyServer /f >/dev/null 2>&1
}
trap cleanup EXIT
fail() { echo "journal_undo: $*"; exit 1; }

# The proxy values as the registry holds them (sorted: the order of values is no promise).
proxy_values() {
  "$scripts/wine-run.sh" reg query "$settings" 2>/dev/null | tr -d '\r' | grep -E '^ +(ProxyEnable|ProxyServer|ProxyOverride|AutoConfigURL) ' | sort
  "$scripts/wine-run.sh" reg query "$settings\\Connections" 2>/dev/null | tr -d '\r' | grep -E '^ +' | sort
}

set_up() {
  printf '\xEF\xBB\xBF# test hosts\r\n127.0.0.1  localhost\r\n10.1.2.3 intranet.corp\r\n' >"$hosts"
  cp -p "$hosts" "$before"
  "$scripts/wine-run.sh" reg add "$settings" /v ProxyEnable /t REG_DWORD /d 1 /f >/dev/null 2>&1 || fail "reg add"
  "$scripts/wine-run.sh" reg add "$settings" /v ProxyServer /t REG_SZ /d 198.51.100.80:3128 /f >/dev/null 2>&1 ||
    fail "reg add"
}

set_up
proxy_before=$(proxy_values)
grep -q 'ProxyServer.*198.51.100.80:3128' <<<"$proxy_before" || fail "the proxy was not set: $proxy_before"

output=$("$scripts/wine-run.sh" "$host" fix --json 2>/dev/null)
printf '%s\n' "$output"
grep -q '"summary" : "hosts file: 1 line commented out: 10.1.2.3 intranet.corp (copy kept)"' <<<"$output" ||
  fail "fix --json does not list the hosts change"
grep -q '"summary" : "proxy of the default connection: 198.51.100.80:3128 turned off"' <<<"$output" ||
  fail "fix --json does not list the proxy change"
cmp -s "$hosts" "$before" && fail "fix left the hosts file as it was"
[ "$(proxy_values)" != "$proxy_before" ] || fail "fix left the proxy as it was"

output=$("$scripts/wine-run.sh" "$host" undo --yes 2>&1)
printf '%s\n' "$output"
grep -q '^Undo: [1-9][0-9]* put back, 0 conflict(s), 0 failed\.$' <<<"$output" || fail "undo did not put everything back"
cmp -s "$hosts" "$before" || { od -c "$hosts" | head; fail "the hosts file's bytes differ after undo"; }
proxy_after=$(proxy_values)
[ "$proxy_after" = "$proxy_before" ] || fail "the proxy values differ after undo:
before: $proxy_before
after:  $proxy_after"

# A second undo has nothing left to undo from these runs once every run is undone.
history=$("$scripts/wine-run.sh" "$host" history 2>&1)
printf '%s\n' "$history"
grep -qE '  fix  [1-9][0-9]* changes?  undone$' <<<"$history" || fail "history does not show the undone fix"

# The conflict case: the hosts file is edited after the fix.
set_up
proxy_before=$(proxy_values)
"$scripts/wine-run.sh" "$host" fix >/dev/null 2>&1
printf '192.0.2.7 edited.after.fix\r\n' >>"$hosts"
edited=$(mktemp)
cp -p "$hosts" "$edited"
output=$("$scripts/wine-run.sh" "$host" undo --yes 2>&1)
status=$?
printf '%s\n' "$output"
[ $status -eq 1 ] || { rm -f "$edited"; fail "undo with a conflict exited with $status"; }
grep -q 'conflict: .*hosts: changed since the run' <<<"$output" || { rm -f "$edited"; fail "no hosts conflict reported"; }
cmp -s "$hosts" "$edited" || { rm -f "$edited"; fail "undo wrote over the edited hosts file"; }
rm -f "$edited"
[ "$(proxy_values)" = "$proxy_before" ] || fail "the proxy was not put back beside the conflict"
echo "journal_undo: ok"
