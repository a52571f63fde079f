#!/usr/bin/env python3
"""lpstage.read in process gives what the command's MAT-file gives: for every
fixture and every Netlib file, plain and with names (the fixtures with
either bounds), each key in order, of
the same type, dtype and shape, bit for bit; the MAT-file is loaded with
scipy.io.loadmat and turned into the dict as lpstage.read did when it ran
the command. A reading that stops gives the command's console, byte for byte.

usage: same_as_command_test.py FIXTURES NETLIB
       (LPSTAGE_COMMAND: the command; PYTHONPATH: the build's python folder)
"""
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

import numpy as np
import scipy.io
import scipy.sparse

import lpstage

FIXTURES = pathlib.Path(sys.argv[1]).resolve()
NETLIB = pathlib.Path(sys.argv[2]).resolve()
FILES = sorted(p for p in FIXTURES.rglob("*") if p.name.endswith((".mps", ".mps.gz", ".mps.bz2")))
FILES += sorted(p for p in NETLIB.glob("*.mps.gz") if p.parent != FIXTURES / "netlib")
# Every file plain and with names; the fixtures also with bounds standard.
CASES = [(path, names, bounds) for path in FILES for names in (False, True)
         for bounds in (("ignore", "standard") if FIXTURES in path.parents else ("ignore",))]


def text_bytes(text):
    codes = np.asarray(text, dtype="<U1").view(np.uint32).ravel()
    return bytes(codes.tolist())


def text_rows(text):
    codes = np.asarray(text, dtype="<U1").view(np.uint32)
    if codes.ndim != 2:
        codes = codes.reshape(0, 0)
    return [bytes(row.tolist()) for row in codes]


def name_of(padded):
    return padded.rstrip(b" ").decode("utf-8", "surrogateescape")


def lp_of_mat(mat, names):
    """The dict lpstage.read gave from the command's MAT-file."""
    data = scipy.io.loadmat(mat, uint16_codec="latin1", chars_as_strings=False)
    vector = lambda name: np.asarray(data[name], dtype=float).ravel()
    lp = {"NAME": text_bytes(data["NAME"]), "BIG": float(data["BIG"][0, 0]),
          "A": scipy.sparse.csc_matrix(data["A"])}
    for name in ("b", "c", "lbounds", "ubounds", "ifree"):
        lp[name] = vector(name)
    if names:
        lp["rownames"] = [name_of(row) for row in text_rows(data["rownames"])]
        lp["colnames"] = [name_of(row) for row in text_rows(data["colnames"])]
        lp["objname"] = name_of(text_bytes(data["objname"]))
        lp["objsense"] = float(data["objsense"][0, 0])
        lp["objconstant"] = float(data["objconstant"][0, 0])
        for name in ("colkind", "colorigin", "colshift", "intcols", "sccols"):
            lp[name] = vector(name)
    return lp


class SameAsCommand(unittest.TestCase):
    def assertSameArray(self, got, want, what):
        self.assertIs(type(got), np.ndarray, what)
        self.assertEqual((got.dtype, got.shape), (want.dtype, want.shape), what)
        self.assertEqual(got.tobytes(), want.tobytes(), what)

    def assertSameLp(self, got, want, what):
        self.assertEqual(list(got), list(want), what)
        for key, value in want.items():
            self.assertIs(type(got[key]), type(value), f"{what} {key}")
            if isinstance(value, np.ndarray):
                self.assertSameArray(got[key], value, f"{what} {key}")
            elif scipy.sparse.issparse(value):
                self.assertEqual(got[key].shape, value.shape, what)
                for part in ("data", "indices", "indptr"):
                    self.assertSameArray(getattr(got[key], part), getattr(value, part), f"{what} A.{part}")
            else:
                self.assertEqual(got[key], value, f"{what} {key}")

    def test_every_file(self):
        self.assertGreater(len(FILES), 20)
        with tempfile.TemporaryDirectory() as work:
            mat = pathlib.Path(work) / "lp.mat"
            for path, names, bounds in CASES:
                what = f"{path.name} names={names} bounds={bounds}"
                with self.subTest(what):
                    command = [os.environ["LPSTAGE_COMMAND"], "--mps", path, "--out", mat, "--bounds", bounds]
                    done = subprocess.run(command + (["--names"] if names else []),
                                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
                    if done.returncode == 0:
                        self.assertSameLp(lpstage.read(path, names=names, bounds=bounds), lp_of_mat(mat, names),
                                          what)
                    else:
                        self.assertEqual(done.returncode, 1)
                        with self.assertRaises(lpstage.StagingError) as caught:
                            lpstage.read(path, names=names, bounds=bounds)
                        self.assertEqual(caught.exception.console, done.stdout.decode("latin-1"))
                    mat.unlink(missing_ok=True)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
