#!/usr/bin/env python3
"""Kills the game with SIGKILL at random moments of an autoplay course, over and over, and
checks after each kill that the stored record still parses and holds every level the game
said it had finished before the kill.

Usage: tools/killloop.py [--kills 300] [--bin build/lunchbox] [--course 1-16:fast:notour]
                         [--max-wait 20] [--seed N] [--work DIR]

Each launch starts a fresh course (the bot resets the record), so the check compares the
record with the launch's own log: a level is judged ("AUTOPLAY: L3 PASS ...") only after its
result was written, so its stars, the unlocked level and the play count must be on disk.
Exits 1 on the first broken or backward record, else prints the figures and exits 0.
"""
import argparse
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time

JUDGED = re.compile(r"AUTOPLAY: L(\d+) (PASS|FAIL) ")


def read_record(data):
    """The record in data/prefs.json, or raises with what is wrong."""
    path = os.path.join(data, "prefs.json")
    with open(path, "rb") as f:
        store = json.loads(f.read().decode("utf-8"))
    if not isinstance(store, dict) or not all(isinstance(v, str) for v in store.values()):
        raise ValueError("prefs.json is not an object of strings")
    record = json.loads(store["QM_SAVE_V1"])
    if not isinstance(record, dict) or len(record.get("levels", [])) < 16:
        raise ValueError("the record is not a whole record")
    return record


def check(data, log, started):
    """Empty when the record is whole and holds what the log says was saved."""
    set_aside = [n for n in os.listdir(data) if ".bad." in n]
    if set_aside:
        return "a prefs file was set aside: " + ", ".join(set_aside)
    if not started and not os.path.exists(os.path.join(data, "prefs.json")):
        return ""  # killed before the very first write
    try:
        record = read_record(data)
    except Exception as e:  # any failure to read is the fault looked for
        return "record does not parse: %s" % e
    judged = [int(m.group(1)) for m in JUDGED.finditer(log)]
    if record.get("plays", 0) < len(judged):
        return "plays %d below %d judged levels" % (record.get("plays", 0), len(judged))
    for level in judged:
        if record["levels"][level - 1].get("stars", 0) < 1:
            return "level %d judged but has no stars on disk" % level
        if record.get("unlocked", 1) < min(level + 1, 16):
            return "level %d judged but unlocked is %d" % (level, record.get("unlocked", 1))
    return ""


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--kills", type=int, default=300)
    ap.add_argument("--bin", default="build/lunchbox")
    ap.add_argument("--course", default="1-16:fast:notour")
    ap.add_argument("--max-wait", type=float, default=20.0, help="latest kill, seconds after launch")
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--work", default="/tmp/lunchbox-killloop")
    a = ap.parse_args()

    rng = random.Random(a.seed)
    data, out = os.path.join(a.work, "data"), os.path.join(a.work, "out")
    shutil.rmtree(a.work, ignore_errors=True)
    os.makedirs(data)
    env = dict(os.environ, LUNCHBOX_DATA=data)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)

    kills = judged_total = ended_alone = 0
    waits = []
    t0 = time.time()
    while kills < a.kills:
        # Most kills fall in start-up and the first write; some reach level ends and their saves.
        wait = rng.uniform(0.05, 2.5) if rng.random() < 0.75 else rng.uniform(2.5, a.max_wait)
        logpath = os.path.join(a.work, "game.log")
        with open(logpath, "wb") as logf:
            p = subprocess.Popen([a.bin, "--autoplay", a.course, "--out", out], env=env, stdout=logf, stderr=logf)
            try:
                p.wait(timeout=wait)
                ended_alone += 1
            except subprocess.TimeoutExpired:
                p.send_signal(signal.SIGKILL)
                p.wait()
                kills += 1
                waits.append(wait)
        with open(logpath, "rb") as f:
            log = f.read().decode("utf-8", "replace")
        started = "AUTOPLAY: start levels" in log
        # A start-up that repairs or sets aside anything is a fault too.
        damaged = [l for l in log.splitlines() if l.startswith(("W [Prefs]", "W [Save]", "E [Prefs]", "E [Save]"))]
        why = "start-up warned: " + damaged[0] if damaged else check(data, log, started)
        if why:
            print("kill %d after %.2f s: %s" % (kills, wait, why))
            shutil.copy(logpath, os.path.join(a.work, "failed.log"))
            return 1
        judged_total += len(JUDGED.findall(log))

    print("kills=%d ended-alone=%d levels-judged-before-kills=%d kill-at=%.2f..%.2f s (mean %.2f) wall=%.0f s: "
          "every record parsed, none went backwards" %
          (kills, ended_alone, judged_total, min(waits), max(waits), sum(waits) / len(waits), time.time() - t0))
    return 0


if __name__ == "__main__":
    sys.exit(main())
