#!/usr/bin/env python3
"""Free-format MPS through lpstage --mps: every real LP rewritten in free
format (tests/free_format.py) gives the MAT-file of its fixed file, byte for
byte, read as found (auto) and with --format free; with its names kept, with
every name replaced by a long one, and with TABs and runs of blanks between
fields (gzipped, CR LF). Also: --format fixed refuses a free file; the
longest name; a file that breaks the fixed columns only after its first MiB
(plain, gzipped and bzip2-compressed) is read again from its start; records
of a wrong field count stop with their line; numbers of any length; a pipe,
which cannot be read again.

usage: free_format_test.py COMMAND NETLIB SOURCE
"""
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import free_format  # noqa: E402
from staging import Checks, differences, load, same_bytes, same_doubles, stage  # noqa: E402

command, netlib, source = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
check = Checks()
GAP = " must be blank in fixed-format MPS (is this free-format MPS?) "
VARIANTS = {
    "names kept": ("mps", []),
    "long names": ("mps", ["--names", "long", "--sets", "alternate", "--one-entry", "--wide-numbers"]),
    "TABs and blanks": ("mps.gz", ["--separators", "mixed", "--crlf", "--sets", "drop", "--one-entry"]),
}


def rewrite(fixed, free, *options):
    return free_format.convert(free_format.options([str(fixed), str(free), *options]))


def same_as(reference, what, mps, mat, *options):
    """Stages mps with options; checks exit 0 and the reference's bytes."""
    pathlib.Path(mat).unlink(missing_ok=True)
    code, console = stage(command, mps, mat, *options)
    ok = code == 0 and same_bytes(mat, reference)
    detail = "" if ok else f": exit {code}, differs in {' '.join(differences(mat, reference))}; {console[-300:]}"
    return check(ok, what + detail)


def names_back(mps, mat, names=None):
    """--names gives the names of the fixed file mps (through the map names
    when given): the rows in ROWS order, the columns in COLUMNS order, the
    objective."""
    rows, columns, objective, last = [], [], None, None
    for section, _, fields in free_format.records(mps):
        if not fields:
            continue
        name = free_format.name
        if section == b"ROWS":
            if b"N" in fields[0][1:3]:
                objective = objective or name(fields[1])
            else:
                rows.append(name(fields[1]))
        elif section == b"COLUMNS" and fields[1] != last:
            last = fields[1]
            columns.append(name(fields[1]))
    names = names or {n: n for n in rows + columns + [objective]}
    data = load(mat)

    def text(variable):
        return [line.rstrip(" ").encode("latin1") for line in data.get(variable, [])]
    return (text("rownames") == [names[n] for n in rows] and text("colnames") == [names[n] for n in columns]
            and text("objname") == [names[objective]])


def real_files(scratch):
    """The real LPs and the fixtures of the extended reading's own quirks,
    each in every variant; duplicates.mps not with long names, since which of
    two equal names a lookup finds depends on the names around them."""
    files = sorted(netlib.glob("*.mps.gz")) + sorted(netlib.glob("*.mps"))
    check(len(files) > 0, f"{len(files)} LPs in {netlib}")
    for fixed in files + sorted((source / "tests" / "fixtures" / "extended").glob("*.mps")):
        name = fixed.name.split(".")[0]
        reference = scratch / f"{name}.mat"
        code, console = stage(command, fixed, reference)
        if not check(code == 0, f"{name}: the fixed file stages"):
            continue
        code, _ = stage(command, fixed, scratch / "names.mat", "--names")
        check(code == 0 and names_back(fixed, scratch / "names.mat"), f"{name}: --names gives the file's names")
        for variant, (suffix, options) in VARIANTS.items():
            if variant == "long names" and name == "duplicates":
                continue
            free = scratch / f"{name}-free.{suffix}"
            names = rewrite(fixed, free, *options)
            mat = scratch / f"{name}-free.mat"
            same_as(reference, f"{name}, {variant}: same bytes", free, mat)
            same_as(reference, f"{name}, {variant}, --format free: same bytes", free, mat, "--format", "free")
            if variant == "names kept":
                shutil.copyfile(reference, mat)
                code, console = stage(command, free, mat, "--format", "fixed")
                check(code == 1 and GAP in console and same_bytes(mat, reference),
                      f"{name}, --format fixed on the free file stops with the gap message, MAT untouched")
            if variant == "long names":
                code, _ = stage(command, free, mat, "--names")
                check(code == 0 and names_back(fixed, mat, names), f"{name}, long names: --names gives them back")
            free.unlink()


