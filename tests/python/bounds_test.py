#!/usr/bin/env python3
"""bounds="standard": the bound types MI, PL, BV, LI, UI and SC applied, each
on a small fixture (tests/fixtures/bounds) whose LP relaxation has one
optimum: linprog's (HiGHS) solution of the staged LP, mapped back by
lpstage.solution, gives the file's x and the optimum glpsol finds for the
file itself; intcols, sccols and the objective's constant as the file says.
The same files in free format give the same LP. With the default, every
reader ignores the types and says so once.

usage: bounds_test.py FIXTURES
       (LPSTAGE_COMMAND: the command to use; PYTHONPATH: the build's python folder)
"""
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import numpy as np
from scipy.optimize import linprog

import lpstage

FIXTURES = pathlib.Path(sys.argv[1]).resolve() / "bounds"
GLPSOL = shutil.which("glpsol")

# fixture: the file's x at the optimum, the optimum (c'x, the file's sense),
# the objective row's RHS entry, intcols, sccols, what glpsol reads in its
# place (GLPK knows no SC and refuses a second upper bound on a column), and
# the message of the default reading.
CASES = {
    "bv": ([1, 2], -4, 0, [1], [], None, "1 BV bound"),
    "li_ui": ([2, 3], -1, 0, [1, 2], [], None, "1 LI, 1 UI bounds"),
    "sc": ([4, 0], -4, 0, [], [1], [(" SC ", " UP ")], "1 SC bound"),
    "pl": ([10, 0], -10, 0, [], [], [(" UP BND       X                    2\n", "")], "1 PL bound"),
    "mi_free": ([-6, 1], -6, 0, [], [], None, "1 MI bound"),
    "mi_up": ([-6, 2, 1], -11, 1.5, [], [], None, "1 MI bound"),
    "up_mi": ([3, 2], 7, 0, [], [], None, "1 MI bound"),
    "fr_mi": ([-1, -4], -9, 0, [], [], [(" MI BND       X\n", ""), (" MI BND       Y\n", "")], "2 MI bounds"),
}


def solve(lp):
    upper = np.where(lp["ubounds"] == lp["BIG"], np.inf, lp["ubounds"])
    r = linprog(lp["c"], A_eq=lp["A"], b_eq=lp["b"], bounds=np.column_stack([lp["lbounds"], upper]),
                method="highs")
    assert r.status == 0, r.message
    return r.x


def glpsol_optimum(path, maximise, swap):
    """glpsol's optimum of the file's LP relaxation; GLPK adds the objective
    row's RHS entry itself (lpstage's constant is minus that entry)."""
    with tempfile.TemporaryDirectory() as work:
        text = path.read_text()
        for old, new in swap or []:
            text = text.replace(old, new)
        mps = pathlib.Path(work) / "lp.mps"
        mps.write_text(text)
        report = pathlib.Path(work) / "solution.txt"
        subprocess.run([GLPSOL, "--mps", str(mps), "--nomip", "--max" if maximise else "--min", "-o", str(report)],
                       capture_output=True, text=True, check=True)
        out = report.read_text()
    return float(re.search(r"^Objective:\s+\S+ = (\S+)", out, re.M).group(1))


def free_format(path, out):
    """The fixed-format file in free format: fields joined by one blank, a
    value behind BV and MI (which they may carry) and no set name on UP."""
    lines = []
    for line in path.read_text().splitlines():
        fields = line.split()
        if line.startswith(" ") and fields[0] in ("BV", "MI"):
            fields.append("0")
        if line.startswith(" ") and fields[0] == "UP":
            del fields[1]
        lines.append(line if not line.startswith(" ") else " " + " ".join(fields))
    out.write_text("\n".join(lines) + "\n")


