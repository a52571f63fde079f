#!/usr/bin/env python3
"""The benchmark: lpstage's whole job (read, equality form, MAT-file written)
against CoinMpsIO and GLPK merely reading the same file.

usage: run.py BUILD [--rounds N] [--readme FILE] [--baseline COMMIT]
       (BUILD holds lpstage, bench_peers and, for the Octave figures,
       lpstage.mex; --readme puts the figures into FILE between its bench
       markers; --baseline names the commit whose command the fixed path is
       timed against, built once in BUILD/bench)

The main table: a generated file at the module's capacities, one at half of
them, one of nw04's shape (bench/generate_mps.py, all kept in BUILD/bench), and
the largest Netlib problems when ../shared/data/netlib is there. Rounds
alternate the readers; each figure is a median, also as a ratio to CoinMpsIO's
median in the same run (absolute times drift on shared machines). Peak memory
is each process's maximum RSS.

Then, each in a table of its own:
- the start: the job on afiro end to end, many runs, beside /bin/true;
- the capacity file gzipped (by gzip -6, its default) and bzip2ed (by
  bzip2 -9, its default): the job on the compressed file, on the default
  threads and on one, beside `gzip -dc FILE > /dev/null` (`bzip2 -dc`)
  alone, in alternating rounds;
- lpstage alone on one column that repeats rows: one row 1,800,000 times (the
  entry capacity), and 59,999 rows three times each (the other readers refuse
  such files);
- the Octave module at capacity, a call timed with tic/toc inside octave-cli,
  beside the command in alternating rounds (left out, with a note, when
  octave-cli or lpstage.mex is missing);
- the extended reading (lpstage --mps) on the capacity file written in free
  format (tests/free_format.py) beside the fixed file;
- lpstage --mps on a generated file at ten times the capacities (18,000,000
  entries) beside the capacity file: time and peak memory;
- the threads: the default count beside LPSTAGE_THREADS=1, on all cores and
  on two (taskset -c 0,1), time and peak memory: the root call on the
  capacity, nw04-shaped and afiro files beside CoinMpsIO's read, and
  lpstage --mps on the capacity file and at twice and ten times it;
- the fixed path, the root call and lpstage --mps, beside both of the
  baseline commit's command on the main table's files;
- lpstage --mps --names beside lpstage --mps at capacity;
- memory on hostile files (bench/hostile_inputs.py, plain and bzip2ed, in
  BUILD/bench/hostile): lpstage --mps --format free and auto, peak RSS beside
  3 x the plain input's bytes + the result's bytes + 64 MB, and the time (a
  reading that stops is shown as stopped, with no result bytes).
- lpstage.read in Python (the package in BUILD/python) on the capacity file,
  a call timed inside python after import, beside lpstage --mps, with the
  peak memory of each process (and of python having imported lpstage alone);
  and on afiro, the time per call of many calls.
"""
import argparse
import gzip
import tempfile
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import time

HERE = pathlib.Path(__file__).resolve().parent
NETLIB = HERE.parent.parent / "shared" / "data" / "netlib"
AFIRO = HERE.parent / "tests" / "fixtures" / "netlib" / "afiro.mps"
ROUNDS = 5
START_RUNS = 200
OCTAVE_CALLS = 4
# The main table's columns; the README's table is checked against them.
COLUMNS = ["file", "MB", "entries", "lpstage job", "ratio", "CoinMpsIO read", "GLPK read", "ratio",
           "lpstage peak", "CoinMpsIO peak"]
README_BEGIN = "<!-- bench figures: written by make bench -->"
README_END = "<!-- end of bench figures -->"
GENERATED = {"capacity": ["--capacity"], "half": ["--half"], "nw04-shaped": ["--shape", "nw04"]}
REPEATED = {"one row x 1,800,000": (1, 1_800_000), "59,999 rows x 3": (59_999, 3)}
TENFOLD = ["--rows", "599990", "--columns", "1200000", "--entries", "18000000"]
TWICE = ["--rows", "119998", "--columns", "240000", "--entries", "3600000"]
BASELINE = "b108ed6"  # the command before the extended reading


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


