#!/usr/bin/env python3
"""Writes hostile MPS files for the memory benchmark and the fuzz seeds: each
small to send (and smaller still compressed) but costly to read naively. The
same options give the same bytes.

usage: hostile_inputs.py OUT [--only CLASS ...] [--bzip2] [--small]
                         [--size BYTES] [--digits D] [--entries E] [--rows R]

The classes, one file each (OUT/CLASS.mps, or CLASS.mps.bz2 with --bzip2):
  fr_bounds        one column of 20,000 entries and 10,000 FR bounds on it
  comment_line     free format, one comment line of --size bytes (200 MB;
                   2 GB is the attack: --size 2147483648), written as a stream
  long_number      free format, a coefficient of --digits digits (1,000,000)
  unsorted_column  one column of --entries entries (2,000,000), its rows in
                   descending order: the column sort sees them all at once
  colliding_names  --rows rows (50,000) whose names collide in the name hash
  random_names     the same file with random names of the same bytes, for
                   the time beside it

The colliding names: the name hash takes bits 32 and up of key * C mod 2^64,
C = 0x9E3779B97F4A7C15, where key is the name's 8 bytes read big-endian. The
keys i * C^-1 mod 2^64 (i below 2^32) all land in bucket 0 at every table
size, but few of them are printable, and a fixed-format name must be. So the
names are printable keys whose product has bits 32-55 equal (one bucket for
every table of up to 2^24 slots): writing a key as hi * 2^32 + lo, bits 32-63
of the product are hi * C + floor(lo * C mod 2^64 / 2^32) mod 2^32, so each
printable lo fixes the low 24 bits of hi (bytes 2-4 of the name), which are
kept when printable, and byte 1 is free. These names are valid in both
formats.

--small writes each class at a few hundred bytes to a few KB, for the fuzz
target's seeds (tests/fuzz/run.sh makes them so).
"""
import argparse
import bz2
import itertools
import pathlib
import random

C = 0x9E3779B97F4A7C15
MASK64 = (1 << 64) - 1
BUCKET_BITS = 24
# Bytes a name may hold in either format: printable, no blank.
NAME_BYTES = bytes(range(0x21, 0x7F))
CHUNK = 1 << 20


def colliding_names(count, target=0):
    """count distinct 8-byte printable names whose hash bits 32..55 all
    equal target, in a fixed order."""
    low = (1 << BUCKET_BITS) - 1
    inverse = pow(C & low, -1, 1 << BUCKET_BITS)
    allowed = set(NAME_BYTES)
    names = []
    for lo_bytes in itertools.product(NAME_BYTES, repeat=4):
        lo = int.from_bytes(bytes(lo_bytes), "big")
        carried = ((lo * C) & MASK64) >> 32
        hi_low = ((target - carried) * inverse) & low
        tail = hi_low.to_bytes(3, "big")
        if not all(b in allowed for b in tail):
            continue
        for first in NAME_BYTES:
            names.append(bytes([first]) + tail + bytes(lo_bytes))
            if len(names) == count:
                return names
    raise SystemExit("hostile_inputs.py: not that many colliding names")


def bucket(name, bits):
    key = int.from_bytes(name, "big")
    return (((key * C) & MASK64) >> 32) & ((1 << bits) - 1)


def random_names(count, seed=24):
    rng = random.Random(seed)
    names, seen = [], set()
    while len(names) < count:
        name = bytes(rng.choice(NAME_BYTES) for _ in range(8))
        if name not in seen:
            seen.add(name)
            names.append(name)
    return names


def fixed_line(code, first, second, value=b""):
    """A fixed-format record: code in 2-3, names in 5-12 and 15-22, a number in 25-36."""
    line = b" " + code.ljust(2) + b" " + first.ljust(8) + b"  " + second.ljust(8)
    if value:
        line += b"  " + value.rjust(12)
    return line.rstrip() + b"\n"


def fr_bounds(out, entries, bounds):
    out.write(b"NAME          FRBOUNDS\nROWS\n N  COST\n")
    rows = [b"R%07d" % i for i in range(entries)]
    out.write(b"".join(b" E  " + r + b"\n" for r in rows))
    out.write(b"COLUMNS\n" + fixed_line(b"", b"X", b"COST", b"1"))
    out.write(b"".join(fixed_line(b"", b"X", r, b"1") for r in rows))
    out.write(b"RHS\n" + fixed_line(b"", b"RHS", rows[0], b"1"))
    out.write(b"BOUNDS\n" + fixed_line(b"FR", b"BND", b"X") * bounds + b"ENDATA\n")


