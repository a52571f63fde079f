#!/usr/bin/env python3
"""A build with LPSTAGE_SCALE=4: an LP at twice the default capacity stages
and loads, the default build stops on it, and the stops sit at the new edges:
239,999 rows, 480,000 columns, 7,200,000 entries and 40,000 ifree slots are
accepted, one more of each stops the reading with the default build's message.

usage: scale_test.py SOURCE WORK DEFAULT_COMMAND
Builds only the command, in WORK/build (kept, so a second run is quick); every
input is generated here, in a scratch folder removed at the end.
"""
import os
import pathlib
import subprocess
import sys
import tempfile

import numpy as np
import scipy.io

SCALE = 4
ROWS, COLUMNS, ENTRIES, FREE = 60_000 * SCALE - 1, 120_000 * SCALE, 1_800_000 * SCALE, 10_000 * SCALE

source, work, default_command = map(pathlib.Path, sys.argv[1:4])
failures = 0


def check(ok, what):
    global failures
    print(f"{'ok' if ok else 'FAIL'} {what}")
    failures += not ok


def build():
    tree = work / "build"
    jobs = os.environ.get("LPSTAGE_SCALE_JOBS", "4")
    subprocess.run(["cmake", "-S", source, "-B", tree, "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF",
                    f"-DLPSTAGE_SCALE={SCALE}"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", tree, "-j", jobs, "--target", "lpstage"], check=True,
                   stdout=subprocess.DEVNULL)
    return tree / "lpstage"


def stage(command, mps, mat):
    """The root form, which keeps the build's capacities, on mps; its result moved to mat."""
    root = pathlib.Path(mat).with_suffix(".root")
    (root / "tmp").mkdir(parents=True, exist_ok=True)
    link = root / "tmp" / "in.mps"
    link.unlink(missing_ok=True)
    link.symlink_to(pathlib.Path(mps).resolve())
    done = subprocess.run([command, str(root)], stdout=subprocess.PIPE, text=True)
    result = root / "tmp" / "default.mat"
    if result.exists():
        result.replace(mat)
    return done.returncode, done.stdout


def data_line(column, cells):
    text = f"    {column:<8}  {cells[0]:<8}  {'1':>12}"
    return text + (f"   {cells[1]:<8}  {'1':>12}\n" if len(cells) > 1 else "\n")


def write_mps(path, rows, columns, free=()):
    """E rows R0000000.. and columns given as (name, rows it has), all 1s;
    FR bounds on the columns named in free."""
    with open(path, "w") as f:
        f.write("NAME          EDGE\nROWS\n N  COST\n")
        f.write("".join(f" E  R{i:07d}\n" for i in range(rows)))
        f.write("COLUMNS\n")
        for name, entries in columns:
            cells = [f"R{i:07d}" for i in entries]
            f.write("".join(data_line(name, cells[k:k + 2]) for k in range(0, len(cells), 2)))
        f.write("RHS\n")
        if free:
            f.write("BOUNDS\n" + "".join(f" FR BND       {name}\n" for name in free))
        f.write("ENDATA\n")


def edge_files(scratch):
    """(what, accepted file, the file with one more, the stop's message)."""
    one = range(1)
    wide = [(f"C{j:07d}", range(180)) for j in range(FREE // 2)]  # split, they fill the entries
    shapes = {
        "rows": ((ROWS, [("X", one)]), (ROWS + 1, [("X", one)]), " rdmps : too many rows. "),
        "columns": ((1, [(f"C{j:07d}", one) for j in range(COLUMNS)]),
                    (1, [(f"C{j:07d}", one) for j in range(COLUMNS + 1)]), " rdmps : too many columns. limit = "),
        "entries": ((180, wide, [name for name, _ in wide]),
                    (180, wide + [("X", one)], [name for name, _ in wide]), " rdmps : too many matrix entries. "),
        "ifree slots": ((1, [(f"C{j:07d}", one) for j in range(FREE // 2)], [f"C{j:07d}" for j in range(FREE // 2)]),
                        (1, [(f"C{j:07d}", one) for j in range(FREE // 2 + 1)],
                         [f"C{j:07d}" for j in range(FREE // 2 + 1)]), " rdmps : too many free variables. "),
    }
    for what, (accepted, more, message) in shapes.items():
        paths = scratch / f"{what}.mps", scratch / f"{what}+1.mps"
        write_mps(paths[0], *accepted)
        write_mps(paths[1], *more)
        yield what, paths, message


def twice_the_default(command, scratch):
    rows, columns, entries = 120_000, 240_000, 3_600_000
    mps, mat = scratch / "twice.mps", scratch / "twice.mat"
    subprocess.run([sys.executable, source / "bench" / "generate_mps.py", "--rows", str(rows), "--columns",
                    str(columns), "--entries", str(entries), mps], check=True)
    code, console = stage(command, mps, mat)
    check(code == 0 and " lpstage done STATUS = 0" in console, f"an LP of {rows} rows, {columns} columns, "
          f"{entries} entries stages: {console.strip()}")
    if code == 0:
        data = scipy.io.loadmat(mat)
        a = data["A"].tocsc()
        check(a.shape == (rows, columns) and a.nnz == entries, f"scipy loads it: A {a.shape}, {a.nnz} entries")
        kinds = [line[1] for line in mps.read_text().split("COLUMNS")[0].splitlines()[3:]]
        slacks = [k for k in kinds if k != "E"]
        signs = a.data[a.indptr[:len(slacks)]]
        check(np.array_equal(np.diff(a.indptr[:len(slacks) + 1]), np.ones(len(slacks))) and
              np.array_equal(signs, [-1.0 if k == "G" else 1.0 for k in slacks]),
              f"{len(slacks)} slack columns first, -1 for G, +1 for L")
        rhs = mps.read_text().split("\nRHS\n")[1].split("\nRANGES\n")[0].splitlines()
        check(np.array_equal(data["b"].ravel(), [float(line[24:36]) for line in rhs]), "b is the RHS of every row")
    code, console = stage(default_command, mps, scratch / "default.mat")
    check(code == 1 and " rdmps : too many rows. " in console, "the default build stops on it")


def main():
    work.mkdir(parents=True, exist_ok=True)
    command = build()
    with tempfile.TemporaryDirectory(dir=work) as scratch:
        scratch = pathlib.Path(scratch)
        twice_the_default(command, scratch)
        sizes = {"rows": ROWS, "columns": COLUMNS, "entries": ENTRIES, "ifree slots": FREE}
        for what, (accepted, more), message in edge_files(scratch):
            mat = scratch / "edge.mat"
            code, console = stage(command, accepted, mat)
            if code == 0:
                data = scipy.io.loadmat(mat)
                a = data["A"]
                got = {"rows": a.shape[0], "columns": a.shape[1], "entries": a.nnz,
                       "ifree slots": data["ifree"].size}[what]
            check(code == 0 and got == sizes[what], f"{sizes[what]} {what} accepted")
            code, console = stage(command, more, mat)
            check(code == 1 and message in console, f"one more of the {what} stops:{console.rstrip()[-50:]}")
            accepted.unlink()
            more.unlink()
    print("all passed" if not failures else f"{failures} failed")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