def root_with(build, name, write):
    """BUILD/bench/NAME, a root whose tmp/in.mps write(path) makes once."""
    root = build / "bench" / name
    mps = root / "tmp" / "in.mps"
    if not mps.exists():
        mps.parent.mkdir(parents=True, exist_ok=True)
        write(mps)
    return root


def generated(build, name, options):
    return root_with(build, name, lambda mps: subprocess.run(
        [sys.executable, HERE / "generate_mps.py", *options, mps], check=True))


def unpacked(build, name, source):
    def write(mps):
        with gzip.open(source) as src, open(mps, "wb") as dst:
            shutil.copyfileobj(src, dst)
    return root_with(build, name, write)


def prepare(build):
    files = [(name, generated(build, name, options)) for name, options in GENERATED.items()]
    for name in ("fit2d", "maros-r7", "80bau3b"):
        source = NETLIB / f"{name}.mps.gz"
        if source.exists():
            files.append((name, unpacked(build, name, source)))
    return files


def prepare_compressed(build, name, packer):
    """The capacity file compressed by packer (gzip or bzip2, at its default
    level), as in.mps of a root of its own."""
    def write(packed):
        with open(packed, "wb") as out:
            subprocess.run([packer, "-c", build / "bench" / "capacity" / "tmp" / "in.mps"], stdout=out, check=True)
    return root_with(build, name, write)


def prepare_repeated(build):
    return [(name, rows * repeats, generated(build, f"repeated{number}", ["--rows", str(rows), "--repeats", str(repeats)]))
            for number, (name, (rows, repeats)) in enumerate(REPEATED.items())]


def prepare_afiro(build):
    return root_with(build, "afiro", lambda mps: shutil.copyfile(AFIRO, mps))


def entries(root, mat="default.mat"):
    """A's entries, read in a process of its own: loading scipy here would
    swell this process, and with it the peak memory its children report."""
    code = ("import scipy.io, sys; print(scipy.io.loadmat(sys.argv[1], variable_names=['A'])['A'].nnz)")
    out = subprocess.run(["/usr/bin/python3", "-c", code, root / "tmp" / mat],
                         check=True, capture_output=True, text=True).stdout
    return int(out)


def mb(root):
    return (root / "tmp" / "in.mps").stat().st_size / 1e6


def alternating(rounds, timers):
    """Runs timers (name: function answering seconds and peak MiB) in rounds
    whose order rotates; the median seconds and the largest peak of each."""
    names = list(timers)
    times = {name: [] for name in names}
    peaks = {name: 0 for name in names}
    for r in range(rounds):
        for name in names[r % len(names):] + names[:r % len(names)]:
            seconds, rss = timers[name]()
            times[name].append(seconds)
            peaks[name] = max(peaks[name], rss)
    return {name: statistics.median(t) for name, t in times.items()}, peaks


def job(build, root):
    return lambda: run([build / "lpstage", root])[:2]


def peer(build, who, root):
    def read():
        _, rss, out = run([build / "bench_peers", who, root / "tmp" / "in.mps"])
        return float(out), rss
    return read


def main_table(build, rounds):
    """The job against the peers' reads on every file; also the time per entry."""
    lines = ["| " + " | ".join(COLUMNS) + " |", "|---|" + "---:|" * (len(COLUMNS) - 1)]
    per_entry = {}
    for name, root in prepare(build):
        med, peak = alternating(rounds, {"lpstage": job(build, root), "coin": peer(build, "coin", root),
                                         "glpk": peer(build, "glpk", root)})
        nnz = entries(root)
        per_entry[name] = med["lpstage"] / nnz
        lines.append(f"| {name} | {mb(root):.1f} | {nnz:,} | {med['lpstage']:.3f} s | {med['lpstage'] / med['coin']:.2f} "
                     f"| {med['coin']:.3f} s | {med['glpk']:.3f} s | {med['glpk'] / med['coin']:.2f} "
                     f"| {peak['lpstage']:.0f} MiB | {peak['coin']:.0f} MiB |")
    if "capacity" in per_entry and "half" in per_entry:
        full, half = per_entry["capacity"], per_entry["half"]
        lines += ["", f"Time per entry: {half * 1e9:.0f} ns at half capacity, {full * 1e9:.0f} ns at full "
                      f"(ratio {full / half:.2f})."]
    return lines


