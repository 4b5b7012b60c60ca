#!/usr/bin/env python3
"""The summary of one bad_link_race.sh run: what both players reported per race, and the error of
the remote rider on each screen against where its owner had it at the same wall-clock moment."""
import argparse
import bisect
import glob
import json
import os


def lines_of(path):
    out = []
    if not os.path.exists(path):
        return out
    for line in open(path, errors="replace"):
        line = line.strip()
        if line.startswith("{"):
            try:
                out.append(json.loads(line))
            except ValueError:
                pass
    return out


def trace(path):
    """[(t, own z or None, remote z or None)] and the race segments (a gap of over 2 s splits)."""
    rows = []
    if not os.path.exists(path):
        return rows
    for line in open(path):
        parts = line.split()
        if len(parts) != 3:
            continue
        rows.append((float(parts[0]), None if parts[1] == "-" else float(parts[1]),
                     None if parts[2] == "-" else float(parts[2])))
    return rows


def segments(rows):
    segs, start = [], 0
    for i in range(1, len(rows) + 1):
        if i == len(rows) or rows[i][0] - rows[i - 1][0] > 2.0:
            segs.append(rows[start:i])
            start = i
    return [s for s in segs if s]


def errors(viewer, owner):
    """|remote z on the viewer's screen - the owner's own z| at the same moments, while the
    owner's rider moves (the countdown and the wait at the line say nothing)."""
    own = [(t, z) for t, z, _ in owner if z is not None]
    if len(own) < 2:
        return []
    times = [t for t, _ in own]
    out = []
    for t, _, remote in viewer:
        if remote is None:
            continue
        i = bisect.bisect_left(times, t)
        if i == 0 or i >= len(own):
            continue
        (t0, z0), (t1, z1) = own[i - 1], own[i]
        if t1 - t0 > 0.5:
            continue
        truth = z0 + (z1 - z0) * (t - t0) / (t1 - t0)
        moving = abs(z1 - z0) > 1e-4
        if moving:
            out.append(abs(remote - truth))
    return out


def pct(values, p):
    if not values:
        return None
    s = sorted(values)
    return round(s[min(len(s) - 1, int(p / 100.0 * len(s)))], 3)


def main():
    ap = argparse.ArgumentParser()
    for name in ("out", "races", "bet", "code-a", "code-b", "delay", "jitter", "loss", "partition", "game"):
        ap.add_argument("--" + name)
    a = ap.parse_args()
    races, bet = int(a.races), int(a.bet)
    host = [r for r in lines_of(os.path.join(a.out, "a.out")) if "race" in r]
    other = [r for r in lines_of(os.path.join(a.out, "b.out")) if "race" in r]
    agreed = stakes = 0
    for i, mine in enumerate(host):
        if i < len(other):
            theirs = other[i]
            if (mine["result"] != theirs["result"] and abs(mine["time"] - theirs["otherTime"]) < 1e-3
                    and abs(theirs["time"] - mine["otherTime"]) < 1e-3):
                agreed += 1
            # One winner paid the stake, one loser who paid it: nothing made or lost between them.
            ok = sorted(r["result"] for r in (mine, theirs)) == ["lose", "win"]
            for r in (mine, theirs):
                want = bet if r["result"] == "win" else -bet
                ok = ok and r["coinsAfter"] - r["coinsBefore"] == want
            stakes += ok
    ta, tb = trace(os.path.join(a.out, "a.trace")), trace(os.path.join(a.out, "b.trace"))
    err_b = errors(tb, ta)  # A's rider on B's screen
    err_a = errors(ta, tb)  # B's rider on A's screen
    both = err_a + err_b
    summary = {
        "link": {"delayMs": float(a.delay), "jitterMs": float(a.jitter), "lossPercent": float(a.loss),
                 "partitionSeconds": float(a.partition)},
        "playerB": "game under Xvfb" if a.game == "1" else "bot",
        "racesAsked": races,
        "racesStarted": max(len(segments(ta)), len(host)),
        "racesFinishedByHost": len(host),
        "racesFinishedByOther": len(other) if a.game != "1" else None,
        "resultsAgreed": agreed if a.game != "1" else None,
        "stakesRight": stakes if a.game != "1" else None,
        "hostWins": sum(1 for r in host if r["result"] == "win"),
        "exitCodes": [int(a.code_a), int(a.code_b)],
        "remoteErrorMetres": {"p50": pct(both, 50), "p99": pct(both, 99), "max": pct(both, 100),
                              "samples": len(both),
                              "hostRiderOnOther": {"p50": pct(err_b, 50), "p99": pct(err_b, 99)},
                              "otherRiderOnHost": {"p50": pct(err_a, 50), "p99": pct(err_a, 99)}},
        "screenshots": sorted(glob.glob(os.path.join(a.out, "*.png"))),
        "folder": a.out,
    }
    print(json.dumps(summary, indent=2))


if __name__ == "__main__":
    main()
