#!/usr/bin/env bash
# Runs inside the private network (scripts/in-private-network.sh): puts hostile outside files in
# place one at a time and runs a check pass each time, which must end with a result for every
# item. The logger configuration c:\OrvoAvScan\OrvoLog.xml may be written by any local user; the
# data file Data\AAD01.data beside the DLL is read from disk. Nested too deep for the parser's
# recursion, each used to overflow the worker thread's stack. A logger configuration larger than
# its read limit must leave logging off.
# Usage: hostile_inputs.sh CHECK_PASS_HOST_EXE LINKMEND_DLL DATA_FILE
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scripts=$(cd "$here/../../scripts" && pwd)
host=$1
dll=$2
shipped_data=$3

# The host and DLL run from a directory of this test, so its data file replaces no one else's.
work=$(mktemp -d "${TMPDIR:-/tmp}/linkmend-hostile.XXXXXX")
config_dir="$LINKMEND_WINEPREFIX/drive_c/OrvoAvScan"
trap 'rm -rf "$work" "$config_dir"' EXIT
mkdir -p "$work/bin/Data"
cp "$host" "$dll" "$work/bin/"
host_copy="$work/bin/$(basename "$host")"

deep=$(python3 -c 'print("<a>" * 300000, end="")')
failures=0

# Runs one check pass with the files in place; NAME CONFIG_TEXT_FILE DATA_PAYLOAD_FILE ('' for none
# or the shipped data file).
run_case() {
  local name=$1 config=$2 payload=$3
  rm -rf "$config_dir"
  if [ -n "$config" ]; then mkdir -p "$config_dir" && cp "$config" "$config_dir/OrvoLog.xml"; fi
  if [ -n "$payload" ]; then
    python3 "$scripts/make-data-file.py" "$payload" "$work/bin/Data/AAD01.data" || return 1
  else
    cp "$shipped_data" "$work/bin/Data/AAD01.data"
  fi
  local output status
  output=$("$scripts/wine-run.sh" "$host_copy" 2>&1)
  status=$?
  printf '%s: %s\n' "$name" "$output"
  if [ $status -ne 0 ] || ! grep -q 'pass ended, 7 item results' <<<"$output"; then
    echo "hostile_inputs: $name: the check pass did not end with seven item results (status $status)"
    failures=$((failures + 1))
    return 1
  fi
  if grep -qi 'stack overflow' <<<"$output"; then
    echo "hostile_inputs: $name: stack overflow"
    failures=$((failures + 1))
    return 1
  fi
}

printf '<Root>%s' "$deep" >"$work/deep-config.xml"
run_case "logger configuration nested 300000 deep" "$work/deep-config.xml" ""

printf '<r><ip>192.0.2.1</ip><!DOCTYPEX[>%s' "$deep" >"$work/doctype.xml"
run_case "data file behind a keyword without blank" "" "$work/doctype.xml"

printf '<r><ip>192.0.2.1</ip><a">%s' "$deep" >"$work/quote.xml"
run_case "data file behind a quote in a name" "" "$work/quote.xml"

# A configuration enabling the log file, padded past the 1 MiB read limit: no log is written.
python3 -c 'import sys; sys.stdout.write("<Root><Global LogLevel=\"4\" LogToFile=\"1\"/></Root>" + " " * (1 << 20))' \
  >"$work/large-config.xml"
if run_case "logger configuration over the read limit" "$work/large-config.xml" ""; then
  if [ -n "$(find "$config_dir/Log" -type f 2>/dev/null)" ]; then
    echo "hostile_inputs: a configuration over the read limit turned logging on"
    failures=$((failures + 1))
  fi
fi

[ $failures -eq 0 ] || exit 1
echo "hostile_inputs: ok"
