#!/usr/bin/env python3
"""Start-up time of orvo-player, as a whole process, to the first frame of the home screen and to
the demo catalogue drawn.

    xvfb-run -a bench/app/startup.py build/src/orvo-player [RUNS] [--demo PATH | --no-demo]
                                     [--against OTHER-PLAYER] [--floor PATH | --no-floor]

Each start runs the player with ORVO_TRACE_STARTUP set, reads the steps it prints on standard error
(milliseconds after the start of main) and ends it once the step awaited has come. Three kinds of
start, RUNS of each (medians are printed, inside the process and from the spawn):

- first start: a fresh, empty profile with empty caches, so the graphics driver compiles every
  shader (its shader cache lives under XDG_CACHE_HOME); to the home screen drawn;
- second start: the same profile and caches again;
- with orvo-demo (by default the one built beside the player): a fresh profile that names the demo
  panel, the caches of an earlier start, to the demo catalogue drawn. Every start gets a demo
  server with fresh data: the panel refuses a device that registers again with another secret,
  and every fresh profile on this machine presents the same device identifier.

The floor: bench_first_frame_floor (by default the one built beside the player) is started the
same two ways in the same turns: a bare OpenGL window with a line of text, and a Material
application window with a label. Nothing that draws a Qt Quick window on this machine starts
faster; the player's first frame stands next to them.

With --against, every start of the player is followed by the same start of OTHER-PLAYER (a build
from before a change), so both meet the same load on the machine; both are reported.

Each kind of start also reports its longest frame on the render thread up to the step awaited (Qt's
own frame timing): with a software driver that is the frame whose shaders it compiles, and it moves
far less with the machine's load than the steps do.
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

STEP = re.compile(r"orvo-player: startup (\d+) ms: (.+)")
FRAME = re.compile(r"syncAndRender: frame rendered in (\d+)ms")
LONGEST_FRAME = "longest frame (render thread)"


def one_start(player, profile, cache, until, server=None):
    """`player` is a program's path, or its path and arguments."""
    """The steps of one start: {step: (ms inside the process, ms from the spawn)}; None when `until`
    never came."""
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(profile, "config"), XDG_CACHE_HOME=cache,
               XDG_DATA_HOME=os.path.join(profile, "data"), ORVO_TRACE_STARTUP="1",
               ORVO_QUIT_AFTER_MS="20000", DBUS_SESSION_BUS_ADDRESS="disabled:",
               QT_LOGGING_RULES="qt.scenegraph.time.renderloop=true")
    if server:
        settings = os.path.join(profile, "config", "Orvo", "OrvoPlayer.conf")
        os.makedirs(os.path.dirname(settings), exist_ok=True)
        with open(settings, "w") as out:
            out.write(f"[General]\nserver={server}\n")
    spawned = time.monotonic()
    command = [player] if isinstance(player, str) else list(player)
    process = subprocess.Popen(command, env=env, stderr=subprocess.PIPE, stdout=subprocess.DEVNULL, text=True)
    steps = {}
    lines = []
    longest_frame = 0
    for line in process.stderr:
        lines.append(line)
        frame = FRAME.search(line)
        if frame:
            longest_frame = max(longest_frame, int(frame.group(1)))
        match = STEP.search(line)
        if match:
            steps[match.group(2)] = (int(match.group(1)), (time.monotonic() - spawned) * 1000)
            if match.group(2) == until:
                break
    process.terminate()
    process.wait(timeout=20)
    if until not in steps:
        sys.stderr.write(f"startup.py: a start of {' '.join(command)} never reported “{until}”; it wrote:\n"
                         + "".join(lines[-20:]))
        return None
    steps[LONGEST_FRAME] = (longest_frame, None)
    return steps


