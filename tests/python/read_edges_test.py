#!/usr/bin/env python3
"""lpstage.read at its edges: a console of any size in bounded memory (a
bzip2 file of line ends, a file whose messages pass 64 KiB), a FIFO or a
device refused without being opened, a NUL in the path, a temporary folder
that cannot be made, a NAME line that ends in NUL bytes, a read interrupted
by Ctrl-C in the middle, and the source folder imported as lpstage from its
parent.

usage: read_edges_test.py FIXTURES   (PYTHONPATH: the build's python folder)
"""
import bz2
import json
import os
import pathlib
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import numpy as np

import lpstage

SOURCE = pathlib.Path(__file__).resolve().parents[2]

FIXTURES = pathlib.Path(sys.argv[1]).resolve()
AFIRO = FIXTURES / "netlib" / "afiro.mps"

# A fresh python with lpstage imported, whose peak memory may then grow by
# only this much: far less than the consoles these tests make it read.
HEADROOM = 100 << 20
BOUNDED = f"""
import json, resource, sys
import lpstage, numpy, scipy.io, scipy.sparse
peak = lambda: resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
before = peak()
try:
    lpstage.read(sys.argv[1])
except lpstage.StagingError as error:
    console = error.console
    print(json.dumps({{"growth": peak() - before, "length": len(console),
                      "notices": console.count(" further copies of a repeated message are not shown "),
                      "head": console[:100], "tail": console[-300:]}}))
"""


def run_bounded(path, env=None):
    done = subprocess.run([sys.executable, "-c", BOUNDED, str(path)], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, env=env)
    if done.returncode != 0:
        raise AssertionError(f"exit {done.returncode}: {done.stderr[-2000:]}")
    return json.loads(done.stdout)


