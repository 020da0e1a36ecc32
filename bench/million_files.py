#!/usr/bin/env python3
"""Walk scans at a million files: folder size, large files and the explorer
against du -sb, find and gdu, with the peak memory per walked entry.

The tree comes from the explorer benchmark's generator (explorer.py) with
1,000,000 files in 40,000 folders: a third empty, most of the rest a few
bytes, one in a thousand of 0.2 to 3 MB, a link beside one in two thousand.
It is generated once under $BENCH_DIR/million-<files> and kept (about 4.4 GB
of disk and a million inodes; --regenerate rebuilds it). Before timing, each
Pelmora answer is checked against one plain Python walk: the folder size
(bytes and files), the explorer's root (allocated bytes) and the large-file
list.

Memory per walked entry is (peak RSS - idle RSS) / entries, where the idle
figure is the same command over an empty folder and the entries are every
file, folder and link below the tree.

Usage: bench/million_files.py [--files N] [--runs N] [--min-size-mb N] [--only NAME] [--regenerate]
Environment: PELMORA_BINARY (default build/pelmora), BENCH_DIR (default /tmp/pelmora-bench;
/work/bench-data on the build machine, where the tree is kept).
"""
import argparse
import os
import shutil
import stat
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import explorer as E  # noqa: E402
import large_files_runner as R  # noqa: E402

MIB = 1 << 20
# Left out of the large-file scan's walk (hidden entries, Library), and so of find's.
LARGE_FILES_LEFT_OUT = {".cache", "Library"}


def walk_figures(tree, threshold):
    """One lstat walk: what each scan must answer, and the entries a walk visits."""
    figures = {"entries": 0, "files": 0, "bytes": 0, "allocated": 0, "large": []}
    for folder, dirs, names in os.walk(tree):
        figures["entries"] += len(dirs) + len(names)
        top = os.path.relpath(folder, tree).split(os.sep)[0]
        for name in names:
            path = os.path.join(folder, name)
            st = os.lstat(path)
            if not stat.S_ISREG(st.st_mode):
                continue
            figures["files"] += 1
            figures["bytes"] += st.st_size
            figures["allocated"] += st.st_blocks * 512
            if st.st_size >= threshold and top not in LARGE_FILES_LEFT_OUT:
                figures["large"].append((st.st_size, path))
    return figures


def check(tree, home, figures, min_size_mb):
    size = R.pelmora_call("scan_directory", {"path": str(tree), "depth": 0}, home)
    if (size["size"], size["file_count"]) != (figures["bytes"], figures["files"]):
        sys.exit(f"MISMATCH: folder size says {size['size']} bytes in {size['file_count']} files, "
                 f"a plain walk {figures['bytes']} bytes in {figures['files']} files")
    explorer = R.pelmora_call("scan_disk_for_explorer", {"targetPath": str(tree), "minSizeMb": 1.0}, home)
    if explorer["root"]["size"] != figures["allocated"]:
        sys.exit(f"MISMATCH: explorer root {explorer['root']['size']}, a plain walk {figures['allocated']}")
    large = R.pelmora_call("scan_large_files", {"minSizeMb": min_size_mb}, tree)
    listed = sorted((f["size"], f["path"]) for f in large["files"])
    if listed != sorted(figures["large"]):
        sys.exit(f"MISMATCH: large files lists {len(listed)} files, a plain walk {len(figures['large'])}")
    print(f"checks: folder size {figures['bytes']} bytes in {figures['files']} files, explorer root "
          f"{figures['allocated']} allocated bytes, {len(listed)} large files: all equal a plain walk's")


