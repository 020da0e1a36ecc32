#!/usr/bin/env python3
"""Explorer scan benchmark: scan_disk_for_explorer against gdu --non-interactive and du -s.

Generates a tree (by default 200,000 files in about 8,000 folders, up to
seven levels deep): mostly tiny files, many empty ones, and a few hundred
files of 0.2 to 3 MB so that the threshold of 1 MB leaves a tree of real
nodes with "small items" aggregates. All tools walk the same tree on a warm
page cache. Before timing, Pelmora's root size is checked against a plain
Python sum of 512 x blocks of every regular file, and its node sizes against
the sums of their children.

Usage: bench/explorer.py [--files N] [--runs N] [--min-size-mb X] [--regenerate]
Environment: PELMORA_BINARY (default build/pelmora), BENCH_DIR (default /tmp/pelmora-bench).
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import large_files_runner as R  # noqa: E402


def generate(tree, files, seed=7):
    rng = random.Random(seed)
    top = ["Documents", "Downloads", "Library", "Music", "Pictures", "Projects", "Videos", ".cache"]
    folders = []
    for i in range(max(1, files // 25)):
        depth = rng.randint(1, 7)
        parts = [rng.choice(top)] + [f"d{rng.randint(0, 9)}" for _ in range(depth - 1)] + [f"f{i}"]
        folders.append(os.path.join(tree, *parts))
    for folder in folders:
        os.makedirs(folder, exist_ok=True)
    for n in range(files):
        path = os.path.join(rng.choice(folders), f"file{n}")
        with open(path, "wb") as out:
            if n % 1000 == 0:
                out.write(os.urandom(rng.randint(200_000, 3_000_000)))
            elif n % 3 == 0:
                pass  # empty: walked, but no blocks
            else:
                out.write(b"x" * rng.randint(1, 64))
        if n % 2000 == 1:
            os.symlink(path, path + ".link")


def allocated_total(tree):
    total = 0
    for folder, _, names in os.walk(tree):
        for name in names:
            st = os.lstat(os.path.join(folder, name))
            if (st.st_mode & 0o170000) == 0o100000:
                total += st.st_blocks * 512
    return total


def check_node(node):
    kids = node["children"] or []
    if node["children"] is not None and not node["is_dir"]:
        sys.exit(f"MISMATCH: {node['path']} has children but is not a folder")
    if kids and sum(k["size"] for k in kids) > node["size"]:
        sys.exit(f"MISMATCH: children of {node['path']} add up to more than it")
    sizes = [k["size"] for k in kids if not k["path"].endswith("/[small items]")]
    if sizes != sorted(sizes, reverse=True):
        sys.exit(f"MISMATCH: children of {node['path']} are not largest first")
    return 1 + sum(check_node(k) for k in kids)


def peak_rss_mib(argv, env=None):
    """Peak resident memory of one run, from /usr/bin/time: a process started straight from
    Python inherits Python's own high-water mark across exec, which hides small peaks."""
    if not os.path.exists("/usr/bin/time"):
        return None
    with tempfile.NamedTemporaryFile("r") as out:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", out.name, *argv], env=env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return int(out.read().split()[-1]) / 1024.0


def measure(label, argv, runs, env=None):
    result = R.measure(label, argv, runs, env=env)
    rss = peak_rss_mib(argv, env)
    if rss is not None:
        result["rss_mib"] = rss
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--files", type=int, default=200000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--min-size-mb", type=float, default=1.0)
    parser.add_argument("--regenerate", action="store_true")
    opts = parser.parse_args()

    base = R.bench_dir(f"explorer-{opts.files}")
    tree, home = base / "tree", base / "home"
    if opts.regenerate and base.exists():
        shutil.rmtree(base)
    if not tree.exists():
        print(f"generating {opts.files} files in {tree} ...", flush=True)
        generate(str(tree), opts.files)
    home.mkdir(parents=True, exist_ok=True)  # the log goes here, outside the tree

    args = {"targetPath": str(tree), "minSizeMb": opts.min_size_mb}
    answer = R.pelmora_call("scan_disk_for_explorer", args, home)
    expected = allocated_total(str(tree))
    if answer["root"]["size"] != expected:
        sys.exit(f"MISMATCH: root size {answer['root']['size']}, a plain walk sums {expected}")
    nodes = check_node(answer["root"])
    print(f"check: root size {expected} bytes equals a plain walk's; {nodes} nodes, "
          f"{answer['total_files']} files and {answer['total_folders']} folders counted")

    results = [measure("pelmora scan_disk_for_explorer", R.pelmora_argv("scan_disk_for_explorer", args),
                         opts.runs, env=R.home_env(home))]
    if R.have("gdu"):
        results.append(measure("gdu --non-interactive", ["gdu", "--non-interactive", "--no-progress",
                                                            "--config-file", "/dev/null", str(tree)], opts.runs))
    results.append(measure("du -s", ["du", "-s", str(tree)], opts.runs))
    R.report(f"explorer, {opts.files} files, warm cache, {opts.runs} runs, {os.cpu_count()} cores", results)


if __name__ == "__main__":
    main()
