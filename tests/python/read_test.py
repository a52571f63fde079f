#!/usr/bin/env python3
"""lpstage.read(path): the values of the root form, bit for bit, in the types
it promises; NAME's bytes; the errors; nothing left on any path; and the
package found where cmake --install puts it.

usage: read_test.py FIXTURES BUILD
       (LPSTAGE_COMMAND: the command, for the root form; PYTHONPATH: the build's python folder)
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

import numpy as np
import scipy.io
import scipy.sparse

import lpstage

FIXTURES = pathlib.Path(sys.argv[1]).resolve()
BUILD = pathlib.Path(sys.argv[2]).resolve()
AFIRO = FIXTURES / "netlib" / "afiro.mps"
ORDER = ["NAME", "BIG", "A", "b", "c", "lbounds", "ubounds", "ifree"]


def staged_by_root(mps_bytes, work):
    """What lpstage ROOT writes for these bytes, loaded by scipy."""
    root = pathlib.Path(tempfile.mkdtemp(dir=work))
    (root / "tmp").mkdir()
    (root / "tmp" / "in.mps").write_bytes(mps_bytes)
    subprocess.run([os.environ["LPSTAGE_COMMAND"], str(root)], check=True, stdout=subprocess.DEVNULL)
    return scipy.io.loadmat(root / "tmp" / "default.mat", uint16_codec="latin1")


class Read(unittest.TestCase):
    def setUp(self):
        self.work = pathlib.Path(tempfile.mkdtemp())
        self.scratch = self.work / "scratch"  # where every private root is made
        self.scratch.mkdir()
        self.saved_tempdir, tempfile.tempdir = tempfile.tempdir, str(self.scratch)

    def tearDown(self):
        tempfile.tempdir = self.saved_tempdir
        shutil.rmtree(self.work)

    def assertNoRootLeft(self):
        self.assertEqual(list(self.scratch.iterdir()), [])

    def assertSameLp(self, lp, expected):
        self.assertEqual(list(lp), ORDER)
        for name in ORDER[3:]:
            self.assertEqual(lp[name].dtype, np.float64, name)
            self.assertEqual(lp[name].tobytes(), expected[name].ravel().tobytes(), name)
        self.assertIsInstance(lp["A"], scipy.sparse.csc_matrix)
        want = expected["A"].tocsc()
        self.assertEqual(lp["A"].shape, want.shape)
        self.assertEqual(lp["A"].indptr.tolist(), want.indptr.tolist())
        self.assertEqual(lp["A"].indices.tolist(), want.indices.tolist())
        self.assertEqual(lp["A"].data.tobytes(), want.data.tobytes())
        self.assertEqual(lp["BIG"], 1e32)

    def test_afiro_as_the_root_form_gives_it(self):
        lp = lpstage.read(AFIRO)
        self.assertSameLp(lp, staged_by_root(AFIRO.read_bytes(), self.work))
        self.assertEqual(lp["A"].shape, (27, 51))
        self.assertEqual(lp["NAME"], b"NAME          AFIRO".ljust(80))
        self.assertNoRootLeft()

    def test_name_keeps_every_byte(self):
        name_line = b"NAME          " + bytes(range(0x80, 0x80 + 66))
        text = AFIRO.read_bytes().split(b"\n", 1)[1]
        path = self.work / "bytes.mps"
        path.write_bytes(name_line + b"\n" + text)
        lp = lpstage.read(str(path))
        self.assertIsInstance(lp["NAME"], bytes)
        self.assertEqual(lp["NAME"], name_line)

    def test_paths(self):
        deep = self.work / ("a_long_folder_name/" * 9) / "afiro with blanks.mps"
        deep.parent.mkdir(parents=True)
        shutil.copy(AFIRO, deep)
        self.assertGreater(len(str(deep)), 180)
        expected = staged_by_root(AFIRO.read_bytes(), self.work)
        self.assertSameLp(lpstage.read(deep), expected)
        here = os.getcwd()
        try:
            os.chdir(deep.parent)
            self.assertSameLp(lpstage.read("afiro with blanks.mps"), expected)
        finally:
            os.chdir(here)
        self.assertNoRootLeft()

    def test_long_tempdir_falls_back_to_tmp(self):
        long = self.work / ("t" * 120)
        long.mkdir()
        tempfile.tempdir = str(long)
        self.assertEqual(lpstage.read(AFIRO)["A"].shape, (27, 51))
        self.assertEqual(list(long.iterdir()), [])

    def test_format(self):
        """auto and fixed read a fixed-format file alike; auto and free read a
        free-format one as its fixed twin (but for its NAME line), fixed stops."""
        expected = staged_by_root(AFIRO.read_bytes(), self.work)
        for fmt in ("auto", "fixed"):
            self.assertSameLp(lpstage.read(AFIRO, format=fmt), expected)
        free = FIXTURES / "free" / "afiro.mps"
        for fmt in ("auto", "free"):
            lp = lpstage.read(free, format=fmt)
            self.assertEqual(lp["NAME"], b"NAME AFIRO".ljust(80))
            self.assertSameLp(lp, expected)
        with self.assertRaises(lpstage.StagingError):
            lpstage.read(free, format="fixed")
        self.assertSameLp(lpstage.read(AFIRO, names=False), expected)
        for arguments in ({"format": "mps"}, {"format": None}, {"names": "yes"}, {"names": 1}):
            with self.subTest(**arguments), self.assertRaises(ValueError):
                lpstage.read(AFIRO, **arguments)
        self.assertNoRootLeft()

    def test_stopped_reading(self):
        bad = FIXTURES / "bad" / "no_endata.mps"
        with self.assertRaises(lpstage.StagingError) as caught:
            lpstage.read(bad)
        self.assertEqual(caught.exception.path, str(bad))
        self.assertIn(" rdmps : ", caught.exception.console)
        self.assertIn("STATUS NONZERO", caught.exception.console)
        self.assertIn(str(bad), str(caught.exception))
        self.assertNoRootLeft()

    def test_unreadable_paths(self):
        for path, error in [(self.work / "none.mps", FileNotFoundError), (self.work, IsADirectoryError)]:
            with self.subTest(path=path), self.assertRaises(error):
                lpstage.read(path)
        self.assertNoRootLeft()

    def test_installed(self):
        """cmake --install: the package, its compiled part beside its
        __init__.py, imported from any folder with the system's paths only."""
        prefix = self.work / "prefix"
        subprocess.run(["cmake", "--install", str(BUILD), "--prefix", str(prefix)],
                       check=True, stdout=subprocess.DEVNULL)
        installed = sorted(prefix.glob("lib/python3*/dist-packages/lpstage/__init__.py"))
        self.assertEqual(len(installed), 1)
        self.assertEqual(len(list(installed[0].parent.glob("_lpstage*.so"))), 1)
        if (BUILD / "lpstage.mex").exists():  # a build with the Octave modules
            octave = prefix / "share" / "lpstage" / "octave"
            for name in ("lpstage.mex", "lpstage.m", "lpstage_readmex.mex", "lpstage_read.m", "lpstage_solution.m"):
                self.assertTrue((octave / name).is_file(), name)
        env = {k: v for k, v in os.environ.items() if k != "LPSTAGE_COMMAND"}
        env.update(PATH="/usr/bin:/bin", PYTHONPATH=str(installed[0].parent.parent), TMPDIR=str(self.scratch))
        code = f"import lpstage; print(lpstage.__file__); print(lpstage.read({str(AFIRO)!r})['A'].shape)"
        done = subprocess.run([sys.executable, "-c", code], env=env, cwd=self.work,
                              stdout=subprocess.PIPE, text=True, check=True)
        self.assertEqual(done.stdout.split("\n")[:2], [str(installed[0]), "(27, 51)"])
        self.assertNoRootLeft()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
