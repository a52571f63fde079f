#!/usr/bin/env python3
"""Reads an LP with its names, solves it with scipy (HiGHS) and prints the
solution by the file's own names.

usage: solve_python.py FILE      (an MPS file, fixed or free format, plain or
                                  compressed; default: the bundled afiro)

From the source tree, before installing:
    python3 examples/solve_python.py tests/fixtures/netlib/boeing1.mps.gz

The LP comes in equality form:
    minimise c'x  subject to  A x = b,  lbounds <= x <= ubounds
where BIG (1e32) in ubounds means no upper bound. lpstage.solution maps the
solver's x back to the file: each variable by name (a free variable is its
column less its split column), each row's value, and the objective in the
file's own sense (a maximisation's value as the file means it).
"""
import pathlib
import sys

import numpy as np
from scipy.optimize import linprog

try:
    import lpstage
except ImportError:  # from the source tree, before installing: the package its build made
    sys.path.append(str(pathlib.Path(__file__).resolve().parent.parent / "build" / "python"))
    import lpstage

# Names are the file's bytes: one that is no UTF-8 is printed as those bytes.
sys.stdout.reconfigure(errors="surrogateescape")

path = sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent / "afiro" / "tmp" / "in.mps"
lp = lpstage.read(path, names=True)
upper = np.where(lp["ubounds"] == lp["BIG"], np.inf, lp["ubounds"])

result = linprog(lp["c"], A_eq=lp["A"], b_eq=lp["b"], bounds=np.column_stack([lp["lbounds"], upper]),
                 method="highs")
if result.status != 0:
    sys.exit(f"no optimum: {result.message}")

sol = lpstage.solution(lp, result.x)
title = lp["NAME"][4:].strip().decode("utf-8", "surrogateescape")
print(f"{title}: optimum {sol['objective']:.10g}")
n = lp["A"].shape[1]
print(f"{n} columns in equality form: {np.count_nonzero(lp['colkind'] == 0)} slack, "
      f"{len(lp['colnames'])} MPS variables, {len(lp['ifree']) // 2} free pairs")
for j in np.flatnonzero(np.abs(sol["x"]) > 1e-9):
    print(f"{lp['colnames'][j]} = {sol['x'][j]:.6g}")
