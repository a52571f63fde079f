#!/usr/bin/env python3
"""Loads a MAT-file written by lpstage and solves the LP with scipy (HiGHS).

usage: solve_python.py ROOT      (reads ROOT/tmp/default.mat and ROOT/tmp/in.mps)

The file holds the LP in equality form:
    minimise c'x  subject to  A x = b,  lbounds <= x <= ubounds
where BIG (1e32) in ubounds means no upper bound. ifree lists pairs
(free column, its split column) as 1-based column numbers: such a variable's
value is its column's value less its split column's. The slack columns come
first, one per G or L row of the MPS file; the split columns last.
"""
import re
import sys

import numpy as np
import scipy.io
from scipy.optimize import linprog

root = sys.argv[1] if len(sys.argv) > 1 else "examples/afiro"
# Each byte of NAME is one character; latin1 gives them back one to one.
data = scipy.io.loadmat(f"{root}/tmp/default.mat", uint16_codec="latin1")
A, b, c = data["A"].tocsc(), data["b"].ravel(), data["c"].ravel()
lower, upper, big = data["lbounds"].ravel(), data["ubounds"].ravel(), data["BIG"][0, 0]
upper = np.where(upper == big, np.inf, upper)

result = linprog(c, A_eq=A, b_eq=b, bounds=np.column_stack([lower, upper]), method="highs")
if result.status != 0:
    sys.exit(f"no optimum: {result.message}")
print(f"{data['NAME'][0][14:].strip()}: optimum {result.fun:.10g}")

# Back to the variables of the MPS file.
x = result.x.copy()
pairs = data["ifree"].ravel().astype(int).reshape(-1, 2) - 1
for free, split in pairs:
    x[free] -= x[split]
with open(f"{root}/tmp/in.mps", "rb") as f:
    rows = re.search(rb"\nROWS[^\n]*\n(.*?)\nCOLUMNS", f.read(), re.S).group(1)
slacks = len(re.findall(rb"(?:^|\n) ?[ ][GL]", rows))
variables = x[slacks:A.shape[1] - len(pairs)]
print(f"{A.shape[1]} columns in equality form: {slacks} slack, {len(variables)} MPS variables, "
      f"{len(pairs)} free pairs")
for k in np.flatnonzero(np.abs(variables) > 1e-9):
    print(f"x({k + 1}) = {variables[k]:.6g}")
