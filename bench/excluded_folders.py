#!/usr/bin/env python3
"""Excluded folders benchmark: every scan with and without the largest folder excluded.

An excluded folder is never entered, so leaving out the folder that holds a
share S of a tree's entries should take about S of each scan's time away.
Builds the large-file benchmark's home folder (by default 100,000 files),
finds its largest top-level folder by entries, and times scan_large_files,
scan_duplicate_files, scan_junk_files and scan_disk_for_explorer on the home
folder, plainly and with that folder given as a rule for the run
(excludedFolders). Before timing it checks that no answer names a path in the
excluded folder. Prints each scan's time ratio (excluded / plain) beside
1 - S, the ratio a scan that costs per entry would reach.

Usage: bench/excluded_folders.py [--files N] [--runs N] [--regenerate]
Environment: PELMORA_BINARY (default build/pelmora), BENCH_DIR (default /tmp/pelmora-bench).
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import large_files  # noqa: E402
import large_files_runner as R  # noqa: E402

SCANS = [
    ("scan_large_files", {"minSizeMb": 100}),
    ("scan_duplicate_files", {"minSizeKb": 1}),
    ("scan_junk_files", {}),
    ("scan_disk_for_explorer", {"targetPath": "home", "minSizeMb": 1}),
]


def entries_below(path):
    count = 0
    for _, dirs, names in os.walk(path):
        count += len(dirs) + len(names)
    return count


def main():
    opts = R.options(__doc__, 100000)
    home = R.tree(f"large-files-{opts.files}", opts.files, opts.regenerate, large_files.generate)
    # The user folders the scans walk; the largest by entries is excluded.
    sizes = {d: entries_below(home / d) for d in os.listdir(home) if (home / d).is_dir() and d != "Library"}
    total = sum(sizes.values()) + len(sizes)
    largest = max(sizes, key=sizes.get)
    excluded = str(home / largest)
    share = sizes[largest] / total
    print(f"excluded: {largest} ({sizes[largest]} of {total} entries, share {share:.2f})")

    results = []
    for command, args in SCANS:
        ruled = dict(args, excludedFolders=[excluded])
        answer = json.dumps(R.pelmora_call(command, ruled, home))
        if excluded + "/" in answer:
            print(f"MISMATCH: {command} names a path inside the excluded folder")
            sys.exit(1)
        plain = R.measure(f"{command}", R.pelmora_argv(command, args), opts.runs, env=R.home_env(home))
        left_out = R.measure(f"{command} excluding {largest}", R.pelmora_argv(command, ruled), opts.runs,
                             env=R.home_env(home))
        results += [plain, left_out]
        print(f"{command}: {plain['median']:.3f} s -> {left_out['median']:.3f} s, "
              f"ratio {left_out['median'] / plain['median']:.2f} (entries left: {1 - share:.2f})", flush=True)
    R.report(f"excluded folders, {opts.files} files, warm cache, {opts.runs} runs, {os.cpu_count()} cores", results)


if __name__ == "__main__":
    main()
