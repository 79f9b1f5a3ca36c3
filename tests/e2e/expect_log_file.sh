#!/usr/bin/env bash
# Runs a check pass of linkmend.exe under Wine in a private network with c:\OrvoAvScan\OrvoLog.xml
# enabling level 4 in the run's prefix, and checks that the step lines land in
# c:\OrvoAvScan\Log\linkmend.exe\<pid>_<date>.log. Usage: expect_log_file.sh HOST_EXE
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scripts=$(cd "$here/../../scripts" && pwd)

if [ "${LINKMEND_IN_PRIVATE_NETWORK:-}" != 1 ]; then
  exec "$scripts/in-private-network.sh" "$0" "$@"
fi

config_dir="$LINKMEND_WINEPREFIX/drive_c/OrvoAvScan"
rm -rf "$config_dir"
mkdir -p "$config_dir"
printf '<Root><Global LogLevel="4" LogToFile="1"/></Root>' > "$config_dir/OrvoLog.xml"
trap 'rm -rf "$config_dir"' EXIT

output=$("$scripts/wine-run.sh" "$@" check 2>&1)
status=$?
printf '%s\n' "$output"
if [ $status -ne 0 ]; then echo "expect_log_file: host exited with $status"; exit 1; fi

logs=$(find "$config_dir/Log" -type f 2>/dev/null)
printf 'log files: %s\n' "$logs"
count=$(printf '%s' "$logs" | grep -c . || true)
if [ "$count" -ne 1 ]; then echo "expect_log_file: expected one log file, found $count"; exit 1; fi
if ! grep -qE '/OrvoAvScan/Log/linkmend\.exe/[0-9]+_[0-9]{4}-[0-9]{2}-[0-9]{2}\.log$' <<<"$logs"; then
  echo "expect_log_file: unexpected log file name"; exit 1
fi
# Step texts end in CR LF themselves, so a record's tail is on the line after its head.
if ! grep -qaE '^\[[0-9]{2}-[0-9]{2}-[0-9]{2}-[0-9]{3}\] >> \[L4\] \[QV::QVNetFixItemUtil::MyOutput\] ' "$logs" ||
   ! grep -qaE '<< \[linkmend\.exe\(PID:[0-9]+\)\|\(SID:[0-9]+\)\|step_output\.cpp\(Line:76\)\]'$'\r''$' "$logs"; then
  echo "expect_log_file: no step line in the log file"; head -c 2000 "$logs"; exit 1
fi
if grep -qa '\[L5\]' "$logs"; then echo "expect_log_file: a level-5 record was written"; exit 1; fi
echo "expect_log_file: $(grep -ac 'MyOutput' "$logs") step lines"
