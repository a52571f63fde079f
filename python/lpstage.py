"""Reads an MPS file into its linear program in equality form.

    import lpstage
    lp = lpstage.read("afiro.mps")
    lp = lpstage.read("model.mps.gz", format="free", names=True)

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

format is "auto" (fixed-column MPS, read again as free format when a data
line has text between the fixed fields), "fixed" or "free". With names=True
the dict goes on with the file's names and the way back to its variables:

    rownames  list of str, the name of each of the m rows of A
    colnames  list of str, the file's columns in the order of COLUMNS
    objname   str, the objective row's name
    objsense  float, -1.0 when the costs were negated (a PROFIT objective
              or OBJSENSE MAX), else 1.0
    colkind   numpy array of n: 0 slack, 1 a column of the file, 2 the split
              column of a free variable, 3 a MARKER line's column
    colorigin numpy array of n: a slack's row (1-based index in rownames),
              any other column's 1-based index in colnames
    intcols   numpy array of the 1-based indices in colnames of the columns
              marked integer (between MARKER INTORG and INTEND)

A name is the file's bytes less trailing blanks, given as
bytes.decode("utf-8", "surrogateescape"): UTF-8 names read as their text,
and any other byte b becomes the character U+DC00 + b, so that
name.encode("utf-8", "surrogateescape") always gives the file's bytes back.
solution(lp, x) maps a solution x of the equality form back to the file's
variables and rows.

read() runs the standalone command as `lpstage --mps FILE --out MAT --format
F [--names]`, which reads the file where it is and writes MAT, a file in a
temporary folder of read()'s own, removed once loaded. The command is
LPSTAGE_COMMAND when set, else lpstage on PATH, else PREFIX/bin/lpstage of
the installation this file belongs to (PREFIX/lib/python3.X/dist-packages or
PREFIX/share/lpstage/python).
"""
import os
import pathlib
import shutil
import subprocess
import tempfile

import numpy as np
import scipy.io
import scipy.sparse

__all__ = ["read", "solution", "StagingError"]

FORMATS = ("auto", "fixed", "free")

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


def read(path, format="auto", names=False):
    """The LP of the MPS file at path, as a dict (see the module's help).

    format: "auto", "fixed" or "free"; names: True adds the file's names and
    the way back (rownames, colnames, objname, objsense, colkind, colorigin,
    intcols).

    Raises FileNotFoundError (or another OSError) when path cannot be read,
    StagingError when the reading stops on the file's content, and
    ValueError for an unknown format.
    """
    path = os.fspath(path)
    if format not in FORMATS:
        raise ValueError(f"format must be one of {', '.join(FORMATS)}, not {format!r}")
    if not isinstance(names, bool):
        raise ValueError(f"names must be True or False, not {names!r}")
    with open(path, "rb"):  # a missing or unreadable file is told as such
        pass
    command = find_command()
    with tempfile.TemporaryDirectory(prefix="lpstage-") as work:
        mat = os.path.join(work, "lp.mat")
        arguments = [command, "--mps", os.path.abspath(path), "--out", mat, "--format", format]
        if names:
            arguments.append("--names")
        done = subprocess.run(arguments, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        console = done.stdout.decode("latin-1")
        if done.returncode == 1:
            raise StagingError(path, console)
        if done.returncode != 0:
            raise RuntimeError(f"{command} --mps {path} failed with exit status {done.returncode}:\n{console}")
        data = scipy.io.loadmat(mat, uint16_codec="latin1", chars_as_strings=False)
    return lp_of(data, names)


def lp_of(data, names):
    """The dict of read() from the variables of the MAT-file, as loadmat gives them."""
    vector = lambda name: np.asarray(data[name], dtype=float).ravel()
    lp = {
        "NAME": text_bytes(data["NAME"])[0],
        "BIG": float(data["BIG"][0, 0]),
        "A": scipy.sparse.csc_matrix(data["A"]),
        "b": vector("b"),
        "c": vector("c"),
        "lbounds": vector("lbounds"),
        "ubounds": vector("ubounds"),
        "ifree": vector("ifree"),
    }
    if names:
        lp["rownames"] = [name_of(row) for row in text_bytes(data["rownames"])]
        lp["colnames"] = [name_of(row) for row in text_bytes(data["colnames"])]
        lp["objname"] = name_of(text_bytes(data["objname"])[0])
        lp["objsense"] = float(data["objsense"][0, 0])
        for name in ("colkind", "colorigin", "intcols"):
            lp[name] = vector(name)
    return lp


def text_bytes(chars):
    """The rows of a char matrix as loadmat gives it (one character per byte's code)."""
    chars = np.asarray(chars)
    if chars.ndim < 2:  # an empty matrix
        chars = chars.reshape(0, 0) if chars.size == 0 else chars.reshape(1, -1)
    return ["".join(row).encode("latin-1") for row in chars]


def name_of(padded):
    """A name as str: its bytes less the matrix's blank padding, read as UTF-8."""
    return padded.rstrip(b" ").decode("utf-8", "surrogateescape")


def solution(lp, x):
    """A solution x of the equality form, mapped back to the file, as a dict.

    lp is a dict of read(path, names=True); x holds one value for each of the
    n columns of lp["A"] (a solution of: minimise c'x subject to A x = b,
    lbounds <= x <= ubounds). The dict holds:

        x          numpy array, the value of each of the file's columns, in
                   the order of lp["colnames"]: its column's value, and for a
                   free variable its column's less its split column's
        activity   numpy array, the value of each row, in the order of
                   lp["rownames"]: the file's row times those values, before
                   its slack (A's row over every column but the slacks, times x)
        objective  float, the objective in the file's own sense:
                   objsense * c'x, so that a maximisation (OBJSENSE MAX or a
                   PROFIT objective) gets its own value back

    A MARKER line's column (colkind 3) is empty: it is listed in x and enters
    no row and no objective. Raises ValueError when lp was read without names
    or x has not n values.
    """
    missing = [key for key in ("A", "c", "rownames", "colnames", "objsense", "colkind", "colorigin")
               if key not in lp]
    if missing:
        raise ValueError("lp holds no names: read it with lpstage.read(path, names=True)")
    n = lp["A"].shape[1]
    x = np.asarray(x, dtype=float).ravel()
    if x.size != n:
        raise ValueError(f"x must hold one value for each of the {n} columns of A, not {x.size}")
    kind = lp["colkind"]
    structural = kind != 0
    # +1 for a file's column itself (or a MARKER line's), -1 for a split
    # column, which counts against the column it splits.
    sign = np.where(kind == 2, -1.0, 1.0)
    values = np.zeros(len(lp["colnames"]))
    np.add.at(values, lp["colorigin"][structural].astype(int) - 1, sign[structural] * x[structural])
    return {
        "x": values,
        "activity": np.asarray(lp["A"][:, structural] @ x[structural], dtype=float).ravel(),
        "objective": float(lp["objsense"] * (lp["c"] @ x)),
    }
