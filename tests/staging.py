"""What the end-to-end tests of the command share: a call of the command, the
check that prints ok or FAIL, and what differs between two MAT-files."""
import pathlib
import subprocess
import sys

import numpy as np
import scipy.io

EIGHT = ["NAME", "BIG", "A", "b", "c", "lbounds", "ubounds", "ifree"]


class Checks:
    """Prints each check as ok or FAIL; the process's exit status at the end."""

    def __init__(self):
        self.failed = 0

    def __call__(self, ok, what):
        print(f"{'ok' if ok else 'FAIL'} {what}", flush=True)
        self.failed += not ok
        return ok

    def exit(self):
        print("all passed" if not self.failed else f"{self.failed} failed")
        sys.exit(1 if self.failed else 0)


def stage(command, mps, mat, *options):
    """lpstage --mps MPS --out MAT OPTIONS: exit status and stdout."""
    done = subprocess.run([command, "--mps", mps, "--out", mat, *options], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, errors="replace")
    return done.returncode, done.stdout


def stage_root(command, root):
    """lpstage ROOT: exit status and stdout."""
    done = subprocess.run([command, root], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          errors="replace")
    return done.returncode, done.stdout


def same_bytes(a, b):
    a, b = pathlib.Path(a), pathlib.Path(b)
    return a.exists() and b.exists() and a.read_bytes() == b.read_bytes()


def load(mat):
    return scipy.io.loadmat(mat, uint16_codec="latin1")


def bits(array):
    """The doubles' bit patterns: equal bits are equal values, signed zeros and all."""
    return np.ascontiguousarray(array, dtype=np.float64).view(np.uint64)


def same_doubles(a, b):
    return a.shape == b.shape and np.array_equal(bits(a), bits(b))


def differences(mat, reference):
    """The names of the eight variables that differ, bit for bit."""
    if not pathlib.Path(mat).exists():
        return ["(no MAT-file)"]
    got, want = load(mat), load(reference)
    differ = []
    for name in EIGHT:
        x, y = got.get(name), want.get(name)
        if x is None or y is None:
            differ.append(name)
        elif name == "NAME":
            differ += [] if np.array_equal(x, y) else [name]
        elif name == "A":
            x, y = x.tocsc(), y.tocsc()
            same = (x.shape == y.shape and np.array_equal(x.indptr, y.indptr) and
                    np.array_equal(x.indices, y.indices) and same_doubles(x.data, y.data))
            differ += [] if same else [name]
        elif not same_doubles(x, y):
            differ.append(name)
    return differ or ["(bytes only)"]
