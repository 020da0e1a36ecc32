#!/usr/bin/env python3
"""Duplicate-scan benchmark: scan_duplicate_files against jdupes, rmlint and fdupes.

Generates a home folder with the six scanned folders (by default 24,000 files,
about 450 MB): unique sizes, equal sizes with other content, equal first
blocks with other endings, and true duplicate sets of 2 to 5 copies. Every
file is at least 1 KiB and none is hidden or linked, so every tool weighs the
same files. Before timing, the groups Pelmora finds are checked against the
groups jdupes finds (as sets of paths).

Every tool is timed on a warm page cache, then with the page cache dropped
before each run, the tools taking turns run by run (--cold-runs, 0 to leave it out; skipped with the reason where
the machine does not allow it). --compare BINARY times another Pelmora build
beside this one in the same run (its groups are checked against jdupes too).

Then the fingerprint store: a second scan of the unchanged tree (the store
filled by a scan before) against the first scan (an empty store before each
run), the scan without the store, the walk alone (the same scan with a
minimum size no file reaches: the floor of any scan of the tree) and jdupes,
warm and cold; and the store's size per file it holds. --media generates a
home of media-sized files instead, where reading rather than walking is what
a scan costs. --million scans the tree million_files.py keeps
(its many small files hold few distinct contents) instead of the generated
home, for the store's figures only.

Usage: bench/duplicates.py [--files N] [--runs N] [--cold-runs N] [--compare BINARY] [--regenerate]
                           [--million] [--media] [--store-only] [--no-peers]
Environment: PELMORA_BINARY (default build/pelmora), BENCH_DIR (default /tmp/pelmora-bench).
"""
import argparse
import json
import os
import random
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import large_files_runner as R  # noqa: E402

ROOTS = ["Downloads", "Documents", "Desktop", "Pictures", "Movies", "Music"]


def file_size(rng):
    """Mostly small documents, some media-sized files, a few large ones."""
    roll = rng.random()
    if roll < 0.96:
        return int(2 ** rng.uniform(10, 15))       # 1 KiB .. 32 KiB
    if roll < 0.9985:
        return int(2 ** rng.uniform(15, 19))       # 32 KiB .. 512 KiB
    return int(2 ** rng.uniform(20, 23))           # 1 MiB .. 8 MiB


def media_size(rng):
    """Photos, songs and clips: 1 MiB .. 16 MiB."""
    return int(2 ** rng.uniform(20, 24))


def generate(home, files, seed=7, sizes=file_size):
    rng = random.Random(seed)
    folders = []
    for root in ROOTS:
        for i in range(files // 120):
            depth = rng.randint(0, 3)
            parts = [root] + [f"d{rng.randint(0, 9)}" for _ in range(depth)] + [f"f{i}"]
            folders.append(os.path.join(home, *parts))
    count = 0

    def put(data):
        nonlocal count
        folder = rng.choice(folders)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, f"file{count}.bin"), "wb") as out:
            out.write(data)
        count += 1

    while count < files:
        kind = rng.random()
        size = sizes(rng)
        if kind < 0.60:                                   # unique
            put(os.urandom(size))
        elif kind < 0.75:                                 # same size, other content
            for _ in range(rng.randint(2, 3)):
                put(os.urandom(size))
        elif kind < 0.80:                                 # same first block, other ending
            first = os.urandom(max(size, 8192))
            put(first)
            changed = bytearray(first)
            changed[-1 - rng.randrange(min(len(first) - 4096, 4096))] ^= 0xA5
            put(bytes(changed))
        else:                                             # duplicate set
            data = os.urandom(size)
            for _ in range(rng.randint(2, 5)):
                put(data)
    return count


def groups_of_pelmora(home, binary=None):
    answer = R.pelmora_call("scan_duplicate_files", {"minSizeKb": 1}, home, binary)
    return {frozenset(f["path"] for f in g["files"]) for g in answer["groups"]}, answer


def groups_of_jdupes(roots):
    out = subprocess.run(["jdupes", "-r", "-q", *roots], check=True, stdout=subprocess.PIPE).stdout.decode()
    sets, current = set(), set()
    for line in out.split("\n"):
        if line:
            current.add(line)
        elif current:
            sets.add(frozenset(current))
            current = set()
    if current:
        sets.add(frozenset(current))
    return sets


