#!/usr/bin/env python3
"""Compressed files: lpstage.read of a .gz and a .bz2 gives the LP of the
plain file, and lpstage --mps on them writes the bytes of the plain file's
MAT-file.

usage: read_compressed_test.py FIXTURES   (LPSTAGE_COMMAND: the command; PYTHONPATH: the build's python folder)
"""
import bz2
import gzip
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

import lpstage

FIXTURES = pathlib.Path(sys.argv[1]).resolve()


class Compressed(unittest.TestCase):
    def test_gz_and_bz2_as_the_plain_file(self):
        with tempfile.TemporaryDirectory() as work:
            work = pathlib.Path(work)
            plain = work / "sc50b.mps"
            plain.write_bytes(gzip.decompress((FIXTURES / "netlib" / "sc50b.mps.gz").read_bytes()))
            packed = {"gz": FIXTURES / "netlib" / "sc50b.mps.gz", "bz2": work / "sc50b.mps.bz2"}
            packed["bz2"].write_bytes(bz2.compress(plain.read_bytes()))
            command = os.environ["LPSTAGE_COMMAND"]
            subprocess.run([command, "--mps", plain, "--out", work / "plain.mat"], check=True)
            expected = lpstage.read(plain)
            for kind, path in packed.items():
                with self.subTest(kind=kind):
                    lp = lpstage.read(path)
                    self.assertEqual(lp["NAME"], expected["NAME"])
                    self.assertEqual((lp["A"] != expected["A"]).nnz, 0)
                    for name in ("b", "c", "lbounds", "ubounds", "ifree"):
                        self.assertEqual(lp[name].tobytes(), expected[name].tobytes(), name)
                    mat = work / f"{kind}.mat"
                    subprocess.run([command, "--mps", path, "--out", mat], check=True)
                    self.assertEqual(mat.read_bytes(), (work / "plain.mat").read_bytes())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
