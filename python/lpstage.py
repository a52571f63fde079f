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

A name is the file's bytes less trailing blanks, given as
bytes.decode("utf-8", "surrogateescape"): UTF-8 names read as their text,
and any other byte b becomes the character U+DC00 + b, so that
name.encode("utf-8", "surrogateescape") always gives the file's bytes back.
solution(lp, x) maps a solution x of the equality form back to the file's
variables and rows.

read() runs the standalone command as `lpstage --mps FILE --out MAT --format
F [--names]`; MAT is
a file in a private temporary folder of read()'s own (in TMPDIR, or /tmp
when that cannot take it), removed once loaded. The command is
LPSTAGE_COMMAND when set, else lpstage on PATH, else PREFIX/bin/lpstage of
the installation this file belongs to (PREFIX/lib/python3.X/dist-packages or
PREFIX/share/lpstage/python).

Errors: FileNotFoundError, PermissionError, IsADirectoryError or another
OSError when the file cannot be read (a FIFO, a device or a socket is not a
file to read: OSError, and it is never opened); ValueError for a path with a
NUL character, an unknown format or names other than True or False;
StagingError when the reading stops on the file's content;
CommandNotFoundError when there is no lpstage command to run; RuntimeError
for any other failure of the command or of the temporary folder.
"""
import errno
import os
import pathlib
import shutil
import stat
import subprocess
import tempfile

import numpy as np
import scipy.io
import scipy.sparse

__all__ = ["read", "solution", "StagingError", "CommandNotFoundError"]

FORMATS = ("auto", "fixed", "free")

# How much of the command's console read() keeps: its end, where the reason
# for a stop is.
CONSOLE_KEPT = 64 * 1024


class StagingError(Exception):
    """The reading stopped: console holds the end of the command's messages,
    which says why (at most the last 64 KiB of them)."""

    def __init__(self, path, console):
        self.path = path
        self.console = console
        super().__init__(f"lpstage stopped reading {path}:\n{console}")


class CommandNotFoundError(RuntimeError):
    """No lpstage command could be run: set LPSTAGE_COMMAND to its path, put
    it on PATH, or install lpstage (cmake --install)."""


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
    raise CommandNotFoundError("no lpstage command: set LPSTAGE_COMMAND to its path, put lpstage on PATH, "
                               "or install lpstage (cmake --install)")


def command_line(command, path, mat, format, names, bounds="ignore"):
    """The command that stages the file at path as the MAT-file mat."""
    return ([command, "--mps", path, "--out", mat, "--format", format] + (["--names"] if names else []) +
            (["--bounds", bounds] if bounds != "ignore" else []))


def read(path, format="auto", names=False, bounds="ignore"):
    """The LP of the MPS file at path, as a dict (see the module's help for
    the dict and the errors). format: "auto", "fixed" or "free"; names: True
    adds the file's names and the way back (rownames, colnames, objname,
    objsense, objconstant, colkind, colorigin, colshift, intcols, sccols);
    bounds: "ignore" or "standard"."""
    path = os.fspath(path)
    if format not in FORMATS:
        raise ValueError(f"lpstage.read: format must be one of {', '.join(FORMATS)}, not {format!r}")
    if not isinstance(names, bool):
        raise ValueError(f"lpstage.read: names must be True or False, not {names!r}")
    if bounds not in ("ignore", "standard"):
        raise ValueError(f"lpstage.read: bounds must be ignore or standard, not {bounds!r}")
    absolute = checked_input(path)
    command = find_command()
    with result_folder() as work:
        mat = os.path.join(work, "lp.mat")
        run(command_line(command, absolute, mat, format, names, bounds), path, work)
        data = scipy.io.loadmat(mat, uint16_codec="latin1", chars_as_strings=False)
    return lp_of(data, names)


def lp_of(data, names):
    """The dict of read() from the variables of the MAT-file, as loadmat gives them."""
    vector = lambda name: np.asarray(data[name], dtype=float).ravel()
    lp = {
        "NAME": text_bytes(data["NAME"]),
        "BIG": float(data["BIG"][0, 0]),
        "A": scipy.sparse.csc_matrix(data["A"]),
        "b": vector("b"),
        "c": vector("c"),
        "lbounds": vector("lbounds"),
        "ubounds": vector("ubounds"),
        "ifree": vector("ifree"),
    }
    if names:
        lp["rownames"] = [name_of(row) for row in text_rows(data["rownames"])]
        lp["colnames"] = [name_of(row) for row in text_rows(data["colnames"])]
        lp["objname"] = name_of(text_bytes(data["objname"]))
        lp["objsense"] = float(data["objsense"][0, 0])
        lp["objconstant"] = float(data["objconstant"][0, 0])
        for name in ("colkind", "colorigin", "colshift", "intcols", "sccols"):
            lp[name] = vector(name)
    return lp


def checked_input(path):
    """path made absolute, once it is known to name a readable regular file;
    the file itself is not opened (opening a FIFO would take what its writer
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
    return os.path.abspath(path)


def result_folder():
    """A private (0700) temporary folder, in TMPDIR or else in /tmp."""
    try:
        return tempfile.TemporaryDirectory(prefix="lpstage-")
    except OSError as error:
        first = error
    try:
        return tempfile.TemporaryDirectory(prefix="lpstage-", dir="/tmp")
    except OSError:
        raise RuntimeError(f"lpstage.read: cannot make a temporary folder for the result in "
                           f"{tempfile.gettempdir()} nor in /tmp: {first.strerror}") from first


def run(args, path, work):
    """Runs the command, keeping the last CONSOLE_KEPT bytes of its console;
    raises StagingError on a stopped reading, RuntimeError on another failure.
    The command's own temporary files go into work."""
    env = dict(os.environ, TMPDIR=work)
    try:
        process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, bufsize=0, env=env)
    except (FileNotFoundError, PermissionError) as error:
        raise CommandNotFoundError(f"cannot run the lpstage command {args[0]}: {error.strerror}; set "
                                   "LPSTAGE_COMMAND to its path, put lpstage on PATH, or install lpstage") from error
    kept = bytearray()
    dropped = 0
    try:
        with process.stdout:
            while chunk := process.stdout.read(CONSOLE_KEPT):
                kept += chunk
                if len(kept) > CONSOLE_KEPT:
                    dropped += len(kept) - CONSOLE_KEPT
                    del kept[:len(kept) - CONSOLE_KEPT]
        status = process.wait()
    except BaseException:
        process.kill()  # an interrupted read() ends its command: nothing is written
        process.wait()
        raise
    console = kept.decode("latin-1")
    if dropped:
        console = f"[the first {dropped} bytes of the console are not kept]\n{console}"
    if status == 1:
        raise StagingError(path, console)
    if status != 0:
        raise RuntimeError(f"{args[0]} --mps {path} failed with exit status {status}:\n{console}")


def text_bytes(text):
    """The bytes of a text variable, one per character code. The codes are
    read as numbers: as a str, trailing NUL characters would be lost (numpy's
    fixed-width strings are padded with NULs and drop them)."""
    codes = np.asarray(text, dtype="<U1").view(np.uint32).ravel()
    return bytes(codes.tolist())


def text_rows(text):
    """The bytes of each row of a char matrix, one per character code."""
    codes = np.asarray(text, dtype="<U1").view(np.uint32)
    if codes.ndim != 2:  # an empty matrix
        codes = codes.reshape(0, 0)
    return [bytes(row.tolist()) for row in codes]


def name_of(padded):
    """A name as str: its bytes less the matrix's blank padding, read as UTF-8."""
    return padded.rstrip(b" ").decode("utf-8", "surrogateescape")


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
    no row and no objective. Raises ValueError when lp was read without names
    or x has not n values.
    """
    missing = [key for key in ("A", "c", "rownames", "colnames", "objsense", "objconstant", "colkind",
                                "colorigin", "colshift")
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
