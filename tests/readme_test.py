#!/usr/bin/env python3
"""The README's claims that can drift from the code they describe.

usage: readme_test.py SOURCE_DIR
"""
import importlib.util
import pathlib
import re
import sys

top = pathlib.Path(sys.argv[1])
readme = (top / "README.md").read_text()
loader = importlib.util.spec_from_file_location("bench_run", top / "bench" / "run.py")
bench = importlib.util.module_from_spec(loader)
loader.loader.exec_module(bench)


def read(path):
    return (top / path).read_text()


def figures():
    """The bench block of the README: what bench/run.py --readme last wrote."""
    begin, end = readme.find(bench.README_BEGIN), readme.find(bench.README_END)
    return readme[begin + len(bench.README_BEGIN):end] if 0 <= begin < end else ""


def table_columns(block):
    header = next((line for line in block.splitlines() if line.startswith("| ")), "")
    return [cell.strip() for cell in header.strip("|").split("|")]


def code_without_comments(path):
    return "\n".join(line.split("%")[0] for line in read(path).splitlines())


def matlab_snippet():
    """The README's loading snippet under "Octave or MATLAB", without its comments."""
    block = re.search(r"Octave or MATLAB:\n\n```matlab\n(.*?)```", readme, re.S)
    return "\n".join(line.split("%")[0] for line in block.group(1).splitlines()) if block else ""


cases = [
    ("the bench table has bench/run.py's columns", table_columns(figures()) == bench.COLUMNS),
    ("the bench figures say their rounds", re.search(r"Medians of \d+ alternating rounds", figures())),
    ("help lpstage gives ifree as 2k-by-1", "ifree (2k-by-1" in read("src/mex/lpstage.m")),
    ("the README gives ifree as 2k × 1", re.search(r"\| `ifree` +\| double +\| 2k × 1", readme)),
    ("the Octave example prints with fprintf, which MATLAB has",
     not re.search(r"(?<![fs])printf\(", code_without_comments("examples/solve_octave.m"))),
    ("the snippet for MATLAB uses no Octave-only rows or columns",
     matlab_snippet() and not re.search(r"\b(rows|columns)\(", matlab_snippet())),
    ("the snippet for MATLAB has a MATLAB solver", "linprog(" in matlab_snippet()),
    ("a bare machine starts with make and git", "apt-get install -y make git" in readme),
    ("make check is documented", "`make check`" in readme and re.search(r"^check:", read("Makefile"), re.M)),
    ("Octave 7's exit message is called harmless",
     "ignoring const execution_exception&" in readme and "harmless" in readme),
    ("same_answers is documented as taking commands", "same_answers.sh OLD_COMMAND NEW_COMMAND" in readme),
]
failed = 0
for what, ok in cases:
    print(f"{'ok' if ok else 'FAIL'} {what}")
    failed += not ok
sys.exit(1 if failed else 0)
