#!/usr/bin/env python3
"""Start-up time of orvo-player, as a whole process, to the first frame of the home screen and to
the demo catalogue drawn.

    xvfb-run -a bench/app/startup.py build/src/orvo-player [RUNS] [--demo PATH | --no-demo]

Each run starts the player with ORVO_TRACE_STARTUP set and a fresh, empty profile, reads the steps
it prints on standard error (milliseconds after the start of main) and ends it once the home screen
is drawn; then a second start on the same profile. With orvo-demo (by default the one built beside
the player), further runs give a fresh profile the demo panel and wait until its catalogue is drawn.
Prints the median of each step inside the process, and from the spawn of the process.
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

STEP = re.compile(r"orvo-player: startup (\d+) ms: (.+)")


def one_start(player, profile, until, server=None, required=True):
    """The steps of one start: {step: (ms inside the process, ms from the spawn)}; None when `until`
    never came and it was not required."""
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(profile, "config"),
               XDG_CACHE_HOME=os.path.join(profile, "cache"), XDG_DATA_HOME=os.path.join(profile, "data"),
               ORVO_TRACE_STARTUP="1", ORVO_QUIT_AFTER_MS="60000", DBUS_SESSION_BUS_ADDRESS="disabled:")
    if server:
        settings = os.path.join(profile, "config", "Orvo", "OrvoPlayer.conf")
        if not os.path.exists(settings):
            os.makedirs(os.path.dirname(settings), exist_ok=True)
            with open(settings, "w") as out:
                out.write(f"[General]\nserver={server}\n")
    spawned = time.monotonic()
    process = subprocess.Popen([player], env=env, stderr=subprocess.PIPE, stdout=subprocess.DEVNULL, text=True)
    steps = {}
    lines = []
    for line in process.stderr:
        lines.append(line)
        match = STEP.search(line)
        if match:
            steps[match.group(2)] = (int(match.group(1)), (time.monotonic() - spawned) * 1000)
            if match.group(2) == until:
                break
    process.terminate()
    process.wait(timeout=20)
    if until not in steps and not required:
        sys.stderr.write(f"startup.py: one start never reported “{until}”; it wrote:\n" + "".join(lines[-20:]))
        return None
    if until not in steps:
        sys.exit(f"startup.py: the player never reported “{until}”; it wrote:\n" + "".join(lines[-20:]))
    return steps


def report(name, results):
    print(f"\n{name}, median of {len(results)}:")
    print(f"  {'step':34} {'in process':>11} {'from spawn':>11}")
    for step in results[0]:
        inside = [r[step][0] for r in results if step in r]
        outside = [r[step][1] for r in results if step in r]
        print(f"  {step:34} {statistics.median(inside):8.0f} ms {statistics.median(outside):8.0f} ms")


def start_demo(program, folder):
    demo = subprocess.Popen([program, "--port", "0", "--data", os.path.join(folder, "data"), "--cache",
                             os.path.join(folder, "cache")], stdout=subprocess.PIPE, text=True)
    for line in demo.stdout:
        match = re.search(r"ready on (http://\S+)", line)
        if match:
            # Its log of every request is of no interest here; keep the pipe from filling.
            subprocess.Popen(["cat"], stdin=demo.stdout, stdout=subprocess.DEVNULL)
            return demo, match.group(1)
    sys.exit("startup.py: orvo-demo did not start")


def main():
    arguments = sys.argv[1:]
    demo = None
    if "--no-demo" in arguments:
        arguments.remove("--no-demo")
        demo = ""
    if "--demo" in arguments:
        at = arguments.index("--demo")
        demo = arguments[at + 1]
        del arguments[at:at + 2]
    player = arguments[0]
    runs = int(arguments[1]) if len(arguments) > 1 else 7
    if demo is None:
        demo = os.path.join(os.path.dirname(os.path.abspath(player)), "..", "tools", "orvo-demo", "orvo-demo")
    fresh, again, catalogue = [], [], []
    for _ in range(runs):
        with tempfile.TemporaryDirectory() as profile:
            fresh.append(one_start(player, profile, "home screen drawn"))
            again.append(one_start(player, profile, "home screen drawn"))
    report("first start (empty profile, no panel)", fresh)
    report("second start (same profile)", again)
    if demo and os.path.exists(demo):
        with tempfile.TemporaryDirectory() as folder:
            server, base = start_demo(demo, folder)
            try:
                for _ in range(runs):
                    with tempfile.TemporaryDirectory() as profile:
                        catalogue.append(one_start(player, profile, "catalogue drawn", server=base,
                                                   required=False))
            finally:
                server.terminate()
                server.wait(timeout=20)
        drawn = [steps for steps in catalogue if steps]
        if drawn:
            report(f"first start with the demo panel (fresh profile), to its catalogue drawn "
                   f"({len(drawn)} of {len(catalogue)} starts drew it)", drawn)
        else:
            sys.exit("startup.py: no start drew the demo catalogue")


if __name__ == "__main__":
    main()
