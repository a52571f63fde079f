#!/usr/bin/env python3
"""Reads each staged problem with scipy and checks it against its MPS file and
against what Octave loaded from the same file.

usage: netlib_check.py WORK   (WORK/command/PROBLEM/{tmp/in.mps,tmp/default.mat,octave-dump.txt})

What must hold for every problem:
- scipy's loadmat gives the same values, bit for bit, as Octave's load;
- one slack column per G or L row comes first, with the row's single entry
  -1 (G) or +1 (L), cost 0, lower bound 0;
- every column lists its rows in strictly ascending order, jc runs 0 .. nnz;
- each ifree pair (j, k) has k among the last columns, in order, and column k
  is column j negated: entries, cost; bounds 0 and BIG;
- NAME is the NAME line's first 80 columns.
"""
import gzip
import pathlib
import struct
import sys

import numpy as np
import scipy.io

failures = 0
passed = 0


def check(ok, what):
    global failures, passed
    if ok:
        passed += 1
    else:
        failures += 1
        print(f"FAIL {what}")


def hexes(values):
    return [struct.pack(">d", v).hex() for v in np.asarray(values, dtype=float).ravel(order="F")]


def dump(data):
    """The same text the Octave test writes from its load."""
    a = data["A"].tocsc()
    a.sort_indices()
    lines = [f"A {a.shape[0]} {a.shape[1]} {a.nnz}"]
    cols = np.repeat(np.arange(a.shape[1]), np.diff(a.indptr))
    lines.extend(f"{i} {j}" for i, j in zip(a.indices, cols))
    lines.extend(hexes(a.data))
    for name in ("BIG", "b", "c", "lbounds", "ubounds", "ifree"):
        x = data[name]
        lines.append(f"{name} {x.shape[0]} {x.shape[1]}")
        lines.extend(hexes(x))
    codes = " ".join(str(ord(ch)) for ch in data["NAME"][0])
    lines.append(f"NAME {codes} ")
    return "\n".join(lines) + "\n"


def slack_kinds(mps_text):
    """The kinds of the G and L rows, in ROWS order, from the MPS text."""
    kinds, in_rows = [], False
    for line in mps_text.splitlines():
        if line.startswith("ROWS"):
            in_rows = True
            continue
        if in_rows and line[:1] not in (" ", "*", ""):
            break
        if in_rows and line[:1] == " ":
            code = line[1:3]
            kind = next((k for k in "NGLE" if k in code), None)
            if kind in ("G", "L"):
                kinds.append(kind)
    return kinds


def check_problem(folder):
    name = folder.name
    mps = (folder / "tmp" / "in.mps").read_bytes()
    data = scipy.io.loadmat(folder / "tmp" / "default.mat", uint16_codec="latin1")
    octave = (folder / "octave-dump.txt").read_text()
    check(dump(data) == octave, f"{name}: scipy reads what Octave reads")

    a = data["A"].tocsc()
    big = data["BIG"][0, 0]
    c = data["c"].ravel()
    lower = data["lbounds"].ravel()
    upper = data["ubounds"].ravel()
    check(a.indptr[0] == 0 and a.indptr[-1] == a.nnz, f"{name}: column starts run from 0 to nnz")
    ordered = all(np.all(np.diff(a.indices[a.indptr[j]:a.indptr[j + 1]]) > 0) for j in range(a.shape[1]))
    check(ordered, f"{name}: every column in strictly ascending row order")

    kinds = slack_kinds(mps.decode("latin1"))
    slack_ok = True
    for j, kind in enumerate(kinds):
        rows = a.indices[a.indptr[j]:a.indptr[j + 1]]
        vals = a.data[a.indptr[j]:a.indptr[j + 1]]
        slack_ok &= len(rows) == 1 and vals[0] == (-1.0 if kind == "G" else 1.0)
        slack_ok &= c[j] == 0 and lower[j] == 0 and upper[j] >= 0
    check(slack_ok, f"{name}: {len(kinds)} slack columns first, one entry each")

    pairs = data["ifree"].ravel().astype(int).reshape(-1, 2)
    n = a.shape[1]
    split_ok = [k for _, k in pairs] == list(range(n - len(pairs) + 1, n + 1))
    for j, k in pairs:
        j, k = j - 1, k - 1
        same_rows = np.array_equal(a.indices[a.indptr[j]:a.indptr[j + 1]], a.indices[a.indptr[k]:a.indptr[k + 1]])
        negated = np.array_equal(-a.data[a.indptr[j]:a.indptr[j + 1]], a.data[a.indptr[k]:a.indptr[k + 1]])
        split_ok &= same_rows and negated and c[k] == -c[j] and lower[k] == 0 and upper[k] == big
    check(split_ok, f"{name}: {len(pairs)} split columns are negated copies of their free columns")

    first = mps.split(b"\n", 1)[0].rstrip(b"\r")
    check(data["NAME"][0] == first[:80].decode("latin1").ljust(80), f"{name}: NAME is the NAME line")


def main():
    work = pathlib.Path(sys.argv[1]) / "command"
    folders = sorted(p for p in work.iterdir() if (p / "octave-dump.txt").exists())
    for folder in folders:
        check_problem(folder)
    print(f"checked {len(folders)} problems")
    print(f"{passed} passed, {failures} failed")
    return 1 if failures or not folders else 0


if __name__ == "__main__":
    sys.exit(main())
