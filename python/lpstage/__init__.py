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
    objconstant float, the objective's constant in the file's sense: minus
              the objective row's RHS entry (0 when none), plus what a
              column staged as u - x moves out of c
    colkind   numpy array of n: 0 slack, 1 a column of the file, 2 the split
              column of a free variable, 3 a MARKER line's column, 4 a
              column staged as colshift - x (bounds="standard": MI with UP)
    colorigin numpy array of n: a slack's row (1-based index in rownames),
              any other column's 1-based index in colnames
    colshift  numpy array of n: u for a column of colkind 4, else 0
    intcols   numpy array of the 1-based indices in colnames of the columns
              marked integer (between MARKER INTORG and INTEND, or by a BV,
              LI or UI bound)
    sccols    numpy array of the 1-based indices in colnames of the columns
              with an SC bound (semi-continuous; the LP is their relaxation)

bounds is "ignore" (the default: the bound types MI, PL, BV, LI, UI and SC
are ignored, as the root call ignores them) or "standard" (they are applied;
see docs/equality-form.md).

threads is how many threads read the file's COLUMNS (1 to 256); None, the
default, leaves it to LPSTAGE_THREADS, else to the cores it may run on for a
file large enough to pay. Every count gives the same dict.

A name is the file's bytes less trailing blanks, given as
bytes.decode("utf-8", "surrogateescape"): UTF-8 names read as their text,
and any other byte b becomes the character U+DC00 + b, so that
name.encode("utf-8", "surrogateescape") always gives the file's bytes back.
solution(lp, x) maps a solution x of the equality form back to the file's
variables and rows.

