#!/usr/bin/env python3
"""Excluded folders benchmark: every scan with and without the largest folder excluded.

An excluded folder is never entered, so leaving out the folder that holds a
share S of what a scan walks should take about S of the scan's time away.
Builds a home folder (by default 100,000 files; Downloads holds about half,
the other user folders and a cache folder the rest), finds its largest folder
by entries, and times scan_large_files, scan_duplicate_files, scan_junk_files
and scan_disk_for_explorer, plainly and with that folder given as a rule for
the run (excludedFolders). Before timing it checks that no answer names a
path in the excluded folder. Prints each scan's CPU and wall ratios
(excluded / plain) beside the share of its walk that is left, the ratio a
scan that costs per entry would reach (the junk scan never walks Downloads:
its ratio stays at 1).

Usage: bench/excluded_folders.py [--files N] [--runs N] [--regenerate]
Environment: PELMORA_BINARY (default build/pelmora), BENCH_DIR (default /tmp/pelmora-bench).
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import random  # noqa: E402

import large_files_runner as R  # noqa: E402

USER_FOLDERS = ["Downloads", "Documents", "Pictures", "Music", "Videos", "Desktop"]
# Each scan, and the folders of the home it walks (None: all of it).
SCANS = [
    ("scan_large_files", {"minSizeMb": 100}, None),
    ("scan_duplicate_files", {"minSizeKb": 1}, USER_FOLDERS),
    ("scan_junk_files", {}, [".cache"]),
    ("scan_disk_for_explorer", {"targetPath": "home", "minSizeMb": 1}, None),
]


def generate(home, files, seed=5):
    """Downloads gets half the files, the other folders share the rest; small files of random
    lengths, every 500th a sparse file of 20 MiB to 1 GiB."""
    rng = random.Random(seed)
    weights = {"Downloads": 5, "Documents": 1, "Pictures": 1, "Music": 1, "Videos": 1, ".cache": 1}
    folders = []
    for top, weight in weights.items():
        for i in range(max(1, files * weight // 10 // 25)):
            parts = [top] + [f"d{rng.randint(0, 9)}" for _ in range(rng.randint(0, 4))] + [f"f{i}"]
            folders.append((os.path.join(home, *parts), weight))
    for folder, _ in folders:
        os.makedirs(folder, exist_ok=True)
    paths = [f for f, _ in folders]
    for n in range(files):
        path = os.path.join(rng.choice(paths), f"file{n}.bin")
        with open(path, "wb") as out:
            if n % 500 == 0:
                out.truncate(int(2 ** rng.uniform(24.3, 30)))
            else:
                out.write(os.urandom(rng.randint(1100, 1400)))


def entries_below(path):
    count = 0
    for _, dirs, names in os.walk(path):
        count += len(dirs) + len(names)
    return count


def main():
    opts = R.options(__doc__, 100000)
    home = R.tree(f"excluded-{opts.files}", opts.files, opts.regenerate, generate)
    sizes = {d: entries_below(home / d) for d in os.listdir(home) if (home / d).is_dir()}
    largest = max(sizes, key=sizes.get)
    excluded = str(home / largest)
    print(f"excluded: {largest} ({sizes[largest]} of {sum(sizes.values())} entries)")

    results = []
    for command, args, walked in SCANS:
        walked_entries = sum(n for d, n in sizes.items() if walked is None or d in walked)
        left = 1 - (sizes[largest] if walked is None or largest in walked else 0) / walked_entries
        ruled = dict(args, excludedFolders=[excluded])
        answer = json.dumps(R.pelmora_call(command, ruled, home))
        if excluded + "/" in answer:
            print(f"MISMATCH: {command} names a path inside the excluded folder")
            sys.exit(1)
        plain = R.measure(f"{command}", R.pelmora_argv(command, args), opts.runs, env=R.home_env(home))
        left_out = R.measure(f"{command} excluding {largest}", R.pelmora_argv(command, ruled), opts.runs,
                             env=R.home_env(home))
        results += [plain, left_out]
        print(f"{command}: wall {plain['median']:.3f} s -> {left_out['median']:.3f} s "
              f"(ratio {left_out['median'] / plain['median']:.2f}), CPU {plain['cpu']:.3f} s -> "
              f"{left_out['cpu']:.3f} s (ratio {left_out['cpu'] / plain['cpu']:.2f}); share of its walk left "
              f"{left:.2f}", flush=True)
    R.report(f"excluded folders, {opts.files} files, warm cache, {opts.runs} runs, {os.cpu_count()} cores", results)


if __name__ == "__main__":
    main()
