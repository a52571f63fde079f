#!/usr/bin/env python3
"""OBJSENSE between NAME and ROWS, in the root call (lpstage ROOT), in
lpstage --mps on the fixed file and in lpstage --mps on the same file in free
format: MAX and MAXIMIZE give the bytes of the same file with its objective
named PROFIT (the costs negated once), MIN and MINIMIZE those of the file
without OBJSENSE, also when the objective is named PROFIT; the trail says
" OBJSENSE MAX " or " OBJSENSE MIN " and skips no line. Any other word, or
none, stops with its line and leaves the earlier result as it was.

usage: objsense_test.py COMMAND SOURCE
"""
import pathlib
import re
import sys
import tempfile

import numpy as np

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import free_format  # noqa: E402
from staging import Checks, bits, load, same_bytes, stage, stage_root  # noqa: E402

command, source = sys.argv[1], pathlib.Path(sys.argv[2])
check = Checks()
SENSES = [  # (lines after NAME, the sense they give)
    (["OBJSENSE", "    MAX"], "MAX"),
    (["OBJSENSE", "    MAXIMIZE"], "MAX"),
    (["OBJSENSE", " MIN"], "MIN"),
    (["OBJSENSE", "    MINIMIZE"], "MIN"),
    (["OBJSENSE MAX"], "MAX"),
    (["OBJSENSE    MAXIMIZE"], "MAX"),
    (["OBJSENSE MIN"], "MIN"),
    (["OBJSENSE MINIMIZE"], "MIN"),
    (["OBJSENSE", "* the sense of the objective", "    MAX"], "MAX"),
]
WRONG = [  # (lines after NAME, the lines the stop may name)
    (["OBJSENSE", "    MAXIMUM"], [3]),
    (["OBJSENSE", "    max"], [3]),
    (["OBJSENSE", "    "], [3]),
    (["OBJSENSE MAXIMAL"], [2]),
    (["OBJSENSE"], [2, 3]),
    (["OBJSENSE", "MAX"], [2, 3]),
    (["OBJSENSE MAX MIN"], [2]),
    (["OBJSENSE", "    MAX MIN"], [3]),
    (["OBJSENSE", "* a comment", "    MAXIMAL"], [4]),
]
STOP = " OBJSENSE must be MAX or MIN "
OLD = b"an earlier result"


def afiro(objective, head):
    """afiro's text with the objective named as given and the head lines
    after NAME."""
    text = (source / "tests" / "fixtures" / "netlib" / "afiro.mps").read_bytes()
    if objective == "PROFIT":
        text = text.replace(b" N  COST", b" N  PROFIT").replace(b"COST    ", b"PROFIT  ")
    lines = text.split(b"\r\n")
    return b"\r\n".join(lines[:1] + [line.encode() for line in head] + lines[1:])


class Paths:
    """The three ways in: each writes text and stages it, answering the exit
    status, the trail and the MAT-file written."""

    def __init__(self, scratch):
        self.scratch = scratch
        (scratch / "root" / "tmp").mkdir(parents=True)

    def root(self, text):
        (self.scratch / "root" / "tmp" / "in.mps").write_bytes(text)
        code, trail = stage_root(command, self.scratch / "root")
        return code, trail, self.scratch / "root" / "tmp" / "default.mat"

    def fixed(self, text):
        mps, mat = self.scratch / "fixed.mps", self.scratch / "fixed.mat"
        mps.write_bytes(text)
        return (*stage(command, mps, mat), mat)

    def free(self, text):
        fixed, mps, mat = self.scratch / "for-free.mps", self.scratch / "free.mps", self.scratch / "free.mat"
        fixed.write_bytes(text)
        free_format.convert(free_format.options([str(fixed), str(mps)]))
        return (*stage(command, mps, mat), mat)


def main():
    with tempfile.TemporaryDirectory() as scratch:
        scratch = pathlib.Path(scratch)
        paths = Paths(scratch)
        references = {}
        for objective in ("COST", "PROFIT"):
            references[objective] = scratch / f"{objective}.mat"
            code, _, mat = paths.fixed(afiro(objective, []))
            check(code == 0, f"afiro with the objective {objective} stages")
            mat.rename(references[objective])
        cost, profit = load(references["COST"]), load(references["PROFIT"])
        check(not np.array_equal(bits(cost["c"]), bits(profit["c"])) and
              np.array_equal(bits(-cost["c"]), bits(profit["c"])), "PROFIT negates every cost, zeros too")
        ways = {"root call": paths.root, "--mps": paths.fixed, "--mps, free format": paths.free}
        for objective in ("COST", "PROFIT"):
            for head, sense in SENSES:
                text = afiro(objective, head)
                want = references["PROFIT" if sense == "MAX" else "COST"]
                trails = {}
                for way, run in ways.items():
                    code, trail, mat = run(text)
                    trails[way] = trail
                    check(code == 0 and same_bytes(mat, want) and f" OBJSENSE {sense} " in trail
                          and "Did not find expected word" not in trail,
                          f"{objective}, {' / '.join(head)!r}, {way}: the bytes of {want.stem}, "
                          f"the trail says {sense}: {trail.strip()}")
                check(trails["root call"] == trails["--mps"], f"{objective}, {' / '.join(head)!r}: one trail")
        for head, lines in WRONG:
            text = afiro("COST", head)
            for way, run in ways.items():
                mat = {"root call": scratch / "root" / "tmp" / "default.mat", "--mps": scratch / "fixed.mat",
                       "--mps, free format": scratch / "free.mat"}[way]
                mat.write_bytes(OLD)
                code, trail, _ = run(text)
                where = re.search(rf" rdmps : line (\d+) of \S+ :{STOP}", trail)
                check(code == 1 and where and int(where.group(1)) in lines and mat.read_bytes() == OLD
                      and trail.rstrip().endswith("STATUS NONZERO"),
                      f"{' / '.join(head)!r}, {way}: stops at line {' or '.join(map(str, lines))}, "
                      f"the earlier result kept: {trail.strip()}")
    check.exit()


if __name__ == "__main__":
    main()