read() reads the file in this process (the compiled module
lpstage._lpstage, with the GIL released while it reads): nothing is written
and no command runs. Nothing is printed unless echo=True, which writes the
reading's messages to sys.stderr as they come; messages=True adds a last key
"messages", the console as str (its last 64 KiB, one character per byte).
Readings in several threads run at once, each into tables of its own. The
arrays of the eight variables (and A's data, indices and indptr) lie over
the reading's own tables, not copies. Ctrl-C stops a reading within a
fraction of a second and raises KeyboardInterrupt.

Errors: FileNotFoundError, PermissionError, IsADirectoryError or another
OSError when the file cannot be read (a FIFO, a device or a socket is not a
file to read: OSError, and it is never opened; a read error midway: OSError
too); ValueError for a path with a NUL character, an unknown format or
bounds, or names, echo or messages other than True or False; StagingError when the
reading stops on the file's content; MemoryError when its tables cannot
grow.
"""
import errno
import os
import stat

import numpy as np
import scipy.sparse

from . import _lpstage

__all__ = ["read", "solution", "StagingError"]

FORMATS = ("auto", "fixed", "free")
BOUNDS = ("ignore", "standard")

# The errno of each of the system's error texts, which the reading's
# messages give for a file it could not open or read.
ERRNO_OF_TEXT = {os.strerror(code): code for code in sorted(errno.errorcode, reverse=True)}


class StagingError(Exception):
    """The reading stopped on the file's content: console holds the end of
    the reading's messages, which says why (at most the last 64 KiB of them)."""

    def __init__(self, path, console):
        self.path = path
        self.console = console
        super().__init__(f"lpstage stopped reading {path}:\n{console}")


def read(path, format="auto", names=False, bounds="ignore", echo=False, messages=False, threads=None):
    """The LP of the MPS file at path (str, bytes or os.PathLike), as a dict
    (see the module's help for the dict and the errors). format: "auto",
    "fixed" or "free"; names: True adds the file's names and the way back
    (rownames, colnames, objname, objsense, objconstant, colkind, colorigin,
    colshift, intcols, sccols); bounds: "ignore" or "standard"; echo: True
    writes the reading's messages to sys.stderr; messages: True adds the key
    "messages", the reading's console; threads: how many threads read (1 to
    256; None: LPSTAGE_THREADS, else the cores it may run on for a large
    file), with the same dict for every count."""
    path = os.fspath(path)
    if format not in FORMATS:
        raise ValueError(f"lpstage.read: format must be one of {', '.join(FORMATS)}, not {format!r}")
    if bounds not in BOUNDS:
        raise ValueError(f"lpstage.read: bounds must be ignore or standard, not {bounds!r}")
    if threads is not None and (isinstance(threads, bool) or not isinstance(threads, int)
                                or not 1 <= threads <= 256):
        raise ValueError(f"lpstage.read: threads must be a count from 1 to 256 or None, not {threads!r}")
    for option, value in (("names", names), ("echo", echo), ("messages", messages)):
        if not isinstance(value, bool):
            raise ValueError(f"lpstage.read: {option} must be True or False, not {value!r}")
    checked_input(path)
    lp, kept, dropped, last = _lpstage.read(os.fsencode(path), format, names, bounds, threads or 0, echo)
    console = kept.decode("latin-1")
    if dropped:
        console = f"[the first {dropped} bytes of the console are not kept]\n{console}"
    if lp is None:
        raise stop_error(path, console, last.decode("latin-1"))
    if messages:
        lp["messages"] = console
    return lp


def checked_input(path):
    """Raises the OSError of a path that names no readable regular file; the
    file itself is not opened (opening a FIFO would take what its writer
    writes, and closing it could end the writer)."""
    if ("\0" if isinstance(path, str) else b"\0") in path:
        raise ValueError(f"lpstage.read: the path {path!r} holds a NUL character")
    mode = os.stat(path).st_mode
    if stat.S_ISDIR(mode):
        raise IsADirectoryError(errno.EISDIR, os.strerror(errno.EISDIR), path)
    if not stat.S_ISREG(mode):
        kind = "a FIFO" if stat.S_ISFIFO(mode) else "a socket" if stat.S_ISSOCK(mode) else "a device"
        raise OSError(errno.EINVAL, f"it is {kind}, not a file to read", path)
    if not os.access(path, os.R_OK):
        raise PermissionError(errno.EACCES, os.strerror(errno.EACCES), path)


def stop_error(path, console, last):
    """The exception of a stopped reading, from its last message (the reason):
    OSError when the file could not be opened or read (not its content),
    MemoryError when the tables could not grow, else StagingError."""
    for prefix in (" rdmps : cannot open input file ", " rdmps : cannot read input file "):
        if last.startswith(prefix):
            why = last.rstrip(" ").rpartition(" : ")[2]
            if why.startswith("unreadable "):  # a compressed file's read error
                why = why.rpartition(": ")[2]
            if why in ERRNO_OF_TEXT:
                code = ERRNO_OF_TEXT[why]
                return OSError(code, f"{why} (the reading stopped: {last.strip()})", path)
    if last.startswith(" rdmps : out of memory for ") or last.endswith((" : out of memory for the names ",
                                                                        " data: out of memory ")):
        return MemoryError(f"lpstage.read: {last.strip()} in {path}")
    return StagingError(path, console)


def solution(lp, x):
    """A solution x of the equality form, mapped back to the file, as a dict.

    lp is a dict of read(path, names=True); x holds one value for each of the
    n columns of lp["A"] (a solution of: minimise c'x subject to A x = b,
    lbounds <= x <= ubounds). The dict holds:

        x          numpy array, the value of each of the file's columns, in
                   the order of lp["colnames"]: its column's value, for a
                   free variable its column's less its split column's, and
                   for a column staged as u - x (colkind 4) u less its column's
        activity   numpy array, the value of each row, in the order of
                   lp["rownames"]: the file's row times those values, before
                   its slack (A's row over every column but the slacks, times x)
        objective  float, the objective in the file's own sense, its costs
                   times those x: objsense * c'(x - colshift), so that a
                   maximisation (OBJSENSE MAX or a PROFIT objective) gets its
                   own value back
        objective_with_constant  float, objsense * c'x + lp["objconstant"]:
                   the objective with the constant that the objective row's
                   RHS entry stands for

    A MARKER line's column (colkind 3) is empty: it is listed in x and enters
    no row and no objective. x may be 1-D, a row or a column, dense or
    scipy.sparse. Raises ValueError when lp was read without names, or x is
    complex, not numeric, no vector or has not n values.
    """
    missing = [key for key in ("A", "c", "rownames", "colnames", "objsense", "objconstant", "colkind",
                                "colorigin", "colshift")
               if key not in lp]
    if missing:
        raise ValueError("lp holds no names: read it with lpstage.read(path, names=True)")
    n = lp["A"].shape[1]
    x = checked_solution(x, n)
    kind = lp["colkind"]
    structural = kind != 0
    # +1 for a file's column itself (or a MARKER line's), -1 for a split
    # column, which counts against the column it splits, and for a column
    # staged as u - x, whose u is its colshift.
    weight = np.where((kind == 2) | (kind == 4), -1.0, 1.0)
    values = np.zeros(len(lp["colnames"]))
    np.add.at(values, lp["colorigin"][structural].astype(int) - 1,
              weight[structural] * x[structural] + lp["colshift"][structural])
    # A column staged as u - x took c u into objconstant: c'x in the file's
    # terms leaves it out.
    objective = float(lp["objsense"] * (lp["c"] @ (x - lp["colshift"])))
    return {
        "x": values,
        "activity": np.asarray(lp["A"][:, structural] @ x[structural], dtype=float).ravel(),
        "objective": objective,
        "objective_with_constant": float(lp["objsense"] * (lp["c"] @ x) + lp["objconstant"]),
    }


def checked_solution(x, n):
    """x as a 1-D float array of n values: real numbers in a vector (1-D, a
    row or a column), dense or scipy.sparse; anything else is refused."""
    if scipy.sparse.issparse(x):
        x = x.toarray()
    x = np.asarray(x)
    vector = x.ndim <= 1 or (x.ndim == 2 and min(x.shape) == 1)
    if x.dtype.kind not in "iuf" or x.size != n or (n > 0 and not vector):
        what = "complex" if x.dtype.kind == "c" else f"a {x.dtype} array of shape {x.shape}"
        raise ValueError(f"x must be a real vector of one value for each of the {n} columns of A, not {what}")
    return x.astype(float).ravel()
