#!/usr/bin/env python3
"""lpstage.read(path, names=True) and lpstage.solution: the names as the file
has them, the way back from the equality form (colkind, colorigin, ifree and
intcols agree with the file and with A), and a linprog (HiGHS) solution
mapped back: its objective is the file's own optimum (with the file's
sense), every row's activity lies within the file's row bounds and equals
the file's entries times x. The file's side comes from a plain reading of
the test's own (mps_reference.py), not from lpstage.

usage: names_test.py FIXTURES NETLIB   (PYTHONPATH: the build's python folder)
"""
import pathlib
import sys
import unittest

import numpy as np
from scipy.optimize import linprog

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import lpstage  # noqa: E402
import mps_reference  # noqa: E402

FIXTURES = pathlib.Path(sys.argv[1]).resolve()
NETLIB = pathlib.Path(sys.argv[2]).resolve()
TOLERANCE = 1e-6
NAMES = ["rownames", "colnames", "objname", "objsense", "objconstant", "colkind", "colorigin", "colshift", "intcols",
         "sccols"]


def text(name):
    return name.decode("utf-8", "surrogateescape")


def close(value, target, tolerance=TOLERANCE):
    return abs(value - target) <= tolerance * max(1.0, abs(target))


def cases():
    """(path, form, optimum): the project's small files, then Netlib problems
    with ranges (boeing1) and free variables (vtpbase, pilot4), as stored."""
    lines = (FIXTURES / "names" / "expected.tsv").read_text().splitlines()[1:]
    for line in lines:
        name, form, _, optimum = line.split("\t")
        yield FIXTURES / "names" / name, form, float(optimum)
    optima = dict(line.split("\t") for line in (NETLIB / "optima.tsv").read_text().splitlines()[1:])
    for problem in ("afiro", "boeing1", "vtpbase", "pilot4"):
        for path in (NETLIB / f"{problem}.mps.gz", NETLIB / f"{problem}.mps"):
            if path.exists() and problem in optima:
                yield path, "fixed", float(optima[problem])
                break


