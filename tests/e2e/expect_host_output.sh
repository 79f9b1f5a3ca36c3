#!/usr/bin/env bash
# Runs linkmend.exe under Wine inside a private network and checks its output.
# Usage: expect_host_output.sh HOST_EXE [HOST ARGS...] -- PATTERN...
# Every PATTERN (an extended regular expression) must match a line of the output; a PATTERN
# starting with "!" must match none. The host must exit 0.
set -uo pipefail
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
args=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do args+=("$1"); shift; done
shift || true
output=$("$scripts/in-private-network.sh" "$scripts/wine-run.sh" "${args[@]}" 2>&1)
status=$?
printf '%s\n' "$output"
if [ $status -ne 0 ]; then echo "expect_host_output: host exited with $status"; exit 1; fi
for pattern in "$@"; do
  if [ "${pattern#!}" != "$pattern" ]; then
    if grep -qE -- "${pattern#!}" <<<"$output"; then echo "expect_host_output: unexpected match: ${pattern#!}"; exit 1; fi
  elif ! grep -qE -- "$pattern" <<<"$output"; then
    echo "expect_host_output: no line matches: $pattern"; exit 1
  fi
done