def tools(home, roots, cwd, compare):
    """(label, argv, env, cwd) of every tool timed, Pelmora first."""
    args = {"minSizeKb": 1}
    found = [("pelmora scan_duplicate_files", R.pelmora_argv("scan_duplicate_files", args), R.home_env(home), None)]
    if compare:
        found.append((f"pelmora ({compare})", [compare, *R.pelmora_argv("scan_duplicate_files", args)[1:]],
                      R.home_env(home), None))
    if R.have("jdupes"):
        found.append(("jdupes -r", ["jdupes", "-r", "-q", *roots], None, None))
    if R.have("rmlint"):
        # rmlint replaces its output target with a file of its own (renaming what was there), so the
        # target is a file in a folder of ours: never /dev/null, which it would turn into a plain file.
        out = os.path.join(cwd, "rmlint.fdupes")
        found.append(("rmlint -T df", ["rmlint", "-T", "df", "-o", f"fdupes:{out}", *roots], None, cwd))
    if R.have("fdupes"):
        found.append(("fdupes -r", ["fdupes", "-r", "-q", *roots], None, None))
    return found


def store_tools(home, roots, cwd, args, peers=True):
    """(label, argv, env, cwd) of the fingerprint-store runs, the second scan first (the ratios' base)."""
    scan = R.pelmora_argv("scan_duplicate_files", args)
    kept, empty = os.path.join(cwd, "kept-cache"), os.path.join(cwd, "empty-cache")
    found = [
        ("pelmora, second scan", scan, dict(R.home_env(home), XDG_CACHE_HOME=kept), None),
        # A fresh store for every run: the folder is ours, under the run's own temporary folder.
        ("pelmora, first scan", ["sh", "-c", 'rm -rf -- "$PELMORA_EMPTY_CACHE" && exec "$0" "$@"', *scan],
         dict(R.home_env(home), XDG_CACHE_HOME=empty, PELMORA_EMPTY_CACHE=empty), None),
        ("pelmora, no store", R.pelmora_argv("scan_duplicate_files", dict(args, rememberFingerprints=False)),
         R.home_env(home), None),
        # The floor of any scan of the tree: the same walk (every file looked at), no file large enough to read.
        ("pelmora, walk only (floor)",
         R.pelmora_argv("scan_duplicate_files", dict(args, rememberFingerprints=False, **floor_size(args))),
         R.home_env(home), None),
    ]
    if peers and R.have("jdupes"):
        found.append(("jdupes -r", ["jdupes", "-r", "-q", *roots], None, None))
    return found


def floor_size(args):
    """A minimum size no file reaches, in the unit `args` gives one."""
    return {"minSizeKb": 1 << 40} if "minSizeKb" in args else {"minSizeBytes": 1 << 50}


def measure_store(home, roots, args, what, opts):
    with tempfile.TemporaryDirectory() as cwd:
        timed = store_tools(home, roots, cwd, args, not opts.no_peers)
        env = timed[0][2]
        first = json.loads(subprocess.run(timed[0][1], env=env, check=True, stdout=subprocess.PIPE).stdout)
        second = json.loads(subprocess.run(timed[0][1], env=env, check=True, stdout=subprocess.PIPE).stdout)
        plain = json.loads(subprocess.run(timed[2][1], env=timed[2][2], check=True, stdout=subprocess.PIPE).stdout)
        for answer in (first, second, plain):
            answer.pop("files_read", None)
            answer.pop("files_from_store", None)
        if not first == second == plain:
            sys.exit("MISMATCH: the answers with and without the fingerprint store differ")
        store = os.path.join(env["XDG_CACHE_HOME"], "pelmora", "fingerprints.sqlite")
        size = sum(os.path.getsize(store + s) for s in ("", "-wal") if os.path.exists(store + s))
        counts = json.loads(subprocess.run(timed[0][1], env=env, check=True, stdout=subprocess.PIPE).stdout)
        held = counts["files_from_store"] + counts["files_read"]
        print(f"\nfingerprint store: {size / 1e6:.2f} MB for {held} files, {size / max(held, 1):.0f} bytes per file; "
              f"second scan read {counts['files_read']} files, took {counts['files_from_store']} from the store")
        results = R.measure_in_turn(timed, opts.runs)
        R.report(f"second duplicate scan, {what}, warm cache, {opts.runs} runs, {os.cpu_count()} cores", results)
        if opts.cold_runs > 0:
            why_not = R.can_drop_caches()
            if why_not:
                print(f"\ncold cache: skipped, the page cache cannot be dropped here: {why_not}")
                return
            results = R.measure_in_turn(timed, opts.cold_runs, cold=True)
            R.report(f"second duplicate scan, {what}, cold cache (dropped before each run), {opts.cold_runs} runs, "
                     f"{os.cpu_count()} cores", results)


