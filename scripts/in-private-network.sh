#!/usr/bin/env bash
# Runs a command inside a private network and mount namespace, so nothing it sends leaves this
# machine: only loopback is up, /etc/hosts maps the web portals the module probes to 127.0.0.1,
# /etc/resolv.conf names no reachable server, and a loopback HTTP server answers on port 80
# (LINKMEND_NO_WEB=1 leaves it out). LINKMEND_NET_ADAPTER=1 adds a wired adapter with an address
# and a default route (a veth pair, eth9 and its peer). LINKMEND_NAMESERVER=ADDRESS names that
# address in /etc/resolv.conf instead of 127.0.0.1 and routes it nowhere (an unreachable route),
# so a lookup sends nothing toward it. LINKMEND_DROP_PORTALS=1 drops every packet to the web
# portals (port 80 of their loopback address, an nftables rule inside the namespace) and leaves the
# web server out, so a connection to a portal is never answered and the probe waits for its
# time-outs, as behind a dead network. Windows programs run with their own copy of the Wine prefix
# and their own wine server, started inside the namespace, so Wine sees the namespace's network:
# one copy kept per build tree, or with LINKMEND_FRESH_PREFIX=1 a fresh copy of the initialised
# prefix for this run alone, removed at the end.
# Needs root (unshare). Usage: scripts/in-private-network.sh COMMAND [ARG...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ "${LINKMEND_IN_PRIVATE_NETWORK:-}" != 1 ]; then
  exec unshare --net --mount --propagation private env LINKMEND_IN_PRIVATE_NETWORK=1 "$0" "$@"
fi

ip link set lo up
if [ "${LINKMEND_NET_ADAPTER:-}" = 1 ]; then
  ip link add eth9 type veth peer name eth9p
  ip link set eth9 up
  ip link set eth9p up
  ip addr add 10.99.0.2/24 dev eth9
  ip route add default via 10.99.0.1 dev eth9
fi
wine_dir="$root/build/win32/wine"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/linkmend-net.XXXXXX")

{
  printf '127.0.0.1 localhost\n::1 localhost ip6-localhost\n'
  if [ -f "$root/data/probe-hosts.txt" ]; then
    grep -v '^#' "$root/data/probe-hosts.txt" | sed -n 's/^\([A-Za-z0-9.-]\+\)$/127.0.0.1 \1/p'
  fi
} > "$scratch/hosts"
nameserver=${LINKMEND_NAMESERVER:-127.0.0.1}
if [ "$nameserver" != 127.0.0.1 ]; then ip route add unreachable "$nameserver/32"; fi
printf 'nameserver %s\n' "$nameserver" > "$scratch/resolv.conf"
mount --bind "$scratch/hosts" /etc/hosts
mount --bind "$scratch/resolv.conf" "$(readlink -f /etc/resolv.conf)"

if [ "${LINKMEND_DROP_PORTALS:-}" = 1 ]; then
  # The portals' names map to 127.0.0.1 above; their HTTP packets go nowhere.
  nft -f - <<'RULES'
table inet linkmend {
  chain output {
    type filter hook output priority 0; policy accept;
    ip daddr 127.0.0.1 tcp dport 80 drop
  }
}
RULES
fi

web_pid=
if [ "${LINKMEND_NO_WEB:-}" != 1 ] && [ "${LINKMEND_DROP_PORTALS:-}" != 1 ]; then
  mkdir -p "$scratch/www"
  python3 -m http.server 80 --bind 127.0.0.1 --directory "$scratch/www" </dev/null >/dev/null 2>&1 &
  web_pid=$!
  for _ in $(seq 50); do
    (exec 3<>/dev/tcp/127.0.0.1/80) 2>/dev/null && break
    sleep 0.1
  done
fi

# A prefix of the namespace's own: copied once per build tree from the initialised one, or
# afresh for this run.
netns_prefix="$wine_dir/netns-prefix"
run_prefix_dir=
if [ "${LINKMEND_FRESH_PREFIX:-}" = 1 ] && [ -f "$wine_dir/prefix/system.reg" ]; then
  run_prefix_dir=$(mktemp -d "$wine_dir/run-prefix.XXXXXX")
  trap 'rm -rf "$run_prefix_dir"' EXIT
  netns_prefix="$run_prefix_dir/prefix"
  cp -a "$wine_dir/prefix" "$netns_prefix"
elif [ -f "$wine_dir/prefix/system.reg" ] && [ ! -f "$netns_prefix/system.reg" ]; then
  rm -rf "$netns_prefix"
  cp -a "$wine_dir/prefix" "$netns_prefix"
fi
export LINKMEND_WINEPREFIX="$netns_prefix"
export LINKMEND_WINE_TMPDIR="$scratch/wine-tmp"
mkdir -p "$LINKMEND_WINE_TMPDIR"

# Windows lists a network card under the network class key; a fresh Wine prefix has no such key.
# Describe the added adapter there as a physical card (Wine names an interface's adapter by a
# GUID made from its index), so the module sees it as Windows would.
if [ "${LINKMEND_NET_ADAPTER:-}" = 1 ] && [ -f "$LINKMEND_WINEPREFIX/system.reg" ]; then
  (
    . "$root/scripts/wine-env.sh"
    guid=$(printf '{%08X-0000-0000-0000-4E6574446576}' "$(ip -o link show dev eth9 | cut -d: -f1)")
    class='HKLM\System\CurrentControlSet\Control\Class\{4D36E972-E325-11CE-BFC1-08002BE10318}\0009'
    wine_server_start
    wine reg add "$class" /v NetCfgInstanceId /t REG_SZ /d "$guid" /f </dev/null >/dev/null 2>&1
    wine reg add "$class" /v Characteristics /t REG_DWORD /d 0x84 /f </dev/null >/dev/null 2>&1
  ) || { echo "in-private-network: cannot describe the adapter to Wine" >&2; exit 1; }
fi

status=0
"$@" || status=$?

if [ -f "$netns_prefix/system.reg" ]; then
  WINEPREFIX="$LINKMEND_WINEPREFIX" TMPDIR="$LINKMEND_WINE_TMPDIR" wineserver -k </dev/null >/dev/null 2>&1 || true
fi
if [ -n "$run_prefix_dir" ]; then rm -rf "$run_prefix_dir"; fi
if [ -n "$web_pid" ]; then kill "$web_pid" 2>/dev/null || true; wait "$web_pid" 2>/dev/null || true; fi
rm -rf "$scratch"
exit $status