def start_table(build):
    """The whole job on afiro, spawn to exit, beside a program that does nothing."""
    root = prepare_afiro(build)
    med, peak = alternating(START_RUNS, {"lpstage": job(build, root),
                                             "true": lambda: run(["/bin/true"])[:2]})
    return [f"| start: afiro end to end ({START_RUNS} runs) | lpstage job | /bin/true | lpstage peak |",
            "|---|---:|---:|---:|",
            f"| afiro | {med['lpstage'] * 1e3:.2f} ms | {med['true'] * 1e3:.2f} ms | {peak['lpstage']:.1f} MiB |"]


def compressed_table(build, rounds):
    """The job on the gzipped and the bzip2ed capacity file, on the default
    threads and on one, beside the decompressor alone."""
    lines = ["| compressed file | MB | lpstage job | one thread | decompressor alone | job / decompressor "
             "| lpstage peak | peak, one thread |",
             "|---|---:|---:|---:|---:|---:|---:|---:|"]
    for name, packer in [("capacity.gz", "gzip"), ("capacity.bz2", "bzip2")]:
        root = prepare_compressed(build, name.replace(".", "-"), packer)
        argv = [build / "lpstage", root]
        med, peak = alternating(rounds, {
            "lpstage": with_threads(None, argv), "one": with_threads(1, argv),
            "alone": lambda: run([packer, "-dc", root / "tmp" / "in.mps"], discard=True)[:2]})
        lines.append(f"| {name} | {mb(root):.1f} | {med['lpstage']:.3f} s | {med['one']:.3f} s "
                     f"| {med['alone']:.3f} s | {med['lpstage'] / med['alone']:.2f} "
                     f"| {peak['lpstage']:.0f} MiB | {peak['one']:.0f} MiB |")
    return lines


def repeated_table(build, rounds):
    """lpstage alone on one column that names rows again and again."""
    lines = ["| one column, repeated rows | MB | entries read | entries written | lpstage job | lpstage peak |",
             "|---|---:|---:|---:|---:|---:|"]
    for name, read, root in prepare_repeated(build):
        med, peak = alternating(rounds, {"lpstage": job(build, root)})
        lines.append(f"| {name} | {mb(root):.1f} | {read:,} | {entries(root):,} "
                     f"| {med['lpstage']:.3f} s | {peak['lpstage']:.0f} MiB |")
    return lines


def octave_calls(build, root):
    """One octave-cli session: a first call that loads the module, then
    OCTAVE_CALLS timed calls; the median of those, the session's peak."""
    script = (f"addpath('{build}'); s = lpstage('{root}');"
              f"for k = 1:{OCTAVE_CALLS}, t = tic; s = lpstage('{root}'); e = toc(t);"
              f" if s ~= 0, exit(1); end, fprintf(2, 'call %.6f\\n', e); end")
    proc = subprocess.run(["octave-cli", "--norc", "--no-gui", "--eval", script], stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, text=True)
    seconds = [float(line.split()[1]) for line in proc.stderr.splitlines() if line.startswith("call ")]
    if proc.returncode != 0 or len(seconds) != OCTAVE_CALLS:
        sys.exit(f"failed: octave-cli on {root}")
    return statistics.median(seconds), 0