def cross_check(home, roots, binary, label):
    ours, answer = groups_of_pelmora(home, binary)
    print(f"{label}: {answer['total_groups']} groups, {answer['total_duplicates']} files, "
          f"{answer['total_wasted_space'] / 1e6:.1f} MB wasted")
    if R.have("jdupes"):
        theirs = groups_of_jdupes(roots)
        if ours != theirs:
            print(f"MISMATCH with jdupes: {len(ours - theirs)} groups only in {label}, "
                  f"{len(theirs - ours)} only in jdupes")
            sys.exit(1)
        print(f"cross-check: the {len(ours)} groups of {label} equal those jdupes finds")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--files", type=int)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--cold-runs", type=int, default=3)
    parser.add_argument("--compare", help="another Pelmora binary timed in the same run")
    parser.add_argument("--regenerate", action="store_true")
    parser.add_argument("--million", action="store_true", help="the store's figures on million_files.py's tree")
    parser.add_argument("--store-only", action="store_true", help="only the fingerprint store's figures")
    parser.add_argument("--media", action="store_true",
                        help="a home of media-sized files (1 to 16 MiB; --files defaults to 600, about 3 GB) "
                             "instead of small documents: where reading, not walking, is the cost")
    parser.add_argument("--no-peers", action="store_true",
                        help="the store's figures without jdupes (a warm jdupes run on the million-file tree "
                             "takes over 8 minutes)")
    opts = parser.parse_args()
    if opts.million:
        tree = R.bench_dir("million-1000000")
        if not tree.exists():
            sys.exit(f"{tree} does not exist: run bench/million_files.py first")
        # Its files are 0 to 64 bytes long, with a few large ones.
        measure_store(tree, [str(tree)], {"roots": [str(tree)], "minSizeBytes": 1},
                      "million-file tree", opts)
        return
    if opts.media:
        opts.files = opts.files or 600
        home = R.tree(f"duplicates-media-{opts.files}", opts.files, opts.regenerate,
                      lambda path, files: generate(path, files, sizes=media_size))
    else:
        opts.files = opts.files or 24000
        home = R.tree(f"duplicates-{opts.files}", opts.files, opts.regenerate, generate)
    roots = [str(home / r) for r in ROOTS if (home / r).exists()]
    total = sum(os.path.getsize(os.path.join(d, f)) for r in roots for d, _, fs in os.walk(r) for f in fs)
    nfiles = sum(len(fs) for r in roots for _, _, fs in os.walk(r))
    print(f"tree: {home}: {nfiles} files, {total / 1e6:.0f} MB")

    cross_check(home, roots, None, "pelmora")
    what = f"{nfiles} files, {total / 1e6:.0f} MB"
    if opts.store_only:
        measure_store(home, roots, {"minSizeKb": 1}, what, opts)
        return
    if opts.compare:
        cross_check(home, roots, opts.compare, opts.compare)

    with tempfile.TemporaryDirectory() as cwd:
        timed = tools(home, roots, cwd, opts.compare)
        results = R.measure_in_turn(timed, opts.runs)
        R.report(f"duplicates, {what}, warm cache, {opts.runs} runs, {os.cpu_count()} cores", results)
        why_not = R.can_drop_caches() if opts.cold_runs > 0 else None
        if why_not:
            print(f"\ncold cache: skipped, the page cache cannot be dropped here: {why_not}")
        elif opts.cold_runs > 0:
            results = R.measure_in_turn(timed, opts.cold_runs, cold=True)
            R.report(f"duplicates, {what}, cold cache (dropped before each run), {opts.cold_runs} runs, "
                     f"{os.cpu_count()} cores", results)
    measure_store(home, roots, {"minSizeKb": 1}, what, opts)


if __name__ == "__main__":
    main()