def longest_names(scratch, afiro, reference):
    free = scratch / "afiro-255.mps"
    rewrite(afiro, free, "--names", "long", "--length", "255")
    same_as(reference, "afiro with names of 255 characters: same bytes", free, scratch / "afiro-255.mat")
    rewrite(afiro, free, "--names", "long", "--length", "256")
    code, console = stage(command, free, scratch / "afiro-256.mat")
    check(code == 1 and "STATUS NONZERO" in console, f"names of 256 characters stop: {console.strip()[-120:]}")


def late_break(scratch):
    """A generated fixed file whose last bound is written in free format: the
    fixed columns break after some MiB, and the reading starts over."""
    fixed = scratch / "late.mps"
    subprocess.run([sys.executable, source / "bench" / "generate_mps.py", "--rows", "3000", "--columns", "9000",
                    "--entries", "60000", "--free", "20", fixed], check=True)
    lines = fixed.read_bytes().split(b"\n")
    last = len(lines) - 3  # the line before ENDATA and the final line end
    check(lines[last].startswith(b" FR ") and fixed.stat().st_size > 1 << 20, "the generated file ends in FR bounds")
    reference = scratch / "late.mat"
    code, _ = stage(command, fixed, reference)
    check(code == 0, "the generated fixed file stages")
    lines[last] = b" " + b" ".join(lines[last].split())
    free = scratch / "late-free.mps"
    free.write_bytes(b"\n".join(lines))
    same_as(reference, "free format only at the last record: same bytes", free, scratch / "late-free.mat")
    for packer in ("gzip", "bzip2"):
        packed = scratch / f"late-free.{packer}"
        packed.write_bytes(subprocess.run([packer, "-c", free], check=True, stdout=subprocess.PIPE).stdout)
        same_as(reference, f"the same compressed by {packer}: same bytes", packed, scratch / "late-free.mat")
    code, console = stage(command, packed, scratch / "late-fixed.mat", "--format", "fixed")
    check(code == 1 and f" rdmps : line {last + 1} of " in console and GAP in console,
          f"--format fixed stops at line {last + 1}: {console.strip()[-150:]}")


def afiro_lines(afiro, scratch):
    free = scratch / "afiro-free.mps"
    rewrite(afiro, free)
    return free.read_bytes().decode().split("\n")


def with_line(lines, after, *new):
    """The lines with new ones after the first line that starts with after."""
    k = next(i for i, line in enumerate(lines) if line.startswith(after))
    return lines[:k + 1] + list(new) + lines[k + 1:], k + 2


def wrong_counts(scratch, afiro, reference):
    """Records of a field count their section does not have stop at their
    line; a bound of a type the reading ignores does not, whatever its count."""
    lines = afiro_lines(afiro, scratch)
    bounds = lines[:-2] + ["BOUNDS", " UP BND X01 4"] + lines[-2:]
    cases = [  # (what, lines, after, new record, fields found)
        ("ROWS, 3 fields", lines, "ROWS", " E R99 X", 3),
        ("COLUMNS, 2 fields", lines, "COLUMNS", " X01 X48", 2),
        ("COLUMNS, 4 fields", lines, "COLUMNS", " X01 X48 .301 R09", 4),
        ("COLUMNS, 6 fields", lines, "COLUMNS", " X01 X48 .301 R09 -1. 7", 6),
        ("RHS, 1 field", lines, "RHS", " X50", 1),
        ("RHS, 6 fields", lines, "RHS", " B X50 310. X51 300. 7", 6),
        ("BOUNDS UP, 2 fields", bounds, "BOUNDS", " UP X01", 2),
        ("BOUNDS UP, 5 fields", bounds, "BOUNDS", " UP BND X01 4 5", 5),
        ("BOUNDS FR, 4 fields", bounds, "BOUNDS", " FR BND X01 4", 4),
        ("BOUNDS FR, 1 field", bounds, "BOUNDS", " FR", 1),
    ]
    mps, mat = scratch / "count.mps", scratch / "count.mat"
    for what, text, after, record, found in cases:
        new, number = with_line(text, after, record)
        mps.write_text("\n".join(new))
        shutil.copyfile(reference, mat)
        code, console = stage(command, mps, mat, "--format", "free")
        pattern = rf" rdmps : line {number} of \S+ : expected \d+ fields, found {found} "
        check(code == 1 and re.search(pattern, console) and same_bytes(mat, reference),
              f"{what}: stops at line {number}, MAT untouched: {console.strip()[-90:]}")
    for record in (" MI BND X01", " MI BND X01 1 2 3", " BV X01"):
        new, _ = with_line(lines[:-2] + ["BOUNDS"] + lines[-2:], "BOUNDS", record)
        mps.write_text("\n".join(new))
        same_as(reference, f"an ignored bound '{record.strip()}' does not stop", mps, mat, "--format", "free")


