"""Reads a fixed-column MPS file into its linear program in equality form.

    import lpstage
    lp = lpstage.read("afiro.mps")

lp is a dict, in this order:

    NAME      bytes, the NAME line of the file (80 bytes, blank-padded)
    BIG       float, 1e32: stands for an infinite upper bound
    A         scipy.sparse.csc_matrix, m-by-n
    b         numpy array of m right-hand sides
    c         numpy array of n costs
    lbounds   numpy array of n lower bounds
    ubounds   numpy array of n upper bounds (BIG: none)
    ifree     numpy array of pairs (free column, its split column), 1-based

and the program is: minimise c'x subject to A x = b, lbounds <= x <= ubounds.
Every G and L row has a slack column of its own (the first columns), and a
free variable's value is its column's less its split column's.

read() runs the standalone command as `lpstage --mps FILE --out MAT`, which
stages the file through a private root of its own (a symbolic link to the
file, never a copy) and removes it afterwards; MAT is a file in a temporary
folder of read()'s own, removed once loaded. The command is LPSTAGE_COMMAND when set,
else lpstage on PATH, else PREFIX/bin/lpstage of the installation this file
belongs to (PREFIX/lib/python3.X/dist-packages or PREFIX/share/lpstage/python).
"""
import os
import pathlib
import shutil
import subprocess
import tempfile

import numpy as np
import scipy.io
import scipy.sparse

__all__ = ["read", "StagingError"]

class StagingError(Exception):
    """The reading stopped: console holds the command's messages, which say why."""

    def __init__(self, path, console):
        self.path = path
        self.console = console
        super().__init__(f"lpstage stopped reading {path}:\n{console}")


def find_command():
    """The lpstage command: LPSTAGE_COMMAND, PATH, or the installation's bin."""
    command = os.environ.get("LPSTAGE_COMMAND")
    if command:
        return command
    command = shutil.which("lpstage")
    if command:
        return command
    parents = pathlib.Path(__file__).resolve().parents
    if len(parents) > 3:
        installed = parents[3] / "bin" / "lpstage"
        if os.access(installed, os.X_OK):
            return str(installed)
    raise FileNotFoundError("no lpstage command: set LPSTAGE_COMMAND or put lpstage on PATH")


def read(path):
    """The LP of the MPS file at path, as a dict (see the module's help).

    Raises FileNotFoundError (or another OSError) when path cannot be read,
    and StagingError when the reading stops on the file's content.
    """
    path = os.fspath(path)
    with open(path, "rb"):  # a missing or unreadable file is told as such
        pass
    command = find_command()
    with tempfile.TemporaryDirectory(prefix="lpstage-") as work:
        mat = os.path.join(work, "lp.mat")
        done = subprocess.run([command, "--mps", os.path.abspath(path), "--out", mat],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        console = done.stdout.decode("latin-1")
        if done.returncode == 1:
            raise StagingError(path, console)
        if done.returncode != 0:
            raise RuntimeError(f"{command} --mps {path} failed with exit status {done.returncode}:\n{console}")
        data = scipy.io.loadmat(mat, uint16_codec="latin1")
    vector = lambda name: np.asarray(data[name], dtype=float).ravel()
    return {
        "NAME": data["NAME"][0].encode("latin-1"),
        "BIG": float(data["BIG"][0, 0]),
        "A": scipy.sparse.csc_matrix(data["A"]),
        "b": vector("b"),
        "c": vector("c"),
        "lbounds": vector("lbounds"),
        "ubounds": vector("ubounds"),
        "ifree": vector("ifree"),
    }