class Edges(unittest.TestCase):
    def setUp(self):
        self.work = pathlib.Path(tempfile.mkdtemp())

    def tearDown(self):
        subprocess.run(["rm", "-rf", str(self.work)], check=True)

    def test_line_ends_without_end_in_bounded_memory(self):
        """A few KB of bzip2 that decode to 100 MB of line ends: the command's
        own bound on repeats, and read()'s on what it keeps."""
        path = self.work / "line-ends.mps.bz2"
        packer = bz2.BZ2Compressor(9)
        with open(path, "wb") as out:
            for _ in range(100):
                out.write(packer.compress(b"\n" * (1 << 20)))
            out.write(packer.flush())
        self.assertLess(path.stat().st_size, 20000)
        stop = run_bounded(path)
        self.assertLess(stop["growth"], HEADROOM)
        self.assertEqual(stop["notices"], 1)
        self.assertIn("while looking for NAME", stop["tail"])

    def test_a_console_past_64_kib_keeps_its_end(self):
        """Some 90 KB of messages (skipped lines, duplicate rows, duplicate
        entries) before the reason: the console keeps its last 64 KiB, says
        how much it left out, and ends with the reason."""
        lines = ["junk line"] * 1200 + ["NAME          NOISY", "ROWS", " N  COST"] + [" E  DUP"] * 1100
        lines += [" E  R1", "COLUMNS"]
        for j in range(1100):
            lines += [f"    X{j:07d}  R1        {1.0:12}", f"    X{j:07d}  R1        {2.0:12}"]
        path = self.work / "noisy.mps"
        path.write_text("\n".join(lines + ["RHS"]) + "\n")
        with self.assertRaises(lpstage.StagingError) as caught:
            lpstage.read(path)
        console = caught.exception.console
        head, _, kept = console.partition("\n")
        self.assertRegex(head, r"^\[the first [1-9][0-9]{4} bytes of the console are not kept\]$")
        self.assertEqual(len(kept), 64 * 1024)
        dropped = int(head.split()[2])
        self.assertGreater(dropped + len(kept), 90000)
        self.assertTrue(kept.endswith(f" rdmps : end of file {path} after line 4506 inside the RHS section "
                                      "STATUS NONZERO\n"), kept[-200:])
        self.assertIn(" further copies of a repeated message are not shown ", kept)

    def test_what_is_no_file_is_refused_unopened(self):
        fifo = self.work / "lp.mps"
        os.mkfifo(fifo)
        # A writer waits in its open until some reader opens the FIFO.
        writer = threading.Thread(target=lambda: os.close(os.open(fifo, os.O_WRONLY)))
        writer.start()
        try:
            with self.assertRaises(OSError) as caught:
                lpstage.read(fifo)
            self.assertIn("it is a FIFO", str(caught.exception))
            time.sleep(0.2)
            self.assertTrue(writer.is_alive(), "read() opened the FIFO")
        finally:
            os.close(os.open(fifo, os.O_RDONLY | os.O_NONBLOCK))  # lets the writer go
            writer.join()
        with self.assertRaises(OSError) as caught:
            lpstage.read("/dev/null")
        self.assertIn("it is a device", str(caught.exception))

    def test_any_count_of_threads_reads_the_same_and_only_counts_are_taken(self):
        sc50b = AFIRO.parent / "sc50b.mps.gz"
        one = lpstage.read(sc50b, names=True, threads=1, messages=True)
        four = lpstage.read(sc50b, names=True, threads=4, messages=True)
        self.assertEqual(list(one), list(four))
        for key in one:
            a, b = one[key], four[key]
            if key == "A":
                self.assertTrue(all(np.array_equal(x, y) for x, y in
                                    [(a.data.view(np.uint64), b.data.view(np.uint64)), (a.indices, b.indices),
                                     (a.indptr, b.indptr)]))
            elif isinstance(a, np.ndarray):
                self.assertTrue(np.array_equal(a.view(np.uint8), b.view(np.uint8)), key)
            else:
                self.assertEqual(a, b, key)
        for threads in [0, 257, 2.0, True, "4"]:
            with self.subTest(threads=threads), self.assertRaises(ValueError):
                lpstage.read(AFIRO, threads=threads)

    def test_a_nul_in_the_path_is_refused(self):
        for path in [str(AFIRO) + "\0.txt", os.fsencode(AFIRO) + b"\0"]:
            with self.subTest(path=path), self.assertRaises(ValueError) as caught:
                lpstage.read(path)
            self.assertIn("NUL", str(caught.exception))

    def test_a_temporary_folder_that_cannot_be_made_falls_back_to_tmp(self):
        plain = self.work / "plain"
        plain.write_text("a file, no folder")
        saved = tempfile.tempdir
        try:
            for tmpdir in [self.work / "missing", plain]:
                tempfile.tempdir = str(tmpdir)
                with self.subTest(tmpdir=tmpdir):
                    self.assertEqual(lpstage.read(AFIRO)["A"].shape, (27, 51))
        finally:
            tempfile.tempdir = saved

    def test_name_keeps_trailing_nul_bytes(self):
        name_line = b"NAME          AFIRO" + b"\0" * 61
        path = self.work / "nul.mps"
        path.write_bytes(name_line + b"\n" + AFIRO.read_bytes().split(b"\n", 1)[1])
        self.assertEqual(lpstage.read(path)["NAME"], name_line)

    def test_ctrl_c_stops_a_reading(self):
        """SIGINT to a python reading a file that takes a minute: read() raises
        KeyboardInterrupt long before the end, and the next reading in the
        same process reads as ever. (16 GB of NUL bytes, a sparse file: one
        endless line, read at a few hundred MB/s.)"""
        big = self.work / "endless.mps"
        with open(big, "wb") as out:
            out.truncate(16 << 30)
        code = f"""
import sys, time, lpstage
print("started", flush=True)
started = time.monotonic()
try:
    lpstage.read({str(big)!r})
    print("ran to the end")
except KeyboardInterrupt:
    print("interrupted after", time.monotonic() - started, flush=True)
print(lpstage.read({str(AFIRO)!r})["A"].shape)
"""
        child = subprocess.Popen([sys.executable, "-c", code], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 text=True)
        self.assertEqual(child.stdout.readline(), "started\n")
        time.sleep(1)  # well inside the reading
        self.assertIsNone(child.poll(), "the reading ended by itself")
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        out, errors = child.communicate(timeout=120)
        waited = time.monotonic() - sent
        self.assertEqual(child.returncode, 0, errors)
        self.assertRegex(out, r"^interrupted after [0-9.]+\n\(27, 51\)\n$")
        self.assertLess(waited, 20, "the reading ran on after Ctrl-C")

    def test_the_source_folder_imported_from_its_parent(self):
        """Python started beside a clone named lpstage imports the clone, which
        gives the module of python/."""
        if not list((SOURCE / "build" / "python" / "lpstage").glob("_lpstage*")):
            self.skipTest("the tree's build folder has no compiled lpstage")
        (self.work / "lpstage").symlink_to(SOURCE, target_is_directory=True)
        env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
        code = f"import lpstage; print(lpstage.read({str(AFIRO)!r})['A'].shape)"
        done = subprocess.run([sys.executable, "-c", code], cwd=self.work, env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.assertEqual(done.stdout, "(27, 51)\n", done.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
