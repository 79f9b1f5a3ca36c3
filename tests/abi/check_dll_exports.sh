#!/usr/bin/env bash
# Linkmend.dll imports only Windows system DLLs and msvcrt, and exports exactly CreateObject.
set -euo pipefail
dll=$1
dump=$(i686-w64-mingw32-objdump -p "$dll")
imports=$(printf '%s\n' "$dump" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
allowed='^(kernel32|user32|advapi32|shell32|shlwapi|ole32|oleaut32|ws2_32|iphlpapi|winhttp|wininet|version|msvcrt|ntdll|dnsapi|mprapi|rpcrt4|secur32|userenv)\.dll$'
status=0
for dll_name in $imports; do
  if ! [[ $dll_name =~ $allowed ]]; then
    echo "unexpected import: $dll_name"; status=1
  fi
done
exports=$(printf '%s\n' "$dump" | awk '/\[Ordinal\/Name Pointer\] Table/{f=1;next} f&&/^[ \t]*\[/{print $NF} f&&/^$/{f=0}')
if [ "$exports" != "CreateObject" ]; then
  echo "exports are not exactly CreateObject:"; printf '%s\n' "$exports"; status=1
fi
echo "imports: $(echo $imports)"
echo "exports: $(echo $exports)"
exit $status
