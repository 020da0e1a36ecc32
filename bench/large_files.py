#!/usr/bin/env python3
"""Large-file scan benchmark: scan_large_files against find -type f -size +<N>M.

Generates a home folder (by default 200,000 files in about 8,000 folders):
small files, and a few hundred sparse files around the threshold, so the
tree costs little disk space and the scan's work is the walk and the
metadata reads. No entry is hidden or pruned, so both tools walk the same
tree. Before timing, the list Pelmora gives is checked against a plain
Python walk (every file at or above the threshold, largest first).

Usage: bench/large_files.py [--files N] [--runs N] [--min-size-mb N] [--regenerate]
Environment: PELMORA_BINARY (default build/pelmora), BENCH_DIR (default /tmp/pelmora-bench).
"""
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import large_files_runner as R  # noqa: E402

MIB = 1 << 20


def generate(home, files, seed=11):
    rng = random.Random(seed)
    top = ["Documents", "Downloads", "Projects", "Music", "Pictures", "Videos", "src", "work"]
    folders = []
    for i in range(max(1, files // 25)):
        depth = rng.randint(1, 6)
        parts = [rng.choice(top)] + [f"d{rng.randint(0, 14)}" for _ in range(depth - 1)] + [f"f{i}"]
        folders.append(os.path.join(home, *parts))
    for folder in folders:
        os.makedirs(folder, exist_ok=True)
    exts = ["txt", "json", "c", "h", "py", "md", "png", "jpg", "mp3", "pdf", "o", ""]
    for n in range(files):
        ext = rng.choice(exts)
        path = os.path.join(rng.choice(folders), f"file{n}" + (f".{ext}" if ext else ""))
        if n % 500 == 0:
            # Around the threshold: 20 MiB .. 1 GiB, sparse.
            with open(path, "wb") as out:
                out.truncate(int(2 ** rng.uniform(24.3, 30)))
        else:
            with open(path, "wb") as out:
                out.write(b"x" * rng.randint(0, 64))


def expected_list(home, threshold):
    found = []
    for folder, dirs, names in os.walk(home):
        for name in names:
            path = os.path.join(folder, name)
            if os.path.isfile(path) and os.path.getsize(path) >= threshold:
                found.append((os.path.getsize(path), path))
    return found


def main():
    opts = R.options(__doc__, 200000, [("--min-size-mb", 100)])
    home = R.tree(f"large-files-{opts.files}", opts.files, opts.regenerate, generate)
    # The command's own log folder is left out of both walks (Library is pruned; find is given the
    # top folders only).
    tops = sorted(str(home / d) for d in os.listdir(home) if d != "Library")

    threshold = opts.min_size_mb * MIB
    answer = R.pelmora_call("scan_large_files", {"minSizeMb": opts.min_size_mb}, home)
    listed = [(f["size"], f["path"]) for f in answer["files"]]
    expected = expected_list(str(home), threshold)
    if sorted(listed) != sorted(expected) or [s for s, _ in listed] != sorted((s for s, _ in expected), reverse=True):
        print(f"MISMATCH: pelmora listed {len(listed)} files, a plain walk finds {len(expected)}")
        sys.exit(1)
    print(f"check: the {len(listed)} files listed equal a plain walk's, largest first")

    results = [R.measure(f"pelmora scan_large_files {opts.min_size_mb}",
                         R.pelmora_argv("scan_large_files", {"minSizeMb": opts.min_size_mb}),
                         opts.runs, env=R.home_env(home))]
    results.append(R.measure(f"find -type f -size +{opts.min_size_mb}M",
                             ["find", *tops, "-type", "f", "-size", f"+{opts.min_size_mb}M"], opts.runs))
    R.report(f"large files, {opts.files} files, warm cache, {opts.runs} runs, {os.cpu_count()} cores", results)


if __name__ == "__main__":
    main()