def octave_table(build, rounds):
    """The Octave module's call at capacity beside the command's whole job."""
    missing = [what for what, there in (("octave-cli", shutil.which("octave-cli")),
                                         ("lpstage.mex", (build / "lpstage.mex").exists())) if not there]
    if missing:
        return [f"The Octave module's figures are left out: no {' and no '.join(missing)} here."]
    root = build / "bench" / "capacity"
    med, _ = alternating(rounds, {"lpstage": job(build, root), "octave": lambda: octave_calls(build, root)})
    return [f"| Octave module at capacity | a call (tic/toc, median of {OCTAVE_CALLS} a session) "
            "| command's whole job | ratio |",
            "|---|---:|---:|---:|",
            f"| capacity | {med['octave']:.3f} s | {med['lpstage']:.3f} s | {med['octave'] / med['lpstage']:.2f} |"]


def extended(build, root, *options):
    """lpstage --mps on root's in.mps, the MAT beside it."""
    mps, mat = root / "tmp" / "in.mps", root / "tmp" / "extended.mat"
    return lambda: run([build / "lpstage", "--mps", mps, "--out", mat, *options])[:2]


def free_format_table(build, rounds):
    """The capacity file in free format beside the fixed one, both read by
    lpstage --mps: time per entry, and its ratio to the fixed file's."""
    fixed = generated(build, "capacity", GENERATED["capacity"])
    free = root_with(build, "capacity-free", lambda mps: subprocess.run(
        [sys.executable, HERE.parent / "tests" / "free_format.py", fixed / "tmp" / "in.mps", mps], check=True))
    timers = {"fixed": extended(build, fixed), "free": extended(build, free),
              "free, --format free": extended(build, free, "--format", "free")}
    med, peak = alternating(rounds, timers)
    nnz = entries(fixed, "extended.mat")
    lines = ["| capacity file, lpstage --mps | MB | time | per entry | ratio to fixed | peak |",
             "|---|---:|---:|---:|---:|---:|"]
    for name, root in (("fixed", fixed), ("free", free), ("free, --format free", free)):
        lines.append(f"| {name} | {mb(root):.1f} | {med[name]:.3f} s | {med[name] / nnz * 1e9:.0f} ns "
                     f"| {med[name] / med['fixed']:.2f} | {peak[name]:.0f} MiB |")
    return lines


def tenfold_table(build, rounds):
    """lpstage --mps on ten times the capacities beside the capacity file."""
    capacity = generated(build, "capacity", GENERATED["capacity"])
    tenfold = generated(build, "tenfold", TENFOLD)
    med, peak = alternating(rounds, {"capacity": extended(build, capacity), "tenfold": extended(build, tenfold)})
    lines = ["| lpstage --mps | MB | entries | time | ratio | peak | ratio |", "|---|---:|---:|---:|---:|---:|---:|"]
    for name, root in (("capacity", capacity), ("tenfold", tenfold)):
        nnz = entries(root, "extended.mat")
        lines.append(f"| {'10 × capacity' if name == 'tenfold' else name} | {mb(root):.1f} | {nnz:,} "
                     f"| {med[name]:.3f} s | {med[name] / med['capacity']:.2f} "
                     f"| {peak[name]:.0f} MiB | {peak[name] / peak['capacity']:.2f} |")
    (tenfold / "tmp" / "extended.mat").unlink()
    return lines


def with_threads(count, argv, cores=None):
    """argv on LPSTAGE_THREADS=count (None: the default), on the given cores
    (taskset -c; None: all of them)."""
    env = dict(os.environ)
    env.pop("LPSTAGE_THREADS", None)
    if count is not None:
        env["LPSTAGE_THREADS"] = str(count)
    prefix = ["taskset", "-c", cores] if cores else []
    def timer():
        start = time.perf_counter()
        proc = subprocess.Popen(prefix + [str(a) for a in argv], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, close_fds=False, env=env)
        _, status, usage = os.wait4(proc.pid, 0)
        if status != 0:
            sys.exit(f"failed: {' '.join(map(str, argv))}")
        return time.perf_counter() - start, usage.ru_maxrss / 1024
    return timer


