#!/usr/bin/env python3
"""Reads an LP with lpstage.read and solves it with scipy (HiGHS).

usage: solve_python.py FILE      (an MPS file, plain or compressed; default: afiro)

From the source tree, before installing:
    LPSTAGE_COMMAND=build/lpstage PYTHONPATH=python examples/solve_python.py my.mps

The LP comes in equality form:
    minimise c'x  subject to  A x = b,  lbounds <= x <= ubounds
where BIG (1e32) in ubounds means no upper bound. ifree lists pairs
(free column, its split column) as 1-based column numbers: such a variable's
value is its column's value less its split column's. The slack columns come
first, one per G or L row of the MPS file; the split columns last.
"""
import bz2
import gzip
import pathlib
import re
import sys

import numpy as np
from scipy.optimize import linprog

import lpstage

path = sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent / "afiro" / "tmp" / "in.mps"
lp = lpstage.read(path)
upper = np.where(lp["ubounds"] == lp["BIG"], np.inf, lp["ubounds"])

result = linprog(lp["c"], A_eq=lp["A"], b_eq=lp["b"], bounds=np.column_stack([lp["lbounds"], upper]),
                 method="highs")
if result.status != 0:
    sys.exit(f"no optimum: {result.message}")
print(f"{lp['NAME'][14:].decode('latin-1').strip()}: optimum {result.fun:.10g}")

# Back to the variables of the MPS file.
x = result.x.copy()
pairs = lp["ifree"].astype(int).reshape(-1, 2) - 1
for free, split in pairs:
    x[free] -= x[split]
with open(path, "rb") as f:
    text = f.read()
if text.startswith(b"\x1f\x8b"):
    text = gzip.decompress(text)
elif text.startswith(b"BZh"):
    text = bz2.decompress(text)
rows = re.search(rb"\nROWS[^\n]*\n(.*?)\nCOLUMNS", text, re.S).group(1)
slacks = len(re.findall(rb"(?:^|\n) ?[ ][GL]", rows))
n = lp["A"].shape[1]
variables = x[slacks:n - len(pairs)]
print(f"{n} columns in equality form: {slacks} slack, {len(variables)} MPS variables, {len(pairs)} free pairs")
for k in np.flatnonzero(np.abs(variables) > 1e-9):
    print(f"x({k + 1}) = {variables[k]:.6g}")
