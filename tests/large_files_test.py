#!/usr/bin/env python3
"""Files at K times the default capacities (59,999 rows, 120,000 columns,
1,800,000 entries and, past 5,000 free variables, the ifree slots) through
lpstage --mps, which has no ceiling: exit 0, A of the sizes generated, and
spot checks of the slacks, costs, right-hand sides, bounds and free pairs.
The root call keeps its capacities and stops on the same file with
" rdmps : too many rows. ". With a pipe for stderr the command shows no
progress; with a terminal, a reading of more than a second shows how much of
the gzipped file it has read, on one line that it clears at the end.

usage: large_files_test.py COMMAND SOURCE K
The file is made here by bench/generate_mps.py, gzipped as it is written, in
a scratch folder removed at the end.
"""
import gzip
import os
import pathlib
import pty
import subprocess
import sys
import tempfile
import threading
import time

import numpy as np

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from staging import Checks, load, same_bytes, stage_root  # noqa: E402

command, source, scale = sys.argv[1], pathlib.Path(sys.argv[2]), int(sys.argv[3])
ROWS, COLUMNS, ENTRIES, FREE = 59_999 * scale, 120_000 * scale, 1_800_000 * scale, 3_000 * scale
check = Checks()


class Seen:
    """What the spot checks need from the generated text, taken as it passes."""

    def __init__(self):
        self.kinds = []      # of the constraint rows, in order
        self.first = {}      # column name -> its (row, value) cells, for the first columns
        self.columns = 0     # structural columns
        self.last = None
        self.rhs = []        # (row, value)
        self.bounds = []     # (kind, column, value)
        self.free = []       # columns with an FR bound

    def take(self, section, line):
        if section == b"ROWS":
            if line[1:2] != b"N":
                self.kinds.append(line[1:2])
        elif section == b"COLUMNS":
            name = line[4:12]
            if name != self.last:
                self.last = name
                self.columns += 1
                if self.columns <= 5:
                    self.first[name] = []
            if name in self.first:
                self.first[name] += [(line[14:22].strip(), float(line[24:36]))]
                if len(line) > 40:
                    self.first[name] += [(line[39:47].strip(), float(line[49:61]))]
        elif section == b"RHS":
            self.rhs.append((line[14:22].strip(), float(line[24:36])))
        elif section == b"BOUNDS":
            if line[1:3] == b"FR":
                self.free.append(line[14:22].strip())
            else:
                self.bounds.append((line[1:3], line[14:22].strip(), float(line[24:36])))


def generate(packed):
    seen = Seen()
    generator = subprocess.Popen([sys.executable, source / "bench" / "generate_mps.py", "--rows", str(ROWS),
                                  "--columns", str(COLUMNS), "--entries", str(ENTRIES), "--free", str(FREE),
                                  "/proc/self/fd/1"], stdout=subprocess.PIPE)
    section = None
    with gzip.open(packed, "wb", compresslevel=1) as out:
        for line in generator.stdout:
            out.write(line)
            if line[:1] != b" ":
                section = line.split()[0]
            else:
                seen.take(section, line.rstrip(b"\n"))
    check(generator.wait() == 0, f"generated {ROWS:,} rows, {COLUMNS:,} columns, {ENTRIES:,} entries, "
                                 f"{FREE:,} free columns: {packed.stat().st_size / 1e6:.0f} MB gzipped")
    return seen


