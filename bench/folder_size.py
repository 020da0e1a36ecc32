#!/usr/bin/env python3
"""Folder-size benchmark: scan_directory at depth 0 (get_directory_size) against du -sb.

Generates a tree of at least 200,000 small files in nested folders (depth 1
to 7, a few wide folders), checks that Pelmora's figures equal a plain Python
walk (regular files only, links not followed), then times both tools on a
warm cache and prints the medians, peak resident memory and the ratio
Pelmora / du. The tree is removed afterwards unless --keep is given.

Usage: bench/folder_size.py [--files N] [--runs N] [--keep] [--regenerate]
Environment: PELMORA_BINARY (default build/pelmora), BENCH_DIR (default /tmp/pelmora-bench).
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import large_files_runner as R  # noqa: E402


def generate(root, files, seed=5):
    rng = random.Random(seed)
    folders = []
    for i in range(max(1, files // 40)):
        depth = rng.randint(1, 7)
        parts = [f"top{rng.randint(0, 19)}"] + [f"d{rng.randint(0, 9)}" for _ in range(depth - 1)] + [f"f{i}"]
        folders.append(os.path.join(root, *parts))
    wide = os.path.join(root, "wide")
    folders += [wide] * (len(folders) // 20)  # one folder with thousands of entries
    for folder in set(folders):
        os.makedirs(folder, exist_ok=True)
    payload = b"x" * 512
    first = None
    for n in range(files):
        path = os.path.join(rng.choice(folders), f"file{n}")
        first = first or path
        with open(path, "wb") as out:
            out.write(payload[: rng.randint(0, 512)])
    # Links must not count: one to a file, one to a folder.
    os.symlink(wide, os.path.join(root, "link-to-folder"))
    os.symlink(first, os.path.join(root, "link-to-file"))


def expected(root):
    size = count = 0
    for folder, _, names in os.walk(root):
        for name in names:
            st = os.lstat(os.path.join(folder, name))
            if os.path.stat.S_ISREG(st.st_mode):
                size += st.st_size
                count += 1
    return size, count


def run_once(argv, env):
    """(wall seconds, CPU seconds of user + system over all threads, peak RSS MiB).

    /usr/bin/time reports the figures: the peak memory of a child forked
    straight from this (much larger) Python process would count the
    interpreter's pages too."""
    with tempfile.NamedTemporaryFile("r") as figures:
        start = time.perf_counter()
        code = subprocess.call(["/usr/bin/time", "-q", "-f", "%U %S %M", "-o", figures.name, *argv],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        wall = time.perf_counter() - start
        if code != 0:
            sys.exit(f"{' '.join(argv)} failed")
        user, system, rss_kib = figures.read().split()
    return wall, float(user) + float(system), int(rss_kib) / 1024.0


def measure(tools, runs):
    """Runs the tools in turn, `runs` rounds after one warm-up round, so a
    change in the machine's load hits both alike. On a shared machine the
    wall time follows the load; the CPU time shows the work done, and
    CPU/wall how much of it ran in parallel."""
    samples = {label: [] for label, _, _ in tools}
    for round_no in range(runs + 1):
        for label, argv, env in tools:
            sample = run_once(argv, env)
            if round_no > 0:
                samples[label].append(sample)
    results = []
    for label, _, _ in tools:
        walls, cpus, peaks = zip(*samples[label])
        results.append({"label": label, "wall": statistics.median(walls), "best": min(walls),
                        "cpu": statistics.median(cpus), "rss": max(peaks)})
    return results


def report(title, ours, peer):
    print(f"\n{title}")
    print(f"{'tool':<32} {'median s':>9} {'best s':>8} {'cpu s':>7} {'peak RSS MiB':>13}")
    for r in (ours, peer):
        print(f"{r['label']:<32} {r['wall']:>9.3f} {r['best']:>8.3f} {r['cpu']:>7.3f} {r['rss']:>13.1f}")
    print(f"ratio pelmora/du: {ours['wall'] / peer['wall']:.2f} (median wall), "
          f"{ours['best'] / peer['best']:.2f} (best wall), {ours['cpu'] / peer['cpu']:.2f} (cpu); "
          f"pelmora ran {ours['cpu'] / ours['wall']:.2f} cores' worth on average")
    R.print_startup_cost()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--files", type=int, default=200_000)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--keep", action="store_true", help="keep the generated tree for the next run")
    parser.add_argument("--regenerate", action="store_true")
    args = parser.parse_args()

    root = R.bench_dir("folder-size")
    home = R.bench_dir("folder-size-home")  # the log goes there, not into the measured tree
    home.mkdir(parents=True, exist_ok=True)
    marker = root.parent / f"folder-size.{args.files}.ready"
    if args.regenerate or not marker.exists():
        shutil.rmtree(root, ignore_errors=True)
        marker.unlink(missing_ok=True)
        print(f"generating {args.files} files under {root} ...", flush=True)
        root.mkdir(parents=True)
        generate(str(root), args.files)
        marker.touch()
    try:
        want_size, want_count = expected(str(root))
        got = R.pelmora_call("scan_directory", {"path": str(root), "depth": 0}, home)
        if (got["size"], got["file_count"]) != (want_size, want_count):
            sys.exit(f"mismatch: pelmora says {got['size']} bytes in {got['file_count']} files, "
                     f"a plain walk {want_size} bytes in {want_count} files")
        print(f"tree: {want_count} files, {want_size} bytes (figures checked)")

        ours, peer = measure([
            ("pelmora scan_directory depth 0", R.pelmora_argv("scan_directory", {"path": str(root), "depth": 0}),
             R.home_env(home)),
            ("du -sb", ["du", "-sb", str(root)], None),
        ], args.runs)
        report(f"folder size, {want_count} files, {os.cpu_count()} cores, warm cache", ours, peer)
    finally:
        if not args.keep:
            shutil.rmtree(root, ignore_errors=True)
            shutil.rmtree(home, ignore_errors=True)
            marker.unlink(missing_ok=True)


if __name__ == "__main__":
    main()
