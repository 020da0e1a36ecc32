"""Timing helpers shared by the benchmarks.

Each command runs several times on a warm page cache (or, asked for, with the
page cache dropped before every run); the report gives the median and best
wall time, the median CPU time, the peak resident memory of the process, the
load average while it ran and Pelmora's medians over each peer's.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent


def pelmora_binary():
    """The binary to measure: $PELMORA_BINARY, else build/pelmora of this checkout."""
    path = Path(os.environ.get("PELMORA_BINARY", REPO / "build" / "pelmora"))
    if not path.exists():
        sys.exit(f"{path} does not exist: build it first (scripts/build build) or set PELMORA_BINARY")
    return str(path)


def bench_dir(name):
    """Where the generated tree lives: $BENCH_DIR/<name>, else /tmp/pelmora-bench/<name>."""
    return Path(os.environ.get("BENCH_DIR", "/tmp/pelmora-bench")) / name


def options(description, default_files, extra=()):
    """The common command line: --files, --runs, --regenerate, plus `extra` (name, default) options."""
    parser = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--files", type=int, default=default_files)
    parser.add_argument("--runs", type=int, default=5)
    for name, default in extra:
        parser.add_argument(name, type=int, default=default)
    parser.add_argument("--regenerate", action="store_true")
    return parser.parse_args()


def tree(name, files, regenerate, generate):
    """The generated tree `name`, made by generate(path, files) unless it is already there."""
    home = bench_dir(name)
    if regenerate and home.exists():
        shutil.rmtree(home)
    if not home.exists():
        print(f"generating {files} files in {home} ...", flush=True)
        generate(str(home), files)
    return home


def have(tool):
    return shutil.which(tool) is not None


DROP_CACHES = "/proc/sys/vm/drop_caches"


def can_drop_caches():
    """None when the page cache can be dropped here, else why not."""
    if not os.path.exists(DROP_CACHES):
        return f"{DROP_CACHES} does not exist"
    if not os.access(DROP_CACHES, os.W_OK):
        return f"{DROP_CACHES} is not writable (needs root outside a container that hides it)"
    try:
        drop_caches()
    except OSError as e:
        return f"writing {DROP_CACHES} failed: {e.strerror}"
    return None


def drop_caches():
    """Writes dirty pages out, then drops the page cache, dentries and inodes."""
    os.sync()
    with open(DROP_CACHES, "w") as out:
        out.write("3\n")


def run_once(argv, env=None, cwd=None):
    """Runs argv, its output going to a temporary file; (wall seconds, CPU seconds, peak RSS in MiB).

    /usr/bin/time reports the peak memory of the measured program itself; the
    rusage of a child forked straight from this Python process would count the
    interpreter's memory from before the exec.
    """
    with tempfile.NamedTemporaryFile("r") as stats, tempfile.TemporaryFile("w+b") as output:
        timed = ["/usr/bin/time", "-f", "%U %S %M", "-o", stats.name, *argv]
        start = time.perf_counter()
        code = subprocess.run(timed, stdout=output, stderr=output, env=env, cwd=cwd).returncode
        seconds = time.perf_counter() - start
        if code != 0:
            sys.exit(f"{argv[0]} failed with exit status {code}: {' '.join(argv)}")
        user, system, peak_kib = stats.read().split()[-3:]
    return seconds, float(user) + float(system), int(peak_kib) / 1024.0


def measure(label, argv, runs, env=None, cwd=None, cold=False):
    """Median figures of `runs` runs; warm: after one run that fills the page cache and
    dentries for every tool alike; cold: the page cache dropped before each run."""
    if not cold:
        run_once(argv, env, cwd)
    walls, cpus, peaks, loads = [], [], [], []
    for _ in range(runs):
        if cold:
            drop_caches()
        loads.append(os.getloadavg()[0])
        wall, cpu, peak = run_once(argv, env, cwd)
        walls.append(wall)
        cpus.append(cpu)
        peaks.append(peak)
    return {"label": label, "median": statistics.median(walls), "best": min(walls),
            "cpu": statistics.median(cpus), "rss_mib": max(peaks), "load": statistics.median(loads)}


def measure_in_turn(timed, runs, cold=False):
    """As measure() for each of `timed` ((label, argv, env, cwd) tuples), the tools taking turns
    run by run, so that a machine growing busier or quieter during the measure weighs on every
    tool alike instead of on whichever ran last."""
    if not cold:
        for _, argv, env, cwd in timed:
            run_once(argv, env, cwd)
    figures = [{"walls": [], "cpus": [], "peaks": [], "loads": []} for _ in timed]
    for _ in range(runs):
        for (_, argv, env, cwd), f in zip(timed, figures):
            if cold:
                drop_caches()
            f["loads"].append(os.getloadavg()[0])
            wall, cpu, peak = run_once(argv, env, cwd)
            f["walls"].append(wall)
            f["cpus"].append(cpu)
            f["peaks"].append(peak)
    return [{"label": label, "median": statistics.median(f["walls"]), "best": min(f["walls"]),
             "cpu": statistics.median(f["cpus"]), "rss_mib": max(f["peaks"]), "load": statistics.median(f["loads"])}
            for (label, _, _, _), f in zip(timed, figures)]


def report(title, results):
    """One line per tool and Pelmora's ratios against each peer (the first entry is Pelmora).

    The wall-time ratio is the figure that counts; the CPU-time ratio (user +
    system, all threads) shows the work done, which a busy machine does not skew.
    """
    ours = results[0]
    print(f"\n{title} (load average {os.getloadavg()[0]:.1f})")
    print(f"{'tool':<34} {'median s':>9} {'best s':>8} {'CPU s':>7} {'peak RSS MiB':>13} {'load':>5} "
          f"{'wall ratio':>11} {'CPU ratio':>10}")
    for r in results:
        wall = "" if r is ours else f"{ours['median'] / r['median']:.2f}"
        cpu = "" if r is ours else f"{ours['cpu'] / r['cpu']:.2f}"
        load = f"{r['load']:.1f}" if "load" in r else ""
        print(f"{r['label']:<34} {r['median']:>9.3f} {r['best']:>8.3f} {r['cpu']:>7.2f} {r['rss_mib']:>13.1f} "
              f"{load:>5} {wall:>11} {cpu:>10}")
    print_startup_cost()


def print_startup_cost(runs=5):
    """What a command that does no work costs: the process start that every Pelmora figure includes."""
    start = measure("start-up", pelmora_argv("format_size", {"bytes": 0}), runs)
    print(f"included in Pelmora's figures: process start {start['median']:.3f} s, "
          f"{start['rss_mib']:.1f} MiB peak RSS (a command that does no work)")


def pelmora_call(command, args, home, binary=None):
    """Runs one Pelmora command with a fixture home and returns its JSON answer."""
    env = dict(os.environ, HOME=str(home))
    out = subprocess.run([binary or pelmora_binary(), "call", command, json.dumps(args)], env=env, check=True,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    return json.loads(out)


def pelmora_argv(command, args):
    return [pelmora_binary(), "call", command, json.dumps(args)]


def home_env(home):
    return dict(os.environ, HOME=str(home))
