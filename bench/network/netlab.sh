#!/usr/bin/env bash
# A small network of our own for races on a bad link: network namespaces joined by a bridge, each
# player's link delayed (vde_switch + wirefilter; this kernel has no netem) and lossy (nftables).
# Sourced by bench/network/bad_link_race.sh and by the suite's delayed-link test. Needs root.
#
#   netlab_up PREFIX DIR DELAY_MS JITTER_MS LOSS_PERCENT   makes PREFIX-srv (10.213.0.1) and the
#                                                          players PREFIX-a (.2) and PREFIX-b (.3)
#   netlab_partition PREFIX HOST on|off                    cuts HOST (a or b) off from everything
#   netlab_down PREFIX DIR                                 ends what netlab_up started, by pid
#
# Addresses are 10.213.0.0/24 inside these namespaces only: no packet leaves them.

netlab_ns() { echo "$1-$2"; }

netlab_up() {
    local p=$1 dir=$2 delay=$3 jitter=$4 loss=$5
    mkdir -p "$dir"
    local hub; hub=$(netlab_ns "$p" hub)
    ip netns add "$hub"
    ip -n "$hub" link set lo up
    ip -n "$hub" link add br0 type bridge
    ip -n "$hub" link set br0 up
    local n=1 h ns
    for h in srv a b; do
        ns=$(netlab_ns "$p" "$h")
        ip netns add "$ns"
        ip -n "$ns" link set lo up
        ip -n "$ns" link add eth0 type veth peer name "v$h" netns "$hub"
        ip -n "$ns" addr add "10.213.0.$n/24" dev eth0
        ip -n "$ns" link set eth0 up
        ip -n "$hub" link set "v$h" up
        if [ "$h" = srv ]; then
            ip -n "$hub" link set "v$h" master br0
        else
            # The player's side of the hub: its own bridge with tap A, and tap B on the hub's
            # bridge; vde_switch and wirefilter carry the frames from A to B, late.
            ip -n "$hub" link add "bd$h" type bridge
            ip -n "$hub" tuntap add dev "ta$h" mode tap
            ip -n "$hub" tuntap add dev "tb$h" mode tap
            ip -n "$hub" link set "v$h" master "bd$h"
            ip -n "$hub" link set "ta$h" master "bd$h"
            ip -n "$hub" link set "tb$h" master br0
            local dev
            for dev in "bd$h" "ta$h" "tb$h"; do ip -n "$hub" link set "$dev" up; done
            ip netns exec "$hub" vde_switch --daemon --hub --tap "ta$h" --sock "$dir/sw$h" \
                --pidfile "$dir/sw$h.pid" </dev/null >"$dir/sw$h.log" 2>&1
            ip netns exec "$hub" setsid -f sh -c "echo \$\$ > '$dir/wf$h.pgid'; sleep infinity | \
                wirefilter -v '$dir/sw$h:tap://tb$h' -d $delay+$jitter" </dev/null >"$dir/wf$h.log" 2>&1
            if [ "$loss" != 0 ]; then
                # Each direction loses LOSS % of its packets.
                local per1000; per1000=$(awk -v l="$loss" 'BEGIN { printf "%d", l * 10 }')
                ip netns exec "$ns" nft -f - <<EOF
table inet rlloss {
    chain in { type filter hook input priority 0; numgen random mod 1000 < $per1000 drop; }
    chain out { type filter hook output priority 0; numgen random mod 1000 < $per1000 drop; }
}
EOF
            fi
        fi
        n=$((n + 1))
    done
    # Static neighbours: no ARP lost to the lossy link.
    local i j
    for i in 1 2 3; do
        for j in 1 2 3; do
            [ "$i" = "$j" ] && continue
            local from; from=$(netlab_ns "$p" "$(echo srv a b | cut -d' ' -f$i)")
            local to; to=$(netlab_ns "$p" "$(echo srv a b | cut -d' ' -f$j)")
            local mac; mac=$(ip -n "$to" -o link show eth0 | sed -n 's/.*link\/ether \([0-9a-f:]*\).*/\1/p')
            ip -n "$from" neigh replace "10.213.0.$j" lladdr "$mac" dev eth0 nud permanent
        done
    done
    # The link carries frames once wirefilter is in: wait for a first answer.
    local tries
    for tries in $(seq 1 50); do
        if ip netns exec "$(netlab_ns "$p" a)" ping -c1 -W1 10.213.0.1 >/dev/null 2>&1 &&
            ip netns exec "$(netlab_ns "$p" b)" ping -c1 -W1 10.213.0.1 >/dev/null 2>&1; then
            return 0
        fi
        sleep 0.2
    done
    echo "netlab: the delayed links carry nothing" >&2
    return 1
}

netlab_partition() {
    local ns; ns=$(netlab_ns "$1" "$2")
    if [ "$3" = on ]; then
        ip netns exec "$ns" nft -f - <<EOF
table inet rlpart {
    chain in { type filter hook input priority -10; iifname "eth0" drop; }
    chain out { type filter hook output priority -10; oifname "eth0" drop; }
}
EOF
    else
        ip netns exec "$ns" nft delete table inet rlpart 2>/dev/null || true
    fi
}

netlab_down() {
    local p=$1 dir=$2 f
    for f in "$dir"/wf*.pgid; do [ -f "$f" ] && kill -- "-$(cat "$f")" 2>/dev/null; done
    for f in "$dir"/sw*.pid; do [ -f "$f" ] && kill "$(cat "$f")" 2>/dev/null; done
    local h
    for h in srv a b hub; do ip netns del "$(netlab_ns "$p" "$h")" 2>/dev/null; done
    return 0
}
