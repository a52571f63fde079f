#!/usr/bin/env python3
"""The benchmark: lpstage's whole job (read, equality form, MAT-file written)
against CoinMpsIO and GLPK merely reading the same file.

usage: run.py BUILD [--rounds N] [--readme README.md]
       (BUILD holds lpstage and bench_peers; --readme puts the figures into
       the README between its bench markers)

Files: a generated file at the module's capacities and one at half of them
(bench/generate_mps.py, kept in BUILD/bench), and the largest Netlib problems
when ../shared/data/netlib is there. Rounds alternate the readers; each figure
is a median, also as a ratio to CoinMpsIO's median in the same run (absolute
times drift on shared machines). Peak memory is each process's maximum RSS.

A second table times lpstage alone on one column that repeats rows: one row
1,800,000 times (the entry capacity), and 59,999 rows three times each (the
other readers refuse such files).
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
ROUNDS = 5
# The table's columns; the README's table is checked against them.
COLUMNS = ["file", "MB", "entries", "lpstage job", "ratio", "CoinMpsIO read", "GLPK read", "ratio",
           "lpstage peak", "CoinMpsIO peak"]
README_BEGIN = "<!-- bench figures: written by make bench -->"
README_END = "<!-- end of bench figures -->"


def run(argv):
    """Wall seconds, peak RSS in MiB, stdout; fails on a nonzero exit."""
    start = time.perf_counter()
    # close_fds=False lets Python spawn without copying itself, so that the
    # child's peak memory is its own.
    proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, close_fds=False)
    out = proc.stdout.read()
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


REPEATED = {"one row x 1,800,000": (1, 1_800_000), "59,999 rows x 3": (59_999, 3)}


def prepare_repeated(build):
    files = []
    for number, (name, (rows, repeats)) in enumerate(REPEATED.items()):
        root = build / "bench" / f"repeated{number}"
        mps = root / "tmp" / "in.mps"
        if not mps.exists():
            mps.parent.mkdir(parents=True, exist_ok=True)
            subprocess.run([sys.executable, HERE / "generate_mps.py", "--rows", str(rows), "--repeats",
                            str(repeats), mps], check=True)
        files.append((name, rows * repeats, root))
    return files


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
    p.add_argument("--rounds", type=int, default=ROUNDS)
    p.add_argument("--readme", type=pathlib.Path)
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

    text = report(a.rounds, rows, per_entry)
    print(text)
    if a.readme:
        put_into_readme(a.readme, text)


def report(rounds, rows, per_entry):
    """The figures as Markdown: a line on the method, the table, time per entry."""
    lines = [f"Medians of {rounds} alternating rounds; ratio = time / CoinMpsIO's read in the same run.", "",
             "| " + " | ".join(COLUMNS) + " |",
             "|---|" + "---:|" * (len(COLUMNS) - 1)]
    for name, mb, nnz, med, memory in rows:
        lines.append(f"| {name} | {mb:.1f} | {nnz:,} | {med['lpstage']:.3f} s | {med['lpstage'] / med['coin']:.2f} "
                     f"| {med['coin']:.3f} s | {med['glpk']:.3f} s | {med['glpk'] / med['coin']:.2f} "
                     f"| {memory['lpstage']:.0f} MiB | {memory['coin']:.0f} MiB |")
    if "capacity" in per_entry and "half" in per_entry:
        full, half = per_entry["capacity"], per_entry["half"]
        lines += ["", f"Time per entry: {half * 1e9:.0f} ns at half capacity, {full * 1e9:.0f} ns at full "
                      f"(ratio {full / half:.2f})."]
    return "\n".join(lines)

    print("\n| one column, repeated rows | MB | entries read | entries written | lpstage job | lpstage peak |")
    print("|---|---:|---:|---:|---:|---:|")
    for name, read, root in prepare_repeated(build):
        runs = [run([build / "lpstage", root]) for _ in range(a.rounds)]
        print(f"| {name} | {(root / 'tmp' / 'in.mps').stat().st_size / 1e6:.1f} | {read:,} | {entries(root):,} "
              f"| {statistics.median(r[0] for r in runs):.3f} s | {max(r[1] for r in runs):.0f} MiB |")


def put_into_readme(path, text):
    readme = pathlib.Path(path).read_text()
    if README_BEGIN not in readme or README_END not in readme:
        sys.exit(f"{path} has no bench markers")
    head, rest = readme.split(README_BEGIN, 1)
    _, tail = rest.split(README_END, 1)
    pathlib.Path(path).write_text(f"{head}{README_BEGIN}\n{text}\n{README_END}{tail}")
    print(f"figures written into {path}")

if __name__ == "__main__":
    main()