def threads_table(build, rounds):
    """The reading on the default threads beside one thread (LPSTAGE_THREADS=1),
    on all cores and on two (taskset -c 0,1): the root call on the capacity
    and nw04-shaped files beside CoinMpsIO's read, and lpstage --mps on the
    capacity file and the files at twice and ten times it."""
    files = [("capacity, root call", "root", generated(build, "capacity", GENERATED["capacity"])),
             ("nw04-shaped, root call", "root", generated(build, "nw04-shaped", GENERATED["nw04-shaped"])),
             ("afiro, root call", "root", prepare_afiro(build)),
             ("capacity, --mps", "mps", generated(build, "capacity", GENERATED["capacity"])),
             ("2 × capacity, --mps", "mps", generated(build, "twice", TWICE)),
             ("10 × capacity, --mps", "mps", generated(build, "tenfold", TENFOLD))]
    lines = ["| threads | MB | default | one thread | one / default | 2 cores, default | 2 cores, one thread "
             "| CoinMpsIO read | default / CoinMpsIO | one / CoinMpsIO | peak default | peak one | ratio |",
             "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"]
    for name, kind, root in files:
        argv = [build / "lpstage", root] if kind == "root" else \
            [build / "lpstage", "--mps", root / "tmp" / "in.mps", "--out", root / "tmp" / "extended.mat"]
        timers = {"default": with_threads(None, argv), "one": with_threads(1, argv),
                  "two cores": with_threads(None, argv, "0,1"), "two cores, one": with_threads(1, argv, "0,1")}
        if kind == "root":
            timers["coin"] = peer(build, "coin", root)
        med, peak = alternating(rounds if root.name != "afiro" else 10 * rounds, timers)
        unit, scale = ("ms", 1e3) if med["default"] < 0.01 else ("s", 1)
        coin = (f"{med['coin']:.3f} s | {med['default'] / med['coin']:.3f} | {med['one'] / med['coin']:.3f}"
                if "coin" in med else " | | ")
        lines.append(f"| {name} | {mb(root):.1f} | {med['default'] * scale:.3f} {unit} "
                     f"| {med['one'] * scale:.3f} {unit} | {med['one'] / med['default']:.2f} "
                     f"| {med['two cores'] * scale:.3f} {unit} | {med['two cores, one'] * scale:.3f} {unit} "
                     f"| {coin} | {peak['default']:.0f} MiB | {peak['one']:.0f} MiB "
                     f"| {peak['default'] / peak['one']:.2f} |")
        (root / "tmp" / "extended.mat").unlink(missing_ok=True)
    return lines


def baseline_command(build, commit):
    """The lpstage command of commit, built once in BUILD/bench; None when
    the source tree is no git checkout that has it."""
    folder = build / "bench" / f"baseline-{commit}"
    command = folder / "build" / "lpstage"
    if command.exists():
        return command
    archive = subprocess.run(["git", "-C", HERE.parent, "archive", commit], capture_output=True)
    if archive.returncode != 0:
        return None
    source = folder / "source"
    source.mkdir(parents=True, exist_ok=True)
    subprocess.run(["tar", "-x", "-C", source], input=archive.stdout, check=True)
    subprocess.run(["cmake", "-S", source, "-B", folder / "build", "-DCMAKE_BUILD_TYPE=Release",
                    "-DBUILD_TESTING=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", folder / "build", "--target", "lpstage", "-j", "8"], check=True,
                   stdout=subprocess.DEVNULL)
    return command