def numbers(scratch, afiro):
    """The RHS of row X50 written as many texts: a text of at most 12
    characters reads as the fixed field reads it (or is refused as it is), a
    longer one as the correctly rounded double."""
    lines = afiro.read_bytes().decode().split("\n")
    fixed_rhs = next(i for i, line in enumerate(lines) if line.startswith("    B         X50"))
    free_lines = afiro_lines(afiro, scratch)
    free_rhs = next(i for i, line in enumerate(free_lines) if line.startswith(" B X50"))
    fixed, free = scratch / "number.mps", scratch / "number-free.mps"
    reference, mat = scratch / "number.mat", scratch / "number-free.mat"

    def free_with(text):
        free_lines[free_rhs] = f" B X50 {text}"
        free.write_text("\n".join(free_lines))
        return stage(command, free, mat)

    short = ["1.5+3", "2.5D-1", "1d2", "-0", "+.5E+01", "1e-320", "-1.E0", "7.", "1.5-3", "0.000000001",
             "1,5", "1.5.5", "--1", "1e", "0x10", "1e9999"]
    for text in short:
        lines[fixed_rhs] = f"    B         X50       {text:>12}"
        fixed.write_text("\n".join(lines))
        want, _ = stage(command, fixed, reference)
        code, console = free_with(text)
        check(code == want and (code != 0 or same_bytes(mat, reference)),
              f"the number '{text}': exit {code} as in the fixed field ({want}){'' if code else ', same bytes'}")
    rows = [free_format.name(fields[1]) for section, _, fields in free_format.records(afiro)
            if section == b"ROWS" and fields and b"N" not in fields[0]]
    row = rows.index(b"X50")
    long = {"0000000000000000000000000310": 310.0, "310.00000000000000000000000001": 310.0,
            "3.14159265358979323846264338327950288": 3.14159265358979323846264338327950288,
            "1" + "0" * 30: 1e30, "0." + "0" * 320 + "5": 5e-321, "0." + "0" * 400 + "1": 0.0,
            "-123456789.123456789e-3": -123456.789123456789}
    for text, value in long.items():
        code, _ = free_with(text)
        got = load(mat)["b"][row] if code == 0 else None
        check(code == 0 and same_doubles(got, np.array([value])),
              f"the number '{text[:40]}' ({len(text)} characters) reads as {value!r}")


def through_a_pipe(scratch, afiro, reference):
    """FILE /dev/stdin, a pipe: a fixed file reads as from its path; a free
    one in the automatic form cannot be read again from its start and stops,
    and reads with --format free, also gzipped."""
    free = scratch / "afiro-pipe.mps"
    rewrite(afiro, free)
    packed = scratch / "afiro-pipe.mps.gz"
    rewrite(afiro, packed)
    mat = scratch / "pipe.mat"
    cases = [("the fixed file", afiro, [], 0), ("the free file", free, [], 1),
             ("the free file, --format free", free, ["--format", "free"], 0),
             ("the free file gzipped, --format free", packed, ["--format", "free"], 0)]
    for what, mps, options, want in cases:
        mat.unlink(missing_ok=True)
        with open(mps, "rb") as pipe_end:
            feeder = subprocess.Popen(["cat"], stdin=pipe_end, stdout=subprocess.PIPE)
            done = subprocess.run([command, "--mps", "/dev/stdin", "--out", mat, *options], stdin=feeder.stdout,
                                  capture_output=True, text=True)
            feeder.stdout.close()
            feeder.wait()
        check(done.returncode == want and (want != 0 or same_bytes(mat, reference)) and
              (want == 0 or "cannot be read again" in done.stdout and not mat.exists()),
              f"{what} through a pipe: exit {done.returncode}: {done.stdout.strip()[-110:]}")


def main():
    afiro = source / "tests" / "fixtures" / "netlib" / "afiro.mps"
    with tempfile.TemporaryDirectory() as scratch:
        scratch = pathlib.Path(scratch)
        real_files(scratch)
        reference = scratch / "afiro-fixed.mat"
        check(stage(command, afiro, reference)[0] == 0, "afiro stages")
        longest_names(scratch, afiro, reference)
        through_a_pipe(scratch, afiro, reference)
        wrong_counts(scratch, afiro, reference)
        numbers(scratch, afiro)
        late_break(scratch)
    check.exit()


if __name__ == "__main__":
    main()
