#!/usr/bin/env python3
"""lpstage.read in this process: its arrays are numpy arrays over the
reading's own tables, freed when the last array goes; nothing printed
unless asked, echo and messages as the command's console; errors that are
not the file's content are OSError; two threads reading at once, and
readings one after the other, each give what a fresh process gives.

usage: in_process_test.py FIXTURES NETLIB   (PYTHONPATH: the build's python folder)
"""
import errno
import gc
import io
import os
import pathlib
import pickle
import subprocess
import sys
import tempfile
import threading
import unittest
from unittest import mock

import numpy as np

import lpstage

FIXTURES = pathlib.Path(sys.argv[1]).resolve()
NETLIB = pathlib.Path(sys.argv[2]).resolve()
AFIRO = FIXTURES / "netlib" / "afiro.mps"


def arrays(lp):
    """Every numpy array of a dict of read(), by name."""
    found = {key: value for key, value in lp.items() if isinstance(value, np.ndarray)}
    found.update({f"A.{part}": getattr(lp["A"], part) for part in ("data", "indices", "indptr")})
    return found


def owner(array):
    """The end of an array's chain of bases, and the array just before it."""
    while isinstance(array.base, np.ndarray):
        array = array.base
    return array, array.base


def canonical(lp):
    """What a dict of read() holds, in a form that compares exactly."""
    out = []
    for key, value in lp.items():
        if isinstance(value, np.ndarray):
            value = (value.dtype.str, value.shape, value.tobytes())
        elif key == "A":
            value = (type(value).__name__, value.shape) + tuple(canonical(arrays({"A": value})))
        out.append((key, type(value).__name__, value))
    return out


FRESH = """
import pickle, sys
sys.path.insert(0, sys.argv[1])
import in_process_test, lpstage
lp = lpstage.read(sys.argv[2], names=sys.argv[3] == "names")
sys.stdout.buffer.write(pickle.dumps(in_process_test.canonical(lp)))
"""


def fresh(path, names):
    """canonical(read(path)) of a python of its own."""
    done = subprocess.run([sys.executable, "-c", FRESH, str(pathlib.Path(__file__).parent), str(path),
                           "names" if names else "plain", "x", "y"], stdout=subprocess.PIPE, check=True)
    return pickle.loads(done.stdout)


PAGE = os.sysconf("SC_PAGESIZE")


def mapped(address):
    """Whether address lies in a mapping of this process."""
    with open("/proc/self/maps") as maps:
        for line in maps:
            low, high = (int(part, 16) for part in line.split()[0].split("-"))
            if low <= address < high:
                return True
    return False


class Buffers(unittest.TestCase):
    def test_every_array_is_over_the_store(self):
        """No copy between the reading and the caller: each array (A's three
        too, as scipy keeps them) ends in the one capsule that owns the
        reading's store; the arrays of the eight variables start one slot
        into a table the store mapped (a page's start, plus the unused slot
        0), which a copy would not; the store goes with the last view."""
        gc.collect()
        before = lpstage._lpstage._live_stores()
        for path, names, bounds in ((FIXTURES / "extended" / "markers.mps", True, "ignore"),
                                    (FIXTURES / "bounds" / "sc.mps", True, "standard"),
                                    (AFIRO, False, "ignore")):
            with self.subTest(path.name):
                lp = lpstage.read(path, names=names, bounds=bounds)
                self.assertEqual(lpstage._lpstage._live_stores() - before, 1)
                capsules = set()
                for name, array in arrays(lp).items():
                    root, base = owner(array)
                    self.assertEqual(type(base).__name__, "PyCapsule", name)
                    capsules.add(id(base))
                    self.assertTrue(np.shares_memory(array, root) or array.size == 0, name)
                    self.assertTrue(array.flags.c_contiguous, name)
                    if name in ("b", "c", "lbounds", "ubounds", "ifree", "A.data", "A.indices", "A.indptr"):
                        self.assertEqual(array.ctypes.data % PAGE, array.itemsize, f"{name}: a copy")
                self.assertEqual(len(capsules), 1, "one owner, the store")
                self.assertEqual(lp["A"].indices.dtype, np.int32)
                self.assertEqual(lp["A"].indptr.dtype, np.int32)
                kept, table = lp["A"].data[1:3], lp["b"].ctypes.data
                del lp, array, root, base
                gc.collect()
                self.assertEqual(lpstage._lpstage._live_stores() - before, 1, "a view keeps the store")
                self.assertTrue(mapped(table))
                self.assertEqual(kept.tolist(), kept.tolist())
                del kept
                self.assertEqual(lpstage._lpstage._live_stores() - before, 0)
                self.assertFalse(mapped(table), "the store's tables are unmapped with it")

    def test_writing_through_a_view(self):
        """The arrays are the caller's to change, as loadmat's are: writing
        into one changes the store's table under it and no other reading."""
        lp = lpstage.read(AFIRO)
        view = lp["b"][:]
        view[0] = 12345.0
        self.assertEqual(lp["b"][0], 12345.0)
        self.assertNotEqual(lpstage.read(AFIRO)["b"][0], 12345.0)


