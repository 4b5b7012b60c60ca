#!/usr/bin/env bash
# Online races on a bad network: revline-server in one network namespace, two players in two
# others, each player's link delayed by DELAY +/- JITTER ms each way and losing LOSS % of its
# packets each way, optionally with player A cut off for PARTITION seconds in the middle of each
# race. Player A is a revline-bot hosting a friend room; player B is a second bot, or (--game) the
# real game under Xvfb, which takes screenshots of the remote bike. Needs root (namespaces).
#
#   bench/network/bad_link_race.sh [--delay 80] [--jitter 20] [--loss 2] [--partition 0] \
#       [--races 3] [--bet 500] [--game] [--out DIR] [--build build]
#
# Prints one JSON summary: races started and finished, results agreed by both sides, stakes
# right, and the error of the remote rider as each side shows it (metres, p50/p99).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
delay=80 jitter=20 loss=2 partition=0 races=3 bet=500 game=0 out="" build="$root/build"
while [ $# -gt 0 ]; do
    case "$1" in
        --delay) delay=$2; shift 2 ;;
        --jitter) jitter=$2; shift 2 ;;
        --loss) loss=$2; shift 2 ;;
        --partition) partition=$2; shift 2 ;;
        --races) races=$2; shift 2 ;;
        --bet) bet=$2; shift 2 ;;
        --game) game=1; shift ;;
        --out) out=$2; shift 2 ;;
        --build) build=$2; shift 2 ;;
        *) echo "bad_link_race: unknown option $1" >&2; exit 2 ;;
    esac
done
[ "$(id -u)" = 0 ] || { echo "bad_link_race: needs root for network namespaces" >&2; exit 2; }
out=${out:-$(mktemp -d /tmp/revline-badlink.XXXXXX)}
mkdir -p "$out"
prefix="rl$$"
# shellcheck source=netlab.sh
source "$here/netlab.sh"
pids=()
cleanup() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    netlab_down "$prefix" "$out/lab"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
netlab_up "$prefix" "$out/lab" "$delay" "$jitter" "$loss"
# Runs a program in a host's namespace, replacing the subshell that `&` made: $! is the program.
inns() { local h=$1; shift; exec ip netns exec "$(netlab_ns "$prefix" "$h")" "$@"; }

server=10.213.0.1:7350
content="$root/content"
inns srv "$build/revline-server" --host 10.213.0.1 --port 7350 --content-dir "$content" --quiet \
    --stats-file "$out/stats.json" >"$out/server.log" 2>&1 &
pids+=($!)
sleep 0.5
timeout=$((60 + races * 60))
inns a "$build/services/bot/revline-bot" play --server "$server" --data-dir "$out/a" --host friend \
    --bet "$bet" --races "$races" --timeout "$timeout" --trace "$out/a.trace" ${BOT_FLAGS:-} >"$out/a.out" 2>"$out/a.err" &
botA=$!
pids+=($botA)
for _ in $(seq 1 300); do grep -q roomId "$out/a.out" 2>/dev/null && break; sleep 0.1; done
room=$(sed -n 's/.*"roomId":"\([^"]*\)".*/\1/p' "$out/a.out" | head -1)
[ -n "$room" ] || { echo "bad_link_race: the host made no room" >&2; cat "$out/a.err" >&2; exit 1; }

if [ "$game" = 1 ]; then
    # The real game joins by the room id, rides with the built-in driver and looks at the other bike.
    {
        echo 'wait-state PlayState 20'
        echo 'tap "FRIEND ROOM"'
        echo 'wait 6'  # connecting to the server takes a few round trips on a slow link
        echo 'tap-path Menu Canvas/Play State Pannel/Friend Room/Panel/Room Id Input Field'
        echo "type \"$room\""
        echo 'tap "JOIN ROOM"'
        for r in $(seq 1 "$races"); do
            echo 'wait-state InRoomState 60'
            echo 'wait 2'
            echo 'tap "READY"'
            echo 'wait-state GamePlayState 60'
            for s in 4 6 8 10 12 14; do echo "wait 2"; echo "screenshot $out/game-race$r-$s.png"; done
            # Both results on the panel, then its exit button takes the game back to the room.
            echo 'wait 14'
            echo 'expect-text "CHALLENGER"'
            echo "screenshot $out/game-race$r-result.png"
            echo 'tap-at 1222 54'
        done
        echo 'wait 3'
        echo 'quit'
    } >"$out/game.script"
    # The software renderer is slow: a small window without shadows, and frames as long as they
    # take (GAME_FRAME seconds), so that the game keeps to the wall clock like the other player.
    inns b env REVLINE_DATA_DIR="$out/b" xvfb-run -a -s "-screen 0 1280x720x24" "$build/revline" --driver builtin:good \
        --width 640 --height 360 --no-shadows --no-msaa --frame-time "${GAME_FRAME:-0.0333}" \
        --data-dir "$out/b" --server "$server" --content-dir "$content" --ui-script "$out/game.script" \
        >"$out/b.out" 2>&1 &
else
    # Another bike than the host's: two equal bikes on the same driver tie to the millisecond.
    inns b "$build/services/bot/revline-bot" play --server "$server" --data-dir "$out/b" --join "$room" --bike 1 \
        --races "$races" --timeout "$timeout" --trace "$out/b.trace" ${BOT_FLAGS:-} >"$out/b.out" 2>"$out/b.err" &
fi
playerB=$!
pids+=($playerB)

# A partition in the middle of each race: once A has ridden for a few seconds, A is cut off.
if [ "$partition" != 0 ]; then
    (
        base=0 seen=0 cutRace=-1
        while kill -0 "$botA" 2>/dev/null; do
            reported=$(grep -c '"race"' "$out/a.out" 2>/dev/null || true)
            lines=$(wc -l <"$out/a.trace" 2>/dev/null || echo 0)
            if [ "$reported" != "$seen" ]; then seen=$reported; base=$lines; fi
            # The trace runs at 60 lines a second from the countdown on: a few seconds into the ride.
            if [ "$cutRace" -lt "$reported" ] && [ $((lines - base)) -ge "${CUT_AFTER_LINES:-480}" ]; then
                netlab_partition "$prefix" a on
                echo "$(date +%s.%N) on" >>"$out/partitions.log"
                sleep "$partition"
                netlab_partition "$prefix" a off
                echo "$(date +%s.%N) off" >>"$out/partitions.log"
                cutRace=$reported
            fi
            sleep 0.1
        done
    ) &
    pids+=($!)
fi

set +e
wait "$botA"; codeA=$?
wait "$playerB"; codeB=$?
set -e
kill -TERM "${pids[0]}" 2>/dev/null || true
wait "${pids[0]}" 2>/dev/null || true
python3 "$here/bad_link_report.py" --out "$out" --races "$races" --bet "$bet" --code-a "$codeA" --code-b "$codeB" \
    --delay "$delay" --jitter "$jitter" --loss "$loss" --partition "$partition" --game "$game"