def report(name, results):
    drawn = [steps for steps in results if steps]
    print(f"\n{name}: median of {len(drawn)}" + (f" ({len(results) - len(drawn)} never got there)"
                                                  if len(drawn) < len(results) else ""))
    if not drawn:
        return
    print(f"  {'step':34} {'in process':>11} {'from spawn':>11}")
    first = next(iter(drawn[0]))
    spawn_to_main = [steps[first][1] - steps[first][0] for steps in drawn]
    print(f"  {'main reached':34} {'':11} {statistics.median(spawn_to_main):8.0f} ms")
    for step in drawn[0]:
        if step == LONGEST_FRAME:
            continue
        inside = [steps[step][0] for steps in drawn if step in steps]
        outside = [steps[step][1] for steps in drawn if step in steps]
        print(f"  {step:34} {statistics.median(inside):8.0f} ms {statistics.median(outside):8.0f} ms")
    longest = [steps[LONGEST_FRAME][0] for steps in drawn]
    print(f"  {LONGEST_FRAME:34} {statistics.median(longest):8.0f} ms")


def start_demo(program, data, media):
    demo = subprocess.Popen([program, "--port", "0", "--data", data, "--cache", media],
                            stdout=subprocess.PIPE, text=True)
    for line in demo.stdout:
        match = re.search(r"ready on (http://\S+)", line)
        if match:
            # Its log of every request is of no interest here; keep the pipe from filling.
            subprocess.Popen(["cat"], stdin=demo.stdout, stdout=subprocess.DEVNULL)
            return demo, match.group(1)
    sys.exit("startup.py: orvo-demo did not start")


def demo_start(player, demo, folder, cache):
    data = tempfile.mkdtemp(dir=folder)
    server, base = start_demo(demo, data, os.path.join(folder, "media"))
    try:
        with tempfile.TemporaryDirectory() as profile:
            return one_start(player, profile, cache, "catalogue drawn", server=base)
    finally:
        server.terminate()
        server.wait(timeout=20)
        shutil.rmtree(data, ignore_errors=True)


def main():
    arguments = sys.argv[1:]
    demo = None
    players = []
    floor = None
    if "--no-demo" in arguments:
        arguments.remove("--no-demo")
        demo = ""
    if "--no-floor" in arguments:
        arguments.remove("--no-floor")
        floor = ""
    for option in ("--demo", "--against", "--floor"):
        if option in arguments:
            at = arguments.index(option)
            if option == "--demo":
                demo = arguments[at + 1]
            elif option == "--floor":
                floor = arguments[at + 1]
            else:
                players.append(arguments[at + 1])
            del arguments[at:at + 2]
    players.insert(0, arguments[0])
    build = os.path.join(os.path.dirname(os.path.abspath(players[0])), "..")
    if floor is None:
        floor = os.path.join(build, "bench", "app", "bench_first_frame_floor")
    floors = {"floor: an OpenGL window with a line of text": (floor,),
              "floor: a Material application window with a label": (floor, "--controls")}
    if not floor or not os.path.exists(floor):
        floors = {}
    runs = int(arguments[1]) if len(arguments) > 1 else 7
    if demo is None:
        demo = os.path.join(build, "tools", "orvo-demo", "orvo-demo")
    results = {player: {"fresh": [], "again": [], "demo": []} for player in players + list(floors.values())}
    with tempfile.TemporaryDirectory() as folder:
        for _ in range(runs):
            for player in players + list(floors.values()):
                with tempfile.TemporaryDirectory() as profile:
                    cache = os.path.join(profile, "cache")
                    results[player]["fresh"].append(one_start(player, profile, cache, "home screen drawn"))
                    results[player]["again"].append(one_start(player, profile, cache, "home screen drawn"))
        if demo and os.path.exists(demo):
            caches = {}
            for player in players:
                # One start unmeasured, to fill the graphics driver's shader cache.
                caches[player] = tempfile.mkdtemp(dir=folder)
                demo_start(player, demo, folder, caches[player])
            for _ in range(runs):
                for player in players:
                    results[player]["demo"].append(demo_start(player, demo, folder, caches[player]))
    names = {player: player for player in players}
    names.update({command: name for name, command in floors.items()})
    for player in names:
        if len(names) > 1:
            print(f"\n== {names[player]}")
        report("first start (empty profile and caches, no panel), to the home screen drawn",
               results[player]["fresh"])
        report("second start (same profile and caches)", results[player]["again"])
        if results[player]["demo"]:
            report("start with the demo panel (fresh profile and panel data, shader cache of an earlier "
                   "start), to its catalogue drawn", results[player]["demo"])
    print(f"\nload average at the end: {' '.join(f'{load:.1f}' for load in os.getloadavg())}")


if __name__ == "__main__":
    main()