def fixed_path_table(build, rounds, commit):
    """The root call and lpstage --mps, now and at the baseline commit, on
    the main table's files and afiro."""
    old = baseline_command(build, commit)
    if old is None:
        return [f"The fixed path's figures against {commit} are left out: the source is no git checkout with it."]
    files = [(name, root) for name, root in prepare(build)] + [("afiro", prepare_afiro(build))]
    lines = [f"| fixed path | root call {commit} | root call now | ratio | --mps {commit} | --mps now | ratio "
             f"| peak {commit} | peak root call now | peak --mps now |",
             "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|"]
    for name, root in files:
        scratch = pathlib.Path(tempfile.mkdtemp())
        old_mps = lambda: run([old, "--mps", root / "tmp" / "in.mps", "--out", scratch / "old.mat"])[:2]  # noqa: E731
        med, peak = alternating(rounds, {"old root": lambda: run([old, root])[:2], "root": job(build, root),
                                         "old mps": old_mps, "mps": extended(build, root)})
        shutil.rmtree(scratch)
        unit, scale = ("ms", 1e3) if med["root"] < 0.1 else ("s", 1)
        figure = {key: f"{value * scale:.{1 if unit == 'ms' else 3}f} {unit}" for key, value in med.items()}
        lines.append(f"| {name} | {figure['old root']} | {figure['root']} | {med['root'] / med['old root']:.2f} "
                     f"| {figure['old mps']} | {figure['mps']} | {med['mps'] / med['old mps']:.2f} "
                     f"| {max(peak['old root'], peak['old mps']):.0f} MiB | {peak['root']:.0f} MiB "
                     f"| {peak['mps']:.0f} MiB |")
    return lines


def names_table(build, rounds):
    """lpstage --mps with and without --names at capacity."""
    root = generated(build, "capacity", GENERATED["capacity"])
    med, peak = alternating(rounds, {"plain": extended(build, root), "names": extended(build, root, "--names")})
    return ["| capacity file, lpstage --mps | without --names | with --names | ratio | peak without | peak with |",
            "|---|---:|---:|---:|---:|---:|",
            f"| capacity | {med['plain']:.3f} s | {med['names']:.3f} s | {med['names'] / med['plain']:.2f} "
            f"| {peak['plain']:.0f} MiB | {peak['names']:.0f} MiB |"]


HOSTILE = ["fr_bounds", "comment_line", "long_number", "unsorted_column", "colliding_names", "random_names"]


def prepare_hostile(build):
    """The hostile files, plain and bzip2ed, made once."""
    folder = build / "bench" / "hostile"
    for suffix, options in ((".mps", []), (".mps.bz2", ["--bzip2"])):
        missing = [name for name in HOSTILE if not (folder / f"{name}{suffix}").exists()]
        if missing:
            subprocess.run([sys.executable, HERE / "hostile_inputs.py", folder, "--only", *missing, *options],
                           check=True, stdout=subprocess.DEVNULL)
    return folder


def measured(argv):
    """Wall seconds, peak RSS in MiB and the exit status of one run."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, close_fds=False)
    _, status, usage = os.wait4(proc.pid, 0)
    return time.perf_counter() - start, usage.ru_maxrss / 1024, os.waitstatus_to_exitcode(status)


def hostile_table(build):
    """Peak memory of lpstage --mps on the hostile files against the goal
    3 x plain input + result + 64 MB."""
    folder = prepare_hostile(build)
    lines = ["| hostile file | format | plain MB | file MB | result MB | time | peak | goal | peak / goal |",
             "|---|---|---:|---:|---:|---:|---:|---:|---:|"]
    scratch = pathlib.Path(tempfile.mkdtemp())
    for name in HOSTILE:
        plain = (folder / f"{name}.mps").stat().st_size
        for suffix in (".mps", ".mps.bz2"):
            source = folder / f"{name}{suffix}"
            for form in ("free", "auto"):
                mat = scratch / "out.mat"
                mat.unlink(missing_ok=True)
                seconds, rss, code = measured([build / "lpstage", "--mps", source, "--out", mat, "--format", form])
                result = mat.stat().st_size if code == 0 and mat.exists() else 0
                goal = (3 * plain + result) / 2**20 + 64
                state = f"{result / 1e6:.1f}" if code == 0 else f"stopped ({code})"
                lines.append(f"| {name}{suffix} | {form} | {plain / 1e6:.1f} | {source.stat().st_size / 1e6:.3f} "
                             f"| {state} | {seconds:.2f} s | {rss:.0f} MiB | {goal:.0f} MiB | {rss / goal:.2f} |")
    shutil.rmtree(scratch)
    return lines


# A python that imports lpstage, reads its file CALLS times and prints the
# median seconds of a call; its peak memory is its process's.
PYTHON_READ = """
import statistics, sys, time
import lpstage
path, calls = sys.argv[1], int(sys.argv[2])
times = []
for _ in range(calls):
    start = time.perf_counter()
    lp = lpstage.read(path)
    times.append(time.perf_counter() - start)
    del lp
