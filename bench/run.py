#!/usr/bin/env python3
"""The benchmark: lpstage's whole job (read, equality form, MAT-file written)
against CoinMpsIO and GLPK merely reading the same file.

usage: run.py BUILD [--rounds N]      (BUILD holds lpstage and bench_peers)

Files: a generated file at the module's capacities and one at half of them
(bench/generate_mps.py, kept in BUILD/bench), and the largest Netlib problems
when ../shared/data/netlib is there. Rounds alternate the readers; each figure
is a median, also as a ratio to CoinMpsIO's median in the same run (absolute
times drift on shared machines). Peak memory is each process's maximum RSS.

The capacity file gzipped (by gzip -6, its default) is timed apart: the job on
the .gz file beside `gzip -dc FILE > /dev/null` alone, in alternating rounds.
"""
import argparse
import gzip
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import time

HERE = pathlib.Path(__file__).resolve().parent
NETLIB = HERE.parent.parent / "shared" / "data" / "netlib"


def run(argv, discard=False):
    """Wall seconds, peak RSS in MiB, stdout (none when discarded); fails on
    a nonzero exit."""
    start = time.perf_counter()
    # close_fds=False lets Python spawn without copying itself, so that the
    # child's peak memory is its own.
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL if discard else subprocess.PIPE,
                            stderr=subprocess.DEVNULL, close_fds=False)
    out = b"" if discard else proc.stdout.read()
    _, status, usage = os.wait4(proc.pid, 0)
    seconds = time.perf_counter() - start
    if status != 0:
        sys.exit(f"failed: {' '.join(map(str, argv))}")
    return seconds, usage.ru_maxrss / 1024, out.decode()


def prepare(build, rounds):
    work = build / "bench"
    files = []
    for preset in ("capacity", "half"):
        root = work / preset
        mps = root / "tmp" / "in.mps"
        if not mps.exists():
            mps.parent.mkdir(parents=True, exist_ok=True)
            subprocess.run([sys.executable, HERE / "generate_mps.py", f"--{preset}", mps], check=True)
        files.append((preset, root))
    for name in ("fit2d", "maros-r7", "80bau3b"):
        source = NETLIB / f"{name}.mps.gz"
        if not source.exists():
            continue
        root = work / name
        mps = root / "tmp" / "in.mps"
        if not mps.exists():
            mps.parent.mkdir(parents=True, exist_ok=True)
            with gzip.open(source) as src, open(mps, "wb") as dst:
                shutil.copyfileobj(src, dst)
        files.append((name, root))
    return files


def prepare_gzipped(build):
    """The capacity file gzipped, as in.mps of a root of its own."""
    root = build / "bench" / "capacity-gz"
    packed = root / "tmp" / "in.mps"
    if not packed.exists():
        packed.parent.mkdir(parents=True, exist_ok=True)
        with open(packed, "wb") as out:
            subprocess.run(["gzip", "-c", build / "bench" / "capacity" / "tmp" / "in.mps"], stdout=out, check=True)
    return root


def time_gzipped(build, root, rounds):
    """Medians of the job on the .gz file and of gzip -dc alone, and the job's peak RSS."""
    packed = root / "tmp" / "in.mps"
    times = {"lpstage": [], "gzip": []}
    peak = 0
    for r in range(rounds):
        for who in (["lpstage", "gzip"] if r % 2 == 0 else ["gzip", "lpstage"]):
            if who == "lpstage":
                seconds, rss, _ = run([build / "lpstage", root])
                peak = max(peak, rss)
            else:
                seconds, _, _ = run(["gzip", "-dc", packed], discard=True)
            times[who].append(seconds)
    return {who: statistics.median(t) for who, t in times.items()}, peak, packed.stat().st_size / 1e6


def entries(root):
    """A's entries, read in a process of its own: loading scipy here would
    swell this process, and with it the peak memory its children report."""
    code = ("import scipy.io, sys; print(scipy.io.loadmat(sys.argv[1], variable_names=['A'])['A'].nnz)")
    out = subprocess.run(["/usr/bin/python3", "-c", code, root / "tmp" / "default.mat"],
                         check=True, capture_output=True, text=True).stdout
    return int(out)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("build", type=pathlib.Path)
    p.add_argument("--rounds", type=int, default=5)
    a = p.parse_args()
    build = a.build.resolve()
    os.environ["OPENBLAS_NUM_THREADS"] = "1"
    rows = []
    per_entry = {}
    for name, root in prepare(build, a.rounds):
        mps = root / "tmp" / "in.mps"
        times = {"lpstage": [], "coin": [], "glpk": []}
        memory = {"lpstage": 0, "coin": 0, "glpk": 0}
        for r in range(a.rounds):
            order = ["lpstage", "coin", "glpk"]
            order = order[r % 3:] + order[:r % 3]
            for who in order:
                if who == "lpstage":
                    seconds, rss, _ = run([build / "lpstage", root])
                else:
                    _, rss, out = run([build / "bench_peers", who, mps])
                    seconds = float(out)
                times[who].append(seconds)
                memory[who] = max(memory[who], rss)
        med = {who: statistics.median(t) for who, t in times.items()}
        nnz = entries(root)
        per_entry[name] = med["lpstage"] / nnz
        rows.append((name, mps.stat().st_size / 1e6, nnz, med, memory))

    print(f"{a.rounds} rounds, medians; ratio = time / CoinMpsIO's read time in this run\n")
    print("| file | MB | entries | lpstage job | ratio | CoinMpsIO read | GLPK read | ratio | lpstage peak | CoinMpsIO peak |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for name, mb, nnz, med, memory in rows:
        print(f"| {name} | {mb:.1f} | {nnz:,} | {med['lpstage']:.3f} s | {med['lpstage'] / med['coin']:.2f} "
              f"| {med['coin']:.3f} s | {med['glpk']:.3f} s | {med['glpk'] / med['coin']:.2f} "
              f"| {memory['lpstage']:.0f} MiB | {memory['coin']:.0f} MiB |")
    if "capacity" in per_entry:
        med, peak, mb = time_gzipped(build, prepare_gzipped(build), a.rounds)
        print("\n| file | MB | lpstage job | gzip -dc alone | ratio | lpstage peak |")
        print("|---|---:|---:|---:|---:|---:|")
        print(f"| capacity.gz | {mb:.1f} | {med['lpstage']:.3f} s | {med['gzip']:.3f} s "
              f"| {med['lpstage'] / med['gzip']:.2f} | {peak:.0f} MiB |")
    if "capacity" in per_entry and "half" in per_entry:
        full, half = per_entry["capacity"], per_entry["half"]
        print(f"\ntime per entry: {half * 1e9:.0f} ns at half capacity, {full * 1e9:.0f} ns at full "
              f"capacity (ratio {full / half:.2f})")


if __name__ == "__main__":
    main()