class Standard(unittest.TestCase):
    def test_each_bound_type_against_the_relaxation(self):
        for name, (x, optimum, rhs, intcols, sccols, swap, _) in CASES.items():
            with self.subTest(name):
                path = FIXTURES / f"{name}.mps"
                lp = lpstage.read(path, names=True, bounds="standard")
                sol = lpstage.solution(lp, solve(lp))
                np.testing.assert_allclose(sol["x"], x, atol=1e-9)
                self.assertAlmostEqual(sol["objective"], optimum, places=9)
                self.assertAlmostEqual(sol["objective_with_constant"], optimum - rhs, places=9)
                np.testing.assert_array_equal(lp["intcols"], intcols)
                np.testing.assert_array_equal(lp["sccols"], sccols)
                if GLPSOL:
                    self.assertAlmostEqual(glpsol_optimum(path, lp["objsense"] < 0, swap), optimum + rhs, places=9)

    def test_mi_with_an_upper_bound_is_mirrored_in_either_order(self):
        # MI then UP and UP then MI both mean x <= u with no lower bound:
        # staged as y = u - x >= 0, colkind 4, u in colshift, c u in the constant.
        for name, u, cost in (("mi_up", 3, 2), ("up_mi", 3, 3)):
            with self.subTest(name):
                lp = lpstage.read(FIXTURES / f"{name}.mps", names=True, bounds="standard")
                mirrored = np.flatnonzero(lp["colkind"] == 4)
                self.assertEqual(len(mirrored), 1)
                j = mirrored[0]
                self.assertEqual(lp["colorigin"][j], 1)
                self.assertEqual((lp["lbounds"][j], lp["ubounds"][j], lp["colshift"][j]), (0, lp["BIG"], u))
                rhs = CASES[name][2]
                self.assertAlmostEqual(lp["objconstant"], cost * u - rhs, places=12)
                self.assertEqual(np.count_nonzero(lp["colshift"]), 1)
                self.assertEqual(len(lp["ifree"]), 0)

    def test_mi_without_an_upper_bound_is_split(self):
        # Once, also where an FR comes before or after the MI.
        for name, colkind, ifree in (("mi_free", [0, 1, 1, 2], [2, 4]),
                                     ("fr_mi", [0, 0, 1, 1, 2, 2], [3, 5, 4, 6])):
            with self.subTest(name):
                lp = lpstage.read(FIXTURES / f"{name}.mps", names=True, bounds="standard")
                np.testing.assert_array_equal(lp["colkind"], colkind)
                np.testing.assert_array_equal(lp["ifree"], ifree)

    def test_free_format_gives_the_same_lp(self):
        with tempfile.TemporaryDirectory() as work:
            for name in CASES:
                with self.subTest(name):
                    free = pathlib.Path(work) / f"{name}.mps"
                    free_format(FIXTURES / f"{name}.mps", free)
                    fixed = lpstage.read(FIXTURES / f"{name}.mps", names=True, bounds="standard")
                    again = lpstage.read(free, format="free", names=True, bounds="standard")
                    self.assertEqual(list(fixed), list(again))
                    for key in fixed:
                        if key == "A":
                            self.assertEqual((fixed[key] != again[key]).nnz, 0)
                        else:
                            np.testing.assert_array_equal(fixed[key], again[key], err_msg=key)


class Default(unittest.TestCase):
    def console(self, path, *options):
        with tempfile.TemporaryDirectory() as work:
            mat = os.path.join(work, "lp.mat")
            run = subprocess.run([os.environ["LPSTAGE_COMMAND"], "--mps", str(path), "--out", mat, *options],
                                 capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        return run.stdout

    def test_ignored_types_are_counted_once(self):
        record = " rdmps: expected bounds type LO,UP,FX,FR              bounds ignored"
        for name, case in CASES.items():
            with self.subTest(name):
                console = self.console(FIXTURES / f"{name}.mps")
                message = f" reading done  lpstage: {case[6]} ignored; bounds standard applies them  lpstage done "
                self.assertEqual(console.count(message), 1, console)
                self.assertEqual(console.count(record), sum(int(n) for n in re.findall(r"\d+", case[6])))
                standard = self.console(FIXTURES / f"{name}.mps", "--bounds", "standard")
                self.assertNotIn("ignored", standard)
        console = self.console(FIXTURES.parent / "extended" / "markers.mps")
        self.assertIn(" lpstage: 1 MI, 1 PL, 1 BV bounds ignored; bounds standard applies them ", console)
        self.assertNotIn(" lpstage:", self.console(FIXTURES.parent / "netlib" / "afiro.mps"))

    def test_default_ignores_them(self):
        lp = lpstage.read(FIXTURES / "bv.mps", names=True)
        self.assertEqual(lp["ubounds"][1], lp["BIG"])
        self.assertEqual(len(lp["intcols"]), 0)
        lp = lpstage.read(FIXTURES / "mi_up.mps", names=True)
        self.assertNotIn(4, lp["colkind"])
        self.assertEqual(lp["objconstant"], -1.5)  # the RHS entry is read whatever the bounds

    def test_wrong_values_are_refused(self):
        with self.assertRaises(ValueError):
            lpstage.read(FIXTURES / "bv.mps", bounds="apply")
        with tempfile.TemporaryDirectory() as work:
            run = subprocess.run([os.environ["LPSTAGE_COMMAND"], "--mps", str(FIXTURES / "bv.mps"), "--out",
                                  os.path.join(work, "x.mat"), "--bounds", "apply"], capture_output=True)
        self.assertEqual(run.returncode, 2)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