print(statistics.median(times) if times else 0.0)
"""


def python_read(build, path, calls):
    def timer():
        env_path = os.environ.get("PYTHONPATH")
        os.environ["PYTHONPATH"] = str(build / "python")
        try:
            _, rss, out = run(["/usr/bin/python3", "-c", PYTHON_READ, path, str(calls)])
        finally:
            if env_path is None:
                del os.environ["PYTHONPATH"]
            else:
                os.environ["PYTHONPATH"] = env_path
        return float(out), rss
    return timer


def python_table(build, rounds):
    """lpstage.read at capacity beside lpstage --mps, and on afiro."""
    if not list((build / "python" / "lpstage").glob("_lpstage*")):
        return ["lpstage.read is left out: BUILD/python has no compiled lpstage."]
    root = generated(build, "capacity", GENERATED["capacity"])
    mps = str(root / "tmp" / "in.mps")
    med, peak = alternating(rounds, {"read": python_read(build, mps, 1), "mps": extended(build, root),
                                     "import": python_read(build, mps, 0)})
    afiro, _ = alternating(rounds, {"afiro": python_read(build, str(AFIRO), 500)})
    return ["| lpstage.read | a call | lpstage --mps | ratio | peak | peak --mps | ratio | peak of the import alone |",
            "|---|---:|---:|---:|---:|---:|---:|---:|",
            f"| capacity | {med['read']:.3f} s | {med['mps']:.3f} s | {med['read'] / med['mps']:.2f} "
            f"| {peak['read']:.0f} MiB | {peak['mps']:.0f} MiB | {peak['read'] / peak['mps']:.2f} "
            f"| {peak['import']:.0f} MiB |",
            f"| afiro | {afiro['afiro'] * 1e3:.3f} ms | | | | | | |"]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("build", type=pathlib.Path)
    p.add_argument("--rounds", type=int, default=ROUNDS)
    p.add_argument("--readme", type=pathlib.Path)
    p.add_argument("--baseline", default=BASELINE)
    p.add_argument("--only", nargs="+", metavar="TABLE", help="only these tables (not with --readme): "
                   "main start compressed repeated octave free tenfold threads fixed names hostile python")
    a = p.parse_args()
    if a.only and a.readme:
        sys.exit("run.py: --only gives part of the figures; they do not go into --readme")
    build = a.build.resolve()
    os.environ["OPENBLAS_NUM_THREADS"] = "1"
    load = os.getloadavg()[0]
    tables = {"main": lambda: main_table(build, a.rounds), "start": lambda: start_table(build),
              "compressed": lambda: compressed_table(build, a.rounds), "repeated": lambda: repeated_table(build, a.rounds),
              "octave": lambda: octave_table(build, a.rounds), "free": lambda: free_format_table(build, a.rounds),
              "tenfold": lambda: tenfold_table(build, a.rounds), "threads": lambda: threads_table(build, a.rounds),
              "fixed": lambda: fixed_path_table(build, a.rounds, a.baseline),
              "names": lambda: names_table(build, a.rounds), "hostile": lambda: hostile_table(build),
              "python": lambda: python_table(build, a.rounds)}
    wanted = a.only or list(tables)
    if set(wanted) - set(tables):
        sys.exit(f"run.py: no table {' '.join(sorted(set(wanted) - set(tables)))}")
    figures = [tables[name]() for name in wanted]
    head = [f"Medians of {a.rounds} alternating rounds on a {os.cpu_count()}-core machine shared with other jobs "
            f"(load average {load:.1f} at the start); ratio = time / CoinMpsIO's read in the same run, "
            "unless a table says otherwise."]
    text = "\n\n".join("\n".join(lines) for lines in [head] + figures)
    print(text)
    if a.readme:
        put_into_readme(a.readme, text)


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
