#!/usr/bin/env bash
# Runs linkmend.exe under Wine inside a private network and checks its output.
# Usage: expect_host_output.sh [--status N] HOST_EXE [HOST ARGS...] -- PATTERN...
# Every PATTERN (an extended regular expression) must match a line of the output (stdout and
# stderr); a PATTERN starting with "!" must match none. The host must exit with N (default 0).
# Standard input is empty, as for a program started without a terminal.
set -uo pipefail
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
expected_status=0
if [ "${1:-}" = --status ]; then expected_status=$2; shift 2; fi
args=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do args+=("$1"); shift; done
shift || true
output=$("$scripts/in-private-network.sh" "$scripts/wine-run.sh" "${args[@]}" 2>&1 </dev/null)
status=$?
printf '%s\n' "$output"
if [ $status -ne "$expected_status" ]; then
  echo "expect_host_output: host exited with $status, expected $expected_status"; exit 1
fi
for pattern in "$@"; do
  if [ "${pattern#!}" != "$pattern" ]; then
    if grep -qE -- "${pattern#!}" <<<"$output"; then echo "expect_host_output: unexpected match: ${pattern#!}"; exit 1; fi
  elif ! grep -qE -- "$pattern" <<<"$output"; then
    echo "expect_host_output: no line matches: $pattern"; exit 1
  fi
done
