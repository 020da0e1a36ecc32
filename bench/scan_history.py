#!/usr/bin/env python3
"""Scan history benchmark: what comparing with the previous scan and storing
the new summary adds to an explorer scan.

Times scan_disk_for_explorer on explorer.py's synthetic tree twice over, in
turns: with the history off (rememberScan false) and on (the default: the
previous summary read, every node given its previous_size, the new summary
stored and the oldest pruned beyond 10). Prints both medians, the added share
(the figure to keep under 5 %), the nodes a summary holds and the size of the
cache database, with the load average the figures were taken at.

With --files 1000000 it times the tree bench/million_files.py keeps, if that
has been generated.

Usage: bench/scan_history.py [--files N] [--runs N] [--regenerate]
Environment: PELMORA_BINARY (default build/pelmora), BENCH_DIR (default /tmp/pelmora-bench).
"""
import os
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import explorer  # noqa: E402
import large_files_runner as R  # noqa: E402


def count_nodes(node):
    return 1 + sum(count_nodes(child) for child in node.get("children") or [])


def main():
    opts = R.options(__doc__, 100000)
    # million_files.py's tree when it has made one of this size (the million-file
    # figure), else explorer.py's tree, shared with them.
    kept = R.bench_dir(f"million-{opts.files}")
    if (kept / "ready").exists() and not opts.regenerate:
        tree, home = kept / "tree", kept / "home"
    else:
        tree = R.tree(f"explorer-{opts.files}/tree", opts.files, opts.regenerate, explorer.generate)
        home = R.bench_dir(f"explorer-{opts.files}") / "home"
    home.mkdir(parents=True, exist_ok=True)

    with tempfile.TemporaryDirectory(prefix="pelmora-history-bench-") as cache:
        env = dict(R.home_env(home), XDG_CACHE_HOME=cache)
        off = {"targetPath": str(tree), "rememberScan": False}
        on = {"targetPath": str(tree)}
        timed = [
            ("explorer scan, history on", R.pelmora_argv("scan_disk_for_explorer", on), env, None),
            ("explorer scan, history off", R.pelmora_argv("scan_disk_for_explorer", off), env, None),
        ]
        results = R.measure_in_turn(timed, opts.runs)
        with_history, without = results
        added = with_history["median"] / without["median"] - 1
        added_cpu = with_history["cpu"] / without["cpu"] - 1

        answer = R.pelmora_call("scan_disk_for_explorer", on, home)  # the fixture home's own cache
        folder = Path(cache) / "pelmora"
        stored = sum(f.stat().st_size for f in folder.glob("fingerprints.sqlite*"))
        print(f"\nexplorer scan with and without the scan history, {opts.files} files, warm cache, "
              f"{opts.runs} runs in turn, {os.cpu_count()} cores (load average {os.getloadavg()[0]:.1f})")
        for r in results:
            print(f"{r['label']:<30} median {r['median']:.3f} s, best {r['best']:.3f} s, CPU {r['cpu']:.2f} s, "
                  f"peak RSS {r['rss_mib']:.1f} MiB, load {r['load']:.1f}")
        print(f"added by the history: {added * 100:+.1f} % wall time (median), {added_cpu * 100:+.1f} % CPU time")
        print(f"a summary holds {count_nodes(answer['root'])} nodes; the cache database with the last 10 "
              f"summaries (with its log): {stored / 1024:.0f} KiB")
        R.print_startup_cost()


if __name__ == "__main__":
    main()
