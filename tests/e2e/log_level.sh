#!/usr/bin/env bash
# Runs inside the private network: --log-level N gives this run a log at level N through an Exe
# entry in c:\OrvoAvScan\OrvoLog.xml, prints the log file's path, and afterwards leaves the
# configuration exactly as it was, or absent when there was none. A configuration the logger
# cannot read is left alone and refused with exit 2.
# Usage: log_level.sh HOST_EXE
set -uo pipefail
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
host=$1
config_dir="$LINKMEND_WINEPREFIX/drive_c/OrvoAvScan"
config="$config_dir/OrvoLog.xml"
work=$(mktemp -d)
rm -rf "$config_dir"
trap 'rm -rf "$config_dir" "$work"' EXIT

fail() { echo "log_level: $*"; exit 1; }

# The Windows path printed after "log: ", as a path of the prefix.
log_file_of() {
  local path
  path=$(sed -n 's/^log: \(c:\\OrvoAvScan\\Log\\linkmend\.exe\\[0-9]*_[0-9-]*\.log\)\r\?$/\1/p' "$1" | head -n 1)
  [ -n "$path" ] || return 1
  printf '%s/drive_c/%s\n' "$LINKMEND_WINEPREFIX" "$(printf '%s' "${path#c:\\}" | tr '\\' '/')"
}

# 1. A configuration with another program's entry: level 4 for this run, the file put back.
mkdir -p "$config_dir"
printf '<Root>\r\n  <Global LogLevel="0" LogToFile="0">\r\n    <Exe Name="other.exe" LogLevel="5" LogToFile="1"/>\r\n  </Global>\r\n</Root>\r\n' >"$config"
cp "$config" "$work/original.xml"
"$scripts/wine-run.sh" "$host" check --log-level 4 >"$work/out1" 2>&1 </dev/null
status=$?
cat "$work/out1"
[ $status -eq 0 ] || fail "check --log-level 4 exited with $status"
cmp "$work/original.xml" "$config" || fail "the configuration was not put back as it was"
[ -z "$(ls "$config_dir" | grep -i linkmend-)" ] || fail "a record or side file was left: $(ls "$config_dir")"
log=$(log_file_of "$work/out1") || fail "no log path printed"
[ -f "$log" ] || fail "printed log file $log does not exist"
grep -qa '\[L4\] \[QV::QVNetFixItemUtil::MyOutput\]' "$log" || fail "no step line in $log"
if grep -qa '\[L5\]' "$log"; then fail "level-5 records at level 4"; fi

# 2. No configuration: level 5, the JSON document alone on stdout, the file removed afterwards.
rm -rf "$config_dir"
"$scripts/wine-run.sh" "$host" check --json --log-level 5 >"$work/out2" 2>"$work/err2" </dev/null
status=$?
cat "$work/out2" "$work/err2"
[ $status -eq 0 ] || fail "check --json --log-level 5 exited with $status"
python3 -c 'import json,sys; json.load(open(sys.argv[1]))' "$work/out2" || fail "stdout is not one JSON document"
[ ! -e "$config" ] || fail "the configuration the run created was left behind"
log=$(log_file_of "$work/err2") || fail "no log path printed on stderr"
grep -qa '\[L5\]' "$log" || fail "no level-5 record in $log"

# 3. A configuration the logger cannot read: refused, untouched.
printf '<Root><Global LogLevel="4">' >"$config"
cp "$config" "$work/broken.xml"
output=$("$scripts/wine-run.sh" "$host" check --log-level 4 2>&1 </dev/null)
status=$?
printf '%s\n' "$output"
[ $status -eq 2 ] || fail "a broken configuration: exited with $status, expected 2"
grep -q 'OrvoLog.xml left as it is' <<<"$output" || fail "no message naming the configuration"
cmp "$work/broken.xml" "$config" || fail "the broken configuration was changed"

# 4. A run killed after its install left its record: the next run puts the file back first and
# says so, then puts back its own edit.
cp "$work/original.xml" "$config"
entry='<Exe Name="linkmend.exe" LogLevel="5" LogToFile="1"/>'
installed=$(cat "$work/original.xml"; printf '%s' "$entry")
printf '%s' "$installed" >"$config"
{
  printf 'linkmend.exe --log-level record\r\noriginal %d\r\ninstalled %d\r\nentry %d\r\n' \
    "$(wc -c <"$work/original.xml")" "$(printf '%s' "$installed" | wc -c)" "${#entry}"
  cat "$work/original.xml"
  printf '%s%s' "$installed" "$entry"
} >"$work/record"
cp "$work/record" "$config.linkmend-record"
"$scripts/wine-run.sh" "$host" check --log-level 4 >"$work/out4" 2>&1 </dev/null
status=$?
cat "$work/out4"
[ $status -eq 0 ] || fail "a run after a killed one exited with $status"
grep -q 'an earlier run with --log-level did not finish' "$work/out4" || fail "the leftover was not told"
cmp "$work/original.xml" "$config" || fail "the configuration was not put back after a killed run"
[ ! -e "$config.linkmend-record" ] || fail "the record was left"

# 5. The same leftover before a run without --log-level: put back before the module reads it.
printf '%s' "$installed" >"$config"
cp "$work/record" "$config.linkmend-record"
"$scripts/wine-run.sh" "$host" check >"$work/out5" 2>&1 </dev/null
status=$?
cat "$work/out5"
[ $status -eq 0 ] || fail "a plain run after a killed one exited with $status"
grep -q 'an earlier run with --log-level did not finish' "$work/out5" || fail "the leftover was not told (plain run)"
cmp "$work/original.xml" "$config" || fail "the configuration was not put back by a plain run"
[ ! -e "$config.linkmend-record" ] || fail "the record was left (plain run)"
echo "log_level: ok"