class Names(unittest.TestCase):
    def check_map(self, lp, ref):
        """Slacks first, one per G or L row in order (-1 for G, +1 for L), then
        the file's columns (3 for a MARKER line's), then each free variable's
        split column, the negated copy of the column it splits."""
        A = lp["A"].tocsc()
        slack_rows = [i + 1 for i, (_, kind) in enumerate(ref.rows) if kind in "GL"]
        pairs = lp["ifree"].astype(int).reshape(-1, 2)
        k = len(ref.columns)
        kind = [0] * len(slack_rows) + [3 if c == "marker" else 1 for _, c in ref.columns] + [2] * len(pairs)
        origin = slack_rows + list(range(1, k + 1)) + [lp["colorigin"][free - 1] for free, _ in pairs]
        self.assertEqual(lp["colkind"].tolist(), kind)
        self.assertEqual(lp["colorigin"].tolist(), origin)
        self.assertEqual(pairs[:, 1].tolist(), list(range(len(slack_rows) + k + 1, A.shape[1] + 1)))
        for j, row in enumerate(slack_rows):
            column = A[:, j].toarray().ravel()
            self.assertEqual(np.flatnonzero(column).tolist(), [row - 1])
            self.assertEqual(column[row - 1], -1.0 if ref.rows[row - 1][1] == "G" else 1.0)
        for free, split in pairs - 1:
            self.assertEqual((A[:, split] + A[:, free]).count_nonzero(), 0)
            self.assertEqual(lp["c"][split], -lp["c"][free])
        self.assertEqual(A[:, lp["colkind"] == 3].count_nonzero(), 0)

    def test_files(self):
        for path, form, optimum in cases():
            with self.subTest(file=path.name):
                lp = lpstage.read(path, names=True)
                ref = mps_reference.Reference(path, form)
                self.assertEqual(list(lp)[8:], NAMES)
                self.assertEqual(lp["rownames"], [text(name) for name, _ in ref.rows])
                self.assertEqual(lp["colnames"], [text(name) for name, _ in ref.columns])
                self.assertEqual(lp["objname"], text(ref.objname))
                self.assertEqual(lp["objsense"], -1.0 if ref.maximise() else 1.0)
                self.assertEqual(lp["intcols"].tolist(), [i + 1 for i, flag in enumerate(ref.integer) if flag])
                for name in ("colkind", "colorigin", "intcols"):
                    self.assertEqual((lp[name].dtype, lp[name].ndim), (np.float64, 1), name)
                self.check_map(lp, ref)

                upper = np.where(lp["ubounds"] == lp["BIG"], np.inf, lp["ubounds"])
                result = linprog(lp["c"], A_eq=lp["A"], b_eq=lp["b"],
                                 bounds=np.column_stack([lp["lbounds"], upper]), method="highs")
                self.assertEqual(result.status, 0, result.message)
                sol = lpstage.solution(lp, result.x)
                self.assertEqual(list(sol), ["x", "activity", "objective", "objective_with_constant"])
                self.assertTrue(close(sol["objective"], optimum), (sol["objective"], optimum))
                self.assertTrue(close(float(np.dot(ref.cost, sol["x"])), optimum), "the file's costs times x")
                activity, expected = sol["activity"], ref.activity(sol["x"])
                self.assertEqual(len(activity), len(ref.rows))
                for value, own, (lower, upper) in zip(activity, expected, ref.row_bounds()):
                    self.assertTrue(close(value, own, 1e-9), (value, own))
                    self.assertTrue(lower - TOLERANCE * max(1, abs(lower)) <= value, (value, lower))
                    self.assertTrue(value <= upper + TOLERANCE * max(1, abs(upper)), (value, upper))

    def test_odd_rows_and_bytes(self):
        """The first of N, G, L, E in columns 2-3 decides: ' LN' is an N row
        (not the objective, which came first: dropped with its entries),
        ' EG' a G row and ' EL' an L row, each with its slack. Blanks inside a
        fixed-format name stay; a name that is no UTF-8 keeps its bytes."""
        lp = lpstage.read(FIXTURES / "names" / "fixed_rows.mps", names=True)
        self.assertEqual(lp["rownames"], ["LOWER", "R 1", "CAP\udce9"])
        self.assertEqual(lp["rownames"][2].encode("utf-8", "surrogateescape"), b"CAP\xe9")
        self.assertEqual(lp["colnames"], ["X", "Größe"])
        self.assertEqual(lp["objname"], "COST")
        self.assertEqual(lp["colkind"].tolist(), [0, 0, 1, 1])
        self.assertEqual(lp["colorigin"].tolist(), [1, 3, 1, 2])
        self.assertEqual(lp["A"][:, :2].toarray().tolist(), [[-1, 0], [0, 0], [0, 1]])

    def test_without_names(self):
        path = FIXTURES / "netlib" / "afiro.mps"
        plain, named = lpstage.read(path), lpstage.read(path, names=True)
        self.assertEqual(list(plain), list(named)[:8])
        for name in ("b", "c", "lbounds", "ubounds", "ifree"):
            self.assertEqual(plain[name].tobytes(), named[name].tobytes())
        self.assertEqual((plain["A"] != named["A"]).nnz, 0)
        n = plain["A"].shape[1]
        with self.assertRaisesRegex(ValueError, "names=True"):
            lpstage.solution(plain, np.zeros(n))
        with self.assertRaisesRegex(ValueError, "51 columns"):
            lpstage.solution(named, np.zeros(n - 1))
        self.assertEqual(len(lpstage.solution(named, [1.0] * n)["x"]), 32)

    def test_solution_takes_real_vectors_only(self):
        """x as Octave's lpstage_solution takes it: a real vector, 1-D, a row
        or a column, dense or scipy.sparse, all giving the same answer."""
        import scipy.sparse
        lp = lpstage.read(FIXTURES / "netlib" / "afiro.mps", names=True)
        n = lp["A"].shape[1]
        x = np.arange(n, dtype=float)
        want = lpstage.solution(lp, x)
        for form in (x.reshape(n, 1), x.reshape(1, n), x.astype(np.int32), list(x),
                     scipy.sparse.csc_matrix(x.reshape(n, 1)), scipy.sparse.csr_matrix(x.reshape(1, n))):
            with self.subTest(form=type(form).__name__):
                got = lpstage.solution(lp, form)
                self.assertEqual(got["x"].tobytes(), want["x"].tobytes())
                self.assertEqual(got["activity"].tobytes(), want["activity"].tobytes())
                self.assertEqual(got["objective"], want["objective"])
        for bad in (x + 0j, np.zeros((3, 17)), np.zeros((n, 1, 1)), x > 1, x.astype(str),
                    scipy.sparse.csc_matrix(np.zeros((3, 17)))):
            with self.subTest(bad=(bad.dtype, bad.shape)), self.assertRaisesRegex(ValueError, "real vector"):
                lpstage.solution(lp, bad)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
