#!/usr/bin/env bash
# Runs inside the private network (scripts/in-private-network.sh): gives the prefix's hosts file
# one foreign line, runs the example host, which must find exactly the hosts file fault, repair it
# and keep every rule, then puts the prefix's own hosts file back.
# Usage: msvc_host.sh MSVC_HOST_EXE
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scripts=$(cd "$here/../../scripts" && pwd)
host=$1
. "$here/../e2e/foreign_hosts_line.sh"
trap restore_hosts_file EXIT

output=$("$scripts/wine-run.sh" "$host" 4 2>&1)
status=$?
printf '%s\n' "$output"
[ $status -eq 0 ] || { echo "msvc_host: exited with $status"; exit 1; }
grep -qx $'all rules hold\r\\?' <<<"$output" || { echo "msvc_host: no final verdict"; exit 1; }
# The repair reached the machine: the foreign line is commented out.
grep -q '^#1\.2\.3\.4 evil\.test' "$hosts_file" || { echo "msvc_host: the hosts line was not repaired"; exit 1; }
echo "msvc_host: ok"
