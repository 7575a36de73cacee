#!/usr/bin/env python3
"""Time and peak memory of reading a guide, as whole processes: `orvo-cli xmltv FILE --count` and the
pugixml floors (bench_floors xmltv / xmltv-gzip) on generated guides of 800 channels.

    bench/guide/memory.py [BUILD_DIR] [--runs N] [--hours H,H...] [--cli PATH]...

Generates the guides once with make_xmltv.py (48 hours, about 62 MB, and 156 hours, about 199 MB, by
default; each plain and gzip) into BUILD_DIR/bench/guide-memory, then runs every reader N times (5
by default) and prints the medians of the wall time, the CPU time (user and system: steadier than
the wall time on a busy machine) and the peak resident memory (the child's ru_maxrss). Every guide
is read with the same present moment, so each keeps about the same day of programmes: what grows
with the document is the reader's own memory. --cli adds another orvo-cli (a build of an older
commit, say) to compare with.
"""
import os
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
NOW = "2025-01-01T12:00:00Z"


def arguments():
    build = os.path.join(ROOT, "build")
    runs = 5
    hours = [48, 156]
    clis = []
    rest = sys.argv[1:]
    while rest:
        word = rest.pop(0)
        if word == "--runs":
            runs = int(rest.pop(0))
        elif word == "--hours":
            hours = [int(h) for h in rest.pop(0).split(",")]
        elif word == "--cli":
            clis.append(os.path.abspath(rest.pop(0)))
        else:
            build = os.path.abspath(word)
    return build, runs, hours, clis


def guide_file(build, hours):
    folder = os.path.join(build, "bench", "guide-memory")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "guide-800x%d.xml" % hours)
    if not os.path.exists(path + ".gz"):
        subprocess.run([sys.executable, os.path.join(ROOT, "bench/guide/make_xmltv.py"), path, "--hours", str(hours),
                        "--gzip"], check=True)
    return path


def measure(command, runs):
    """Medians of wall seconds, CPU seconds and peak resident MiB over `runs` runs."""
    walls, cpus, peaks = [], [], []
    for _ in range(runs):
        started = time.perf_counter()
        child = subprocess.Popen(command, stdout=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        walls.append(time.perf_counter() - started)
        if os.waitstatus_to_exitcode(status) != 0:
            raise SystemExit("failed: " + " ".join(command))
        cpus.append(usage.ru_utime + usage.ru_stime)
        peaks.append(usage.ru_maxrss / 1024)
    return statistics.median(walls), statistics.median(cpus), statistics.median(peaks)


def main():
    build, runs, hours, clis = arguments()
    cli = os.path.join(build, "tools", "orvo-cli", "orvo-cli")
    floors = os.path.join(build, "bench", "compare", "bench_floors")
    for path in (cli, floors):
        if not os.path.exists(path):
            raise SystemExit("missing %s: build the targets orvo-cli and bench_floors" % path)
    print("%-34s %-8s %9s %9s %10s" % ("reader", "file", "wall ms", "CPU ms", "peak MiB"))
    for h in hours:
        plain = guide_file(build, h)
        for label, path, floor_mode in (("plain", plain, "xmltv"), ("gzip", plain + ".gz", "xmltv-gzip")):
            size = os.path.getsize(plain) / 1e6
            name = "%dh %s (%.0f MB)" % (h, label, size)
            readers = [("orvo-cli", cli)] + [("orvo-cli " + c, c) for c in clis]
            rows = [(label_, measure([binary, "xmltv", path, "--now", NOW, "--count"], runs)) for label_, binary in readers]
            rows.append(("floor (pugixml%s)" % (", zlib" if label == "gzip" else ""), measure([floors, floor_mode, path], runs)))
            for reader, (wall, cpu, peak) in rows:
                print("%-34s %-8s %9.0f %9.0f %10.1f   %s" % (reader, label, wall * 1000, cpu * 1000, peak, name))
            ratio_wall = rows[0][1][0] / rows[-1][1][0]
            ratio_cpu = rows[0][1][1] / rows[-1][1][1]
            print("%-34s %-8s %8.2fx %8.2fx" % ("orvo-cli / floor", label, ratio_wall, ratio_cpu))


if __name__ == "__main__":
    main()
