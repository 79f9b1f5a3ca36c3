# Sourced by the end-to-end scripts that run inside the private network: gives the prefix's hosts
# file a foreign line and puts the prefix's own file back when the script ends. The file is ANSI
# without a byte-order mark, the form Windows itself writes.
hosts_file="$LINKMEND_WINEPREFIX/drive_c/windows/system32/drivers/etc/hosts"
hosts_saved=$(mktemp)
cp -p "$hosts_file" "$hosts_saved" || { echo "no hosts file in the prefix"; exit 1; }
restore_hosts_file() { cp -p "$hosts_saved" "$hosts_file"; rm -f "$hosts_saved" "$hosts_file.fix"; }
printf '# test hosts\r\n127.0.0.1  localhost\r\n1.2.3.4 evil.test\r\n' >"$hosts_file"
