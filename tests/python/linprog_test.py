#!/usr/bin/env python3
"""Every Netlib problem read with lpstage.read and solved by scipy's linprog
(HiGHS) reaches its published optimum within 1e-6, relative to the optimum
or, below 1, absolute.

usage: linprog_test.py NETLIB   (NETLIB/*.mps[.gz] and NETLIB/optima.tsv;
LPSTAGE_NETLIB_NOTE, when set, says why NETLIB is the project's own few)

A .gz file is unpacked first into a scratch folder, so that these answers
depend only on the reading of plain files.
"""
import gzip
import os
import pathlib
import sys
import tempfile

import numpy as np
from scipy.optimize import linprog

import lpstage

TOLERANCE = 1e-6

netlib = pathlib.Path(sys.argv[1])
if os.environ.get("LPSTAGE_NETLIB_NOTE"):
    print(os.environ["LPSTAGE_NETLIB_NOTE"])
lines = (netlib / "optima.tsv").read_text().splitlines()[1:]
optima = {name: float(value) for name, value in (line.split("\t") for line in lines)}

failures = passed = 0
with tempfile.TemporaryDirectory() as scratch:
    for source in sorted(netlib.glob("*.mps*")):
        name = source.name.split(".mps")[0]
        path = source
        if source.suffix == ".gz":
            path = pathlib.Path(scratch) / f"{name}.mps"
            path.write_bytes(gzip.decompress(source.read_bytes()))
        lp = lpstage.read(path)
        upper = np.where(lp["ubounds"] == lp["BIG"], np.inf, lp["ubounds"])
        result = linprog(lp["c"], A_eq=lp["A"], b_eq=lp["b"],
                         bounds=np.column_stack([lp["lbounds"], upper]), method="highs")
        expected = optima.get(name)
        if expected is None:
            ok, why = False, "no optimum in optima.tsv"
        elif result.status != 0:
            ok, why = False, result.message
        else:
            error = abs(result.fun - expected) / max(1.0, abs(expected))
            ok, why = error <= TOLERANCE, f"{result.fun:.10g} against {expected:.10g}"
        print(f"{'ok' if ok else 'FAIL'} {name}: {why}")
        passed, failures = passed + ok, failures + (not ok)

print(f"{passed} passed, {failures} failed")
sys.exit(0 if passed and not failures else 1)