def scans(tree, home, empty, min_size_mb):
    """name -> [(label, argv over the tree, argv over an empty folder, env)], Pelmora first."""
    env = R.home_env(home)
    tops = sorted(str(tree / d) for d in os.listdir(tree) if d not in LARGE_FILES_LEFT_OUT)
    explorer_args = lambda target: {"targetPath": str(target), "minSizeMb": 1.0}  # noqa: E731
    found = {
        "folder size": [
            ("pelmora scan_directory depth 0",
             R.pelmora_argv("scan_directory", {"path": str(tree), "depth": 0}),
             R.pelmora_argv("scan_directory", {"path": str(empty), "depth": 0}), env),
            ("du -sb", ["du", "-sb", str(tree)], ["du", "-sb", str(empty)], None),
        ],
        "large files": [
            # The home is the tree itself; an empty home gives the idle figure.
            (f"pelmora scan_large_files {min_size_mb}",
             R.pelmora_argv("scan_large_files", {"minSizeMb": min_size_mb}),
             ("HOME", str(empty)), R.home_env(tree)),
            (f"find -type f -size +{min_size_mb}M", ["find", *tops, "-type", "f", "-size", f"+{min_size_mb}M"],
             ["find", str(empty), "-type", "f", "-size", f"+{min_size_mb}M"], None),
        ],
        "explorer": [
            ("pelmora scan_disk_for_explorer", R.pelmora_argv("scan_disk_for_explorer", explorer_args(tree)),
             R.pelmora_argv("scan_disk_for_explorer", explorer_args(empty)), env),
            ("du -s", ["du", "-s", str(tree)], ["du", "-s", str(empty)], None),
        ],
    }
    if R.have("gdu"):
        gdu = ["gdu", "--non-interactive", "--no-progress", "--config-file", "/dev/null"]
        found["explorer"].insert(1, ("gdu --non-interactive", [*gdu, str(tree)], [*gdu, str(empty)], None))
    return found


def idle_rss(argv, idle, env):
    """Peak RSS in MiB of the command over an empty folder (or with an empty home)."""
    if isinstance(idle, tuple):
        name, value = idle
        env = dict(env or os.environ, **{name: value})
        idle = argv
    return min(R.run_once(idle, env)[2] for _ in range(3))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--files", type=int, default=1_000_000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--min-size-mb", type=int, default=1)
    parser.add_argument("--only", choices=["folder size", "large files", "explorer"])
    parser.add_argument("--regenerate", action="store_true")
    opts = parser.parse_args()

    base = R.bench_dir(f"million-{opts.files}")
    tree, home, state = base / "tree", base / "home", base / "state"
    ready = base / "ready"
    if opts.regenerate or not ready.exists():
        shutil.rmtree(base, ignore_errors=True)
        print(f"generating {opts.files} files in {tree} ...", flush=True)
        E.generate(str(tree), opts.files)
        ready.touch()
    home.mkdir(parents=True, exist_ok=True)
    state.mkdir(parents=True, exist_ok=True)
    # Pelmora's log goes outside the tree, also when the tree is the home.
    os.environ["XDG_STATE_HOME"] = str(state)
    usage = shutil.disk_usage(base)
    figures = walk_figures(tree, opts.min_size_mb * MIB)
    print(f"tree: {tree}: {figures['entries']} entries, {figures['files']} files, "
          f"{figures['allocated'] / 1e9:.1f} GB allocated (disk: {usage.free / 1e9:.0f} GB free)")
    check(tree, home, figures, opts.min_size_mb)

    with tempfile.TemporaryDirectory() as empty:
        for name, tools in scans(tree, home, empty, opts.min_size_mb).items():
            if opts.only and name != opts.only:
                continue
            results = []
            for label, argv, idle, env in tools:
                result = R.measure(label, argv, opts.runs, env=env)
                result["idle_mib"] = idle_rss(argv, idle, env)
                results.append(result)
            R.report(f"{name}, {figures['entries']} entries, warm cache, {opts.runs} runs, "
                     f"{os.cpu_count()} cores", results)
            for r in results:
                per_entry = (r["rss_mib"] - r["idle_mib"]) * MIB / figures["entries"]
                print(f"  {r['label']:<34} peak {r['rss_mib']:7.1f} MiB - idle {r['idle_mib']:6.1f} MiB "
                      f"= {per_entry:6.1f} bytes per walked entry")


if __name__ == "__main__":
    main()
