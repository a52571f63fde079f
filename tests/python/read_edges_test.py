#!/usr/bin/env python3
"""lpstage.read at its edges: a console of any size in bounded memory (a
bzip2 file of line ends, a command that prints without end), a FIFO or a
device refused without being opened, a NUL in the path, a temporary folder
that cannot be made, a NAME line that ends in NUL bytes, a read interrupted
in the middle, and the source folder imported as lpstage from its parent.

usage: read_edges_test.py FIXTURES   (LPSTAGE_COMMAND: the command to use)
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

SOURCE = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(SOURCE / "python"))
import lpstage  # noqa: E402

FIXTURES = pathlib.Path(sys.argv[1]).resolve()
AFIRO = FIXTURES / "netlib" / "afiro.mps"

# A fresh python with lpstage imported, whose peak memory may then grow by
# only this much: far less than the consoles these tests make it read. (Its
# own peak alone: an address space limit would bind the command too.)
HEADROOM = 100 << 20
BOUNDED = f"""
import json, resource, sys
sys.path.insert(0, {str(SOURCE / "python")!r})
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

    def test_a_console_of_any_size_keeps_its_end(self):
        """A command that prints 300 MB before its reason: read() keeps the
        last 64 KiB, with the reason, in memory far below the console's size."""
        noisy = self.work / "noisy"
        noisy.write_text("#!/bin/sh\nhead -c 300000000 /dev/zero | tr '\\0' x\n"
                         "printf '\\n the reason for the stop STATUS NONZERO\\n'\nexit 1\n")
        noisy.chmod(0o755)
        stop = run_bounded(AFIRO, env=dict(os.environ, LPSTAGE_COMMAND=str(noisy)))
        self.assertLess(stop["growth"], HEADROOM)
        self.assertLessEqual(stop["length"], 64 * 1024 + 100)
        self.assertTrue(stop["head"].startswith("[the first 2999"), stop["head"])
        self.assertTrue(stop["tail"].endswith(" the reason for the stop STATUS NONZERO\n"), stop["tail"][-100:])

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

    def test_an_interrupted_read_ends_its_command(self):
        """Ctrl-C in the middle of read(): the command is ended with it."""
        pid_file = self.work / "pid"
        slow = self.work / "slow"
        slow.write_text(f"#!/bin/sh\necho $$ > {pid_file}\nexec sleep 60\n")
        slow.chmod(0o755)
        code = f"import sys; sys.path.insert(0, {str(SOURCE / 'python')!r}); import lpstage; lpstage.read({str(AFIRO)!r})"
        child = subprocess.Popen([sys.executable, "-c", code], env=dict(os.environ, LPSTAGE_COMMAND=str(slow)),
                                 stderr=subprocess.PIPE, text=True)
        for _ in range(200):
            if pid_file.exists() and pid_file.read_text().strip():
                break
            time.sleep(0.05)
        command = int(pid_file.read_text())
        child.send_signal(signal.SIGINT)  # to python alone, not to its command
        _, errors = child.communicate(timeout=30)
        self.assertIn("KeyboardInterrupt", errors)
        with self.assertRaises(ProcessLookupError):
            os.kill(command, 0)

    def test_the_source_folder_imported_from_its_parent(self):
        """Python started beside a clone named lpstage imports the clone, which
        gives the module of python/."""
        (self.work / "lpstage").symlink_to(SOURCE, target_is_directory=True)
        env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
        code = f"import lpstage; print(lpstage.read({str(AFIRO)!r})['A'].shape)"
        done = subprocess.run([sys.executable, "-c", code], cwd=self.work, env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.assertEqual(done.stdout, "(27, 51)\n", done.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
