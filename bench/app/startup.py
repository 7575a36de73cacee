#!/usr/bin/env python3
"""Start-up time of orvo-player to the first frame of the home screen, as a whole process.

    xvfb-run -a bench/app/startup.py build/src/orvo-player [RUNS]

Each run starts the player with a fresh, empty profile and no panel, waits for the line the
player prints when ORVO_TRACE_STARTUP is set, and ends it. Prints the time measured inside the
process (from main) and from the spawn, median and best of the runs, and a second start on the
same profile.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def one_start(player, profile):
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(profile, "config"),
               XDG_CACHE_HOME=os.path.join(profile, "cache"), XDG_DATA_HOME=os.path.join(profile, "data"),
               ORVO_TRACE_STARTUP="1", ORVO_QUIT_AFTER_MS="20000", DBUS_SESSION_BUS_ADDRESS="disabled:")
    spawned = time.monotonic()
    process = subprocess.Popen([player], env=env, stderr=subprocess.PIPE, stdout=subprocess.DEVNULL, text=True)
    inside = None
    for line in process.stderr:
        if "home screen drawn after" in line:
            outside = (time.monotonic() - spawned) * 1000
            inside = int(line.split("after")[1].split()[0])
            break
    process.terminate()
    process.wait(timeout=20)
    if inside is None:
        sys.exit("startup.py: the player never reported its home screen")
    return inside, outside


def main():
    player = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    fresh = []
    again = []
    for _ in range(runs):
        with tempfile.TemporaryDirectory() as profile:
            fresh.append(one_start(player, profile))
            again.append(one_start(player, profile))
    for name, results in (("first start (empty profile)", fresh), ("second start (same profile)", again)):
        inside = [r[0] for r in results]
        outside = [r[1] for r in results]
        print(f"{name}: in process median {statistics.median(inside):.0f} ms (best {min(inside)}), "
              f"from spawn median {statistics.median(outside):.0f} ms (best {min(outside):.0f})")


if __name__ == "__main__":
    main()