def free_head(out, title):
    out.write(b"NAME " + title + b"\nROWS\n N COST\n E R1\nCOLUMNS\n")


def comment_line(out, size):
    free_head(out, b"COMMENT")
    out.write(b" X COST 1 R1 1\n*")
    piece = b"a comment that goes on " * (CHUNK // 23 + 1)
    left = max(size - 2, 0)
    while left > 0:
        out.write(piece[:min(left, CHUNK)])
        left -= min(left, CHUNK)
    out.write(b"\nRHS\n RHS R1 1\nENDATA\n")


def long_number(out, digits):
    free_head(out, b"NUMBER")
    out.write(b" X COST 1.")
    left = max(digits - 1, 0)
    piece = b"1234567890" * (CHUNK // 10)
    while left > 0:
        out.write(piece[:min(left, CHUNK)])
        left -= min(left, CHUNK)
    out.write(b" R1 1\nRHS\n RHS R1 1\nENDATA\n")


def unsorted_column(out, entries):
    out.write(b"NAME          UNSORTED\nROWS\n N  COST\n")
    rows = [b"R%07d" % i for i in range(entries)]
    for start in range(0, entries, 65536):
        out.write(b"".join(b" E  " + r + b"\n" for r in rows[start:start + 65536]))
    out.write(b"COLUMNS\n" + fixed_line(b"", b"X", b"COST", b"1"))
    for start in range(entries, 0, -65536):
        out.write(b"".join(fixed_line(b"", b"X", rows[i], b"1") for i in range(start - 1, max(start - 65536, 0) - 1, -1)))
    out.write(b"RHS\n" + fixed_line(b"", b"RHS", rows[-1], b"1") + b"ENDATA\n")


def named_rows(out, title, names):
    """One E row per name and a column on each, with the column's entries
    in the rows' order: every row name is looked up once."""
    out.write(b"NAME          " + title + b"\nROWS\n N  COST\n")
    out.write(b"".join(b" E  " + n + b"\n" for n in names))
    out.write(b"COLUMNS\n")
    out.write(b"".join(fixed_line(b"", b"C%07d" % (j // 2), n, b"1") for j, n in enumerate(names)))
    out.write(b"RHS\n" + fixed_line(b"", b"RHS", names[0], b"1") + b"ENDATA\n")


CLASSES = ["fr_bounds", "comment_line", "long_number", "unsorted_column", "colliding_names", "random_names"]


def main():
    p = argparse.ArgumentParser(description="Writes hostile MPS files.")
    p.add_argument("out", type=pathlib.Path)
    p.add_argument("--only", nargs="+", choices=CLASSES, default=CLASSES)
    p.add_argument("--bzip2", action="store_true", help="write CLASS.mps.bz2")
    p.add_argument("--small", action="store_true", help="a few KB each, for fuzz seeds")
    p.add_argument("--size", type=int, default=200_000_000, help="bytes of the comment line")
    p.add_argument("--digits", type=int, default=1_000_000)
    p.add_argument("--entries", type=int, default=2_000_000, help="of the unsorted column")
    p.add_argument("--rows", type=int, default=50_000, help="of the colliding and random names")
    a = p.parse_args()
    if a.small:
        a.size, a.digits, a.entries, a.rows = 4000, 3000, 100, 120
    fr = (100, 60) if a.small else (20_000, 10_000)
    a.out.mkdir(parents=True, exist_ok=True)
    names = {}
    if "colliding_names" in a.only or "random_names" in a.only:
        names["colliding_names"] = colliding_names(a.rows)
        assert len({bucket(n, BUCKET_BITS) for n in names["colliding_names"]}) == 1
        names["random_names"] = random_names(a.rows)
    write = {
        "fr_bounds": lambda f: fr_bounds(f, *fr),
        "comment_line": lambda f: comment_line(f, a.size),
        "long_number": lambda f: long_number(f, a.digits),
        "unsorted_column": lambda f: unsorted_column(f, a.entries),
        "colliding_names": lambda f: named_rows(f, b"COLLIDE", names["colliding_names"]),
        "random_names": lambda f: named_rows(f, b"RANDOM", names["random_names"]),
    }
    for name in a.only:
        path = a.out / (f"{name}.mps.bz2" if a.bzip2 else f"{name}.mps")
        with (bz2.open(path, "wb", compresslevel=9) if a.bzip2 else open(path, "wb")) as f:
            write[name](f)
        print(path)


if __name__ == "__main__":
    main()