def spot_checks(data, seen):
    a = data["A"].tocsc()
    slacks = [i for i, kind in enumerate(seen.kinds) if kind != b"E"]
    first = len(slacks)  # the first structural column, 0-based
    # The generator's entries: an even share for each structural column,
    # one more for the first few; the free columns are the last ones.
    per, extra = divmod(ENTRIES - len(slacks), seen.columns)
    free_entries = sum(per + (j < extra) for j in range(seen.columns - FREE, seen.columns))
    check(a.shape == (ROWS, COLUMNS + FREE) and a.nnz == ENTRIES + free_entries and len(seen.free) == FREE,
          f"A is {ROWS:,} by {COLUMNS + FREE:,} with {ENTRIES + free_entries:,} entries: "
          f"{a.shape[0]:,} by {a.shape[1]:,}, {a.nnz:,}")
    sample = [(k % len(slacks), slacks[k]) for k in (0, 1, 2, -3, -2, -1)]
    check(all(a.indptr[k + 1] - a.indptr[k] == 1 and a[i, k] == (1 if seen.kinds[i] == b"L" else -1)
              for k, i in sample), "slack columns first, +1 for L, -1 for G")
    for offset, (name, cells) in enumerate(seen.first.items()):
        j = first + offset
        costs = [value for row, value in cells if row == b"COST"]
        entries = {int(row[1:]): value for row, value in cells if row != b"COST"}
        column = a[:, j].tocoo()
        check(data["c"][j, 0] == (costs[-1] if costs else 0) and dict(zip(column.row, column.data)) == entries,
              f"column {name.decode()}: its cost and {len(entries)} entries")
    b = data["b"].ravel()
    check(all(b[int(row[1:])] == value for row, value in seen.rhs[:3] + seen.rhs[-3:]),
          "b holds the RHS of the first and last rows")
    lower, upper = data["lbounds"].ravel(), data["ubounds"].ravel()
    good = True
    for kind, column, value in seen.bounds[:5] + seen.bounds[-5:]:
        j = first + int(column[1:])
        good &= {b"LO": lower[j] == value, b"UP": upper[j] == value, b"FX": lower[j] == upper[j] == value}[kind]
    check(good, "LO, UP and FX bounds where the file puts them")
    ifree = data["ifree"].ravel().astype(int)
    pairs = [(first + int(column[1:]) + 1, first + seen.columns + k + 1) for k, column in enumerate(seen.free)]
    check(ifree.size == 2 * FREE and [tuple(p) for p in ifree.reshape(-1, 2)[[0, -1]]] == [pairs[0], pairs[-1]],
          f"{FREE:,} free pairs in ifree, the first and the last as the file gives them")
    own, split = pairs[-1][0] - 1, pairs[-1][1] - 1
    check((a[:, split] != -a[:, own]).nnz == 0 and a[:, own].nnz > 0 and data["c"][split, 0] == -data["c"][own, 0],
          "the last split column is its column negated, cost and entries")


def stage(packed, mat, stderr):
    """lpstage --mps on packed with stderr as given: exit status, stdout,
    stderr (when a pipe), seconds."""
    start = time.perf_counter()
    done = subprocess.run([command, "--mps", packed, "--out", mat], stdout=subprocess.PIPE, stderr=stderr)
    return done.returncode, done.stdout.decode(), done.stderr, time.perf_counter() - start


def on_a_terminal(packed, mat):
    """lpstage --mps with a terminal for stderr: exit status, stdout, what the
    terminal got."""
    master, slave = pty.openpty()
    shown = []

    def read():
        while True:
            try:
                data = os.read(master, 4096)
            except OSError:
                break
            if not data:
                break
            shown.append(data)
    reader = threading.Thread(target=read)
    reader.start()
    code, out, _, _ = stage(packed, mat, slave)
    os.close(slave)
    reader.join()
    os.close(master)
    return code, out, b"".join(shown).decode(errors="replace")


def progress(packed, piped, seconds, trail):
    mat = packed.with_suffix(".tty.mat")
    code, out, shown = on_a_terminal(packed, mat)
    check(code == 0 and out == trail and same_bytes(mat, piped), "with a terminal for stderr: the same trail and bytes")
    mat.unlink(missing_ok=True)
    if seconds < 1.5:
        print(f"skipped: progress (the reading took {seconds:.1f} s)")
        return
    megabytes = f"of {packed.stat().st_size / 1e6:.0f} MB"
    check("\rlpstage: read " in shown and megabytes in shown and "%)" in shown and shown.endswith("\r"),
          f"a reading of {seconds:.1f} s shows its progress {megabytes} gzipped and clears it: {shown[-120:]!r}")


def main():
    with tempfile.TemporaryDirectory() as scratch:
        scratch = pathlib.Path(scratch)
        packed = scratch / f"x{scale}.mps.gz"
        seen = generate(packed)
        mat = scratch / f"x{scale}.mat"
        code, trail, err, seconds = stage(packed, mat, subprocess.PIPE)
        if check(code == 0 and trail.rstrip().endswith("STATUS = 0") and not err,
                 f"lpstage --mps stages it in {seconds:.1f} s, nothing on stderr (a pipe): {trail.strip()}"):
            spot_checks(load(mat), seen)
            progress(packed, mat, seconds, trail)
            mat.unlink()
        root = scratch / "root"
        (root / "tmp").mkdir(parents=True)
        (root / "tmp" / "in.mps").symlink_to(packed)
        code, trail = stage_root(command, root)
        check(code == 1 and " rdmps : too many rows. " in trail and not (root / "tmp" / "default.mat").exists(),
              f"the root call stops on it: {trail.strip()}")
    check.exit()


if __name__ == "__main__":
    main()