class Console(unittest.TestCase):
    def test_nothing_printed_unless_asked(self):
        """Not one byte on the process's stdout or stderr by default, for a
        reading that finishes or stops."""
        code = (f"import lpstage\nlpstage.read({str(AFIRO)!r}, names=True)\n"
                f"try:\n    lpstage.read({str(FIXTURES / 'bad' / 'no_endata.mps')!r})\n"
                "except lpstage.StagingError:\n    pass\n")
        done = subprocess.run([sys.executable, "-c", code], capture_output=True, check=True)
        self.assertEqual((done.stdout, done.stderr), (b"", b""))

    def test_echo_and_messages_are_the_commands_console(self):
        for path in (AFIRO, FIXTURES / "free" / "afiro.mps", FIXTURES / "bad" / "no_endata.mps"):
            with self.subTest(path.name):
                with tempfile.TemporaryDirectory() as work:
                    console = subprocess.run([os.environ["LPSTAGE_COMMAND"], "--mps", path, "--out",
                                              os.path.join(work, "lp.mat")], stdout=subprocess.PIPE,
                                             stderr=subprocess.DEVNULL).stdout.decode("latin-1")
                echoed = io.StringIO()
                with mock.patch("sys.stderr", echoed):
                    try:
                        lp = lpstage.read(path, echo=True, messages=True)
                        self.assertEqual(list(lp)[-1], "messages")
                        self.assertEqual(lp["messages"], console)
                    except lpstage.StagingError as stop:
                        self.assertEqual(stop.console, console)
                self.assertEqual(echoed.getvalue(), console)
                self.assertNotIn("messages", lpstage.read(AFIRO))


class Errors(unittest.TestCase):
    def test_a_read_error_is_an_os_error(self):
        """A file that stat calls regular and that opens, whose read fails
        (EIO at the start of /proc/self/mem): OSError, not StagingError."""
        with self.assertRaises(OSError) as caught:
            lpstage.read("/proc/self/mem")
        self.assertEqual(caught.exception.errno, errno.EIO)
        self.assertEqual(caught.exception.filename, "/proc/self/mem")

    def test_the_reason_decides_the_error(self):
        cases = [
            (" rdmps : cannot open input file F : No such file or directory ", FileNotFoundError),
            (" rdmps : cannot open input file F : Permission denied ", PermissionError),
            (" rdmps : cannot open input file a : b : it is a folder ", lpstage.StagingError),
            (" rdmps : cannot read input file F after line 7 : Input/output error ", OSError),
            (" rdmps : cannot read input file F after line 7 : unreadable gzip data: Input/output error ", OSError),
            (" rdmps : cannot read input file F after line 7 : corrupt gzip data: incorrect data check ",
             lpstage.StagingError),
            (" rdmps : cannot read input file F after line 7 : truncated bzip2 data: unexpected end of file ",
             lpstage.StagingError),
            (" rdmps : cannot read input file F after line 7 : cannot decode gzip data: out of memory ",
             MemoryError),
            (" rdmps : out of memory for 3600000 matrix entries ", MemoryError),
            (" rdmps : line 9 of F : out of memory for the names ", MemoryError),
            (" rdmps : line 9 of F : columns 25-36 hold no number: \"Input/output error\" ", lpstage.StagingError),
            (" rdmps : end of file F after line 9 inside the RHS section ", lpstage.StagingError),
        ]
        for last, kind in cases:
            with self.subTest(last):
                error = lpstage.stop_error("F", "console", last)
                self.assertIs(type(error), kind)
                if isinstance(error, OSError):
                    self.assertEqual(error.filename, "F")


class Together(unittest.TestCase):
    def test_two_threads_at_once(self):
        """Two threads reading two files at once, again and again: each
        reading gives what a fresh process gives."""
        jobs = [(NETLIB / "boeing1.mps.gz", True), (FIXTURES / "names" / "long_names_free.mps", False)]
        if not jobs[0][0].exists():
            jobs[0] = (FIXTURES / "netlib" / "boeing1.mps.gz", True)
        wanted = [fresh(path, names) for path, names in jobs]
        start = threading.Barrier(len(jobs))
        got = [[] for _ in jobs]

        def reader(k):
            path, names = jobs[k]
            start.wait()
            for _ in range(20):
                got[k].append(canonical(lpstage.read(path, names=names)))

        threads = [threading.Thread(target=reader, args=(k,)) for k in range(len(jobs))]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        for k, results in enumerate(got):
            self.assertEqual(len(results), 20)
            for result in results:
                self.assertEqual(result, wanted[k], jobs[k][0].name)

    def test_readings_in_sequence(self):
        """Each reading after another in one process gives a fresh process's
        answer: a maximisation then a plain file, a stop then a staging, long
        free names then fixed ones, a restart as free format then a plain one."""
        sequence = [(FIXTURES / "names" / "objsense_max.mps", True), (AFIRO, True),
                    (FIXTURES / "bad" / "no_endata.mps", False), (AFIRO, False),
                    (FIXTURES / "names" / "long_names_free.mps", True), (FIXTURES / "names" / "fixed_rows.mps", True),
                    (FIXTURES / "free" / "afiro.mps", True), (FIXTURES / "netlib" / "sc50b.mps.gz", False)]
        for path, names in sequence:
            with self.subTest(path.name):
                try:
                    got = canonical(lpstage.read(path, names=names))
                except lpstage.StagingError:
                    continue
                self.assertEqual(got, fresh(path, names))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
