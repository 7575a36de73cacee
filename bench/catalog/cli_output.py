#!/usr/bin/env python3
"""Cost of writing the items: orvo-cli's item commands with --count against the same command
writing every item as JSON, as whole processes.

    bench/catalog/cli_output.py [BUILD_DIR] [--runs N] [--save FOLDER]

Generates the provider-shape files once (bench/catalog/generate.py: a playlist of 159,501 entries
and a list of 100,000 live streams) into BUILD_DIR/bench/cli-output-data, then runs each command N
times (5 by default; --count and the full output in turns, after one round that only warms the file
cache) with the output sent to /dev/null, and prints the median wall and CPU time of each and the
ratio of output to count. The Xtream account is given once with one server and once with three
(each item then also lists its addresses on the other two). --save FOLDER writes each command's
full output there once, to compare two builds byte for byte (cmp or diff).
"""
import os
import resource
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ONE_HOST = ('{"id":7,"name":"Conta","type":"xtream","host":"http://cdn0.tv.example:8080",'
            '"username":"u8f3a91c2","password":"Xk9vQ2mLp"}')
THREE_HOSTS = ('{"id":7,"name":"Conta","type":"xtream","host":"http://cdn0.tv.example:8080",'
               '"hosts":["http://cdn0.tv.example:8080","http://cdn1.tv.example:8080","https://cdn2.tv.example"],'
               '"username":"u8f3a91c2","password":"Xk9vQ2mLp"}')


def arguments():
    build, runs, save = os.path.join(ROOT, "build"), 5, None
    rest = sys.argv[1:]
    while rest:
        word = rest.pop(0)
        if word == "--runs" and rest:
            runs = int(rest.pop(0))
        elif word == "--save" and rest:
            save = rest.pop(0)
        elif not word.startswith("--"):
            build = word
        else:
            sys.exit(__doc__)
    return os.path.abspath(build), runs, save


def prepare_data(build):
    data = os.path.join(build, "bench", "cli-output-data")
    os.makedirs(data, exist_ok=True)
    m3u, streams, categories = (os.path.join(data, name) for name in ("playlist.m3u", "streams.json", "categories.json"))
    if not os.path.exists(categories):
        subprocess.run([sys.executable, os.path.join(ROOT, "bench/catalog/generate.py"), m3u, streams, categories],
                       check=True)
    entries = []
    for name, text in (("entry-one-host.json", ONE_HOST), ("entry-three-hosts.json", THREE_HOSTS)):
        path = os.path.join(data, name)
        with open(path, "w") as out:
            out.write(text)
        entries.append(path)
    return m3u, streams, categories, entries


def run_once(command, output):
    """Wall and CPU time (user and system) of one run, its output sent to `output`."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    with open(output, "wb") as sink:
        code = subprocess.run(command, stdout=sink).returncode
    elapsed = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if code != 0:
        sys.exit(f"cli_output: {' '.join(command)} failed with {code}")
    return elapsed, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    build, runs, save = arguments()
    cli = os.path.join(build, "tools/orvo-cli/orvo-cli")
    if not os.path.exists(cli):
        sys.exit(f"cli_output: {cli} is missing (cmake --build {build} --target orvo-cli)")
    m3u, streams, categories, entries = prepare_data(build)
    tasks = [("m3u, 159,501 entries", "m3u", [cli, "m3u", m3u, "--base", "http://lists.example/list.m3u"])]
    for entry, label in zip(entries, ("one server", "three servers")):
        tasks.append((f"xtream-items, 100,000 streams, {label}", f"xtream-{label.split()[0]}",
                      [cli, "xtream-items", "--entry", entry, "--kind", "live", "--categories", categories,
                       "--streams", streams]))
    if save:
        os.makedirs(save, exist_ok=True)
        for _, name, command in tasks:
            run_once(command, os.path.join(save, name + ".json"))
    for label, _, command in tasks:
        samples = {"count": [], "output": []}
        for index in range(runs + 1):
            for kind, line in (("count", command + ["--count"]), ("output", command)):
                measured = run_once(line, os.devnull)
                if index > 0:
                    samples[kind].append(measured)
        count_wall = statistics.median(s[0] for s in samples["count"])
        count_cpu = statistics.median(s[1] for s in samples["count"])
        out_wall = statistics.median(s[0] for s in samples["output"])
        out_cpu = statistics.median(s[1] for s in samples["output"])
        print(f"{label}: --count {count_wall * 1000:.0f} ms (CPU {count_cpu * 1000:.0f} ms), "
              f"output {out_wall * 1000:.0f} ms (CPU {out_cpu * 1000:.0f} ms): "
              f"{out_wall / count_wall:.2f}x wall time, {out_cpu / count_cpu:.2f}x CPU time")


if __name__ == "__main__":
    main()
